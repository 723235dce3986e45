#pragma once
// The string table: every text the player sees is looked up here by a stable id ("MENU_PLAY"),
// so screens never hold English and a language switch changes every label at once.
//
// Texts live in gettext catalogues, one per language, content/locale/<code>.po (en, fr, ja, es),
// with the id as msgid and the text as msgstr, so translators' tools work on them. English is the
// fallback: an id missing from the current language shows its English text, and an id missing
// from English shows the id itself (easy to spot on screen and in tests).
//
// Texts with values use {} placeholders, filled in order by Tr(id, values...). A translation whose
// placeholders do not fit the values falls back to English rather than failing.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "platform/core/Event.h"

class Localization {
 public:
  // Language names as the language choice hands them over, with their catalogue codes.
  struct Language {
    std::string name;  // "English"
    std::string code;  // "en"
  };
  static const std::vector<Language>& Languages();

  // Reads every catalogue from `dir` (content/locale by default). Missing or unreadable files
  // are reported and leave that language out; English missing leaves ids showing.
  static void Load();
  static void Load(const std::filesystem::path& dir);

  // The current language's name ("English" until changed) and whether one of that name exists.
  static const std::string& CurrentLanguage();
  static bool HasLanguage(std::string_view name);
  // Switches language when it exists (raises OnLanguageChanged); false and nothing changes
  // otherwise.
  static bool SetCurrentLanguage(std::string_view name);
  static inline Event<> OnLanguageChanged;

  // The text for `id` in the current language (see the fallbacks above).
  static const std::string& Get(std::string_view id);
  // Whether the catalogue of language `name` has its own text for `id`.
  static bool Has(std::string_view name, std::string_view id);
  // The text language `name`'s own catalogue has for `id` (empty when it has none).
  static const std::string& TextIn(std::string_view name, std::string_view id);
  // Every id of one language's catalogue.
  static std::vector<std::string> Ids(std::string_view name);

  // Parses one .po file's text into id → text; entries with an empty msgstr are left out.
  // `error` gets a line number and reason for text that is not a catalogue.
  static std::map<std::string, std::string, std::less<>> ParsePo(std::string_view text, std::string* error = nullptr);

  // Forgets everything (tests).
  static void Reset();

  // English text for `id`, for the fallback of a bad translation.
  static const std::string& English(std::string_view id);
};

// The current language's text for `id`.
inline const std::string& Tr(std::string_view id) { return Localization::Get(id); }

// The text for `id` with its {} placeholders filled in order.
template <typename... Args>
std::string Tr(std::string_view id, Args&&... values) {
  try {
    return fmt::format(fmt::runtime(Localization::Get(id)), values...);
  } catch (const fmt::format_error&) {
    try {
      return fmt::format(fmt::runtime(Localization::English(id)), values...);
    } catch (const fmt::format_error&) {
      return std::string(id);
    }
  }
}
