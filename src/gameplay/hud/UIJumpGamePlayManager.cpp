/*
 * Builds and drives the widgets a jump run adds to the base HUD. Build lays the countdown and the
 * flight read-outs as two hidden plates on the same spot at the top, and four hidden rating panels
 * near the middle. The Update methods only rewrite text through the Format functions, while the
 * Active methods switch whole plates, so the caller decides which plate is up. A landing's rating
 * passes through ShowCompleteImg, which picks the panel, to ShowTextFinish, which pops it in.
 */
#include "gameplay/hud/UIJumpGamePlayManager.h"

#include <cmath>
#include <cstdio>

#include "gameplay/hud/HudWidgets.h"
#include "platform/core/GameObject.h"
#include "platform/core/Localization.h"
#include "platform/core/Tween.h"
#include "platform/ui/UiBuilder.h"
#include "presentation/UiTheme.h"

using namespace HudWidgets;

namespace {
constexpr float kM = UiTheme::kMargin;

// Switches the label's parent plate, so the background, icon and captions go along with the value.
// A label without a parent is switched itself.
void SetParentActive(Text* label, bool active) {
  if (!label) return;
  Transform* parent = label->transform().parent();
  (parent ? parent->gameObject() : label->gameObject())->SetActive(active);
}
}  // namespace

std::string UIJumpGamePlayManager::FormatCounter(float seconds) {
  // NaN and infinity read as 0 too, since casting them to an integer is undefined.
  if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
  // Counts whole milliseconds and cuts off the rest. The small nudge makes up for floats that fall
  // just short: 0.7f is about 0.69999999, which would otherwise print 699 instead of 700.
  long long ms = static_cast<long long>(seconds * 1000.0 + 1e-3);
  char buffer[32];
  // Minutes never wrap into hours: 65.25 s is 65250 ms and gives "01:05:250", a full hour gives
  // "60:00:000".
  std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%03lld", ms / 60000, (ms / 1000) % 60, ms % 1000);
  return buffer;
}

std::string UIJumpGamePlayManager::FormatDistance(float distance) {
  char buffer[48];
  // Rounds to two decimals where the countdown cuts: 123.456 gives "x123.46m". The buffer has room
  // even for the largest float, with 39 digits before the point.
  std::snprintf(buffer, sizeof buffer, "x%.2fm", static_cast<double>(distance));
  return buffer;
}

std::string UIJumpGamePlayManager::FormatTimeOnAir(float seconds) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%.2fs", static_cast<double>(seconds));
  return buffer;
}

void UIJumpGamePlayManager::Build() {
  // The base has to be built first, because safeArea is read right after it.
  UIGamePlayManager::Build();
  RectTransform* area = safeArea.get();

  Image* timer = MakePlate(area, "CounterTimer", {UiAnchor::Top, {0, -kM}, {520, 120}});
  MakeIcon(timer, "Icon", "ui/hud_clock.png", {UiAnchor::Left, {24, 0}, {80, 80}});
  counterTimerTxt = MakeText(timer, "Value", FormatCounter(0), {UiAnchor::Left, {120, 0}, {380, 96}},
                             UiTheme::kHudValueSize, TextAnchor::MiddleLeft);
  counterTimerTxt->bold = true;
  timer->gameObject()->SetActive(false);

  Image* reward = MakePlate(area, "Reward", {UiAnchor::Top, {0, -kM}, {760, 120}});
  MakeText(reward, "DistanceLabel", Tr("JUMP_HUD_DISTANCE"), {UiAnchor::TopLeft, {24, -8}, {340, 40}},
           UiTheme::kHudLabelSize, TextAnchor::MiddleLeft, UiTheme::kTextDim);
  distanceTxt = MakeText(reward, "Distance", FormatDistance(0), {UiAnchor::BottomLeft, {24, 6}, {360, 70}},
                         UiTheme::kHudValueSize, TextAnchor::MiddleLeft);
  distanceTxt->bold = true;
  MakeText(reward, "TimeLabel", Tr("JUMP_HUD_TIME_ON_AIR"), {UiAnchor::TopRight, {-24, -8}, {340, 40}},
           UiTheme::kHudLabelSize, TextAnchor::MiddleRight, UiTheme::kTextDim);
  timeOnAirTxt = MakeText(reward, "TimeOnAir", FormatTimeOnAir(0), {UiAnchor::BottomRight, {-24, 6}, {340, 70}},
                          UiTheme::kHudValueSize, TextAnchor::MiddleRight);
  timeOnAirTxt->bold = true;
  reward->gameObject()->SetActive(false);

  failImg = MakeRating(area, "FailImg", "JUMP_RATING_FAIL", UiTheme::kNegative);
  notBadImg = MakeRating(area, "NotBadImg", "JUMP_RATING_NOT_BAD", UiTheme::kPanelRaised);
  greatImg = MakeRating(area, "GreatImg", "JUMP_RATING_GREAT", UiTheme::kPositive);
  excellentImg = MakeRating(area, "ExcellentImg", "JUMP_RATING_EXCELLENT", UiTheme::kAccent);
}

