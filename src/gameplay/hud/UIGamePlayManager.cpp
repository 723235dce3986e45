/*
 * Builds the gameplay HUD in code and keeps it in step with the driver, the cars nearby and the
 * game state. Build creates the control panels, read-outs and buttons once; afterwards the setters
 * store flags and RefreshVehicleButtons derives from them which vehicle buttons show. Update
 * handles the pause and submit keys and looks for a car to enter, while LateUpdate copies speed
 * and nitro from the active car. A state listener, added in OnEnable and removed in OnDisable,
 * stamps the frame of each change so that one key press is not acted on twice.
 */
#include "gameplay/hud/UIGamePlayManager.h"

#include <cmath>
#include <cstdlib>

#include "Base/GameStateManager.h"
#include "Base/UIAnim.h"
#include "ads/ui/AdsBannerArea.h"
#include "gameplay/GameplayManagerBase.h"
#include "gameplay/hud/HudWidgets.h"
#include "gameplay/hud/OnScreenControl.h"
#include "gameplay/hud/UIVehicleController.h"
#include "menus/SkipPreviewButtonController.h"
#include "gameplay/vehicles/CarsManager.h"
#include "gameplay/vehicles/CharactersManager.h"
#include "gameplay/vehicles/ItemIdentifier.h"
#include "platform/core/GameObject.h"
#include "platform/core/Localization.h"
#include "platform/core/Time.h"
#include "platform/core/Tween.h"
#include "platform/input/Input.h"
#include "platform/ui/UiBuilder.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/VehicleEnterExit.h"
#include "presentation/UiTheme.h"

using namespace HudWidgets;

namespace {

constexpr float kM = UiTheme::kMargin;
constexpr float kC = UiTheme::kHudControlSize;
constexpr float kG = UiTheme::kGap;
constexpr float kS = UiTheme::kHudSmallButtonSize;

// "#rrggbb" (or "#rrggbbaa") to a colour; white for anything else.
glm::vec4 ParseHex(const std::string& hex) {
  // The leading # is optional. Any length other than six or eight digits falls back to white.
  std::string digits = !hex.empty() && hex[0] == '#' ? hex.substr(1) : hex;
  if (digits.size() != 6 && digits.size() != 8) return {1, 1, 1, 1};
  char* end = nullptr;
  unsigned long v = std::strtoul(digits.c_str(), &end, 16);
  // Parsing stopped before the end of the string, so it holds something that is not a hex digit.
  if (!end || *end) return {1, 1, 1, 1};
  // Six digits carry no alpha, so an opaque one is appended: f13838 becomes f13838ff.
  if (digits.size() == 6) v = (v << 8) | 0xFF;
  return UiColor(static_cast<std::uint32_t>(v));
}

RectTransform* Group(UiParent parent, const std::string& name) { return UiBuilder::MakeRect(parent, name, UiFill()); }

bool Shows(const Ref<Button>& b) { return b && b->gameObject()->activeSelf(); }

// A panel or popup of the interface (an end screen, the pause panel) is up or coming up.
bool PopupUp() {
  // A panel still animating in counts as up, so nothing reacts to a gap between the state change
  // and the panel's arrival. Null entries in the lists are skipped.
  for (const auto* list : {&UIAnimManager::PopupList, &UIAnimManager::ScreenList})
    for (UIAnim* panel : *list)
      if (panel && (panel->status() == UIAnimStatus::IsShow || panel->status() == UIAnimStatus::IsShowing))
        return true;
  return false;
}

}  // namespace

// Null when there is no HUD and also when the current one is of another type, so callers have to
// check.
UIGamePlayManager* UIGamePlayManager::Instance() { return dynamic_cast<UIGamePlayManager*>(GameplayHud::Instance()); }

Canvas* UIGamePlayManager::MakeCanvas(const std::string& name, int sortingOrder) {
  Canvas* canvas = UiBuilder::MakeCanvas(name, sortingOrder);
  canvas->navigable = false;
  return canvas;
}

// ---- building ---------------------------------------------------------------------------------

