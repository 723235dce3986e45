#pragma once
// Templates by resource path ("Car/car_3", "Character/char_1", "AdsManager") and the game's
// content folder (tables, level files, sounds, fonts).
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class GameObject;

class Resources {
 public:
  using Factory = std::function<GameObject*()>;

  // A factory builds the whole object; its Awake/OnEnable run once it returns.
  static void Register(const std::string& path, Factory factory);
  static bool Has(std::string_view path);
  static std::vector<std::string> PathsUnder(std::string_view folder);  // "Car/" -> its paths
  // Null (with a warning naming the path) when nothing is registered there.
  static GameObject* Instantiate(std::string_view path);
  static void Clear();

  // The content folder: AIRTIME_CONTENT if set, else the one next to the executable's install,
  // else the source tree's.
  static std::filesystem::path ContentDir();
  static void SetContentDir(std::filesystem::path dir);
  static std::filesystem::path ContentPath(std::string_view relative);
  // A content file by relative name: the content folder's, else the one the build writes beside
  // the executable ("<exe dir>/../content": generated sounds, models and pictures). Empty when
  // neither has it, or for a name that is absolute or climbs out with "..".
  static std::filesystem::path Locate(std::string_view relative);
  static std::optional<std::string> ReadText(std::string_view relative);
};
