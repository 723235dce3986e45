#pragma once
// The music player: one looping track at a time, faded in and out on real time (fades go on
// while the game is paused). Changing to another track fades the old one out over 0.55 s,
// releases it and starts the new one from its beginning; asking again for the track already
// playing changes nothing. The volume is kept in the settings store under "MusicManager" and
// can be bound to a settings slider or toggle.
//
// Every static operation does nothing without a music player or its source. Every music tween
// first stops the tweens running on the source.
#include <functional>
#include <memory>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/core/Tween.h"
#include "presentation/VolumeControl.h"

class Slider;
class Toggle;

class MusicManager : public Component {
 public:
  static constexpr const char* kVolumeKey = "MusicManager";
  static constexpr float kChangeOverTime = 0.55f;  // fade-out of the old track on a change

  AudioSource* audioSource = nullptr;  // else the source on this object
  std::shared_ptr<AudioClip> defaultClip;
  Slider* volumeSlider = nullptr;
  Toggle* musicToogle = nullptr;
  float maxVolume = 0.75f;

  static inline float volume = 0.75f;
  static inline std::shared_ptr<AudioClip> currrentClip;
  static inline Event<float> OnVolumeChanged;

  static MusicManager* instance() { return instance_; }

  static float Volume() { return volume; }
  // When different: stores it, writes it under "MusicManager", raises OnVolumeChanged.
  static void SetVolume(float value);
  static bool IsPlaying();

  // Loads the clip named fileName from the resources and makes it the current music.
  static void Play(const std::string& fileName, float fadeTime, bool loop = true);
  static void Init(std::shared_ptr<AudioClip> clip, float fadeTime, bool loop = true);
  // Restarts the loaded clip at `time` and fades it in.
  static void Play(float time, float fadeTime, bool loop = true);
  // Only when not already playing; onDone runs when the fade ends.
  static void FadeIn(float fadeTime, std::function<void()> onDone = {});
  // Fades to silence (the pitch sinking with it when `pitch`), then stops.
  static void Stop(float fadeTime, bool pitch = true, std::function<void()> onDone = {});
  // Fades to silence; the track goes on playing silently.
  static void FadeOut(float fadeTime, std::function<void()> onDone = {});
  static void Pause();
  static void UnPause(float fadeTime = 0);
  static void SetPitch(float pitch, float fadeTime);
  // Tweens the volume to Volume x value over duration, following the game's time scale.
  static void ScaleVolume(float value, float duration);

  // Binds a settings control after start-up (a settings panel built later than the music
  // player), replacing the control bound before; the control shows the current volume at
  // once. A slider's maximum becomes maxVolume. Nothing without a music player.
  static void BindSlider(Slider* slider);
  static void BindToggle(Toggle* toggle);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  std::string_view TypeName() const override { return "MusicManager"; }

 private:
  static AudioSource* Source();
  static void KillTweens(AudioSource* source);
  static Tween& TweenVolume(AudioSource* source, float to, float duration, Ease ease, bool realTime);
  void BindControls();
  void Unbind();
  void Bind(Slider* slider);
  void Bind(Toggle* toggle);
  void OnSliderChanged(float value);
  void OnToggleChanged(bool on);

  static inline MusicManager* instance_ = nullptr;
  VolumeControl control_;
};
