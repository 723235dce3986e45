/*
 * Lets the player step through the drivers that CharactersManager holds and starts the run with
 * the one on show. Show opens the panel, and SelectChar turns the camera to a driver, records it
 * in bound_ and hangs Play on the button; until a driver exists, Update tries again each frame.
 * Play hands over the controls, parks the camera behind the driver and switches the game state,
 * and the listener added in Awake hides the panel in answer. Create builds the widgets and fills
 * the controller's references before it binds the buttons.
 */
#include "menus/UISelectCharacterController.h"

#include <cctype>

#include "data/GameDataManager.h"
#include "data/UserDataManager.h"
#include "flow/SceneNames.h"
#include "flow/UILoading.h"
#include "gameplay/GameplayHud.h"
#include "gameplay/GameplayManagerBase.h"
#include "gameplay/vehicles/CharactersManager.h"
#include "gameplay/vehicles/ItemIdentifier.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/Localization.h"
#include "platform/core/Scene.h"
#include "platform/ui/UiBuilder.h"
#include "platform/ui/Widgets.h"
#include "presentation/UiTheme.h"
#include "services/FirebaseEvent.h"
#include "services/FirebaseManager.h"

namespace {

// Drivers are made from "Character/char_<id>"; their object names keep the id.
int DriverId(const GameObject& driver) {
  // Reads the digits right behind the tag: "char_12(Clone)" gives 12, and a name without the tag
  // gives -1.
  const std::string& name = driver.name();
  std::size_t at = name.find("char_");
  if (at == std::string::npos) return -1;
  int id = 0;
  // Tells "char_0", a real id of 0, from "char_" with no digit behind it, which gives -1.
  bool any = false;
  // The cast matters: isdigit is undefined for a negative char, which a non-ASCII byte can be.
  for (std::size_t i = at + 5; i < name.size() && std::isdigit(static_cast<unsigned char>(name[i])); ++i) {
    id = id * 10 + (name[i] - '0');
    any = true;
  }
  return any ? id : -1;
}

std::string DriverName(const GameObject& driver) {
  // The item's display name wins; without game data, a matching item or a name in it, the object's
  // own name serves.
  if (GameDataManager* data = GameDataManager::Instance())
    if (const auto* item = data->GetItemData(Base::Tallowin::ItemType::Character, DriverId(driver)))
      if (!item->itemName.empty()) return item->itemName;
  return driver.name();
}

// The first ten levels of season 0 report which driver started them.
void LogLevelStart(const std::string& driverName) {
  UserDataManager* progress = UserDataManager::Instance();
  if (!progress) return;
  int season = progress->GetCurrentRampSeason();
  auto* record = progress->GetUserRampSeason(season);
  // A season without a record yet counts as level 0, so a first start is reported too.
  int level = record ? record->currentLevel : 0;
  if (season != 0 || level < 0 || level > 9) return;
  // The season is known to be 0 by now, so it is written out: level 3 ends the event name in
  // "0_3".
  FirebaseManager::LogEvent(FirebaseEvent::LEVEL_START_EVENT + "0_" + std::to_string(level),
                            {{"use_char", driverName}});
}

// The character camera, in the driver's own frame (forward is +z).
constexpr glm::vec3 kFacingDriver{0, 1.7f, 4.5f};
constexpr glm::vec3 kBehindDriver{0, 2.6f, -6.0f};

// Clear of the bottom banner ad.
constexpr float kAboveBanner = 190;

}  // namespace

// Every kind of HUD shows the same driver choice, the mode scene's panel.
void GameplayHud::SetSelectCharacterActive(bool active) {
  if (UISelectCharacterController* choice = UISelectCharacterController::Instance()) choice->Show(active);
}

UISelectCharacterController::UISelectCharacterController() { instance_ = Ref<UISelectCharacterController>(this); }

UISelectCharacterController::~UISelectCharacterController() {
  // A newer panel may have taken the slot since; only the one still registered may clear it.
  if (instance_.get() == this) instance_.reset();
}

UISelectCharacterController* UISelectCharacterController::Instance() {
  UISelectCharacterController* c = instance_.get();
  // A panel already marked for destruction counts as absent, even while the reference still holds
  // it.
  return c && !c->IsDestroyRequested() && !c->gameObject()->IsDestroyRequested() ? c : nullptr;
}

