/*
 * Adds the ramp run's mission bars, event banners, checkpoint banner and wrong-way alert to the
 * base HUD. Build creates them all up front, and the mission bars and the alert start inactive
 * while the checkpoint banner waits outside the left edge. Entering Play reads the level's mission
 * type and shows the matching bar. The checkpoint banner runs as a chain of slide, hold and slide,
 * and every new pass first goes through ParkCheckPoint, which stops whatever is left of the last
 * one.
 */
#include "gameplay/hud/UIRampGamePlayManager.h"

#include "gameplay/GameplayManagerBase.h"
#include "gameplay/hud/EventsShowerController.h"
#include "gameplay/hud/HudWidgets.h"
#include "gameplay/hud/MainMissionWidget.h"
#include "gameplay/missions/MissionProgressController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Localization.h"
#include "platform/core/Tween.h"
#include "platform/ui/UiBuilder.h"
#include "presentation/UiTheme.h"

using namespace HudWidgets;

namespace {

constexpr float kM = UiTheme::kMargin;
constexpr float kTopRow = UiTheme::kHudSmallButtonSize;  // the pause button's row

// Puts the read-out widget and the mission's progress component on one plate and links them, so
// switching that single object shows or hides both. The plate starts hidden.
template <typename Bar>
Bar* MakeMissionBar(RectTransform* area, const std::string& name, const char* icon) {
  const glm::vec2 size = UiTheme::kHudMissionSize;
  Image* plate = MakePlate(area, name, {UiAnchor::Top, {0, -kM}, size});
  MakeIcon(plate, "Icon", icon, {UiAnchor::Left, {24, 0}, {84, 84}});
  auto* widget = plate->gameObject()->AddComponent<MainMissionWidget>();
  // The texts start 130 in and are 160 narrower than the plate, which leaves 30 free at the right.
  widget->valueTxt = MakeText(plate, "Value", "", {UiAnchor::TopLeft, {130, -14}, {size.x - 160, 74}},
                              UiTheme::kHudValueSize, TextAnchor::MiddleLeft);
  widget->valueTxt->bold = true;
  widget->targetTxt = MakeText(plate, "Target", "", {UiAnchor::BottomLeft, {130, 14}, {size.x - 160, 48}},
                               UiTheme::kHudLabelSize, TextAnchor::MiddleLeft, UiTheme::kTextDim);
  auto* bar = plate->gameObject()->AddComponent<Bar>();
  widget->bar = bar;
  plate->gameObject()->SetActive(false);
  return bar;
}

}  // namespace

void UIRampGamePlayManager::Build() {
  UIGamePlayManager::Build();
  RectTransform* area = safeArea.get();
  BuildMission(area);
  BuildEvents(area);
  BuildCheckPoint(area);
  BuildWrongWay(area);
}

// Both bars take the same place at the top centre, so no more than one should be active.
// ShowMainMissionProgress sees to that.
void UIRampGamePlayManager::BuildMission(RectTransform* area) {
  timeMissionProgress = MakeMissionBar<MissionTimeProgressController>(area, "TimeMissionProgress", "ui/hud_clock.png");
  pointMissionProgress = MakeMissionBar<MissionPointProgressController>(area, "PointMissionProgress", "ui/hud_crash.png");
}

void UIRampGamePlayManager::BuildEvents(RectTransform* area) {
  const glm::vec2 banner = UiTheme::kHudBannerSize;
  // Room for the full number of live banners, each with its gap.
  float height = EventsShowerController::kMaxLive * (banner.y + UiTheme::kHudBannerGap);
  RectTransform* container =
      UiBuilder::MakeRect(area, "EventsContainer", {UiAnchor::TopRight, {-kM, -(kM + kTopRow + UiTheme::kGap)}, {banner.x, height}});
  eventsShowerController = container->gameObject()->AddComponent<EventsShowerController>();
  eventsShowerController->container = container;
  eventsShowerController->UseRampTemplates();
}

void UIRampGamePlayManager::BuildCheckPoint(RectTransform* area) {
  const glm::vec2 size{440, 96};
  // Starts one gap below the mission bar's row, so the sliding banner passes under the bar without
  // covering it.
  float y = -(kM + UiTheme::kHudMissionSize.y + UiTheme::kGap);
  Image* plate = UiBuilder::MakePanel(area, "CheckPoint", {UiAnchor::TopLeft, {0, y}, size}, UiTheme::kHudCheckPoint,
                                      UiTheme::kHudPlateRadius);
  plate->raycastTarget = false;
  MakeIcon(plate, "Icon", "ui/hud_flag.png", {UiAnchor::Left, {20, 0}, {64, 64}});
  Text* label = MakeText(plate, "Label", Tr("HUD_CHECKPOINT"), {UiAnchor::Left, {100, 0}, {size.x - 120, 70}},
                         UiTheme::kHeadingSize - 8, TextAnchor::MiddleLeft);
  label->bold = true;
  checkPointImg = plate->GetComponent<RectTransform>();
  // Moves the banner out of view at once, since it is built at x = 0 and stays active all the
  // time.
  ParkCheckPoint();
}

