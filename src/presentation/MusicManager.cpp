/*
 * Drives one audio source through tweens, with the current clip, the volume and the instance held
 * in statics so that callers need no object. A request by name loads its clip and passes it to
 * Init, which starts it, keeps the track already there, or fades the old one out and calls itself
 * again from the completion callback. The fades share TweenVolume. Settings controls go through
 * SetVolume, which saves and announces the level, and their handlers also set the source directly.
 */
#include "presentation/MusicManager.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/store/Storage.h"
#include "platform/ui/Widgets.h"

// ---- volume -------------------------------------------------------------------------------

void MusicManager::SetVolume(float value) {
  if (value == volume) return;
  volume = value;
  SettingsStore::SetFloat(kVolumeKey, value);
  SettingsStore::Save();
  OnVolumeChanged(value);
}

bool MusicManager::IsPlaying() {
  AudioSource* s = Source();
  return s && s->isPlaying();
}

// ---- tracks -------------------------------------------------------------------------------

void MusicManager::Play(const std::string& fileName, float fadeTime, bool loop) {
  if (!Source()) return;
  auto clip = AudioClip::Load(fileName);
  if (!clip) return;
  // Init tells tracks apart by name, so the clip takes the name it was asked for; a repeated
  // request then matches even when it arrives as another clip object.
  clip->SetName(fileName);
  Init(std::move(clip), fadeTime, loop);
}

void MusicManager::Init(std::shared_ptr<AudioClip> clip, float fadeTime, bool loop) {
  AudioSource* s = Source();
  if (!s || !clip) return;
  KillTweens(s);
  if (!currrentClip) {
    currrentClip = clip;
    s->SetClip(clip);
    Play(0, fadeTime, loop);
    return;
  }
  if (currrentClip->name() == clip->name()) {
    // The same track again: never restarted. A fade-in cut short by the tween stop above is
    // carried on to the full volume, so the track cannot stay stuck half-faded.
    if (s->isPlaying() && s->volume() < Volume())
      TweenVolume(s, Volume(), fadeTime, Ease::InCubic, true);
    else
      FadeIn(fadeTime);
    return;
  }
  // currrentClip stays the old track during the fade-out. Clearing it in the callback sends the
  // nested Init down the first-track branch. With a fadeTime of 0.25 the new track starts after
  // 0.55 s and reaches full volume after 0.8 s.
  Stop(kChangeOverTime, false, [clip, fadeTime, loop] {
    AudioClip::UnloadUnusedClips();
    if (currrentClip) currrentClip->UnloadAudioData();
    currrentClip = nullptr;
    Init(clip, fadeTime, loop);
  });
}

void MusicManager::Play(float time, float fadeTime, bool loop) {
  AudioSource* s = Source();
  if (!s) return;
  KillTweens(s);
  s->SetTime(time);
  s->SetLoop(loop);
  s->SetVolume(0);
  s->SetPitch(1);
  FadeIn(fadeTime);
}

// ---- fades --------------------------------------------------------------------------------

void MusicManager::FadeIn(float fadeTime, std::function<void()> onDone) {
  AudioSource* s = Source();
  if (!s || s->isPlaying()) return;
  KillTweens(s);
  s->SetVolume(0);
  s->SetPitch(1);
  s->Play();
  TweenVolume(s, Volume(), fadeTime, Ease::InCubic, true).OnComplete(std::move(onDone));
}

void MusicManager::Stop(float fadeTime, bool pitch, std::function<void()> onDone) {
  AudioSource* s = Source();
  if (!s) return;
  KillTweens(s);
  s->UnPause();
  Ref<AudioSource> ref(s);
  float from = s->volume();
  Tween& t = TweenVolume(s, 0, fadeTime, Ease::OutCubic, true);
  if (pitch)
    t.OnUpdate([ref, from] {
      // The pitch follows the share of the starting volume that is left: from 0.6, a volume of 0.3
      // gives pitch 0.5. A fade that starts at silence would divide by zero, so it uses 0.
      if (ref) ref->SetPitch(from > 0 ? ref->volume() / from : 0);
    });
  t.OnComplete([ref, onDone = std::move(onDone)] {
    if (ref) {
      ref->Stop();
      ref->SetPitch(1);
    }
    // Runs after the source has stopped, which a track change depends on: FadeIn returns early
    // while the source is playing.
    if (onDone) onDone();
  });
}

// While the silent track is still playing, FadeIn returns early and will not bring it back. Asking
// Init for the same track does, through its volume check.
void MusicManager::FadeOut(float fadeTime, std::function<void()> onDone) {
  AudioSource* s = Source();
  if (!s) return;
  KillTweens(s);
  TweenVolume(s, 0, fadeTime, Ease::OutCubic, true).OnComplete(std::move(onDone));
}

void MusicManager::Pause() {
  if (AudioSource* s = Source()) s->Pause();
}

