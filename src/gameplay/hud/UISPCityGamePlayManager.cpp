/*
 * Runs the city HUD: clock, money plate, mode and garage buttons, stunt banners and the coins that
 * fly from a banner to the money plate. Build creates the widgets, OnEnable and OnDisable hook and
 * unhook their handlers by token, and LateUpdate refreshes the clock and the buttons. A stunt
 * reaches the screen through ShowEvent, and EventMoneyVfx later starts the coins from that
 * banner's icon. The coins are only a picture: the balance shown is read from the user data. Coin
 * paths and the reward multiplier draw from one random generator.
 */
#include "gameplay/hud/UISPCityGamePlayManager.h"

#include <cmath>

#include "data/UserDataManager.h"
#include "gameplay/GameplayManagerBase.h"
#include "gameplay/city/SPCityGameManager.h"
#include "gameplay/hud/EventContentController.h"
#include "gameplay/hud/EventContentKinds.h"
#include "gameplay/hud/EventsShowerController.h"
#include "gameplay/hud/HudWidgets.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/core/Tween.h"
#include "platform/input/Input.h"
#include "presentation/UiTheme.h"

using namespace HudWidgets;
using ESub = Base::Tallowin::SubMissionGameData::ESubMissionType;

namespace {

constexpr float kM = UiTheme::kMargin;
constexpr float kG = UiTheme::kGap;
constexpr float kS = UiTheme::kHudSmallButtonSize;
// Its height also sets how far down the event banners start.
constexpr glm::vec2 kMoneySize{300, 110};
constexpr glm::vec2 kIconSize{56, 56};

// A city banner: the stunt's total, and under it the coins it pays, by its money icon
// ("Money/Icon", where the paying icons start).
template <typename Kind>
EventsShowerController::Template CityBanner(ESub type, const char* titleId, const char* icon, glm::vec4 iconColor) {
  // The template is kept by the shower and run later, so everything is captured by value. The
  // title and icon are captured as bare pointers and must outlive it, as string literals do.
  return [=](RectTransform* container) -> EventContentController* {
    const glm::vec2 size = UiTheme::kHudBannerSize;
    Image* plate = MakePlate(container, std::string("Event") + ToString(type), {UiAnchor::TopLeft, {0, 0}, size});
    MakeIcon(plate, "Icon", icon, {UiAnchor::Left, {16, 0}, {60, 60}}, iconColor);
    MakeText(plate, "Title", Tr(titleId), {UiAnchor::TopLeft, {90, -8}, {170, 40}}, UiTheme::kHudLabelSize,
             TextAnchor::MiddleLeft, UiTheme::kTextDim);
    // EventMoneyVfx looks up "Money" and its child "Icon" by name. With either renamed, no coins
    // would fly and nothing would report it.
    RectTransform* money = UiBuilder::MakeRect(plate, "Money", {UiAnchor::BottomLeft, {90, 6}, {200, 40}});
    MakeIcon(money, "Icon", "ui/coin.png", {UiAnchor::Left, {0, 0}, {34, 34}});
    Text* reward = MakeText(money, "Reward", "", {UiAnchor::Left, {42, 0}, {150, 40}}, UiTheme::kHudLabelSize,
                            TextAnchor::MiddleLeft, UiTheme::kCoin);
    reward->bold = true;
    Text* value = MakeText(plate, "Value", "", {UiAnchor::Right, {-18, 0}, {170, size.y - 16}}, UiTheme::kBodySize + 6,
                           TextAnchor::MiddleRight, UiTheme::kText);
    value->bold = true;
    auto* banner = plate->gameObject()->AddComponent<Kind>();
    banner->missionType = type;
    banner->contentTxt = value;
    banner->rewardMoneyTxt = reward;
    return banner;
  };
}

// Marks the coin icons in flight, so tests and the bot can count them.
class FlyingCoin : public Component {
 public:
  std::string_view TypeName() const override { return "FlyingCoin"; }
};

// "+123": what the banner's total pays.
void WriteReward(Text* label, ESub type, float total) {
  if (label) label->text = Tr("HUD_CITY_REWARD", std::to_string(SPCityGameManager::EventReward(type, total)));
}

}  // namespace

// The base goes first, because the reward is worked out from currentValue, the banner's total, and
// not from the value passed in.
void EventDriftMeterSPCity::UpdateValue(float value) {
  EventDriftMeter::UpdateValue(value);
  WriteReward(rewardMoneyTxt.get(), ESub::Drift, currentValue);
}

void EventAirTimeSPCity::UpdateValue(float value) {
  EventAirTime::UpdateValue(value);
  WriteReward(rewardMoneyTxt.get(), ESub::AirTime, currentValue);
}

// Null when there is no HUD or when the scene's HUD is of another kind.
UISPCityGamePlayManager* UISPCityGamePlayManager::Instance() {
  return dynamic_cast<UISPCityGamePlayManager*>(GameplayHud::Instance());
}