void UISelectCharacterController::Awake() {
  // The listener captures this, so the token has to be kept for OnDestroy to remove it.
  stateToken_ = GameStateManager::OnGameStateChanged.Add([this](GameState current, GameState, const std::any&) {
    if (current == GameState::Play) Show(false);
  });
}

void UISelectCharacterController::BindButtons() {
  // Handlers are added without clearing earlier ones, so this is meant to run once per panel; a
  // missing button is skipped.
  if (Button* b = nextBtn.get()) b->onClick.Add([this] { NextCharacter(); });
  if (Button* b = prevBtn.get()) b->onClick.Add([this] { PreviousCharacter(); });
  if (Button* b = backBtn.get()) b->onClick.Add([this] { BackToHome(); });
}

void UISelectCharacterController::OnDestroy() { GameStateManager::OnGameStateChanged.Remove(stateToken_); }

// The drivers appear on the characters manager's first update; the first one shown is chosen
// as soon as there is one.
void UISelectCharacterController::Update() {
  // bound_ stays empty until SelectChar finds a driver, so this repeats each frame while the panel
  // is up and stops by itself.
  if (!bound_ && IsShown()) {
    StartOnChosenDriver();
    SelectChar();
  }
}

void UISelectCharacterController::Show(bool active) {
  if (GameObject* p = panel.get()) p->SetActive(active);
  if (!active) return;
  // Only before a first driver is bound: a panel opened again keeps the driver the player had
  // stepped to.
  if (!bound_) StartOnChosenDriver();
  SelectChar();
}

// The choice opens on the driver picked in the garage.
void UISelectCharacterController::StartOnChosenDriver() {
  CharactersManager* chars = CharactersManager::instance();
  UserDataManager* user = UserDataManager::HasInstance() ? UserDataManager::Instance() : nullptr;
  if (!chars || !user) return;
  // Without a match currentChar keeps its value, which is 0 on a new panel, so the first driver is
  // shown.
  for (std::size_t i = 0; i < chars->playableCharacters.size(); ++i) {
    GameObject* driver = chars->playableCharacters[i].get();
    auto* id = driver ? driver->GetComponent<ItemIdentifier>() : nullptr;
    if (id && id->id == user->_userData.currentCharacter) {
      currentChar = static_cast<int>(i);
      return;
    }
  }
}

bool UISelectCharacterController::IsShown() const {
  GameObject* p = panel.get();
  return p && p->activeSelf();
}

void UISelectCharacterController::Step(int delta) {
  CharactersManager* chars = CharactersManager::instance();
  int count = chars ? static_cast<int>(chars->playableCharacters.size()) : 0;
  // Also keeps the modulo below from dividing by zero.
  if (count == 0) return;
  // C++ keeps the sign in a remainder, hence the second round: with 5 drivers, -1 from index 0
  // gives -1, then 4, then 4; +1 from index 4 gives 0.
  currentChar = ((currentChar + delta) % count + count) % count;
  SelectChar();
}

void UISelectCharacterController::NextCharacter() { Step(1); }
void UISelectCharacterController::PreviousCharacter() { Step(-1); }

void UISelectCharacterController::SelectChar() {
  CharactersManager* chars = CharactersManager::instance();
  GameObject* driver = chars ? chars->GetCharacter(currentChar) : nullptr;
  // Nothing is touched without a driver, so an empty bound_ stays empty and Update tries again.
  if (!driver) return;
  chars->selectedCharacter = driver;
  if (VirtualCamera* cam = playerCamera.get()) {
    cam->followOffset = kFacingDriver;
    cam->SetFollow(&driver->transform());
    cam->SetLookAt(&driver->transform());
    // Comes after the offset and both targets are set, so that it works from the new driver.
    cam->Snap();
  }
  if (Text* name = nameText.get()) name->text = DriverName(*driver);
  bound_ = driver;
  if (Button* play = playBtn.get()) {
    // This runs at every step, so the old handler must go first; otherwise one press would call
    // Play once for each driver viewed.
    play->onClick.Clear();
    play->onClick.Add([this] { Play(bound_.get()); });
  }
}

