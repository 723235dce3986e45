/*
 * Keeps track of the listener in use: the latest one enabled takes over, and disabling it hands
 * over to another enabled one, if any.
 */
#include "platform/audio/AudioListener.h"

#include <algorithm>

#include "platform/core/GameObject.h"

void AudioListener::SetVolume(float volume) { volume_.store(std::clamp(volume, 0.0f, 1.0f)); }

void AudioListener::OnEnable() { current_ = this; }

void AudioListener::OnDisable() {
  if (current_ != this) return;
  current_ = nullptr;
  for (AudioListener* other : GameObject::FindObjectsOfType<AudioListener>())
    if (other != this && other->isActiveAndEnabled()) current_ = other;
}
