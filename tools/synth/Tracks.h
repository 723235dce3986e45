#pragma once
// The game's music and effects, as the generator renders them.
#include <string>
#include <vector>

#include "Song.h"

namespace synth {

Song MainMenuSong();
Song GamePlaySong();

// One effect: its resource name under the sound folder and its mono samples.
struct Effect {
  std::string name;  // e.g. "Sounds/LevelWin"
  std::vector<float> samples;
};

std::vector<Effect> RenderEffects();

}  // namespace synth
