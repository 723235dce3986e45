/*
 * Turns stunt reports into a short stack of sliding banners. ShowContent() either feeds the live
 * banner of that type or builds one from its template, puts it at the end of `eventGOs` and lets
 * Restack() move the rows. A banner that ends calls back into DeactiveEvent(), which drops it from
 * the list and plays its exit. The list order decides the rows, so new banners must go in at the
 * back.
 */
#include "gameplay/hud/EventsShowerController.h"

#include <algorithm>
#include <string>

#include "gameplay/hud/EventContentKinds.h"
#include "gameplay/hud/HudWidgets.h"
#include "platform/core/GameObject.h"
#include "platform/core/Localization.h"
#include "platform/core/Tween.h"
#include "platform/ui/RectTransform.h"
#include "presentation/UiTheme.h"

namespace {

using ESubMissionType = EventsShowerController::ESubMissionType;

constexpr float kRow = UiTheme::kHudBannerSize.y + UiTheme::kHudBannerGap;

// A banner: a plate with the stunt's icon, its name and the counting total.
template <typename Kind>
EventsShowerController::Template BannerOf(ESubMissionType type, const char* titleId, const char* icon,
                                          glm::vec4 iconColor) {
  // Captures by copy, because the function is stored in `templates` and runs long after this call
  // has returned. The two ids are copied only as pointers, so they must outlive the template, as
  // string literals do.
  return [=](RectTransform* container) -> EventContentController* {
    const glm::vec2 size = UiTheme::kHudBannerSize;
    Image* plate = HudWidgets::MakePlate(container, std::string("Event") + ToString(type),
                                         {UiAnchor::TopLeft, {0, 0}, size});
    HudWidgets::MakeIcon(plate, "Icon", icon, {UiAnchor::Left, {16, 0}, {60, 60}}, iconColor);
    HudWidgets::MakeText(plate, "Title", Tr(titleId), {UiAnchor::Left, {90, 0}, {190, size.y - 20}},
                         UiTheme::kHudLabelSize, TextAnchor::MiddleLeft, UiTheme::kTextDim);
    Text* value = HudWidgets::MakeText(plate, "Value", "", {UiAnchor::Right, {-18, 0}, {170, size.y - 16}},
                                       UiTheme::kBodySize + 6, TextAnchor::MiddleRight, UiTheme::kText);
    value->bold = true;
    auto* banner = plate->gameObject()->AddComponent<Kind>();
    banner->missionType = type;
    banner->contentTxt = value;
    return banner;
  };
}

}  // namespace

void EventsShowerController::UseRampTemplates() {
  templates[ESubMissionType::NitroMeter] =
      BannerOf<EventNitroMeter>(ESubMissionType::NitroMeter, "HUD_EVENT_NITRO_METER", "ui/hud_nitro.png", UiTheme::kNitro);
  templates[ESubMissionType::NitroPickup] = BannerOf<EventNitroPicker>(
      ESubMissionType::NitroPickup, "HUD_EVENT_NITRO_PICKUP", "ui/hud_nitro.png", UiTheme::kNitro);
  templates[ESubMissionType::AirTime] =
      BannerOf<EventAirTime>(ESubMissionType::AirTime, "HUD_EVENT_AIR_TIME", "ui/hud_jump.png", UiTheme::kAccent);
  templates[ESubMissionType::ObstacleCrash] = BannerOf<EventObstacleCrash>(
      ESubMissionType::ObstacleCrash, "HUD_EVENT_OBSTACLE_CRASH", "ui/hud_crash.png", UiTheme::kNegative);
  templates[ESubMissionType::Drift] =
      BannerOf<EventDriftMeter>(ESubMissionType::Drift, "HUD_EVENT_DRIFT", "ui/hud_handbrake.png", UiTheme::kPositive);
}

EventContentController* EventsShowerController::GetEventGo(ESubMissionType missionType) const {
  for (const auto& banner : eventGOs)
    if (banner && banner->missionType == missionType) return banner.get();
  return nullptr;
}

void EventsShowerController::ShowContent(ESubMissionType missionType, float value) {
  // A further report leaves the banner on its row; only a new banner changes the order.
  if (EventContentController* live = GetEventGo(missionType)) {
    live->UpdateValue(value);
    return;
  }
  auto it = templates.find(missionType);
  RectTransform* area = container.get();
  // The stored function is tested as well as found, since calling an empty std::function throws.
  if (it == templates.end() || !it->second || !area) return;
  EventContentController* banner = it->second(area);
  if (!banner) return;
  banner->Init(area);
  // Deactive() reaches the stack through this link, so it must be set before the banner can
  // retire.
  banner->shower = this;
  auto* rt = banner->GetComponent<RectTransform>();
  float width = area->rect().width;
  // Starts one full area width to the right of its resting place, already at the height of the top
  // row.
  rt->anchoredPosition = {width, 0};
  HudWidgets::MoveX(rt, 0, kSlide);
  eventGOs.emplace_back(banner);
  // The front entry is the oldest. Its Deactive() takes it off the list at once through
  // DeactiveEvent(), so Restack() below counts only the banners that stay.
  if (static_cast<int>(eventGOs.size()) > kMaxLive)
    if (EventContentController* oldest = eventGOs.front().get()) oldest->Deactive();
  Restack();
  banner->UpdateValue(value);
}

// The newest banner on the top row, each older one a row lower, moving there in 0.5 s.
void EventsShowerController::Restack() {
  // Emptied references go first, as the loop below uses each entry without a test.
  std::erase_if(eventGOs, [](const Ref<EventContentController>& b) { return !b; });
  int row = 0;
  for (auto it = eventGOs.rbegin(); it != eventGOs.rend(); ++it, ++row) {
    auto* rt = (*it)->GetComponent<RectTransform>();
    float target = -kRow * static_cast<float>(row);
    if (!rt || rt->anchoredPosition.y == target) continue;
    // A row move may still be running; without this two tweens would drive the same y. The
    // sideways slide is a separate value and carries on.
    Tweens::Kill(&rt->anchoredPosition.y);
    HudWidgets::MoveY(rt, target, kSlide);
  }
}

void EventsShowerController::DeactiveEvent(EventContentController* banner) {
  if (!banner) return;
  // Off the list first, so the next report of this type makes a new banner and does not add to one
  // that is fading.
  std::erase_if(eventGOs, [banner](const Ref<EventContentController>& b) { return !b || b.get() == banner; });
  auto* rt = banner->GetComponent<RectTransform>();
  RectTransform* area = container.get();
  if (!rt) return;
  // The slide in may not have finished, and it would pull against the slide out.
  Tweens::Kill(&rt->anchoredPosition.x);
  HudWidgets::MoveX(rt, area ? area->rect().width : 0, kSlide);
  // The tween holds a bare pointer to the transform, hence its link to the banner's object. It
  // lasts 0.5 s, within the 1 s before the banner is destroyed.
  Transform* t = &rt->transform();
  Tweens::To([t] { return t->localScale(); }, [t](const glm::vec3& s) { t->SetLocalScale(s); }, glm::vec3(2, 2, 0), kSlide)
      .SetLink(rt->gameObject());
}