void UIGamePlayManager::Build() {
  Canvas* canvas = UICanvas.get();
  // The safe area comes first because every later step hangs its pieces in it or changes it. The
  // CanvasGroup added to it is what the state listener uses to switch off touches during a pause.
  safeArea = Group(canvas, "SafeArea");
  safeArea->gameObject()->AddComponent<CanvasGroup>();
  BuildBannerArea();
  RectTransform* area = safeArea.get();
  BuildCharacterControls(area);
  BuildCarControls(area);
  // The read-outs are children of the car panel, so they hide together with the driving controls.
  // BuildCarControls has to run before this, since it creates uiControlCar.
  BuildReadouts(uiControlCar->GetComponent<RectTransform>());
  BuildVehicleButtons(area);

  btnPause = MakeIconButton(area, "ButtonPause", "ui/hud_pause.png", Tr("HUD_HINT_PAUSE"),
                            {UiAnchor::TopLeft, {kM, -kM}, {kS, kS}});
  btnPause->onClick.Add([this] { RequestPause(); });
  // Covers the state at build time; from then on the state listener keeps it up to date.
  btnPause->interactable = GameStateManager::CurrentState() == GameState::Play;  // greyed until play

  Image* respawns = MakePlate(area, "RespawnPlate", {UiAnchor::TopLeft, {kM + kS + kG, -kM}, {200, kS}});
  auto* respawnCount = respawns->gameObject()->AddComponent<UIVehicleController>();
  respawnCount->respawnIcon = MakeIcon(respawns, "RespawnIcon", "ui/hud_respawn.png", {UiAnchor::Left, {18, 0}, {68, 68}});
  respawnCount->amountRespawnTxt = MakeText(respawns, "RespawnText", "", {UiAnchor::Right, {-18, 0}, {96, 70}},
                                            UiTheme::kHudValueSize * 0.8f, TextAnchor::MiddleLeft);

  Button* skip = UiBuilder::MakeButton(area, "ButtonSkipPreview", Tr("HUD_SKIP_PREVIEW"),
                                       {UiAnchor::BottomRight, {-kM, kM}, UiTheme::kSmallButtonSize}, UiTheme::kSecondary);
  skip->gameObject()->AddComponent<SkipPreviewButtonController>();
  skip->gameObject()->SetActive(false);
  uiSkipPreview = skip->gameObject();

  btnLeaveRun = UiBuilder::MakeButton(area, "ButtonLeaveRun", Tr("HUD_BACK_TO_MENU"),
                                      {UiAnchor::Center, {0, -160}, {520, UiTheme::kButtonSize.y}}, UiTheme::kAccent);
  UiBuilder::LabelOf(btnLeaveRun.get())->color = UiTheme::kTextOnAccent;
  // The submit key in UpdateLeaveRun clicks this same button, so both ways of leaving pass through
  // the leaving_ guard and the return to the garage is requested once. Without a GameManager the
  // guard stays open and a later click can still work.
  btnLeaveRun->onClick.Add([this] {
    GameManager* gm = GameManager::Instance();
    if (!gm || leaving_) return;
    leaving_ = true;
    gm->ReturnToGarage();
  });
  btnLeaveRun->gameObject()->SetActive(false);
  // Records on-foot mode, hides the car panel and updates the vehicle buttons. It runs after both
  // panels exist, because SwitchControl skips a panel that is not there yet.
  SwitchControl(true);
  // No driver yet: neither control set shows until one is chosen.
  uiControlCharacter->SetActive(false);
}

// The safe area gives up the banner's height at the bottom; the placeholder measures it.
void UIGamePlayManager::BuildBannerArea() {
  RectTransform* placeholder =
      UiBuilder::MakeRect(UICanvas.get(), "BannerPlaceholder", {UiAnchor::Bottom, {0, 0}, {0, 0}});
  placeholder->gameObject()->AddComponent<AdsBannerObj>();
  auto* area = safeArea->gameObject()->AddComponent<AdsBannerArea>();
  area->rectTransform = safeArea.get();
}

