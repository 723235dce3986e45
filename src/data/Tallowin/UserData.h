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
  // Reads a record written by ToJson, field by field. Members that are absent keep a new
  // record's values; so does a member of the wrong type or out of range (coins and levels below
  // 0, stars above 3 or 1), and each such repair is added to `repairs` as "path: what; using
  // value". Only text that does not parse, or is not an object, throws UserDataFormatError.
  // Ids are not checked against the catalogue here (the progress manager does that).
  static UserData FromJson(const std::string& text, std::vector<std::string>* repairs = nullptr);
};

struct UserDataFormatError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace Base::Tallowin
