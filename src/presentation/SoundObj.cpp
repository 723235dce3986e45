/*
 * Creates the scene object first, then its audio source, and keeps references to both.
 */
#include "presentation/SoundObj.h"

SoundObj::SoundObj(const std::string& name, Transform* parent) {
  GameObject* go = parent ? GameObject::Create(name, parent) : GameObject::Create(name);
  object_ = go;
  aSource_ = go->AddComponent<AudioSource>();
}
