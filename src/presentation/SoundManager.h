#pragma once
// The effects player: short sounds played by name from the resource folder "Sounds", cached
// after their first use and played on pooled players (built at start when preloading) or on
// temporary players that remove themselves when the clip is over. The volume is kept in the
// settings store under "SoundManager" and can be bound to a settings slider or toggle.
//
// Missing players, sources or clips make every operation a no-op; an effect name that no sound
// folder holds is warned about.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "presentation/SoundObj.h"
#include "presentation/VolumeControl.h"

class Slider;
class Toggle;

class SoundManager : public Component {
 public:
  static constexpr const char* kVolumeKey = "SoundManager";
  static constexpr const char* TAG = "[SoundManager] ";

  bool loadAllSoundsAtStart = false;
  std::string soundPath = "Sounds";
  AudioSource* audioSource = nullptr;  // feedback source for the default clip
  std::shared_ptr<AudioClip> defaultClip;
  Slider* soundSlider = nullptr;
  Toggle* soundToogle = nullptr;
  float maxVolume = 1.0f;
  int soundObjTempList = 10;
  Transform* parrentTransform = nullptr;  // else this object

  static inline float volume = 1.0f;
  static inline float tempVolume = 1.0f;
  static inline std::map<std::string, std::shared_ptr<AudioClip>> allSounds;
  static inline std::vector<SoundObj> soundObjList;
  // Declared for listeners; the volume setter does not raise it.
  static inline Event<float> OnVolumeChanged;

  static SoundManager* instance() { return instance_; }

  static float Volume() { return volume; }
  // When different: stores it and writes it under "SoundManager"; then plays the default clip
  // at the new volume as feedback, when there is one.
  static void SetVolume(float value);

  static void Play(const std::string& fileName);
  void SetPlay(const std::string& fileName) { Play(fileName); }
  void SetPlay(const std::shared_ptr<AudioClip>& clip) { PlayClip(clip, false, {}, 100, 1, 0); }
  // A temporary player "TempAudio - <clip>" that plays the clip once and is then destroyed.
  static void PlayClip(const std::shared_ptr<AudioClip>& clip, bool setPos = false, glm::vec3 pos = {},
                       float maxDistance = 100, float minDistance = 1, float spatialBlend = 0);
  // The first idle pooled player, else a temporary one.
  static void PlayTemp(const std::shared_ptr<AudioClip>& clip, bool setPos = false, glm::vec3 pos = {});
  // Caches every clip under the folder (empty: soundPath), keeping the first of each name.
  static void LoadAllSounds(const std::string& path = "");
  static void Pause();
  static void UnPause();
  void ToggleSound(bool isOn);
  void TestComboSound();

  // Binds a settings control after start-up (a settings panel built later than the effects
  // player), replacing the control bound before; the control shows the current volume at
  // once. A slider's maximum becomes maxVolume. Nothing without an effects player.
  static void BindSlider(Slider* slider);
  static void BindToggle(Toggle* toggle);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  std::string_view TypeName() const override { return "SoundManager"; }

 private:
  Transform* PlayerParent();
  void BindControls();
  void Unbind();
  void Bind(Slider* slider);
  void Bind(Toggle* toggle);

  static inline SoundManager* instance_ = nullptr;
  VolumeControl control_;
};
