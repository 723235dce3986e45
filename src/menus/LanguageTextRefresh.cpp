#include "menus/LanguageTextRefresh.h"

#include <cctype>
#include <utility>
#include <unordered_map>

#include "platform/core/GameObject.h"
#include "platform/core/Localization.h"
#include "platform/ui/Widgets.h"

namespace LanguageTextRefresh {

namespace {

// A text with placeholders as its literal pieces.
std::vector<std::string> Pieces(std::string_view text) {
  std::vector<std::string> pieces(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "{}") == 0) {
      pieces.emplace_back();
      ++i;
    } else {
      pieces.back() += text[i];
    }
  }
  return pieces;
}

// Letters (or any non-ASCII character) in the literal pieces: "{}/{}" or "x{}" say too little to
// tell one text from a number shown by a screen.
int Letters(const std::vector<std::string>& pieces) {
  int n = 0;
  for (const std::string& p : pieces)
    for (unsigned char c : p)
      if (std::isalpha(c) || c >= 0x80) ++n;
  return n;
}

constexpr int kLettersToMatch = 3;

// Matches `shown` with a text of two or more pieces, each value at least one character long.
bool MatchPieces(std::string_view shown, const std::vector<std::string>& pieces, std::vector<std::string>& values) {
  values.clear();
  const std::string& first = pieces.front();
  const std::string& last = pieces.back();
  if (shown.size() < first.size() + last.size() + pieces.size() - 1) return false;
  if (shown.compare(0, first.size(), first) != 0) return false;
  if (shown.compare(shown.size() - last.size(), last.size(), last) != 0) return false;
  std::size_t at = first.size();
  const std::size_t end = shown.size() - last.size();
  for (std::size_t i = 1; i + 1 < pieces.size(); ++i) {
    std::size_t next = pieces[i].empty() ? at + 1 : shown.find(pieces[i], at + 1);
    if (next == std::string_view::npos || next + pieces[i].size() >= end) return false;
    values.emplace_back(shown.substr(at, next - at));
    at = next + pieces[i].size();
  }
  if (at >= end) return false;
  values.emplace_back(shown.substr(at, end - at));
  return true;
}

struct Memo {
  Match match;
  std::string shown;  // what the label showed when it was matched or re-labelled
};

std::unordered_map<const Text*, Memo>& Memos() {
  static std::unordered_map<const Text*, Memo> memos;
  return memos;
}

std::string& LastLanguage() {
  static std::string language;
  return language;
}

}  // namespace

std::optional<Match> FindSource(std::string_view shown, std::string_view language) {
  if (shown.empty()) return std::nullopt;
  std::optional<Match> best;
  // The most specific text wins: most letters, then most fixed characters ("+{} coins" over "{} coins").
  std::pair<int, std::size_t> bestScore{-1, 0};
  for (const std::string& id : Localization::Ids(language)) {
    const std::string& text = Localization::TextIn(language, id);
    if (text == shown) return Match{id, {}};
    if (text.find("{}") == std::string::npos) continue;
    std::vector<std::string> pieces = Pieces(text);
    int letters = Letters(pieces);
    std::size_t fixed = 0;
    for (const std::string& piece : pieces) fixed += piece.size();
    const std::pair<int, std::size_t> score{letters, fixed};
    if (letters < kLettersToMatch || score <= bestScore) continue;
    std::vector<std::string> values;
    if (!MatchPieces(shown, pieces, values)) continue;
    best = Match{id, std::move(values)};
    bestScore = score;
  }
  return best;
}

std::string Render(const Match& match) {
  auto fill = [&](const std::string& format, std::string& out) {
    std::vector<std::string> pieces = Pieces(format);
    if (pieces.size() != match.values.size() + 1) return false;
    out = pieces[0];
    for (std::size_t i = 0; i < match.values.size(); ++i) out += match.values[i] + pieces[i + 1];
    return true;
  };
  std::string out;
  if (fill(Localization::Get(match.id), out) || fill(Localization::English(match.id), out)) return out;
  return match.id;
}

void RefreshAll(std::string_view fromLanguage) {
  auto& memos = Memos();
  std::unordered_map<const Text*, Memo> kept;
  for (Text* label : GameObject::FindObjectsOfType<Text>(true)) {
    if (label->text.empty()) continue;
    std::optional<Match> match;
    if (auto it = memos.find(label); it != memos.end() && it->second.shown == label->text)
      match = it->second.match;
    else
      match = FindSource(label->text, fromLanguage);
    if (!match) continue;
    label->text = Render(*match);
    kept[label] = Memo{std::move(*match), label->text};
  }
  memos = std::move(kept);
}

void Install() {
  // Subscribed again each time: the string table forgets its listeners when it is reset.
  static Event<>::Token token = 0;
  if (token) Localization::OnLanguageChanged.Remove(token);
  LastLanguage() = Localization::CurrentLanguage();
  token = Localization::OnLanguageChanged.Add([] {
    std::string from = LastLanguage();
    LastLanguage() = Localization::CurrentLanguage();
    if (from != LastLanguage()) RefreshAll(from);
  });
}

}  // namespace LanguageTextRefresh
