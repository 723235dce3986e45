#pragma once
// Sits on the object of the real Camera and shows the live virtual camera through it. When the
// live camera changes it blends from the view on screen to the new camera over the default
// blend (an eased or linear move of position, rotation and lens), or cuts at once.
// Runs in LateUpdate, after every target has moved for the frame.
#include "platform/camera/VirtualCamera.h"
#include "platform/core/Component.h"

class Camera;

enum class CameraBlendStyle { Cut = 0, EaseInOut = 1, EaseIn = 2, EaseOut = 3, HardIn = 4, HardOut = 5, Linear = 6 };
const char* ToString(CameraBlendStyle style);

class CameraBrain : public Component {
 public:
  // The first enabled brain, or null.
  static CameraBrain* main();

  CameraBlendStyle defaultBlendStyle() const { return blendStyle_; }
  float defaultBlendTime() const { return blendTime_; }
  void SetDefaultBlend(CameraBlendStyle style, float seconds);
  // Blends count real time when set (views keep moving while the game is paused).
  bool ignoreTimeScale = false;

  VirtualCamera* ActiveVirtualCamera() const { return live_.get(); }
  bool IsBlending() const { return blending_; }
  // What the real camera shows this frame.
  const CameraState& output() const { return output_; }

  // Picks the live camera and places the real one; LateUpdate calls it once a frame.
  void ManualUpdate(float dt);

  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;
  ~CameraBrain() override;

  // Eased progress of a blend of `style` at linear progress `t` in [0, 1].
  static float Ease(CameraBlendStyle style, float t);

 private:
  VirtualCamera* Choose() const;
  void Apply();

  CameraBlendStyle blendStyle_ = CameraBlendStyle::EaseInOut;
  float blendTime_ = 2;
  Ref<VirtualCamera> live_;
  bool blending_ = false;
  float blendElapsed_ = 0;
  float blendDuration_ = 0;
  CameraBlendStyle activeBlendStyle_ = CameraBlendStyle::EaseInOut;
  CameraState blendFrom_;  // the view on screen when the blend began
  CameraState output_;
  bool hasOutput_ = false;
  static inline std::vector<CameraBrain*> brains_;
};