void UIGamePlayManager::BuildReadouts(RectTransform* area) {
  Image* plate = MakePlate(area, "SpeedPlate", {UiAnchor::Bottom, {0, kM}, UiTheme::kHudSpeedSize});
  const glm::vec2 size = UiTheme::kHudSpeedSize;
  MakeIcon(plate, "SpeedIcon", "ui/hud_speed.png", {UiAnchor::TopLeft, {24, -16}, {72, 72}});
  carSpeedTxt = MakeText(plate, "SpeedText", "0", {UiAnchor::TopLeft, {110, -6}, {190, 92}}, UiTheme::kHudValueSize * 1.4f,
                         TextAnchor::MiddleRight);
  carSpeedTxt->bold = true;
  MakeText(plate, "SpeedUnit", Tr("HUD_SPEED_UNIT"), {UiAnchor::TopRight, {-20, -30}, {100, 50}}, UiTheme::kHudLabelSize,
           TextAnchor::MiddleLeft, UiTheme::kTextDim);
  MakeIcon(plate, "NitroIcon", "ui/hud_nitro.png", {UiAnchor::BottomLeft, {34, 12}, {48, 48}}, UiTheme::kNitro);
  // Track and fill use the same place, so a full bar covers its track exactly. The width leaves 96
  // on the left for the nitro icon and 28 on the right: a plate 500 wide gets a bar of 376.
  const UiPlace bar{UiAnchor::BottomLeft, {96, 24}, {size.x - 96 - 28, 24}};
  UiBuilder::MakePanel(plate, "NitroTrack", bar, UiTheme::kPanelRaised, 12)->raycastTarget = false;
  nosImg = UiBuilder::MakePanel(plate, "NitroFill", bar, UiTheme::kNitro, 12);
  nosImg->raycastTarget = false;
  nosImg->type = Image::Type::Filled;
  nosImg->fillMethod = Image::FillMethod::Horizontal;
  // Starts empty; LateUpdate sets the real amount once there is an active car.
  nosImg->SetFillAmount(0);
}

void UIGamePlayManager::BuildCharacterControls(RectTransform* area) {
  RectTransform* panel = Group(area, "ControlCharacter");
  uiControlCharacter = panel->gameObject();
  // Positions step by one control plus one gap. With a margin of 20, a size of 100 and a gap of
  // 10, the columns start at x = 20, 130 and 240, and the forward button sits at 130, 130, right
  // above the back button.
  auto walk = [&](const std::string& name, const char* sprite, const char* hint, glm::vec2 at, const char* axis,
                  float value) {
    OnScreenControl* c = MakeControl(panel, name, sprite, Tr(hint), {UiAnchor::BottomLeft, at, {kC, kC}});
    c->axis = axis;
    c->value = value;
  };
  walk("ButtonWalkLeft", "ui/hud_arrow_left.png", "HUD_HINT_LEFT", {kM, kM}, "Horizontal", -1);
  walk("ButtonWalkBack", "ui/hud_arrow_down.png", "HUD_HINT_BACK", {kM + kC + kG, kM}, "Vertical", -1);
  walk("ButtonWalkRight", "ui/hud_arrow_right.png", "HUD_HINT_RIGHT", {kM + 2 * (kC + kG), kM}, "Horizontal", 1);
  walk("ButtonWalkForward", "ui/hud_arrow_up.png", "HUD_HINT_FORWARD", {kM + kC + kG, kM + kC + kG}, "Vertical", 1);
  OnScreenControl* jump =
      MakeControl(panel, "ButtonJump", "ui/hud_jump.png", Tr("HUD_HINT_JUMP"), {UiAnchor::BottomRight, {-kM, kM}, {kC, kC}});
  jump->axis = "Jump";
  OnScreenControl* run = MakeControl(panel, "ButtonRun", "ui/hud_run.png", Tr("HUD_HINT_RUN"),
                                     {UiAnchor::BottomRight, {-(kM + kC + kG), kM}, {kC, kC}});
  // Only a key is set and axis stays empty, so Feed injects the key and returns before touching
  // any axis.
  run->key = KeyCode::LeftShift;
  Image* hint = MakePlate(panel, "OnFootHintPlate", {UiAnchor::Bottom, {0, kM}, {UiTheme::kHudSpeedSize.x + 120, 90}});
  MakeText(hint, "OnFootHint", Tr("HUD_HINT_ON_FOOT"), UiFill({20, 20, 8, 8}), UiTheme::kHudLabelSize);
}

