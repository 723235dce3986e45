#pragma once
// The main menu's showroom: the selected car and driver on a turntable that the player turns by
// dragging across the empty part of the screen. One per menu scene (the first one made is the
// instance); the scene builds it with its camera, light and floor.
//
// The camera is a rig of named views (see GaraCameraController) that the garage moves between.
//
// On its first update it also closes the loading screen that brought the player back here and
// shows the menu bar unless a flow already opened another menu screen (the mode selection or a
// level list).
#include "data/Tallowin/BaseItemData.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

class GameObject;
class StateDrivenCameraController;
class Transform;

// Turns its object about the vertical axis while the pointer drags over no interface element.
class TurntableRotation : public Component {
 public:
  float degreesPerPixel = 0.35f;
  float idleSpeed = 12;  // degrees per second while nobody drags
  bool dragging() const { return dragging_; }
  void Update() override;
  std::string_view TypeName() const override { return "TurntableRotation"; }

 private:
  bool dragging_ = false;
  float lastX_ = 0;
};

class MainMenuInstance : public Component {
 public:
  using BaseItemData = Base::Tallowin::BaseItemData;

  static MainMenuInstance* instance();

  Transform* carContainer = nullptr;
  Transform* charContainer = nullptr;
  Transform* container = nullptr;
  TurntableRotation* containerRotationController = nullptr;
  // The menu camera's views: "Default" (the menu), "Car", "Character", "Wheel" and
  // "FreeLockPaint" (the garage), blended one into the next.
  StateDrivenCameraController* GaraCameraController = nullptr;
  GameObject* garage = nullptr;
  const BaseItemData* currentCar = nullptr;
  const BaseItemData* currentChar = nullptr;
  GameObject* CurrentCarGO() const { return currentCarGO_.get(); }

  // Builds the showroom (camera, light, floor, turntable) into the current scene.
  static MainMenuInstance* Build();

  void ShowSelectedItems();
  void ChangeModels(const BaseItemData* item);
  void DeleteCurrentModel(const BaseItemData* item);
  void ActiveGarage(bool isActive);
  // Moves the menu camera to a named view.
  void ChangeCameraView(const std::string& view);
  // Turns the turntable back to its start over `seconds` (the garage button).
  void ResetTurntable(float seconds);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  std::string_view TypeName() const override { return "MainMenuInstance"; }

 private:
  static inline Ref<MainMenuInstance> instance_;
  Ref<GameObject> currentCarGO_;
};
