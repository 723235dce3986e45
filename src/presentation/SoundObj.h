#pragma once
// One effects player: an engine object with the given name, under the given parent when there
// is one, carrying a new audio source. The object belongs to the scene; this is a handle to it.
#include <string>

#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

class SoundObj {
 public:
  SoundObj(const std::string& name, Transform* parent);

  GameObject* gameObject() const { return object_.get(); }
  AudioSource* aSource() const { return aSource_.get(); }

 private:
  Ref<GameObject> object_;
  Ref<AudioSource> aSource_;
};