GameObject* UIJumpGamePlayManager::MakeRating(RectTransform* area, const std::string& name, const char* textId,
                                             glm::vec4 color) {
  // Multiplies only the alpha, so an opaque colour ends at 0.92.
  Image* plate = UiBuilder::MakePanel(area, name, {UiAnchor::Center, {0, 120}, {760, 170}}, color * glm::vec4(1, 1, 1, 0.92f),
                                      UiTheme::kHudPlateRadius);
  plate->raycastTarget = false;
  Text* label = MakeText(plate, "Label", Tr(textId), UiFill(), UiTheme::kTitleSize, TextAnchor::MiddleCenter);
  label->bold = true;
  plate->gameObject()->SetActive(false);
  return plate->gameObject();
}

void UIJumpGamePlayManager::ActiveCounterTimer(bool isActive) { SetParentActive(counterTimerTxt.get(), isActive); }

// Both labels sit on one plate, so the second call repeats the first, and either label alone is
// enough to switch it.
void UIJumpGamePlayManager::ActiveReward(bool isActive) {
  SetParentActive(distanceTxt.get(), isActive);
  SetParentActive(timeOnAirTxt.get(), isActive);
}

void UIJumpGamePlayManager::UpdateCounterTimer(float seconds) {
  if (Text* t = counterTimerTxt.get()) t->text = FormatCounter(seconds);
}

void UIJumpGamePlayManager::UpdateReward(float distance, float timeOnAir) {
  if (Text* t = distanceTxt.get()) t->text = FormatDistance(distance);
  if (Text* t = timeOnAirTxt.get()) t->text = FormatTimeOnAir(timeOnAir);
}

void UIJumpGamePlayManager::ShowCompleteImg(FinishType type) {
  GameObject* target = nullptr;
  switch (type) {
    case FinishType::Fail: target = failImg.get(); break;
    case FinishType::NotBad: target = notBadImg.get(); break;
    case FinishType::Great: target = greatImg.get(); break;
    case FinishType::Excellent: target = excellentImg.get(); break;
    default: return;
  }
  ShowTextFinish(target);
}

void UIJumpGamePlayManager::ShowTextFinish(GameObject* target) {
  if (!target) return;
  Transform* t = &target->transform();
  // Ends a pop still running on this panel, found by the same key SetTarget gives below. Otherwise
  // two tweens would write one scale.
  Tweens::Kill(t);
  // Zero scale goes in before activation, so the panel never shows at full size ahead of the pop.
  t->SetLocalScale({0, 0, 0});
  target->SetActive(true);
  Ref<GameObject> keep(target);
  Tweens::To([keep] { return keep ? keep->transform().localScale() : glm::vec3(1); },
             [keep](const glm::vec3& s) {
               if (keep) keep->transform().SetLocalScale(s);
             }, glm::vec3(1), kPopSeconds)
      .SetTarget(t)
      .SetLink(target);
}
