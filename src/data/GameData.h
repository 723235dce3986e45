#pragma once
// The save file's root record: the configuration and the player profile. Copies are shallow:
// a copy shares the configuration and profile objects of the original.
#include <memory>

#include "data/GameConfig.h"
#include "data/UserData.h"
#include "platform/serial/Nrbf.h"

class GameData {
 public:
  // A new configuration with its defaults and a new profile named "YOU".
  GameData();

  std::shared_ptr<GameConfig> gameConfig;
  std::shared_ptr<UserData> userData;
};

// The record as the save file's graph and back (GameDataNrbf.cpp), for FileData.
nrbf::ClassObjectPtr ToNrbf(const GameData& data);
// Throws std::runtime_error naming the member or record that does not fit.
void FromNrbf(const nrbf::ClassObject& root, GameData& out);
