/*
 * Starts a save record with both parts allocated, so neither is null.
 */
#include "data/GameData.h"

GameData::GameData() : gameConfig(std::make_shared<GameConfig>()), userData(std::make_shared<UserData>()) {
  userData->name = "YOU";
}