void UISPCityGamePlayManager::Build() {
  UIGamePlayManager::Build();
  RectTransform* area = safeArea.get();
  // Respawns never run out in the city: nothing to count.
  for (Transform* child : area->transform().children())
    if (child->gameObject()->name() == "RespawnPlate") child->gameObject()->SetActive(false);
  BuildTopBar(area);
  BuildEvents(area);
  // Hangs from the canvas and not from safeArea, and fills it, so coins can cross the whole
  // screen. LayerPoint and FlyingIcons rely on this layer.
  coinLayer = UiBuilder::MakeRect(UICanvas.get(), "CoinLayer", UiFill());
}

void UISPCityGamePlayManager::BuildTopBar(RectTransform* area) {
  // Leaves one button slot free at the left edge; the garage button takes the slot after this one.
  btnMode = MakeIconButton(area, "ButtonMode", "ui/hud_flag.png", Tr("HUD_CITY_MODE"),
                           {UiAnchor::TopLeft, {kM + kS + kG, -kM}, {kS, kS}});
  btnGarage = MakeIconButton(area, "ButtonGarage", "ui/hud_speed.png", Tr("HUD_CITY_GARAGE"),
                             {UiAnchor::TopLeft, {kM + 2 * (kS + kG), -kM}, {kS, kS}});

  Image* timePlate = MakePlate(area, "TimePlate", {UiAnchor::Top, {0, -kM}, {300, kS}});
  MakeIcon(timePlate, "Icon", "ui/hud_clock.png", {UiAnchor::Left, {18, 0}, {68, 68}});
  timeTxt = MakeText(timePlate, "TimeText", "", {UiAnchor::Right, {-18, 0}, {190, 90}}, UiTheme::kHudValueSize,
                     TextAnchor::MiddleRight);
  timeTxt->bold = true;

  Image* money = MakePlate(area, "MoneyPlate", {UiAnchor::TopRight, {-kM, -kM}, kMoneySize});
  Image* icon = MakeIcon(money, "Icon", "ui/coin.png", {UiAnchor::Left, {18, 0}, {72, 72}});
  // The icon, not the plate, is where the flying coins land.
  moneyUITransform = icon->GetComponent<RectTransform>();
  moneyTxt = MakeText(money, "MoneyText", "0", {UiAnchor::Right, {-18, 0}, {190, 90}}, UiTheme::kHudValueSize,
                      TextAnchor::MiddleRight, UiTheme::kCoin);
  moneyTxt->bold = true;
}

void UISPCityGamePlayManager::BuildEvents(RectTransform* area) {
  const glm::vec2 banner = UiTheme::kHudBannerSize;
  float height = EventsShowerController::kMaxLive * (banner.y + UiTheme::kHudBannerGap);
  RectTransform* container = UiBuilder::MakeRect(
      area, "EventsContainer", {UiAnchor::TopRight, {-kM, -(kM + kMoneySize.y + kG)}, {banner.x, height}});
  eventsShowerController = container->gameObject()->AddComponent<EventsShowerController>();
  eventsShowerController->container = container;
  // Only drift and air time get a template here, each with the banner kind that also writes its
  // reward.
  eventsShowerController->templates[ESub::Drift] =
      CityBanner<EventDriftMeterSPCity>(ESub::Drift, "HUD_EVENT_DRIFT", "ui/hud_handbrake.png", UiTheme::kPositive);
  eventsShowerController->templates[ESub::AirTime] =
      CityBanner<EventAirTimeSPCity>(ESub::AirTime, "HUD_EVENT_AIR_TIME", "ui/hud_jump.png", UiTheme::kAccent);
}

// ---- lifecycle --------------------------------------------------------------------------------

void UISPCityGamePlayManager::OnEnable() {
  UIGamePlayManager::OnEnable();
  // A token of 0 means not subscribed. Enabling again with tokens set therefore adds no second
  // handler, and a button that does not exist yet is left for a later call.
  if (Button* b = btnGarage.get(); b && !garageToken_)
    garageToken_ = b->onClick.Add([] {
      if (GameManager* gm = GameManager::Instance()) gm->ReturnToGarage();
    });
  if (Button* b = btnMode.get(); b && !modeToken_) modeToken_ = b->onClick.Add([this] { ShowSelectModePopup(); });
  // The handler ignores the amounts it is given and reads the balance afresh, so the text can't
  // drift from the stored value.
  if (UserDataManager::HasInstance() && !coinToken_)
    coinToken_ = UserDataManager::Instance()->OnCoinChanged.Add([this](int, int) { WriteMoney(); });
  // The event tells only of later changes, so the current balance has to be written once here.
  WriteMoney();
}