void UIGamePlayManager::BuildCarControls(RectTransform* area) {
  RectTransform* panel = Group(area, "ControlCar");
  uiControlCar = panel->gameObject();
  // Returns the control so that the caller can set its axis or key. Value keeps its default of 1,
  // which is why only steering left sets it.
  auto control = [&](const std::string& name, const char* sprite, const char* hint, UiAnchor anchor, glm::vec2 at) {
    return MakeControl(panel, name, sprite, Tr(hint), {anchor, at, {kC, kC}});
  };
  OnScreenControl* left = control("ButtonSteerLeft", "ui/hud_arrow_left.png", "HUD_HINT_STEER_LEFT", UiAnchor::BottomLeft, {kM, kM});
  left->axis = "Horizontal";
  left->value = -1;
  OnScreenControl* right =
      control("ButtonSteerRight", "ui/hud_arrow_right.png", "HUD_HINT_STEER_RIGHT", UiAnchor::BottomLeft, {kM + kC + kG, kM});
  right->axis = "Horizontal";
  OnScreenControl* throttle = control("ButtonThrottle", "ui/hud_throttle.png", "HUD_HINT_THROTTLE", UiAnchor::BottomRight, {-kM, kM});
  throttle->axis = "Throttle";
  OnScreenControl* brake =
      control("ButtonBrake", "ui/hud_brake.png", "HUD_HINT_BRAKE", UiAnchor::BottomRight, {-(kM + kC + kG), kM});
  brake->axis = "Brake";
  OnScreenControl* nitro = control("ButtonNitro", "ui/hud_nitro.png", "HUD_HINT_NITRO", UiAnchor::BottomRight, {-kM, kM + kC + kG});
  nitro->axis = "Nitro";
  OnScreenControl* handbrake = control("ButtonHandbrake", "ui/hud_handbrake.png", "HUD_HINT_HANDBRAKE", UiAnchor::BottomRight,
                                       {-(kM + kC + kG), kM + kC + kG});
  handbrake->key = KeyCode::Space;

  // The repair button asks for a rewarded video (GameManager::RepairCar); its pictures blink.
  btnRepair = MakeIconButton(panel, "ButtonRepair", "ui/hud_repair.png", Tr("HUD_REPAIR"),
                             {UiAnchor::BottomLeft, {kM, kM + kC + kG}, {kS, kS}});
  btnRepair->onClick.Add([] {
    if (GameManager* gm = GameManager::Instance()) gm->RepairCar();
  });
  // The images are collected once, after the button has been dressed. An image added to the button
  // later would not take part in the repair blink.
  for (Image* img : btnRepair->GetComponentsInChildren<Image>(true)) imgRepair.emplace_back(img);
}

