#pragma once
// The special city's HUD: the base HUD, the run's time left, the money counter, the event
// banners of the city (drift and air time, each with the coins it will pay), the coin icons
// that fly from a retiring banner to the money counter, and the Mode and Garage buttons.
//
//   Mode     opens the mode selection over the run (the run goes on behind it); M, pad Back.
//   Garage   back to the menu (GameManager::ReturnToGarage); G, pad D-pad down.
//
// The end of a run opens one of the two coin offers, picked at random; the menu shell builds
// them and wires `showCoinOffer`. The city never runs out of respawns, so the base's respawn
// read-out is hidden.
#include <functional>
#include <random>

#include "gameplay/hud/EventContentKinds.h"
#include "gameplay/hud/UIGamePlayManager.h"

class EventsShowerController;

// The city's banner kinds: the ramp kind's total, and the coins it pays when it retires
// ("+" and the whole coins: 5 per metre of drift, 100 per second in the air).
class EventDriftMeterSPCity : public EventDriftMeter {
 public:
  Ref<Text> rewardMoneyTxt;
  void UpdateValue(float value) override;
  std::string_view TypeName() const override { return "EventDriftMeterSPCity"; }
};

class EventAirTimeSPCity : public EventAirTime {
 public:
  Ref<Text> rewardMoneyTxt;
  void UpdateValue(float value) override;
  std::string_view TypeName() const override { return "EventAirTimeSPCity"; }
};

class UISPCityGamePlayManager : public UIGamePlayManager {
 public:
  static constexpr int kBannerIcons = 5;      // icons a paying banner flies
  static constexpr float kIconStagger = 0.1f;  // seconds between two icons
  static constexpr float kIconFlight = 1;      // seconds of one icon's path
  static constexpr int kPathResolution = 10;   // curve points per path segment
  static constexpr int kPadBack = 4, kPadDpadDown = 12;  // SDL's pad numbering

  // Opens the offer: 2 for the double, 3 for the triple; `onHidden` when it has closed.
  static inline std::function<void(int multiple, std::function<void()> onHidden)> showCoinOffer;

  Ref<RectTransform> moneyUITransform;  // where coin icons fly to
  Ref<RectTransform> coinLayer;          // the full-screen layer the icons fly in
  Ref<Text> moneyTxt, timeTxt;
  Ref<EventsShowerController> eventsShowerController;
  Ref<Button> btnMode, btnGarage;
  unsigned seed = 0;  // 0: a fresh random sequence

  static UISPCityGamePlayManager* Instance();

  // ---- GameplayHud ---------------------------------------------------------------------
  void ShowEvent(ESubMissionType missionType, float value) override;
  void EventMoneyVfx(ESubMissionType missionType) override;
  void SpawnIconMoney(glm::vec2 startPosition, int amount) override;
  void ShowRewardPopup() override;
  void ShowCoinRewardPopup(std::function<void()> onHideComplete) override;
  void ShowSelectModePopup() override;

  // The icon path: the start, a middle point between both (x and y uniform within them, z 100)
  // and the end.
  std::vector<glm::vec3> CalculatePath(glm::vec3 start, glm::vec3 end);
  // The Catmull-Rom curve through `points`, `resolution` points per segment, ending on the last.
  static std::vector<glm::vec3> CatmullRom(const std::vector<glm::vec3>& points, int resolution);
  // Icons in flight now.
  int FlyingIcons() const;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void LateUpdate() override;
  std::string_view TypeName() const override { return "UISPCityGamePlayManager"; }

 protected:
  void Build() override;

 private:
  void BuildTopBar(RectTransform* area);
  void BuildEvents(RectTransform* area);
  glm::vec2 LayerPoint(RectTransform* element) const;
  void WriteMoney();
  std::mt19937& Rng();

  std::mt19937 rng_;
  bool seeded_ = false;
  int modeToken_ = 0, garageToken_ = 0, coinToken_ = 0;
};