void UISPCityGamePlayManager::OnDisable() {
  UIGamePlayManager::OnDisable();
  if (Engine::tearingDown()) return;  // the widgets it holds may be gone already
  if (Button* b = btnGarage.get()) b->onClick.Remove(garageToken_);
  if (Button* b = btnMode.get()) b->onClick.Remove(modeToken_);
  if (coinToken_ && UserDataManager::HasInstance()) UserDataManager::Instance()->OnCoinChanged.Remove(coinToken_);
  // Back to 0, or the next OnEnable would take the handlers as still attached and skip them.
  garageToken_ = modeToken_ = coinToken_ = 0;
}

void UISPCityGamePlayManager::Update() {
  UIGamePlayManager::Update();
  if (GameStateManager::CurrentState() != GameState::Play) return;
  // The keys press the real buttons, so both ways run the same handlers. If both are pressed in
  // one frame, only the mode button acts.
  if (Input::GetKeyDown(KeyCode::M) || Input::GetGamepadButtonDown(kPadBack)) {
    if (Button* b = btnMode.get(); b && b->interactable) b->Click();
  } else if (Input::GetKeyDown(KeyCode::G) || Input::GetGamepadButtonDown(kPadDpadDown)) {
    if (Button* b = btnGarage.get(); b && b->interactable) b->Click();
  }
}

void UISPCityGamePlayManager::LateUpdate() {
  UIGamePlayManager::LateUpdate();
  SPCityGameManager* city = SPCityGameManager::Instance();
  if (Text* t = timeTxt.get(); t && city) {
    // Rounds up, so 0:00 appears only once the time is gone: 59.2 s shows "1:00", 0.3 s shows
    // "0:01", and a negative time shows "0:00".
    int seconds = static_cast<int>(std::ceil(std::max(0.0f, city->counterTime)));
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d:%02d", seconds / 60, seconds % 60);
    t->text = buffer;
  }
  // The buttons share the pause button's rule: live while playing.
  bool playing = GameStateManager::CurrentState() == GameState::Play;
  if (Button* b = btnMode.get()) b->interactable = playing;
  if (Button* b = btnGarage.get()) b->interactable = playing;
}

void UISPCityGamePlayManager::WriteMoney() {
  if (Text* t = moneyTxt.get(); t && UserDataManager::HasInstance())
    t->text = std::to_string(UserDataManager::Instance()->GetUserCoin());
}

// ---- events and coins ------------------------------------------------------------------------

void UISPCityGamePlayManager::ShowEvent(ESubMissionType missionType, float value) {
  if (EventsShowerController* shower = eventsShowerController.get()) shower->ShowContent(missionType, value);
}

// Gives the element's centre as an offset from the layer's centre, which is what a centre-anchored
// coin takes as its position. With the element at (1800, 1000) and the layer's centre at (960,
// 540) it is (840, 460). A missing element or layer gives the centre itself.
glm::vec2 UISPCityGamePlayManager::LayerPoint(RectTransform* element) const {
  RectTransform* layer = coinLayer.get();
  if (!element || !layer) return glm::vec2(0);
  return element->WorldRect().center() - layer->WorldRect().center();
}

void UISPCityGamePlayManager::EventMoneyVfx(ESubMissionType missionType) {
  EventsShowerController* shower = eventsShowerController.get();
  EventContentController* banner = shower ? shower->GetEventGo(missionType) : nullptr;
  // No live banner for this stunt means there is nowhere to start from.
  if (!banner) return;
  Transform* money = banner->transform().Find("Money");
  Transform* icon = money ? money->Find("Icon") : nullptr;
  auto* rt = icon ? icon->gameObject()->GetComponent<RectTransform>() : nullptr;
  if (!rt) return;  // no icon to start from: the coins are paid all the same
  SpawnIconMoney(LayerPoint(rt), kBannerIcons);
}

std::mt19937& UISPCityGamePlayManager::Rng() {
  // Seeds on first use, so `seed` has to be set before any coin flies or any offer is drawn. A
  // nonzero seed repeats the same sequence, while 0 takes a random one.
  if (!seeded_) {
    rng_.seed(seed ? seed : std::random_device{}());
    seeded_ = true;
  }
  return rng_;
}

std::vector<glm::vec3> UISPCityGamePlayManager::CalculatePath(glm::vec3 start, glm::vec3 end) {
  auto between = [this](float a, float b) {
    // The distribution needs its lower bound first, whichever way the coin flies. The tiny extra
    // keeps the range from being empty when start and end are level.
    return std::uniform_real_distribution<float>(std::min(a, b), std::max(a, b) + 1e-4f)(Rng());
  };
  // A random point in the box between start and end bends each coin's path differently. The depth
  // of 100 has no effect on the flight, which uses only x and y.
  glm::vec3 middle(between(start.x, end.x), between(start.y, end.y), 100);
  return {start, middle, end};
}

