/*
 * Plays one-shot effects by name, from a cache of clips and a pool of players that are static and
 * so shared by all callers. Play finds or loads the clip and hands it to PlayTemp, which uses the
 * first idle pooled player or falls back to PlayClip and a temporary object. Volume changes are
 * saved and answered with a feedback sound on the manager's own source. Start loads the volume
 * before it binds a settings control, because the control is given that level to show.
 */
#include "presentation/SoundManager.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/store/Storage.h"
#include "platform/ui/Widgets.h"

// ---- volume -------------------------------------------------------------------------------

void SoundManager::SetVolume(float value) {
  // An equal value skips only the saving; the feedback below still plays.
  if (value != volume) {
    volume = value;
    SettingsStore::SetFloat(kVolumeKey, value);
    SettingsStore::Save();
  }
  // Audible feedback while the slider is dragged.
  SoundManager* m = instance_;
  if (!m || !m->defaultClip || !m->audioSource) return;
  m->audioSource->SetVolume(volume);
  // A feedback sound in progress is left to finish, so a stream of slider changes does not keep
  // restarting it.
  if (!m->audioSource->isPlaying()) m->audioSource->Play();
}

// ---- playing ------------------------------------------------------------------------------

void SoundManager::Play(const std::string& fileName) {
  SoundManager* m = instance_;
  // Muted requests end here, before a clip is loaded for a sound that would be silent.
  if (fileName.empty() || !m || Volume() <= 0) return;
  auto it = allSounds.find(fileName);
  if (it == allSounds.end()) {
    if (auto clip = AudioClip::Load(m->soundPath + "/" + fileName)) it = allSounds.emplace(fileName, clip).first;
  }
  // Still at the end only when the load failed. Nothing is cached for that name, so the next
  // request tries the load again.
  if (it != allSounds.end()) {
    PlayTemp(it->second);
    return;
  }
  Log::Warning(std::string(TAG) + " There is no sound file with the name [" + fileName +
               "] in any of the Resources folders.\n Check that the spelling of the fileName (without the "
               "extension) is correct or if the file exists in under a Resources folder");
}

void SoundManager::PlayClip(const std::shared_ptr<AudioClip>& clip, bool setPos, glm::vec3 pos, float maxDistance,
                            float minDistance, float spatialBlend) {
  SoundManager* m = instance_;
  if (!m || !clip) return;
  SoundObj player("TempAudio - " + clip->name(), m->PlayerParent());
  AudioSource* source = player.aSource();
  if (setPos) player.gameObject()->transform().SetPosition(pos);
  source->maxDistance = maxDistance;
  source->minDistance = minDistance;
  source->SetClip(clip);
  source->SetLoop(false);
  source->SetVolume(Volume());
  source->spatialBlend = spatialBlend;
  source->Play();
  // Destruction waits for the clip's length, as removing the object at once would cut off the
  // sound just started.
  GameObject::Destroy(player.gameObject(), clip->length());
}

void SoundManager::PlayTemp(const std::shared_ptr<AudioClip>& clip, bool setPos, glm::vec3 pos) {
  if (!instance_ || !clip) return;
  for (const SoundObj& pooled : soundObjList) {
    AudioSource* source = pooled.aSource();
    if (!source || source->isPlaying()) continue;
    if (setPos) pooled.gameObject()->transform().SetPosition(pos);
    source->SetClip(clip);
    source->SetLoop(false);
    source->SetVolume(Volume());
    source->Play();
    return;
  }
  // Reached when every pooled player is busy or the pool is empty, as it is when Start has not
  // filled it; the sound then gets its own player and is not dropped.
  PlayClip(clip, false, {}, 100, 1, 0);
}

void SoundManager::LoadAllSounds(const std::string& path) {
  std::string folder = path.empty() ? (instance_ ? instance_->soundPath : std::string("Sounds")) : path;
  auto clips = AudioClip::LoadAll(folder);
  if (!clips) {
    Log::Error("[LoadAllSounds] " + folder + " is not correct!?");
    return;
  }
  // Goes into the map that Play searches by file name, so a preloaded clip named after its file
  // needs no load on first use.
  for (auto& clip : *clips) allSounds.emplace(clip->name(), clip);  // the first of a name stays
}

void SoundManager::Pause() {
  // Kept first, because the next call sets the volume to 0 and UnPause needs the earlier level.
  tempVolume = Volume();
  SetVolume(0);
  for (const SoundObj& pooled : soundObjList)
    if (AudioSource* s = pooled.aSource()) s->Pause();
}

void SoundManager::UnPause() {
  SetVolume(tempVolume);
  for (const SoundObj& pooled : soundObjList)
    if (AudioSource* s = pooled.aSource()) s->UnPause();
}

void SoundManager::ToggleSound(bool isOn) {
  if (isOn) Play("sfx_click");
}

void SoundManager::TestComboSound() {
  for (auto& [name, clip] : allSounds) PlayTemp(clip);
}

// ---- lifecycle ----------------------------------------------------------------------------

Transform* SoundManager::PlayerParent() { return parrentTransform ? parrentTransform : &transform(); }

void SoundManager::Awake() {
  instance_ = this;
  if (!gameObject()->transform().parent()) GameObject::DontDestroyOnLoad(gameObject());
}

void SoundManager::Start() {
  if (loadAllSoundsAtStart) {
    LoadAllSounds(soundPath);
    for (int i = 0; i < soundObjTempList; ++i) soundObjList.emplace_back("SoundObj", PlayerParent());
  }
  // Assigned directly, since SetVolume would write the value back and could play the feedback
  // sound at start-up.
  volume = SettingsStore::HasKey(kVolumeKey) ? SettingsStore::GetFloat(kVolumeKey, maxVolume) : maxVolume;
  BindControls();
  // SetVolume only calls Play on this source, so its clip has to be in place beforehand.
  if (defaultClip && audioSource) {
    audioSource->SetClip(defaultClip);
    audioSource->SetVolume(Volume());
  }
}

void SoundManager::OnDestroy() {
  Unbind();
  // The pool is shared, so a manager that has been replaced must leave it and instance_ to its
  // successor.
  if (instance_ != this) return;
  instance_ = nullptr;
  soundObjList.clear();  // its players went with it
}

// ---- settings controls --------------------------------------------------------------------

void SoundManager::BindControls() {
  // Both kinds share control_, so the slider wins when both are set.
  if (soundSlider) Bind(soundSlider);
  else if (soundToogle) Bind(soundToogle);
  else Log::Warning("[SoundManager] volumeSlider or soundToggle NOT FOUND!");
}

void SoundManager::BindSlider(Slider* slider) {
  if (instance_ && slider) instance_->Bind(slider);
}

void SoundManager::BindToggle(Toggle* toggle) {
  if (instance_ && toggle) instance_->Bind(toggle);
}

void SoundManager::Unbind() { control_.Unbind(); }

void SoundManager::Bind(Slider* slider) {
  soundSlider = slider;
  control_.Bind(slider, maxVolume, Volume(), [](float v) { SetVolume(v); });
}

void SoundManager::Bind(Toggle* toggle) {
  soundToogle = toggle;
  // On stores maxVolume, not the level held before. The callback reads it through this, which is
  // why OnDestroy unbinds.
  control_.Bind(toggle, Volume(), [this](bool on) { SetVolume(on ? maxVolume : 0.0f); });
}
