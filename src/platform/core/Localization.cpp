/*
 * Parses one .po catalogue per language into a single table and serves texts from it. The lookups
 * call EnsureLoaded first, so the table fills from the default folder on first use unless Load was
 * called before. A reference returned for a catalogue text points into that table, so it must not
 * be kept across a Load or Reset.
 */
#include "platform/core/Localization.h"

#include <fstream>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/core/Resources.h"

namespace {

using Catalogue = std::map<std::string, std::string, std::less<>>;

struct Table {
  bool loaded = false;
  std::map<std::string, Catalogue, std::less<>> byLanguage;  // language name → catalogue
  std::string current = "English";
};

// Built on first call, so it is ready even for code that runs during static initialisation.
Table& State() {
  static Table table;
  return table;
}

void EnsureLoaded() {
  if (!State().loaded) Localization::Load();
}

const Catalogue* CatalogueOf(std::string_view name) {
  auto& langs = State().byLanguage;
  // std::less<> lets find take the string_view without building a std::string.
  auto it = langs.find(name);
  return it == langs.end() ? nullptr : &it->second;
}

const std::string* Lookup(std::string_view language, std::string_view id) {
  const Catalogue* cat = CatalogueOf(language);
  if (!cat) return nullptr;
  auto it = cat->find(id);
  return it == cat->end() ? nullptr : &it->second;
}

// The quoted string at `pos` of `line` with its escapes resolved; false when it is not one.
bool ReadQuoted(std::string_view line, std::size_t pos, std::string& out) {
  while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
  if (pos >= line.size() || line[pos] != '"') return false;
  for (++pos; pos < line.size(); ++pos) {
    char c = line[pos];
    if (c == '"') {
      // Only blanks may follow the closing quote: "a" followed by a space is accepted, "a"
      // followed by b is not.
      for (++pos; pos < line.size(); ++pos)
        if (line[pos] != ' ' && line[pos] != '\t' && line[pos] != '\r') return false;
      return true;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    // A backslash that ends the line has nothing to escape, so the text is rejected.
    if (++pos >= line.size()) return false;
    switch (line[pos]) {
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      default: return false;
    }
  }
  return false;
}

}  // namespace

const std::vector<Localization::Language>& Localization::Languages() {
  static const std::vector<Language> languages{
      {"English", "en"}, {"French", "fr"}, {"Japanese", "ja"}, {"Spanish", "es"}};
  return languages;
}

// A line-by-line state machine: field remembers the last keyword, so a line holding only quoted
// text continues the right string. An entry is stored when the next one begins or the text ends.
Catalogue Localization::ParsePo(std::string_view text, std::string* error) {
  Catalogue out;
  enum class Field { None, Context, Id, Plural, Str, OtherStr } field = Field::None;
  std::string id, str;
  bool haveEntry = false;
  auto finish = [&] {
    // Drops entries with an empty id, such as the usual catalogue header, and untranslated ones,
    // which lets Get fall back to English. A repeated id overwrites the earlier text.
    if (haveEntry && !id.empty() && !str.empty()) out[id] = str;
    id.clear();
    str.clear();
    haveEntry = false;
    field = Field::None;
  };
  auto fail = [&](int lineNo, const char* why) {
    if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
    // One bad line discards the whole catalogue, including entries already read.
    return Catalogue{};
  };

  int lineNo = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    // The last line may lack a newline. For "a\nb" the second search finds nothing, end becomes 3,
    // the text size, and the loop stops after b.
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNo;
    // Load reads in binary mode, so files with CRLF line ends still carry the carriage return.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] == '#') {
      if (end == text.size()) break;
      continue;
    }
    line = line.substr(first);
    std::string value;
    // Requires a blank or quote after the word, so msgid does not match msgid_plural, where an
    // underscore follows.
    auto keyword = [&](std::string_view word) {
      return line.substr(0, word.size()) == word && line.size() > word.size() &&
             (line[word.size()] == ' ' || line[word.size()] == '\t' || line[word.size()] == '"');
    };
    if (line[0] == '"') {
      if (field == Field::None) return fail(lineNo, "text outside an entry");
      if (!ReadQuoted(line, 0, value)) return fail(lineNo, "bad quoted text");
      // Continuations of a context, a plural id or a further plural form are checked for syntax
      // but not kept.
      if (field == Field::Id) id += value;
      if (field == Field::Str) str += value;
    } else if (keyword("msgctxt")) {
      finish();
      field = Field::Context;
      // 7 is the length of msgctxt, so reading starts just past the keyword; the other branches do
      // the same with theirs. The context is not part of the key, so one id in two contexts ends
      // up as one entry.
      if (!ReadQuoted(line, 7, value)) return fail(lineNo, "bad quoted text");
    } else if (keyword("msgid_plural")) {
      field = Field::Plural;
      if (!ReadQuoted(line, 12, value)) return fail(lineNo, "bad quoted text");
    } else if (keyword("msgid")) {
      // After a msgctxt line the previous entry is already closed.
      if (field != Field::Context) finish();
      field = Field::Id;
      haveEntry = true;
      if (!ReadQuoted(line, 5, id)) return fail(lineNo, "bad quoted text");
    } else if (keyword("msgstr[0]")) {
      field = Field::Str;
      if (!ReadQuoted(line, 9, str)) return fail(lineNo, "bad quoted text");
    } else if (line.substr(0, 7) == "msgstr[") {
      // Only form 0 is kept as the text; for msgstr[1] and up even the quoted part of this line
      // goes unchecked.
      field = Field::OtherStr;
    } else if (keyword("msgstr")) {
      if (!haveEntry) return fail(lineNo, "msgstr without msgid");
      field = Field::Str;
      if (!ReadQuoted(line, 6, str)) return fail(lineNo, "bad quoted text");
    } else {
      return fail(lineNo, "unknown keyword");
    }
    if (end == text.size()) break;
  }
  // No keyword follows the last entry, so it is stored here.
  finish();
  return out;
}