void UISelectCharacterController::Play(GameObject* player) {
  if (!player) return;
  CharactersManager::EnableControls(player);
  if (GameplayHud* hud = GameplayHud::Instance()) hud->ActivePlayer(player);
  if (VirtualCamera* cam = playerCamera.get()) {
    // From behind and standing still, only turning to watch: the keys then walk the same way
    // on the screen whichever way the driver faces.
    cam->SetFollow(nullptr);
    // The offset is in the driver's frame: one at the origin, unturned and unscaled, puts the
    // camera at (0, 2.6, -6).
    cam->transform().SetPosition(player->transform().TransformPoint(kBehindDriver));
    cam->SetLookAt(&player->transform());
    cam->Snap();
  }
  // The change to Play is also what hides this panel, through the listener from Awake.
  GameStateManager::Play();
  std::string name = DriverName(*player);
  // The manager gets the object's name, while the event below reports the display name.
  if (GameManager* gm = GameManager::Instance()) gm->charName = player->name();
  LogLevelStart(name);
}

void UISelectCharacterController::BackToHome() {
  UILoading::Show([] { SceneManager::LoadScene(SceneNames::MainMenu, LoadSceneMode::Single); }, 1, "");
}

UISelectCharacterController* UISelectCharacterController::Create(int sortingOrder) {
  Canvas* canvas = UiBuilder::MakeCanvas("UISelectCharacter", sortingOrder);
  GameObject* panelGo = UiBuilder::MakeRect(canvas, "uiSelectCharacter", UiFill())->gameObject();
  Image* plate = UiBuilder::MakePanel(panelGo, "Plate", {UiAnchor::Bottom, {0, kAboveBanner}, {1100, 400}},
                                      UiTheme::kPanel, UiTheme::kPanelRadius);
  // Play comes first: it takes the focus when the panel shows.
  Button* play = UiBuilder::MakeButton(plate, "ButtonPlay", Tr("DRIVER_CHOICE_PLAY"),
                                       {UiAnchor::Bottom, {0, UiTheme::kMargin}, UiTheme::kButtonSize}, UiTheme::kAccent);
  Button* prev = UiBuilder::MakeButton(plate, "ButtonPrevious", "<", {UiAnchor::Center, {-420, 40}, {140, 110}},
                                       UiTheme::kSecondary);
  Button* next = UiBuilder::MakeButton(plate, "ButtonNext", ">", {UiAnchor::Center, {420, 40}, {140, 110}},
                                       UiTheme::kSecondary);
  UiBuilder::MakeLabel(plate, "Title", Tr("DRIVER_CHOICE_TITLE"), {UiAnchor::Top, {0, -30}, {1000, 70}},
                       UiTheme::kHeadingSize, TextAnchor::MiddleCenter, UiTheme::kText);
  Text* name = UiBuilder::MakeLabel(plate, "DriverName", "", {UiAnchor::Center, {0, 40}, {640, 90}},
                                    UiTheme::kHeadingSize, TextAnchor::MiddleCenter, UiTheme::kCoin);
  // On the plate, so that it never covers the HUD's pause button and respawn counter.
  Button* back = UiBuilder::MakeButton(plate, "ButtonBack", Tr("COMMON_BACK"),
                                       {UiAnchor::BottomLeft, {UiTheme::kMargin, UiTheme::kMargin}, UiTheme::kSmallButtonSize},
                                       UiTheme::kPanelRaised);
  back->isCancel = true;
  for (Button* b : {play, prev, next, back})
    if (Text* label = UiBuilder::LabelOf(b)) label->color = b == play ? UiTheme::kTextOnAccent : UiTheme::kText;

  // Placed on the canvas object, because Show switches the panel off while Update and the state
  // listener belong to the controller.
  auto* controller = canvas->gameObject()->AddComponent<UISelectCharacterController>();
  controller->panel = panelGo;
  controller->playBtn = play;
  controller->prevBtn = prev;
  controller->nextBtn = next;
  controller->backBtn = back;
  controller->nameText = name;
  // Must follow the assignments above, since BindButtons passes over references that are still
  // empty.
  controller->BindButtons();
  panelGo->SetActive(false);
  // playerCamera is left for the caller to set; without it SelectChar and Play still work but
  // leave the camera alone.
  return controller;
}
