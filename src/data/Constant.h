/*
 * Gathers the game's shared numbers and strings as static members of one struct, read through the
 * type without creating an object. The constexpr numbers are fixed when the program is built,
 * while the const strings are constructed once at run time. The plain inline members can be
 * assigned, and each is a single variable for the whole program, so a new value reaches later
 * readers everywhere and lasts until it is assigned again or the process ends.
 */
#pragma once
// The game's fixed tuning values and shared names in one place. The few that are variables
// start with the value shown; remote configuration overrides three of them at startup.
#include <string>

struct Constant {
  // ---- set by remote configuration ----
  static inline float SPCTIY_TIME_WAIT_COMPLETE = 3.0f;  // special-city waiting screen, seconds
  static inline float SPCITY_PLAY_SESSION_TIME = 60.0f;  // length of a special-city run, seconds
  static inline float TIME_LOADING_INTER_OPEN = 5.0f;    // loading-screen interstitial time-out

  // ---- stores and scenes ----
  static inline const std::string USER_DATA_KEY = "user_data";
  static inline const std::string SCENE_GAMEPLAY = "GamePlay";
  static inline const std::string SCENE_HOME = "MainMenu";
  static inline const std::string SCENE_LOAD = "LoadScene";
  // The text here differs from the constant's name, as it does for IS_RATED. Renaming the constant
  // changes nothing stored, but changing the text means that data kept under the old text is no
  // longer found.
  static inline const std::string COMPLETE_COUNT = "RateCount";
  static inline const std::string IS_RATED = "isRate";
  static inline const std::string REWARD_UNLOCK_MODE = "RewardUnlockMode";
  static inline const std::string GRAPHIC_QUALITY_SETTING = "GraphicQualitySetting";
  static inline const std::string IS_CAN_SHOW_ITER_OPEN = "IsCanShowInterOpen";

  // ---- respawn and revive ----
  static constexpr int AMOUNT_RESPAWN = 5;
  static constexpr int ADD_RESPAWN = 3;
  static constexpr float TIME_REVIVE = 5.0f;
  static constexpr float REVIVE_TIME_BONUS = 30.0f;
  static constexpr int ADS_REWARD_COIN = 1000;
  static constexpr int RATE_COUNT_INTERVAL = 5;

  // ---- garage cameras ----
  static inline const std::string defaultMainMenuCM = "Default";
  static inline const std::string CarGaraCM = "Car";
  static inline const std::string CharacterGaraCM = "Character";
  static inline const std::string FreeLockPaintCM = "FreeLockPaint";
  static inline const std::string WheelGaraCM = "Wheel";

  // ---- resources and tags ----
  static inline const std::string CAR_RESOURCE_PATH = "Car/";
  // The trailing slash is part of the value, so a name is appended directly, without a separator.
  static inline const std::string CHAR_RESOURCE_PATH = "Character/";
  static inline const std::string CHARACTER_PREFIX = "char_";
  static inline const std::string CAR_PREFIX = "car_";
  static inline const std::string PLAYER_TAG = "Player";
  static inline const std::string OBSTACLE_LAYER = "Obstacle";

  // ---- ramp mode ----
  static inline const std::string LEVEL_PREFIX = "LV_";
  static inline const std::string RAMP_SCENE_GAMEPLAY = "RampGamePlay";
  static inline const std::string RAMP_SEASON_PREFIX = "SS";
  // No underscore here, unlike LEVEL_PREFIX: a level number 3 appended gives "LV3" with this one
  // and "LV_3" with the other, so the two are not interchangeable.
  static inline const std::string RAMP_LEVEL_PREFIX = "LV";
  // The star amounts are not proportional: three times this value is 3000, but REWARD_3_STAR is
  // 4500. Take each from its own constant instead of multiplying.
  static constexpr int REWARD_1_STAR = 1000;
  static constexpr int REWARD_2_STAR = 2000;
  static constexpr int REWARD_3_STAR = 4500;
  static constexpr int REWARD_SUB_MISSION = 500;
  static constexpr int REWARD_EVENT = 1;
  static constexpr float COLLECTABLE_ITEM_NITRO_VALUE = 25.0f;
  static constexpr int COLLECTABLE_ITEM_COIN_VALUE = 10;
  static constexpr int PAINT_PRICE = 500;
  static constexpr float TIME_RESPAWN_CRASHABLE_ITEM = 15.0f;

  // ---- jump mode ----
  static inline const std::string JUMP_SCENE_GAMEPLAY = "JumpGamePlay";
  static inline const std::string JUMP_MODE_PREFIX = "JUMP";
  static inline const std::string JUMP_LEVEL_PREFIX = "LV";
  // This and GREAT_DISTANCE are two boundaries for three reward tiers, so the excellent tier has
  // no distance of its own. Keep this one the smaller.
  static constexpr float NOT_BAD_DISTANCE = 200.0f;
  static constexpr float GREAT_DISTANCE = 400.0f;
  static constexpr int JUMP_LEVEL_DISTANCE_REWARD_NOTBAD = 5;
  static constexpr int JUMP_LEVEL_TIME_REWARD_NOTBAD = 10;
  static constexpr int JUMP_LEVEL_DISTANCE_REWARD_GREAT = 10;
  static constexpr int JUMP_LEVEL_TIME_REWARD_GREAT = 40;
  static constexpr int JUMP_LEVEL_DISTANCE_REWARD_EXCELLENT = 20;
  static constexpr int JUMP_LEVEL_TIME_REWARD_EXCELLENT = 100;

  // ---- special city ----
  static inline const std::string SPCITY_SCENE_GAMEPLAY = "SpecialCityGamePlay";
  static inline const std::string SPCITY_LEVEL = "SpecialCityLevel";
  static constexpr int REWARD_CITY = 2000;
  // Unlike REWARD_CITY, this and the two values below are variables, so they cannot be used where
  // a compile-time constant is required.
  static inline int SPCITY_DRIFT_REWARD = 5;
  static inline int SPCITY_ON_AIR_REWARD = 100;
  static inline float SPCITY_UI_REWARD_TIME_REMAIN = 15.0f;
};
