#pragma once
// The HUD's stack of event banners. A report of a type with a live banner adds to that banner;
// otherwise a banner is made from the type's template, slides in from the right edge of the
// banner area in 0.5 s and takes the top; the older ones move down a row. At most 3 are live
// (a fourth retires the oldest), at most one per type; types without a template (race time,
// perfect level) show nothing.
//
// Templates are replaceable: the ramp HUD's are the defaults (`UseRampTemplates`), the special
// city gives its own kinds with the money line.
#include <functional>
#include <map>
#include <vector>

#include "data/Tallowin/SubMissionGameData.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

class EventContentController;
class RectTransform;

class EventsShowerController : public Component {
 public:
  using ESubMissionType = Base::Tallowin::SubMissionGameData::ESubMissionType;
  using Template = std::function<EventContentController*(RectTransform* container)>;
  static constexpr int kMaxLive = 3;
  static constexpr float kSlide = 0.5f;

  Ref<RectTransform> container;                   // the banner area
  std::map<ESubMissionType, Template> templates;  // one per kind shown
  std::vector<Ref<EventContentController>> eventGOs;  // live banners, oldest first

  // The ramp kinds: nitro meter, nitro pick-up, air time, obstacle crash and drift.
  void UseRampTemplates();

  void ShowContent(ESubMissionType missionType, float value);
  // A banner retires: it slides out to the right and grows, and leaves the live list.
  void DeactiveEvent(EventContentController* banner);
  EventContentController* GetEventGo(ESubMissionType missionType) const;

  std::string_view TypeName() const override { return "EventsShowerController"; }

 private:
  void Restack();
};
