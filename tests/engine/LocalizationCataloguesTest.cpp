// The shipped catalogues against the sources: every id a screen hands to Tr() has a text in
// English, French, Japanese and Spanish, and every translation keeps the values of its English
// text. Screens are added by many hands at once; these tests name what each language lacks.
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/Localization.h"
#include "platform/core/Log.h"

namespace {

const std::filesystem::path kRoot = std::filesystem::path(AIRTIME_TESTS_DIR) / "..";

class LocalizationCatalogues : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetConsoleEnabled(false);
    Localization::Reset();
    Localization::Load(kRoot / "content" / "locale");
  }
  void TearDown() override {
    Localization::Reset();
    Log::SetConsoleEnabled(true);
  }
};

// Every id given to Tr() as a literal anywhere in the game's sources, with a file that uses it.
std::map<std::string, std::string> IdsInSources() {
  std::map<std::string, std::string> ids;
  const std::regex call(R"re(\bTr\(\s*"([^"]+)")re");
  for (const auto& entry : std::filesystem::recursive_directory_iterator(kRoot / "src")) {
    const auto ext = entry.path().extension();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    for (auto it = std::sregex_iterator(s.begin(), s.end(), call); it != std::sregex_iterator(); ++it)
      ids.emplace((*it)[1], std::filesystem::relative(entry.path(), kRoot).string());
  }
  return ids;
}

int Placeholders(const std::string& text) {
  int n = 0;
  for (std::size_t at = text.find("{}"); at != std::string::npos; at = text.find("{}", at + 2)) ++n;
  return n;
}

TEST_F(LocalizationCatalogues, EveryIdTheSourcesAskForIsInEveryLanguage) {
  const auto ids = IdsInSources();
  ASSERT_GT(ids.size(), 100u) << "the scan found too few Tr(\"...\") calls to be looking at the sources";
  std::string report;
  for (const auto& language : Localization::Languages()) {
    ASSERT_TRUE(Localization::HasLanguage(language.name)) << "content/locale/" << language.code << ".po did not load";
    std::string missing;
    int count = 0;
    for (const auto& [id, file] : ids)
      if (!Localization::Has(language.name, id)) {
        missing += "\n    " + id + "  (" + file + ")";
        ++count;
      }
    if (count)
      report += "\n  " + language.name + " (" + language.code + ".po) lacks " + std::to_string(count) + ":" + missing;
  }
  EXPECT_TRUE(report.empty()) << "ids used in the sources without a text:" << report;
}

TEST_F(LocalizationCatalogues, EveryEnglishTextIsTranslatedWithTheSameValues) {
  const auto english = Localization::Ids("English");
  ASSERT_GT(english.size(), 100u);
  std::string report;
  for (const auto& language : Localization::Languages()) {
    if (language.name == "English") continue;
    std::string problems;
    for (const std::string& id : english) {
      if (!Localization::Has(language.name, id)) {
        problems += "\n    " + id + ": missing";
        continue;
      }
      int want = Placeholders(Localization::TextIn("English", id));
      int got = Placeholders(Localization::TextIn(language.name, id));
      if (want != got)
        problems += "\n    " + id + ": " + std::to_string(got) + " {} where English has " + std::to_string(want);
    }
    for (const std::string& id : Localization::Ids(language.name))
      if (!Localization::Has("English", id)) problems += "\n    " + id + ": not in en.po";
    if (!problems.empty()) report += "\n  " + language.name + " (" + language.code + ".po):" + problems;
  }
  EXPECT_TRUE(report.empty()) << "catalogues out of step with en.po:" << report;
}

// A translation left in English would pass the checks above: the long texts must differ.
TEST_F(LocalizationCatalogues, LongTextsAreReallyTranslated) {
  std::string report;
  for (const auto& language : Localization::Languages()) {
    if (language.name == "English") continue;
    for (const std::string& id : Localization::Ids(language.name)) {
      const std::string& en = Localization::TextIn("English", id);
      if (en.size() >= 24 && en == Localization::TextIn(language.name, id)) report += "\n  " + language.name + ": " + id;
    }
  }
  EXPECT_TRUE(report.empty()) << "texts still in English:" << report;
}

}  // namespace
