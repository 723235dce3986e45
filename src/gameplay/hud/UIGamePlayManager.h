#pragma once
// The heads-up display every gameplay scene shows (the base of the ramp, jump and city kinds):
// the speed and the nitro bar, the pause button, the on-foot and in-car touch controls with
// their key hints, the get-in / try-car / get-out buttons and the repair button that blinks by
// the car's damage state.
//
// Building: `Create<Kind>(name)` makes the canvas and calls the kind's `Build()`, which builds
// the base first and then adds its own widgets. Everything sits in `safeArea`, which gives up
// the bottom banner's height (AdsBannerArea, measured by the AdsBannerObj placeholder), so no
// widget is ever under the banner ad. The canvas is not navigable: the arrows and the pad keep
// driving.
//
// Pausing: the pause button, Esc and the pad's Start ask for state Pause while playing, and so
// does the window losing focus. The pause panel resumes; should no panel (no popup) be up, the
// same keys resume from here. One press makes one change: a press in the frame the state
// changed (a panel that just resumed on the same key) is left alone.
//
// Controls: on foot the arrows walk, jump and run; in the car steer, throttle, brake, nitro and
// handbrake. Each feeds the input its keys feed (OnScreenControl). Enter or the pad's A presses
// the get-in, try-car or get-out button that shows.
#include <any>
#include <string>
#include <vector>

#include "Base/GameState.h"
#include "gameplay/GameplayHud.h"
#include "platform/core/Object.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Widgets.h"

class CarController;
class OnScreenControl;
class VehicleEnterExit;

class UIGamePlayManager : public GameplayHud {
 public:
  // The scene's HUD when it is one of these kinds, else null.
  static UIGamePlayManager* Instance();

  template <typename Kind>
  static Kind* Create(const std::string& name, int sortingOrder = 5) {
    Canvas* canvas = MakeCanvas(name, sortingOrder);
    auto* hud = canvas->gameObject()->template AddComponent<Kind>();
    hud->UICanvas = Ref<Canvas>(canvas);
    static_cast<UIGamePlayManager*>(hud)->Build();
    return hud;
  }

  // ---- widgets (made by Build) ---------------------------------------------------------
  Ref<Canvas> UICanvas;
  Ref<RectTransform> safeArea;
  Ref<GameObject> uiControlCharacter, uiControlCar;
  Ref<Button> btnPause;
  Ref<Image> nosImg;
  Ref<Text> carSpeedTxt;
  Ref<Button> getInVehicle, tryCar, getOutVehicle;
  Ref<Button> btnRepair;
  std::vector<Ref<Image>> imgRepair;  // the repair button's pictures, blinked together
  Ref<GameObject> uiSkipPreview;      // the skip-preview button
  // The way on from a finished, lost or stranded run while no end screen is up (after
  // kLeaveRunDelay s): back to the menu, also by Enter or the pad's A.
  Ref<Button> btnLeaveRun;
  static constexpr float kLeaveRunDelay = 1.5f;
  RepairState currentRepairState = RepairState::None;

  // ---- GameplayHud ---------------------------------------------------------------------
  void ActivePlayer(GameObject* player) override;
  void SwitchControl(bool isCharacter) override;
  void SetRepairStatus(RepairState state) override;
  void SetGetOutVehicleActive(bool active) override;
  void SetGetInVehicleActive(bool active) override;
  void SetTryCarActive(bool active) override;
  void SetSkipPreviewActive(bool active) override;

  // Blinks every picture of the repair button: the colour ("#rrggbb"), then its alpha to
  // `fadeValue` over `timeFade` s, linear, restarting from the colour's alpha on every repeat
  // when `isLoop`. A time of 0 sets the alpha at once.
  void SetBtnRepairVfx(const std::string& hexColor, float fadeValue, float timeFade, bool isLoop);
  // Canvases here have no camera of their own: nothing to point at the interface camera.
  void AssignCamera() {}
  // Asks for state Pause when playing; what the pause button, Esc, Start and focus loss do.
  void RequestPause();

  bool isCharacterControl() const { return isCharacter_; }
  bool hasPlayer() const { return player_.get() != nullptr; }

  // ---- lifecycle -----------------------------------------------------------------------
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void LateUpdate() override;
  void OnApplicationFocus(bool focused) override;
  std::string_view TypeName() const override { return "UIGamePlayManager"; }

 protected:
  // The kind's own reaction to game states (the base has none).
  virtual void OnGameStateChanged(GameState /*current*/, GameState /*last*/, const std::any& /*data*/) {}
  // Builds the base widgets; kinds call this first, then add their own.
  virtual void Build();

 private:
  static Canvas* MakeCanvas(const std::string& name, int sortingOrder);
  void BuildReadouts(RectTransform* area);
  void BuildCharacterControls(RectTransform* area);
  void BuildCarControls(RectTransform* area);
  void BuildVehicleButtons(RectTransform* area);
  void BuildBannerArea();
  void RefreshVehicleButtons();
  void UpdateLeaveRun();
  void PressShownVehicleButton();
  VehicleEnterExit* DriverKit() const;
  // The nearest car on foot could get into now (no ad owed), and the nearest try car still
  // locked behind its ad, within the driver's reach.
  CarController* NearestEnterableCar() const;
  int NearestLockedTryCarId() const;

  Ref<GameObject> player_;
  bool isCharacter_ = true;
  bool getOutAllowed_ = true;
  bool getInNear_ = false;
  bool tryCarOffered_ = false;
  int stateToken_ = 0;
  long long stateChangedFrame_ = -1;
  float endedFor_ = 0;  // real seconds in an end state with no popup up
  bool leaving_ = false;
};
