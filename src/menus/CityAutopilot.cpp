/*
 * Plays the city part of an automatic menu session by polling the screens and clicking their real
 * buttons. Each update makes sure a city bot exists, then at most every half second after a press
 * lets `Act` answer an open offer or, back in play with enough runs done, press Garage.
 */
#include "menus/CityAutopilot.h"

#include "Base/GameStateManager.h"
#include "Base/UIAnim.h"
#include "data/UserDataManager.h"
#include "gameplay/city/CityBot.h"
#include "gameplay/city/SPCityGameManager.h"
#include "gameplay/hud/UISPCityGamePlayManager.h"
#include "menus/CityEndScreens.h"
#include "menus/UIInstance.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/ui/Widgets.h"

namespace {

// Finds a button by name, but only one a player could press now: active and interactable. Null
// covers a missing panel too.
Button* ButtonIn(UIAnim* panel, const std::string& name) {
  if (!panel) return nullptr;
  for (Button* b : panel->GetComponentsInChildren<Button>())
    if (b->gameObject()->name() == name && b->gameObject()->activeInHierarchy() && b->interactable) return b;
  return nullptr;
}

int Coins() { return UserDataManager::HasInstance() ? UserDataManager::Instance()->GetUserCoin() : 0; }

}  // namespace

void CityAutopilot::Start() { rng_.seed(seed); }

void CityAutopilot::Update() {
  SPCityGameManager* city = SPCityGameManager::Instance();
  if (!city) {
    // `leaving_` lasts until the city manager is gone, so one visit counts as one leg.
    leaving_ = false;
    return;
  }
  if (!bot_) {
    bot_ = GameObject::Create("CityBot")->AddComponent<CityBot>();
    runsDone_ = 0;
    Log::Info(std::string(TAG) + "in the city with " + std::to_string(Coins()) + " coins");
  }
  sincePress_ += Time::unscaledDeltaTime();
  // Only a successful press restarts this wait; after a fruitless look it tries again next update.
  // Unscaled time keeps it running while the game is paused.
  if (sincePress_ < 0.5f) return;
  if (Act()) sincePress_ = 0;
}

bool CityAutopilot::Act() {
  UIInstance* ui = UIInstance::instance();
  if (!ui) return false;
  for (UIAnim* offer : {ui->UIX2Coins, ui->UIX3Coins}) {
    if (!offer || offer->status() != UIAnimStatus::IsShow) continue;
    auto* controller = offer->GetComponent<UIExtraBonusController>();
    // An offer already answered may still read as shown, so it is remembered and not clicked
    // twice.
    if (!controller || answered_.get() == controller || controller->isWaitingForAd()) return false;
    bool watch = std::bernoulli_distribution(0.5)(rng_);
    Button* button = ButtonIn(offer, watch ? "ButtonYes" : "ButtonNo");
    if (!button || !button->Click()) return false;
    answered_ = Ref<Component>(controller);
    ++runsDone_;
    Log::Info(std::string(TAG) + "run " + std::to_string(runsDone_) + " over: " + (watch ? "watches the video" : "takes the base coins"));
    return true;
  }
  if (GameStateManager::CurrentState() != GameState::Play) return false;
  // Forgotten once play resumes, because the next run can show the same controller again.
  answered_.reset();
  if (leaving_ || runsDone_ < runsPerLeg) return false;
  UISPCityGamePlayManager* hud = UISPCityGamePlayManager::Instance();
  Button* garage = hud ? hud->btnGarage.get() : nullptr;
  if (!garage || !garage->interactable || !garage->Click()) return false;
  leaving_ = true;
  ++legsDone_;
  Log::Info(std::string(TAG) + "leaves the city after " + std::to_string(runsDone_) + " runs with " +
            std::to_string(Coins()) + " coins");
  return true;
}