void UIRampGamePlayManager::BuildWrongWay(RectTransform* area) {
  Image* plate = UiBuilder::MakePanel(area, "WrongWayAlert", {UiAnchor::Center, {0, 60}, {560, 120}},
                                      UiTheme::kNegative * glm::vec4(1, 1, 1, 0.85f), UiTheme::kHudPlateRadius);
  plate->raycastTarget = false;
  warningIcon = MakeIcon(plate, "WarningIcon", "ui/hud_warning.png", {UiAnchor::Left, {24, 0}, {84, 84}});
  wrongWayText = MakeText(plate, "WrongWayText", Tr("HUD_WRONG_WAY"), {UiAnchor::Left, {130, 0}, {400, 90}},
                          UiTheme::kHeadingSize, TextAnchor::MiddleLeft);
  wrongWayText->bold = true;
  // The plate is the unit that gets switched, while the fade runs only on the text and the icon,
  // so the red background keeps its alpha.
  wrongWayAlertContainer = plate->gameObject();
  plate->gameObject()->SetActive(false);
}

// ---- reactions --------------------------------------------------------------------------------

void UIRampGamePlayManager::Start() { ParkCheckPoint(); }

void UIRampGamePlayManager::OnGameStateChanged(GameState current, GameState, const std::any&) {
  // Runs on every entry into Play, also after a pause. Repeating it is harmless, as it only sets
  // the same bars active or inactive again.
  if (current != GameState::Play) return;
  if (GameManager* gm = GameManager::Instance()) ShowMainMissionProgress(gm->CurrentLevelData().mainMission.missionType);
}

void UIRampGamePlayManager::ShowMainMissionProgress(EMainMissionType missionType) {
  // Each bar is compared on its own, so a type that is neither Point nor Time hides both.
  if (MissionProgressController* bar = pointMissionProgress.get())
    bar->gameObject()->SetActive(missionType == EMainMissionType::Point);
  if (MissionProgressController* bar = timeMissionProgress.get())
    bar->gameObject()->SetActive(missionType == EMainMissionType::Time);
}

void UIRampGamePlayManager::ShowEvent(ESubMissionType missionType, float value) {
  if (EventsShowerController* shower = eventsShowerController.get()) shower->ShowContent(missionType, value);
}

// ---- checkpoint banner ------------------------------------------------------------------------

float UIRampGamePlayManager::CrossingWidth() const {
  auto* panel = uiControlCar ? uiControlCar->GetComponent<RectTransform>() : nullptr;
  return panel ? panel->rect().width : 0;
}

void UIRampGamePlayManager::ParkCheckPoint() {
  if (RectTransform* rt = checkPointImg.get()) {
    // Both tweens must stop before x is set. A running slide would overwrite the parked position,
    // and an old hold would start its second slide in the middle of the next pass.
    Tweens::Kill(&rt->anchoredPosition.x);
    Tweens::Kill(rt);  // a hold between the slides
    // The banner hangs from the left edge, so minus its own width puts it just outside: a width of
    // 440 parks it at -440.
    rt->anchoredPosition.x = -rt->rect().width;
  }
}

void UIRampGamePlayManager::SlideCheckPoint(float x, float seconds, std::function<void()> then) {
  RectTransform* rt = checkPointImg.get();
  if (!rt) return;
  Tween& slide = MoveX(rt, x, seconds).SetUpdate(true);
  // An empty `then` is allowed and ends the chain, as on the second slide.
  if (then) slide.OnComplete(std::move(then));
}

void UIRampGamePlayManager::ShowCheckPointVfx() {
  RectTransform* rt = checkPointImg.get();
  if (!rt) return;
  ParkCheckPoint();
  // Measured once per pass and captured by value, so both slides use the same crossing width.
  float w = rt->rect().width, crossing = CrossingWidth();
  Ref<RectTransform> banner(rt);
  // Stops with the banner centred: a crossing of 1920 and a width of 440 give 960 - 220 = 740. The
  // second slide ends at x = 1920, with the left edge on the panel's right edge.
  SlideCheckPoint(crossing / 2 - w / 2, kCheckPointSlide, [this, banner, crossing] {
    if (!banner) return;
    // The banner is this call's target so that ParkCheckPoint can find and stop the hold.
    Tweens::DelayedCall(kCheckPointHold, [this, banner, crossing] {
      if (banner) SlideCheckPoint(crossing, kCheckPointSlide, {});
    }).SetTarget(banner.get()).SetLink(banner->gameObject());
  });
}

// ---- wrong way --------------------------------------------------------------------------------

void UIRampGamePlayManager::ShowWrongWayAlertVfx() {
  if (wrongWayAlertContainer) wrongWayAlertContainer->SetActive(true);
  for (Graphic* g : {static_cast<Graphic*>(wrongWayText.get()), static_cast<Graphic*>(warningIcon.get())}) {
    if (!g) continue;
    // Showing the alert again while it is up must not stack a second endless fade on the same
    // alpha.
    Tweens::Kill(&g->color.a);
    FadeAlpha(g, 0, kWrongWayFade).SetLoops(-1, LoopType::Restart);
  }
}

void UIRampGamePlayManager::HideWrongWayAlertVfx() {
  if (wrongWayAlertContainer) wrongWayAlertContainer->SetActive(false);
  for (Graphic* g : {static_cast<Graphic*>(wrongWayText.get()), static_cast<Graphic*>(warningIcon.get())}) {
    if (!g) continue;
    // The fade loops forever, so it has to be stopped before the colour is restored. Full alpha
    // here is what the next alert fades from.
    Tweens::Kill(&g->color.a);
    g->color = {1, 1, 1, 1};
  }
}