void UIGamePlayManager::BuildVehicleButtons(RectTransform* area) {
  // Get-in and try-car occupy the same spots as nitro and handbrake, and get-out the same spot as
  // walk-forward. This works because RefreshVehicleButtons shows the first two only on foot and
  // the last only in a car; moving a button or changing those conditions can make them overlap.
  getInVehicle = MakeIconButton(area, "ButtonGetIn", "ui/hud_get_in.png", Tr("HUD_HINT_GET_IN"),
                                {UiAnchor::BottomRight, {-kM, kM + kC + kG}, {kC, kC}});
  // Looks the car up again at the moment of the click instead of keeping one from when the button
  // appeared. If the driver or the car is gone by then, nothing happens.
  getInVehicle->onClick.Add([this] {
    VehicleEnterExit* kit = DriverKit();
    if (CarController* car = NearestEnterableCar(); kit && car) kit->GetIn(car);
  });
  tryCar = MakeIconButton(area, "ButtonTryCar", "ui/hud_try_car.png", Tr("HUD_HINT_TRY_CAR"),
                          {UiAnchor::BottomRight, {-(kM + kC + kG), kM + kC + kG}, {kC, kC}});
  tryCar->onClick.Add([this] {
    // -1 means that no locked car is in reach, which the check on id below turns into no action.
    int id = NearestLockedTryCarId();
    if (CarsManager* lot = CarsManager::instance(); lot && id >= 0) lot->TryCar(id);
  });
  getOutVehicle = MakeIconButton(area, "ButtonGetOut", "ui/hud_get_out.png", Tr("HUD_HINT_GET_OUT"),
                                 {UiAnchor::BottomLeft, {kM + kC + kG, kM + kC + kG}, {kS, kS}});
  getOutVehicle->onClick.Add([this] {
    if (VehicleEnterExit* kit = DriverKit()) kit->GetOut();
  });
  for (Button* b : {getInVehicle.get(), tryCar.get(), getOutVehicle.get()}) b->gameObject()->SetActive(false);
}

// ---- GameplayHud ------------------------------------------------------------------------------

void UIGamePlayManager::ActivePlayer(GameObject* player) {
  // A new driver starts on foot whatever the previous mode was. Passing null clears the driver,
  // and the vehicle buttons then hide.
  player_ = player;
  if (player) CharactersManager::EnableControls(player);
  SwitchControl(true);
}

void UIGamePlayManager::SwitchControl(bool isCharacter) {
  // The mode is stored before the refresh at the end, which reads it. Hiding a panel also disables
  // its controls, and their OnDisable releases whatever they were feeding, so a throttle held
  // while getting out does not stay pressed.
  isCharacter_ = isCharacter;
  if (uiControlCharacter) uiControlCharacter->SetActive(isCharacter);
  if (uiControlCar) uiControlCar->SetActive(!isCharacter);
  RefreshVehicleButtons();
}

void UIGamePlayManager::SetRepairStatus(RepairState state) {
  // Repeated calls with the same state stop here; otherwise each would kill the running blink and
  // start it again from full alpha.
  if (state == currentRepairState) return;
  currentRepairState = state;
  switch (state) {
    // Alert blinks red in half-second passes, Waring yellow in passes of a second. None passes a
    // time of 0, which gives steady opaque white with no tween.
    case RepairState::Alert: SetBtnRepairVfx("#f13838", 0.3f, 0.5f, true); break;
    case RepairState::Waring: SetBtnRepairVfx("#f1e838", 0.3f, 1, true); break;
    case RepairState::None: SetBtnRepairVfx("#ffffff", 1, 0, false); break;
  }
}

void UIGamePlayManager::SetBtnRepairVfx(const std::string& hexColor, float fadeValue, float timeFade, bool isLoop) {
  glm::vec4 color = ParseHex(hexColor);
  for (const Ref<Image>& ref : imgRepair) {
    Image* img = ref.get();
    if (!img) continue;
    // The old fade has to go first, since an endless one would keep writing the alpha set below.
    // FadeAlpha targets this same address, which is how Kill finds it.
    Tweens::Kill(&img->color.a);
    // The six-digit colours also reset alpha to 1, so each fade begins fully opaque.
    img->color = color;
    if (timeFade <= 0) {
      img->color.a = fadeValue;
      continue;
    }
    Tween& fade = FadeAlpha(img, fadeValue, timeFade);
    // Restart makes each pass jump back to the starting alpha: a warning runs from 1 down to 0.3,
    // then starts at 1 again instead of fading back up.
    if (isLoop) fade.SetLoops(-1, LoopType::Restart);
  }
}

void UIGamePlayManager::SetGetOutVehicleActive(bool active) {
  // Only a wish is stored here, as in the next two setters. The button shows when the driver and
  // the control mode allow it too, so these calls may come in any order relative to SwitchControl.
  getOutAllowed_ = active;
  RefreshVehicleButtons();
}

