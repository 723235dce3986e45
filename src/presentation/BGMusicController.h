#pragma once
// Makes the audio source on its own object follow the music volume while enabled (for looping
// sources other than the music player, e.g. ambience in a scene).
#include "platform/core/Component.h"
#include "platform/core/Event.h"

class AudioSource;

class BGMusicController : public Component {
 public:
  void OnEnable() override;
  void OnDisable() override;

  std::string_view TypeName() const override { return "BGMusicController"; }

 private:
  AudioSource* source_ = nullptr;
  Event<float>::Token token_ = 0;
};
