/*
 * Splits tagged text into styled runs. Scan walks the source once and reports shown runs and tags
 * in order; Parse feeds the tags to a Styles object and stamps each run with the style in force at
 * that moment. Strip uses the same scan and ignores the tags, so both agree on what is shown.
 */
#include "platform/ui/RichText.h"

#include <array>
#include <cctype>
#include <charconv>

namespace {

// The cast matters: the <cctype> functions are undefined for negative char values, which bytes of
// non-ASCII text can be.
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'; }

// A tag's name (lower case, without '/') and value; false when the text is not a tag.
struct Tag {
  std::string_view name;
  std::string_view value;
  bool closing = false;
};

// `body` is what stands between '<' and '>'. The name must start with a letter, so "<3>" stays
// text.
bool ReadTag(std::string_view body, Tag& tag) {
  std::size_t i = 0;
  if (i < body.size() && body[i] == '/') {
    tag.closing = true;
    ++i;
  }
  std::size_t start = i;
  if (i >= body.size() || !std::isalpha(static_cast<unsigned char>(body[i]))) return false;
  while (i < body.size() && IsNameChar(body[i])) ++i;
  tag.name = body.substr(start, i - start);
  while (i < body.size() && body[i] == ' ') ++i;
  if (i == body.size()) return true;
  if (body[i] == '/' && i + 1 == body.size()) return true;  // <quad/>
  // Stray words after the name ("<b c>") or a value on a closing tag make the whole thing plain
  // text.
  if (body[i] != '=' || tag.closing) return false;
  ++i;
  while (i < body.size() && body[i] == ' ') ++i;
  std::string_view value = body.substr(i);
  // The length check keeps a lone quote from counting as both ends of a pair.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  tag.value = value;
  return true;
}

// Only `name` is lowered, so `want` must be given in lower case.
bool NameIs(std::string_view name, std::string_view want) {
  if (name.size() != want.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(name[i])) != want[i]) return false;
  return true;
}

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A fixed-depth style stack: deeper nesting than this keeps the innermost kept style.
template <typename T>
struct Stack {
  std::array<T, 16> items{};
  int depth = 0;
  void Push(const T& v) {
    if (depth < static_cast<int>(items.size())) items[depth] = v;
    // Depth keeps counting past the array so that each closing tag still pairs with its opening
    // one: after 18 pushes, two pops bring it back to 16, and Top reads the last slot all the
    // while.
    ++depth;
  }
  void Pop() {
    if (depth > 0) --depth;
  }
  const T& Top(const T& base) const {
    if (depth == 0) return base;
    return items[std::min(depth, static_cast<int>(items.size())) - 1];
  }
};

struct Styles {
  RichStyle base;
  Stack<glm::vec4> colors;
  Stack<float> sizes;
  // Counters are enough for on/off styles: in "<b><b>x</b>y" the y is still bold. A stray closing
  // tag leaves them at zero.
  int bold = 0, italic = 0;
  RichStyle Current() const {
    RichStyle s = base;
    s.color = colors.Top(base.color);
    s.size = sizes.Top(base.size);
    s.bold = base.bold || bold > 0;
    s.italic = base.italic || italic > 0;
    return s;
  }
  void Apply(const Tag& tag) {
    if (NameIs(tag.name, "b")) {
      bold += tag.closing ? (bold > 0 ? -1 : 0) : 1;
    } else if (NameIs(tag.name, "i")) {
      italic += tag.closing ? (italic > 0 ? -1 : 0) : 1;
    } else if (NameIs(tag.name, "color")) {
      if (tag.closing) return colors.Pop();
      glm::vec4 c;
      // An unreadable colour pushes the current one again, so its closing tag removes this entry
      // and not an outer colour.
      colors.Push(RichText::ParseColor(tag.value, c) ? c : colors.Top(base.color));
    } else if (NameIs(tag.name, "size")) {
      if (tag.closing) return sizes.Pop();
      float v = 0;
      auto [end, ec] = std::from_chars(tag.value.data(), tag.value.data() + tag.value.size(), v);
      // from_chars stops at the first character that does not belong to the number, so "24px"
      // gives 24. Failed or non-positive sizes repeat the current one, as with colours.
      sizes.Push(ec == std::errc() && v > 0 ? v : sizes.Top(base.size));
      (void)end;
    }
  }
};