void UIGamePlayManager::SetGetInVehicleActive(bool active) {
  getInNear_ = active;
  RefreshVehicleButtons();
}

void UIGamePlayManager::SetTryCarActive(bool active) {
  tryCarOffered_ = active;
  RefreshVehicleButtons();
}

void UIGamePlayManager::SetSkipPreviewActive(bool active) {
  if (uiSkipPreview) uiSkipPreview->SetActive(active);
}

void UIGamePlayManager::RefreshVehicleButtons() {
  // Without a driver all three buttons are hidden. On foot, get-in and try-car can show together;
  // in a car, only get-out can.
  bool onFoot = hasPlayer() && isCharacter_;
  if (getInVehicle) getInVehicle->gameObject()->SetActive(onFoot && getInNear_);
  if (tryCar) tryCar->gameObject()->SetActive(onFoot && tryCarOffered_);
  if (getOutVehicle) getOutVehicle->gameObject()->SetActive(hasPlayer() && !isCharacter_ && getOutAllowed_);
}

void UIGamePlayManager::PressShownVehicleButton() {
  // The order sets the priority: when get-in and try-car are both shown, the key means get-in. It
  // stops after one click because the click itself can change which buttons are shown, and a
  // second one could undo the first.
  for (const Ref<Button>* b : {&getInVehicle, &tryCar, &getOutVehicle})
    if (Shows(*b)) {
      (*b)->Click();
      return;
    }
}

void UIGamePlayManager::RequestPause() {
  // Does nothing outside Play, so the pause button, the key and the loss of focus can all call it
  // without checking the state themselves.
  if (GameStateManager::CurrentState() == GameState::Play) GameStateManager::Pause();
}

// ---- the driver and the cars near it ----------------------------------------------------------

VehicleEnterExit* UIGamePlayManager::DriverKit() const {
  GameObject* player = player_.get();
  auto* kit = player ? player->GetComponent<VehicleEnterExit>() : nullptr;
  // A disabled kit counts as no kit, so callers need only one null check.
  return kit && kit->enabled() ? kit : nullptr;
}

namespace {

bool Holds(const std::vector<Ref<GameObject>>& list, const GameObject* go) {
  for (const auto& c : list)
    if (c.get() == go) return true;
  return false;
}

// Locked means listed among the cars to try but not among the playable ones. A car in both lists
// can be entered normally.
bool IsLockedTryCar(const CarsManager* lot, const CarController* car) {
  return lot && car && Holds(lot->tryCars, car->gameObject()) && !Holds(lot->playableCars, car->gameObject());
}

}  // namespace

CarController* UIGamePlayManager::NearestEnterableCar() const {
  VehicleEnterExit* kit = DriverKit();
  if (!kit || kit->isDriving()) return nullptr;
  CarController* car = kit->NearestVehicle();
  // Only the nearest vehicle is considered. If it is a locked try car the answer is null, and
  // NearestLockedTryCarId is the one that reports it.
  return IsLockedTryCar(CarsManager::instance(), car) ? nullptr : car;
}

int UIGamePlayManager::NearestLockedTryCarId() const {
  VehicleEnterExit* kit = DriverKit();
  CarsManager* lot = CarsManager::instance();
  if (!kit || kit->isDriving() || !lot) return -1;
  int best = -1;
  // Starting from the enter distance makes it the limit of the search as well. With a limit of 4,
  // cars at 3 and 2.5 give the one at 2.5, and a lone car at 5 gives -1. A car exactly at the
  // limit still counts.
  float bestDistance = kit->enterDistance;
  for (const auto& go : lot->tryCars) {
    auto* car = go ? go->GetComponent<CarController>() : nullptr;
    auto* ident = go ? go->GetComponent<ItemIdentifier>() : nullptr;
    if (!car || !ident || !IsLockedTryCar(lot, car) || !go->activeInHierarchy()) continue;
    float d = glm::length(car->transform().position() - kit->transform().position());
    if (d <= bestDistance) {
      bestDistance = d;
      best = ident->id;
    }
  }
  return best;
}

