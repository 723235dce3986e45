#pragma once
// Plays clips from a point in the world. One main clip (Play, Pause, Stop, loop, time) plus any
// number of one-shots on top (PlayOneShot), which `isPlaying` counts too.
//
//   Play()     starts the clip at `time`: 0 after Stop or after the clip ended, or the position
//              set by SetTime, or where Pause left it. When already playing it restarts at 0.
//   Pause()    holds the position; `isPlaying` is false until UnPause or Play.
//   Stop()     ends the clip and every one-shot; `time` goes back to 0.
//
// Sources follow the real clock, not the game's time scale. Playback advances once per frame
// (without a device, from the frame's unscaled time, so headless runs keep exact time). A
// source that is disabled or whose object is deactivated stops. `spatialBlend` 0 is heard
// everywhere alike; 1 fades with the distance to the audio listener (full within
// `minDistance`, then minDistance / distance, held beyond `maxDistance`).
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

struct Voice;

class AudioSource : public Component {
 public:
  bool playOnAwake = false;  // play when enabled, if there is a clip
  float spatialBlend = 0;    // 0 = 2D, 1 = fully 3D
  float minDistance = 1;
  float maxDistance = 500;

  ~AudioSource() override;

  const std::shared_ptr<AudioClip>& clip() const { return clip_; }
  void SetClip(std::shared_ptr<AudioClip> clip);  // a different clip stops the playing one
  float volume() const { return volume_; }
  void SetVolume(float volume);  // 0..1
  float pitch() const { return pitch_; }
  void SetPitch(float pitch);    // -3..3; 0 or less holds the sound
  bool loop() const { return loop_; }
  void SetLoop(bool loop);
  bool mute() const { return mute_; }
  void SetMute(bool mute) { mute_ = mute; PushGains(); }

  void Play();
  void Stop();
  void Pause();
  void UnPause();
  void PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale = 1);

  bool isPlaying() const;
  bool isPaused() const { return paused_; }
  float time() const;  // seconds into the main clip
  void SetTime(float seconds);

  void OnEnable() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  struct OneShot {
    std::shared_ptr<Voice> voice;
    float scale = 1;
  };
  std::shared_ptr<Voice> StartVoice(const std::shared_ptr<AudioClip>& clip, double position, bool loop);
  void EndVoice(std::shared_ptr<Voice>& voice);
  float SpatialGain() const;
  void PushGains();
  void Reap();

  std::shared_ptr<AudioClip> clip_;
  float volume_ = 1;
  float pitch_ = 1;
  bool loop_ = false;
  bool mute_ = false;
  bool paused_ = false;
  double pendingTime_ = 0;
  std::shared_ptr<Voice> main_;
  std::vector<OneShot> oneShots_;
};
