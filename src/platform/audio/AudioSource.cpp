/*
 * Plays one main clip and any number of overlapping one-shots, each as a Voice whose fields are
 * touched under the mixer's lock. StartVoice makes a voice and, with a device open, gives it to
 * the mixer; EndVoice takes it back. Without a device Update moves the voices on by frame time
 * instead, so sounds still end on time. Each Update then drops finished voices and pushes fresh
 * gains, which lets volume and distance changes reach sounds already playing.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>

#include <glm/glm.hpp>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/Mixer.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

AudioSource::~AudioSource() {
  EndVoice(main_);
  for (auto& shot : oneShots_) EndVoice(shot.voice);
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
  if (clip == clip_) return;
  // Ends the one-shots as well and forgets a pending start time, since that belonged to the old
  // clip.
  Stop();
  clip_ = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  PushGains();
}

void AudioSource::SetPitch(float pitch) {
  pitch_ = std::clamp(pitch, -3.0f, 3.0f);
  std::lock_guard lock(Mixer::Lock());
  if (main_) main_->pitch = pitch_;
  for (auto& shot : oneShots_) shot.voice->pitch = pitch_;
}

void AudioSource::SetLoop(bool loop) {
  loop_ = loop;
  std::lock_guard lock(Mixer::Lock());
  if (main_) main_->loop = loop;
}

std::shared_ptr<Voice> AudioSource::StartVoice(const std::shared_ptr<AudioClip>& clip, double position, bool loop) {
  if (!clip || !clip->LoadAudioData()) return nullptr;
  auto voice = std::make_shared<Voice>();
  voice->data = clip->data();
  // Voices count in frames of their clip: 1.5 seconds at 44100 Hz is frame 66150.
  voice->position = position * voice->data->frequency;
  voice->pitch = pitch_;
  voice->loop = loop;
  if (Audio::HasDevice()) Mixer::Add(voice);
  return voice;
}

void AudioSource::EndVoice(std::shared_ptr<Voice>& voice) {
  if (!voice) return;
  Mixer::Remove(voice);
  voice.reset();
}

void AudioSource::Play() {
  if (!clip_ || !isActiveAndEnabled()) return;
  // Three starting points: a time set while no voice existed, the held position of a paused voice,
  // or 0 when the clip is already playing and starts over.
  double start = pendingTime_;
  if (main_) {
    std::lock_guard lock(Mixer::Lock());
    start = paused_ ? main_->Seconds() : 0;
  }
  EndVoice(main_);
  paused_ = false;
  main_ = StartVoice(clip_, std::clamp(start, 0.0, static_cast<double>(clip_->length())), loop_);
  pendingTime_ = 0;
  PushGains();
}

void AudioSource::Stop() {
  EndVoice(main_);
  for (auto& shot : oneShots_) EndVoice(shot.voice);
  oneShots_.clear();
  paused_ = false;
  pendingTime_ = 0;
}

void AudioSource::Pause() {
  // isPlaying takes and releases the mixer lock itself, so it is asked before the lock is taken
  // here.
  if (!isPlaying()) return;
  paused_ = true;
  std::lock_guard lock(Mixer::Lock());
  if (main_) main_->paused = true;
  for (auto& shot : oneShots_) shot.voice->paused = true;
}

void AudioSource::UnPause() {
  if (!paused_) return;
  paused_ = false;
  std::lock_guard lock(Mixer::Lock());
  if (main_) main_->paused = false;
  for (auto& shot : oneShots_) shot.voice->paused = false;
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale) {
  if (!isActiveAndEnabled()) return;
  if (auto voice = StartVoice(clip, 0, false)) {
    oneShots_.push_back({std::move(voice), std::max(0.0f, volumeScale)});
    PushGains();
  }
}

bool AudioSource::isPlaying() const {
  if (paused_) return false;
  std::lock_guard lock(Mixer::Lock());
  if (main_ && !main_->done) return true;
  for (auto& shot : oneShots_)
    if (!shot.voice->done) return true;
  return false;
}

float AudioSource::time() const {
  if (!main_) return static_cast<float>(pendingTime_);
  std::lock_guard lock(Mixer::Lock());
  return static_cast<float>(main_->Seconds());
}

void AudioSource::SetTime(float seconds) {
  double length = clip_ ? clip_->length() : 0;
  double t = std::clamp(static_cast<double>(seconds), 0.0, length);
  // With no voice to move, the time waits for the next Play, and time() reports it meanwhile.
  if (!main_) {
    pendingTime_ = t;
    return;
  }
  std::lock_guard lock(Mixer::Lock());
  main_->position = t * main_->data->frequency;
}

float AudioSource::SpatialGain() const {
  AudioListener* listener = AudioListener::current();
  if (spatialBlend <= 0 || !listener) return 1;
  float d = glm::length(gameObject()->transform().position() - listener->gameObject()->transform().position());
  float near = std::max(minDistance, 1e-4f);
  float far = std::max(maxDistance, near);
  // Full volume up to near, then falling as near / distance, and level beyond far. With near 1,
  // far 10 and distance 4 this is 0.25; a blend of 0.5 gives 0.5 + 0.125 = 0.625.
  float atten = d <= near ? 1.0f : near / std::min(d, far);
  float blend = std::min(spatialBlend, 1.0f);
  return 1 - blend + blend * atten;
}

void AudioSource::PushGains() {
  float base = mute_ ? 0.0f : volume_ * SpatialGain();
  std::lock_guard lock(Mixer::Lock());
  if (main_) main_->gain = base;
  for (auto& shot : oneShots_) shot.voice->gain = base * shot.scale;
}

void AudioSource::Reap() {
  bool mainDone = false;
  {
    // The flag is copied under the lock and the voice ended after its release. EndVoice is called
    // without the lock throughout this code; keep it that way.
    std::lock_guard lock(Mixer::Lock());
    mainDone = main_ && main_->done;
  }
  if (mainDone) EndVoice(main_);
  for (auto it = oneShots_.begin(); it != oneShots_.end();) {
    bool done;
    {
      std::lock_guard lock(Mixer::Lock());
      done = it->voice->done;
    }
    if (done) {
      EndVoice(it->voice);
      it = oneShots_.erase(it);
    } else {
      ++it;
    }
  }
}

void AudioSource::OnEnable() {
  if (playOnAwake && clip_) Play();
}

void AudioSource::Update() {
  if (!Audio::HasDevice() && !AudioListener::pause()) {
    // Unscaled time, so slowing or stopping game time does not stretch sounds.
    double dt = Time::unscaledDeltaTime();
    std::lock_guard lock(Mixer::Lock());
    if (main_) main_->Advance(dt);
    for (auto& shot : oneShots_) shot.voice->Advance(dt);
  }
  // Comes after the advance, so a voice that finishes in this step is dropped in the same frame.
  Reap();
  PushGains();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { Stop(); }
