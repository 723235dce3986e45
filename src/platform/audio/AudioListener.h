#pragma once
// The ears of the game: where 3D sounds are heard from, and the master controls of all sound.
// `SetVolume` scales everything heard (0..1); `SetPause(true)` silences and freezes every
// source (the ad front does this while a full-screen ad covers the game). Both are global and
// work with or without a listener object.
#include <atomic>

#include "platform/core/Component.h"

class AudioListener : public Component {
 public:
  static float volume() { return volume_.load(); }
  static void SetVolume(float volume);
  static bool pause() { return pause_.load(); }
  static void SetPause(bool paused) { pause_.store(paused); }

  // The enabled listener that 3D sounds are heard from; null when there is none.
  static AudioListener* current() { return current_; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  static inline std::atomic<float> volume_{1.0f};
  static inline std::atomic<bool> pause_{false};
  static inline AudioListener* current_ = nullptr;
};