void Localization::Load() { Load(Resources::ContentPath("locale")); }

void Localization::Load(const std::filesystem::path& dir) {
  Table& t = State();
  t.byLanguage.clear();
  // Set whatever the files turn out to hold, so a missing folder is reported once and not again at
  // each lookup.
  t.loaded = true;
  for (const Language& lang : Languages()) {
    std::filesystem::path file = dir / (lang.code + ".po");
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      Log::Warning("[Localization] no catalogue for " + lang.name + " at " + file.string());
      continue;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    Catalogue cat = ParsePo(text.str(), &error);
    if (!error.empty()) {
      Log::Error("[Localization] " + file.string() + ": " + error);
      // A broken file costs only its own language; the loop goes on with the others.
      continue;
    }
    t.byLanguage[lang.name] = std::move(cat);
  }
  // A reload keeps the chosen language if its catalogue is still there. This switch back does not
  // raise OnLanguageChanged.
  if (!CatalogueOf(t.current)) t.current = "English";
}

const std::string& Localization::CurrentLanguage() {
  EnsureLoaded();
  return State().current;
}

bool Localization::HasLanguage(std::string_view name) {
  EnsureLoaded();
  return CatalogueOf(name) != nullptr;
}

bool Localization::SetCurrentLanguage(std::string_view name) {
  if (!HasLanguage(name)) return false;
  // Choosing the current language again succeeds without raising the event.
  if (State().current == name) return true;
  State().current = std::string(name);
  // Raised after the name is stored, so listeners that fetch their texts again get the new
  // language.
  OnLanguageChanged.Invoke();
  return true;
}

const std::string& Localization::English(std::string_view id) {
  EnsureLoaded();
  if (const std::string* text = Lookup("English", id)) return *text;
  // Ids without a text show themselves; keep them so the reference stays valid.
  static std::map<std::string, std::string, std::less<>> shownIds;
  auto it = shownIds.find(id);
  // Map nodes do not move, so references handed out earlier survive later inserts. Load and Reset
  // leave this map alone.
  if (it == shownIds.end()) it = shownIds.emplace(std::string(id), std::string(id)).first;
  return it->second;
}

const std::string& Localization::Get(std::string_view id) {
  EnsureLoaded();
  if (const std::string* text = Lookup(State().current, id)) return *text;
  return English(id);
}

bool Localization::Has(std::string_view name, std::string_view id) {
  EnsureLoaded();
  return Lookup(name, id) != nullptr;
}

const std::string& Localization::TextIn(std::string_view name, std::string_view id) {
  EnsureLoaded();
  // Gives a missing text something lasting to refer to.
  static const std::string none;
  const std::string* text = Lookup(name, id);
  return text ? *text : none;
}

std::vector<std::string> Localization::Ids(std::string_view name) {
  EnsureLoaded();
  std::vector<std::string> ids;
  if (const Catalogue* cat = CatalogueOf(name))
    for (const auto& [id, text] : *cat) ids.push_back(id);
  return ids;
}

void Localization::Reset() {
  // Also clears loaded, so the next lookup reads the default folder again. Listeners are removed
  // without being called and must subscribe anew.
  State() = Table{};
  OnLanguageChanged.Clear();
}
