#pragma once
// Re-labels every text on screen when the language changes, so that no screen keeps a word of
// the language left behind. Each label is matched with the catalogue text it was made from in
// the old language, either exactly or as a text with {} values ("Level 3" from "Level {}"), and
// then shows that id's text in the new language with the same values. Labels that match no
// text (numbers, car names, ad copy) stay as they are; screens that set their texts every
// frame simply go on doing so in the new language.
//
// The id found for a label is kept while the label shows what it was given, so a word shared
// by two ids ("Play") keeps its own id's translation through any number of switches.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace LanguageTextRefresh {

// Subscribes to the language change (again after the string table was reset; never twice).
void Install();

// A catalogue text split at its {} placeholders; `pieces` has one more entry than placeholders.
struct Match {
  std::string id;
  std::vector<std::string> values;
};
// The id (and the values) that `shown` came from in the catalogue of `language`, when any.
std::optional<Match> FindSource(std::string_view shown, std::string_view language);
// The text of `id` in the current language with `values` in its placeholders (English when the
// translation's placeholders do not fit the values).
std::string Render(const Match& match);

// Re-labels every label, loaded or inactive, from `fromLanguage` to the current one.
void RefreshAll(std::string_view fromLanguage);

}  // namespace LanguageTextRefresh