std::vector<glm::vec3> UISPCityGamePlayManager::CatmullRom(const std::vector<glm::vec3>& p, int resolution) {
  // Too few points or no steps: the input comes back unchanged.
  if (p.size() < 2 || resolution < 1) return p;
  std::vector<glm::vec3> out;
  const int n = static_cast<int>(p.size());
  for (int i = 0; i + 1 < n; ++i) {
    // The ends are doubled, so the curve starts and stops on the first and last point.
    glm::vec3 p0 = p[std::max(0, i - 1)], p1 = p[i], p2 = p[i + 1], p3 = p[std::min(n - 1, i + 2)];
    // Starts at 1 because t = 0 would repeat the point the last segment ended on. The very first
    // point is therefore left out, and 3 points at resolution 10 give 20.
    for (int s = 1; s <= resolution; ++s) {
      float t = static_cast<float>(s) / static_cast<float>(resolution), t2 = t * t, t3 = t2 * t;
      // At t = 1 this comes to exactly p2, so the curve passes through every given point. For 0,
      // 10, 20 the middle of the first segment is 0.5 * (5 + 5 - 1.25) = 4.375.
      out.push_back(0.5f * ((2.0f * p1) + (-p0 + p2) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                            (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3));
    }
  }
  return out;
}

void UISPCityGamePlayManager::SpawnIconMoney(glm::vec2 startPosition, int amount) {
  RectTransform* layer = coinLayer.get();
  if (!layer) return;
  glm::vec2 target = LayerPoint(moneyUITransform.get());
  // All coins are made at once and lie stacked on the start point until their turn. Each gets a
  // path of its own, so they spread out on the way.
  for (int i = 0; i < amount; ++i) {
    Image* coin = UiBuilder::MakeImage(layer, "CoinIcon " + std::to_string(i), "ui/coin.png",
                                       {UiAnchor::Center, startPosition, kIconSize});
    coin->raycastTarget = false;
    coin->gameObject()->AddComponent<FlyingCoin>();
    RectTransform* rt = coin->GetComponent<RectTransform>();
    std::vector<glm::vec3> path =
        CatmullRom(CalculatePath(glm::vec3(startPosition, 0), glm::vec3(target, 0)), kPathResolution);
    GameObject* go = coin->gameObject();
    Ref<RectTransform> ref(rt);
    // Later coins take off after this loop has ended, so the path is copied into the closure. The
    // Ref is checked first, in case the coin was destroyed while waiting.
    auto fly = [ref, path, go] {
      if (!ref) return;
      RectTransform* r = ref.get();
      Tweens::Path([r] { return glm::vec3(r->anchoredPosition, 0); },
                   [r](const glm::vec3& v) { r->anchoredPosition = {v.x, v.y}; }, path, kIconFlight)
          .SetUpdate(true)
          .SetLink(go)
          .OnComplete([go] { GameObject::Destroy(go); });
    };
    // The first coin leaves at once and coin i waits i staggers. Linking the delay to the coin
    // ties the waiting call to that object.
    if (i == 0)
      fly();
    else
      Tweens::DelayedCall(kIconStagger * static_cast<float>(i), fly).SetLink(go);
  }
}

// Counts coins still waiting as well as those in flight. One that has landed is left out as soon
// as its destruction is requested, even if the object still exists.
int UISPCityGamePlayManager::FlyingIcons() const {
  RectTransform* layer = coinLayer.get();
  if (!layer) return 0;
  int n = 0;
  for (auto* c : layer->gameObject()->GetComponentsInChildren<FlyingCoin>())
    if (!c->gameObject()->IsDestroyRequested()) ++n;
  return n;
}

// ---- popups ---------------------------------------------------------------------------------

void UISPCityGamePlayManager::ShowRewardPopup() { ShowCoinRewardPopup({}); }

void UISPCityGamePlayManager::ShowCoinRewardPopup(std::function<void()> onHideComplete) {
  if (!showCoinOffer) {
    Log::Warning("[UISPCityGamePlayManager] no coin offer is wired");
    // The caller's next step hangs on this callback, so it runs at once when there is no popup to
    // close.
    if (onHideComplete) onHideComplete();
    return;
  }
  // Doubles or triples with equal chance: a draw of 0 gives 2, a draw of 1 gives 3.
  int multiple = std::uniform_int_distribution<int>(0, 1)(Rng()) == 0 ? 2 : 3;
  showCoinOffer(multiple, std::move(onHideComplete));
}

// Reached by the mode button and, through its click, by M and the pad's Back. Without a hook it
// only logs, and play goes on.
void UISPCityGamePlayManager::ShowSelectModePopup() {
  if (GameplayServices::showSelectMode)
    GameplayServices::showSelectMode();
  else
    Log::Warning("[UISPCityGamePlayManager] no mode-selection screen is wired");
}
