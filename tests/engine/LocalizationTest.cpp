/*
 * Checks the reading of .po catalogues and the lookup of texts, with small catalogues written to a
 * temporary folder and at the end with the shipped ones. The fixture resets Localization, writes
 * an English and a deliberately incomplete French file, then loads the folder; the files must
 * exist before Load is called. Localization holds its state globally, so tests reset it before and
 * after use. The parser tests need none of this, as they hand text straight to ParsePo and look at
 * the returned map and error.
 */
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "support/TempDir.h"

namespace {

// Binary mode keeps line ends as written on each platform. The temporary stream is closed at the
// end of the statement, so the file is complete before Load reads it.
void Write(const TempDir& dir, const std::string& name, const std::string& text) {
  std::ofstream(dir.File(name), std::ios::binary) << text;
}

class LocalizationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetConsoleEnabled(false);
    Localization::Reset();
    // ONLY_EN has a text here but an empty one in French, and COINS takes one value here but two
    // in French; the two fallback tests depend on these differences.
    Write(dir_, "en.po",
          "msgid \"\"\nmsgstr \"\"\n\"Language: en\\n\"\n\n"
          "msgid \"PLAY\"\nmsgstr \"Play\"\n\n"
          "msgid \"COINS\"\nmsgstr \"{} coins\"\n\n"
          "msgid \"ONLY_EN\"\nmsgstr \"Only English\"\n");
    Write(dir_, "fr.po",
          "msgid \"PLAY\"\nmsgstr \"Jouer\"\n\n"
          "msgid \"COINS\"\nmsgstr \"{} pièces {}\"\n\n"  // one placeholder too many
          "msgid \"ONLY_EN\"\nmsgstr \"\"\n");            // untranslated
    Localization::Load(dir_.path());
  }
  void TearDown() override { Localization::Reset(); }
  TempDir dir_;
};

// The sample mixes a header entry, a context, a text continued on a second line, escapes, CRLF
// line ends, an empty translation and plural forms.
TEST(PoParseTest, ReadsEntriesContinuationsEscapesAndSkipsTheRest) {
  std::string error;
  auto cat = Localization::ParsePo(
      "# translator comment\n"
      "#: src/menus/UIMainMenu.cpp:10\n"
      "msgid \"\"\nmsgstr \"\"\n\"Project-Id-Version: 1\\n\"\n\n"
      "msgctxt \"menu\"\nmsgid \"A\"\nmsgstr \"first \"\n\"second\"\n\n"
      "msgid \"B\"\nmsgstr \"tab\\there \\\"quoted\\\"\\nline \\\\\"\r\n\r\n"
      "msgid \"EMPTY\"\nmsgstr \"\"\n\n"
      "msgid \"ONE\"\nmsgid_plural \"MANY\"\nmsgstr[0] \"one\"\nmsgstr[1] \"many\"\n",
      &error);
  EXPECT_EQ(error, "");
  // Left are A, B and ONE: the header with its empty id and the untranslated EMPTY are dropped.
  // The size is checked before the lookups below because operator[] would add an absent id.
  EXPECT_EQ(cat.size(), 3u);
  EXPECT_EQ(cat["A"], "first second");
  EXPECT_EQ(cat["B"], "tab\there \"quoted\"\nline \\");
  // Of the plural forms only msgstr[0] is kept, under the singular id.
  EXPECT_EQ(cat["ONE"], "one");
  EXPECT_EQ(cat.count("EMPTY"), 0u);
}

TEST(PoParseTest, BrokenCataloguesNameTheLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  for (const Case& c : {Case{"msgid \"A\nmsgstr \"x\"\n", "line 1: bad quoted text"},
                        Case{"msgid \"A\"\nmsgstr \"x\\q\"\n", "line 2: bad quoted text"},
                        Case{"\"stray\"\n", "line 1: text outside an entry"},
                        Case{"msgstr \"x\"\n", "line 1: msgstr without msgid"},
                        Case{"msgid \"A\"\nmsgstring \"x\"\n", "line 2: unknown keyword"}}) {
    std::string error;
    EXPECT_TRUE(Localization::ParsePo(c.text, &error).empty()) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST_F(LocalizationTest, CurrentLanguageFallsBackToEnglishThenToTheId) {
  EXPECT_EQ(Localization::CurrentLanguage(), "English");
  EXPECT_EQ(Tr("PLAY"), "Play");
  EXPECT_TRUE(Localization::SetCurrentLanguage("French"));
  EXPECT_EQ(Tr("PLAY"), "Jouer");
  // An empty msgstr counts as no translation, so the lookup goes on to English; an id unknown
  // there too comes back as the text itself.
  EXPECT_EQ(Tr("ONLY_EN"), "Only English");
  EXPECT_EQ(Tr("NO_SUCH_ID"), "NO_SUCH_ID");
  EXPECT_TRUE(Localization::Has("English", "ONLY_EN"));
  EXPECT_FALSE(Localization::Has("French", "ONLY_EN"));
}

TEST_F(LocalizationTest, UnknownOrMissingLanguagesAreRefused) {
  int changes = 0;
  Localization::OnLanguageChanged.Add([&] { ++changes; });
  EXPECT_FALSE(Localization::HasLanguage("Japanese"));  // no ja.po in this folder
  EXPECT_FALSE(Localization::SetCurrentLanguage("Japanese"));
  EXPECT_FALSE(Localization::SetCurrentLanguage("Klingon"));
  // A refused language leaves both the current one and the listeners untouched.
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(Localization::CurrentLanguage(), "English");
  EXPECT_TRUE(Localization::SetCurrentLanguage("French"));
  EXPECT_TRUE(Localization::SetCurrentLanguage("French"));
  // Choosing the language already in use succeeds but raises no event, so two calls give one
  // change.
  EXPECT_EQ(changes, 1);
}

TEST_F(LocalizationTest, PlaceholdersFillAndABadTranslationFallsBackToEnglish) {
  EXPECT_EQ(Tr("COINS", 1200), "1200 coins");
  Localization::SetCurrentLanguage("French");
  // The French text has two placeholders for one value, so the English text is filled instead of
  // showing a stray {}.
  EXPECT_EQ(Tr("COINS", 1200), "1200 coins");
  // An unknown id is returned unchanged even when values are passed with it.
  EXPECT_EQ(Tr("NO_SUCH_ID", 5), "NO_SUCH_ID");
}

TEST(ShippedCataloguesTest, EveryLanguageLoadsAndEnglishHasEveryId) {
  Log::SetConsoleEnabled(false);
  Localization::Reset();
  Localization::Load();
  for (const auto& lang : Localization::Languages()) {
    ASSERT_TRUE(Localization::HasLanguage(lang.name)) << lang.name;
    for (const std::string& id : Localization::Ids(lang.name))
      EXPECT_TRUE(Localization::Has("English", id)) << lang.name << " has " << id << ", English does not";
  }
  // Without this check, an English catalogue with no ids could pass the loop above when the other
  // languages are empty as well.
  EXPECT_FALSE(Localization::Ids("English").empty());
  Localization::Reset();
}

}  // namespace
