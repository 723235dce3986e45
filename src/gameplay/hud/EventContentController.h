#pragma once
// One event banner of the HUD: a stunt value counting up while it happens ("Air time 1.20s").
// Each report adds to `currentValue` and restarts the quiet clock; after 3 s without one the
// banner retires (`Deactive`): its text fades out over 1 s and the banner is destroyed, the mode
// manager is told the total (`GameManager::HideEvent`, where the special city pays), and the
// stack lets it slide out.
//
// The kinds (EventContentKinds.h) only say how the total reads.
#include "data/Tallowin/SubMissionGameData.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

class RectTransform;
class Text;
class EventsShowerController;

class EventContentController : public Component {
 public:
  using ESubMissionType = Base::Tallowin::SubMissionGameData::ESubMissionType;
  static constexpr float kLife = 3;     // seconds of quiet before the banner retires
  static constexpr float kFadeOut = 1;  // its text's fade, after which it is destroyed

  ESubMissionType missionType = ESubMissionType::None;
  Ref<Text> contentTxt;
  float timeDeactive = 0;
  float currentValue = 0;
  bool isActive = false;
  Ref<RectTransform> container;
  Ref<EventsShowerController> shower;

  void Init(RectTransform* bannerArea);
  // Adds a report; the kinds then write their text.
  virtual void UpdateValue(float value);
  void Deactive();

  void Update() override;
  std::string_view TypeName() const override { return "EventContentController"; }
};
