// Every text id the menu screens ask the string table for has its English text, so no screen
// ever shows a bare id.
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/Localization.h"

namespace {

TEST(MenuStrings, EveryIdOfTheMenusHasItsEnglishText) {
  const std::filesystem::path root = std::filesystem::path(AIRTIME_TESTS_DIR) / "..";
  Localization::Load(root / "content" / "locale");
  // Ids are the quoted upper-case words the screens hand to Tr(), directly or from tables.
  std::regex id("\"((?:MENU|MODE|RAMP|SEASON|LEVEL|DETAIL|MISSION|COMPLETE|REWARD|END|BONUS|REVIVE|GAME_OVER|FAIL|COMMON)_[A-Z0-9_]*)\"");
  std::set<std::string> ids;
  for (const auto& entry : std::filesystem::directory_iterator(root / "src" / "menus")) {
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    for (auto it = std::sregex_iterator(s.begin(), s.end(), id); it != std::sregex_iterator(); ++it) ids.insert((*it)[1]);
  }
  EXPECT_GT(ids.size(), 60u);
  for (const std::string& i : ids) EXPECT_TRUE(Localization::Has("English", i)) << i;
  Localization::Reset();
}

}  // namespace
