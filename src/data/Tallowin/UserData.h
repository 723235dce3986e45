#pragma once
// The progress record: everything the player has earned against the catalogue. Not the save
// file's player profile (::UserData). A new record is what a first start gets: car 0 on wheel
// 0, drivers 0 to 2, the Doda ramp mode and ramp season 0, all unlocked, no coins.
//
// Lists hold one record per id; where one holds several, the first is the one in use.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/Tallowin/UserItemBaseData.h"
#include "data/Tallowin/UserJumpModeData.h"

namespace Base::Tallowin {

class UserData {
 public:
  UserData();

  std::int32_t coin = 0;
  std::int32_t highestLevel = 0;
  std::int32_t currentLevel = 0;
  std::int32_t currentCar = 0;
  std::int32_t currentCharacter = 0;
  std::int32_t currentRampSeason = 0;
  std::vector<UserCarData> cars;
  std::vector<UserCharacterData> characters;
  std::vector<UserModeData> modes;
  std::vector<UserRampSeasonData> rampSeason;
  UserJumpModeData jumpMode;

  // JSON text whose members carry the field names above, in this order.
  std::string ToJson() const;
  // Reads a record written by ToJson. Members that are absent keep a new record's values;
  // text that does not parse or a member of the wrong type throws UserDataFormatError naming
  // the member.
  static UserData FromJson(const std::string& text);
};

struct UserDataFormatError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace Base::Tallowin
