/*
 * Copies the current music volume to the source on enabling, because the event reports only later
 * changes, then follows that event until disabled.
 */
#include "platform/core/GameObject.h"
#include "presentation/BGMusicController.h"

#include "platform/audio/AudioSource.h"
#include "presentation/MusicManager.h"

void BGMusicController::OnEnable() {
  source_ = GetComponent<AudioSource>();
  if (source_) source_->SetVolume(MusicManager::Volume());
  token_ = MusicManager::OnVolumeChanged.Add([this](float v) {
    if (source_) source_->SetVolume(v);
  });
}

void BGMusicController::OnDisable() {
  MusicManager::OnVolumeChanged.Remove(token_);
  token_ = 0;
}
