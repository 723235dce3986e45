#pragma once
// Thin wrappers the modes and the garage use on the camera rig, and the animation wrapper.
//
// The animation controllers are small state players: a controller knows the names of its states
// (`states`), plays one at a time and tells listeners (`onStateChanged`) what it plays; a
// StateAnimationController holds several such controllers ("skins") and plays through the one
// chosen by name. The garage's state-driven camera listens to one, so playing a state switches
// the camera.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "gameplay/effects/LandingWatch.h"
#include "platform/camera/CameraBrain.h"
#include "platform/camera/StateDrivenCamera.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

// One virtual camera of the rig (found on its own object when left empty).
class VirtualCameraController : public Component {
 public:
  Ref<VirtualCamera> virtualCamera;
  void SetFollow(Transform* target);
  void SetPOV(float fieldOfView);
  std::string_view TypeName() const override { return "VirtualCameraController"; }

 private:
  VirtualCamera* Camera();
};

// The rig's brain (found on its own object when left empty).
class CameraBrainController : public Component {
 public:
  Ref<CameraBrain> brain;
  // Style as the brain numbers it (`Cut` 0 switches at once).
  void SetBlendModeCM(int style, float blendTime);
  void SetBlendModeCM(CameraBlendStyle style, float blendTime);
  std::string_view TypeName() const override { return "CameraBrainController"; }
};

class CarChaseCamera;
class CarController;

// Makes the chase camera of its car feel fast: a small shake when the car lands hard, growing
// with the speed it came down at, and a smaller one on a hard hit. (The chase camera itself
// widens its lens with speed and while boosting.)
class CarCameraFeel : public Component {
 public:
  float minFallSpeed = 3;        // m/s downwards at touch-down before anything shakes
  float shakePerFallSpeed = 0.02f;  // metres of shake per m/s of fall above that
  float shakePerImpact = 0.01f;  // metres per m/s into a hard hit

  // The shake a landing at `fallSpeed` m/s gives (0 below `minFallSpeed`).
  float LandingShake(float fallSpeed) const;
  // The chase camera that follows `car`, or null.
  static CarChaseCamera* ChaseCameraOf(CarController* car);

  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;
  std::string_view TypeName() const override { return "CarCameraFeel"; }

 private:
  Ref<CarController> car_;
  int impactToken_ = 0;
  LandingWatch landing_;
};

class AnimationController : public Component {
 public:
  std::vector<std::string> states;  // the states it can play
  Event<std::string> onStateChanged;

  // False (with the error "Can't not find " + name + " animation") for a state it does not have.
  virtual bool PlayAnim(const std::string& animName);
  virtual bool PlayAnim(const std::string& animName, bool isLoop);
  virtual bool ChangeSkin(const std::string& skinName);
  const std::string& currentState() const { return current_; }
  std::string_view TypeName() const override { return "AnimationController"; }

 protected:
  std::string current_;
};

class StateAnimationController : public AnimationController {
 public:
  Ref<AnimationController> animator;               // the one playing
  std::vector<Ref<AnimationController>> animators;  // chosen by object name

  bool PlayAnim(const std::string& animName) override;
  // Logs "Can't not find " + name + " skin" when no animator has that name.
  bool ChangeSkin(const std::string& skinName) override;
  std::string_view TypeName() const override { return "StateAnimationController"; }
};

// The garage camera: plays a state on `_animatorCM`, which switches the state-driven camera.
// "Car" and "FreeLockPaint" also put their free-look cameras (under `garageCameraRoot`) at fixed
// views.
class StateDrivenCameraController : public Component {
 public:
  Ref<StateAnimationController> _animatorCM;
  Ref<StateDrivenCamera> stateDrivenCamera;
  Ref<GameObject> garageCameraRoot;

  static constexpr glm::vec3 kCarView{-0.84f, 0.6f, -6.2f};
  static constexpr glm::vec3 kPaintView{2.67f, 2.48f, 6.95f};
  static constexpr float kPaintYaw = 101;

  void ChangeState(const std::string& stateName);
  void Start() override;
  void OnDestroy() override;
  std::string_view TypeName() const override { return "StateDrivenCameraController"; }

 private:
  void Hook();
  Ref<AnimationController> hooked_;
  int token_ = 0;
};