// ---- lifecycle --------------------------------------------------------------------------------

void UIGamePlayManager::OnEnable() {
  // The listener captures this, so the token is kept for OnDisable to remove it before the object
  // goes away.
  stateToken_ = GameStateManager::OnGameStateChanged.Add([this](GameState current, GameState last, const std::any& data) {
    // Update compares this stamp with its own frame to recognise a key press that has already
    // caused a state change.
    stateChangedFrame_ = static_cast<long long>(Time::frameCount());
    if (btnPause) btnPause->interactable = current == GameState::Play;
    // Under the pause panel the HUD takes no touch, whatever order the canvases draw in.
    if (safeArea)
      if (auto* group = safeArea->GetComponent<CanvasGroup>()) group->blocksRaycasts = current != GameState::Pause;
    OnGameStateChanged(current, last, data);
  });
}

void UIGamePlayManager::OnDisable() {
  if (stateToken_) GameStateManager::OnGameStateChanged.Remove(stateToken_);
  stateToken_ = 0;
}

void UIGamePlayManager::UpdateLeaveRun() {
  GameState state = GameStateManager::CurrentState();
  bool ended = state == GameState::Complete || state == GameState::GameOver || state == GameState::ReviceContinue;
  // Counts only while the run has ended and no panel is up; anything else sets it back to 0. If a
  // panel opens and closes again, the full delay has to pass once more before the button shows.
  // Unscaled time keeps it counting when the game's time scale is zero.
  endedFor_ = ended && !PopupUp() ? endedFor_ + Time::unscaledDeltaTime() : 0;
  bool show = endedFor_ >= kLeaveRunDelay;
  if (!btnLeaveRun) return;
  btnLeaveRun->gameObject()->SetActive(show);
  // Submit is accepted only while the button is shown, so a press during the delay does not leave
  // the run.
  if (show && Input::GetButtonDown("Submit")) btnLeaveRun->Click();
}

void UIGamePlayManager::Update() {
  // Runs ahead of the Play check further down, because the leave button belongs to the ended
  // states.
  UpdateLeaveRun();
  // If something else handled the key earlier in this frame and changed the state, acting on it
  // again would reverse that change, for example pausing again right after a panel resumed play.
  bool changedThisFrame = stateChangedFrame_ == static_cast<long long>(Time::frameCount());
  if (Input::GetButtonDown("Pause") && !changedThisFrame) {
    // With a panel up the other branch is taken, and RequestPause ignores it outside Play, so the
    // key is left to the panel.
    if (GameStateManager::CurrentState() == GameState::Pause && !PopupUp())
      GameStateManager::Play();  // no pause panel came up: the key alone must bring the game back
    else
      RequestPause();
  }
  if (GameStateManager::CurrentState() != GameState::Play) return;
  // Refreshed before the submit check, so the key acts on the buttons as they stand for this
  // frame's nearest car.
  SetGetInVehicleActive(NearestEnterableCar() != nullptr);
  // Not the Enter that started the play (the driver choice's Play).
  if (Input::GetButtonDown("Submit") && !changedThisFrame) PressShownVehicleButton();
}

void UIGamePlayManager::LateUpdate() {
  GameManager* gm = GameManager::Instance();
  CarController* car = gm ? gm->ActivePlayerCar() : nullptr;
  // Without a car the read-outs keep their last values.
  if (!car) return;
  // Rounded to the nearest whole number, so 87.6 reads 88.
  if (Text* t = carSpeedTxt.get()) t->text = std::to_string(std::lround(car->speed()));
  // The fill runs from 0 to 1 while nitro is divided as a percentage: 45 fills 0.45 of the bar.
  if (Image* bar = nosImg.get()) bar->SetFillAmount(car->nitro() / 100);
}

void UIGamePlayManager::OnApplicationFocus(bool focused) {
  // Only losing focus acts. Coming back does not resume the game; that is left to the player.
  if (!focused) RequestPause();
}