void MusicManager::UnPause(float /*fadeTime*/) {
  if (AudioSource* s = Source()) s->UnPause();
}

void MusicManager::SetPitch(float pitch, float fadeTime) {
  AudioSource* s = Source();
  if (!s) return;
  KillTweens(s);
  Ref<AudioSource> ref(s);
  Tweens::To([ref] { return ref ? ref->pitch() : 1.0f; },
             [ref](const float& v) {
               if (ref) ref->SetPitch(v);
             },
             pitch, fadeTime)
      .SetEase(Ease::InOutCirc)
      .SetUpdate(true)
      .SetTarget(s)
      .SetLink(s);
}

// Scales the volume setting, not the source's present level, so repeated calls do not compound: at
// 0.75 a value of 0.5 aims for 0.375 each time, and 1 returns to the setting.
void MusicManager::ScaleVolume(float value, float duration) {
  AudioSource* s = Source();
  if (!s) return;
  KillTweens(s);
  TweenVolume(s, Volume() * value, duration, Ease::Linear, false);
}

// ---- helpers ------------------------------------------------------------------------------

AudioSource* MusicManager::Source() { return instance_ ? instance_->audioSource : nullptr; }

// Volume and pitch tweens both have the source as their target, so this ends either kind; a pitch
// change therefore also halts a running fade where it stands.
void MusicManager::KillTweens(AudioSource* source) { Tweens::Kill(source); }

// The tween runs on after this returns, so its callbacks go through a Ref they test each time. The
// returned tween lets callers add their own update and completion steps.
Tween& MusicManager::TweenVolume(AudioSource* source, float to, float duration, Ease ease, bool realTime) {
  Ref<AudioSource> ref(source);
  return Tweens::To([ref] { return ref ? ref->volume() : 0.0f; },
                    [ref](const float& v) {
                      if (ref) ref->SetVolume(v);
                    },
                    to, duration)
      .SetEase(ease)
      .SetUpdate(realTime)
      .SetTarget(source)
      .SetLink(source);
}

// ---- lifecycle ----------------------------------------------------------------------------

void MusicManager::Awake() {
  instance_ = this;
  if (!audioSource) audioSource = GetComponent<AudioSource>();
  if (!gameObject()->transform().parent()) GameObject::DontDestroyOnLoad(gameObject());
}

void MusicManager::Start() {
  // Loaded before the steps below, since the bound control shows this level and the default track
  // fades up to it. Assigning it directly avoids writing it back or raising OnVolumeChanged.
  volume = SettingsStore::HasKey(kVolumeKey) ? SettingsStore::GetFloat(kVolumeKey, maxVolume) : maxVolume;
  BindControls();
  if (defaultClip) Init(defaultClip, 1.5f, true);
}

void MusicManager::OnDestroy() {
  // The bound callbacks capture this, so they must be gone before the object is.
  Unbind();
  if (audioSource) KillTweens(audioSource);
  // A later player may have taken over instance_ in its Awake; clearing it regardless would cut
  // that one off.
  if (instance_ == this) instance_ = nullptr;
}

// ---- settings controls --------------------------------------------------------------------

void MusicManager::BindControls() {
  if (volumeSlider) Bind(volumeSlider);
  else if (musicToogle) Bind(musicToogle);
  else Log::Warning("[MusicManager] volumeSlider or musicToggle NOT FOUND!");
}

void MusicManager::BindSlider(Slider* slider) {
  if (instance_ && slider) instance_->Bind(slider);
}

void MusicManager::BindToggle(Toggle* toggle) {
  if (instance_ && toggle) instance_->Bind(toggle);
}

void MusicManager::Unbind() { control_.Unbind(); }

void MusicManager::Bind(Slider* slider) {
  volumeSlider = slider;
  control_.Bind(slider, maxVolume, Volume(), [this](float v) { OnSliderChanged(v); });
}

void MusicManager::Bind(Toggle* toggle) {
  musicToogle = toggle;
  control_.Bind(toggle, Volume(), [this](bool on) { OnToggleChanged(on); });
}

void MusicManager::OnToggleChanged(bool on) {
  // Switching on goes to maxVolume, not to a level chosen earlier: with 0.75, off stores 0 and on
  // stores 0.75.
  float v = on ? maxVolume : 0.0f;
  SetVolume(v);
  // Switching music off must silence the track now, not at the next fade.
  if (AudioSource* s = Source()) {
    KillTweens(s);
    s->SetVolume(v);
  }
}

void MusicManager::OnSliderChanged(float value) {
  AudioSource* s = audioSource;
  if (s) s->SetVolume(value);
  SetVolume(value);
  if (!s) return;
  if (value <= 0) {
    s->Pause();
    return;
  }
  s->UnPause();
  // Covers a source that is still not playing after UnPause, such as one that was stopped and not
  // paused.
  if (!s->isPlaying()) s->Play();
}