// Walks the source, calling text(run) for shown runs and tag(tag) for tags.
template <typename OnText, typename OnTag>
void Scan(std::string_view s, OnText&& text, OnTag&& tag) {
  std::size_t runStart = 0, i = 0;
  while (i < s.size()) {
    if (s[i] != '<') {
      ++i;
      continue;
    }
    // Stopping at '<' as well lets a later tag be found: in "a < b <i>" the first '<' is shown and
    // <i> still works.
    std::size_t close = s.find_first_of("<>", i + 1);
    Tag t;
    if (close == std::string_view::npos || s[close] != '>' || !ReadTag(s.substr(i + 1, close - i - 1), t)) {
      // runStart stays put, so the rejected '<' remains part of the current run.
      ++i;
      continue;
    }
    if (i > runStart) text(s.substr(runStart, i - runStart));
    tag(t);
    i = close + 1;
    runStart = i;
  }
  if (runStart < s.size()) text(s.substr(runStart));
}

}  // namespace

// `out` is written only on success.
bool RichText::ParseColor(std::string_view v, glm::vec4& out) {
  if (!v.empty() && v[0] == '#') {
    std::string_view h = v.substr(1);
    if (h.size() != 3 && h.size() != 6 && h.size() != 8) return false;
    int digits[8] = {0};
    for (std::size_t i = 0; i < h.size(); ++i)
      if ((digits[i] = Hex(h[i])) < 0) return false;
    auto byte = [&](int i) { return static_cast<float>(digits[i] * 16 + digits[i + 1]) / 255.0f; };
    // Dividing a single digit by 15 equals doubling it: 8 / 15 is the same as 0x88 / 255.
    if (h.size() == 3) {
      out = {digits[0] / 15.0f, digits[1] / 15.0f, digits[2] / 15.0f, 1};
    } else {
      out = {byte(0), byte(2), byte(4), h.size() == 8 ? byte(6) : 1.0f};
    }
    return true;
  }
  struct Named {
    const char* name;
    glm::vec4 color;
  };
  static const Named names[] = {
      {"white", {1, 1, 1, 1}},         {"black", {0, 0, 0, 1}},        {"red", {1, 0, 0, 1}},
      {"green", {0, 0.5f, 0, 1}},      {"lime", {0, 1, 0, 1}},         {"blue", {0, 0, 1, 1}},
      {"yellow", {1, 0.92f, 0.016f, 1}}, {"orange", {1, 0.65f, 0, 1}}, {"grey", {0.5f, 0.5f, 0.5f, 1}},
      {"gray", {0.5f, 0.5f, 0.5f, 1}}, {"cyan", {0, 1, 1, 1}},         {"magenta", {1, 0, 1, 1}},
  };
  for (const Named& n : names)
    if (NameIs(v, n.name)) {
      out = n.color;
      return true;
    }
  return false;
}

// The spans are views, so `source` must outlive `out`. A tag left open applies to the end of the
// source and does not carry over to the next call.
void RichText::Parse(std::string_view source, const RichStyle& base, std::vector<RichSpan>& out) {
  out.clear();
  Styles styles;
  styles.base = base;
  Scan(
      source, [&](std::string_view run) { out.push_back({run, styles.Current()}); },
      [&](const Tag& t) { styles.Apply(t); });
}

std::string RichText::Strip(std::string_view source) {
  std::string out;
  // Stripping never lengthens the text, so this one reservation is enough.
  out.reserve(source.size());
  Scan(
      source, [&](std::string_view run) { out.append(run); }, [](const Tag&) {});
  return out;
}
