/*
 * Copies typed values from one JSON object into variables that already hold their defaults, so a
 * missing or refused field leaves its variable alone. The typed reads look their key up through
 * Find, which also records it as seen, and they append complaints to a list owned by the caller
 * and shared with child readers. The destructor compares the object's keys with the seen ones, so
 * reads must be finished by then, and both the JSON and the list must outlive the reader.
 */
#include "platform/sim/SettingsReader.h"

#include <cmath>
#include <cstdio>

using nlohmann::json;

SettingsReader::SettingsReader(const json* section, std::string path, std::vector<std::string>& problems,
                               bool noteUnknown)
    : path_(std::move(path)), problems_(&problems), noteUnknown_(noteUnknown) {
  if (!section) return;
  if (!section->is_object()) {
    // Only a section of the wrong kind is reported; an absent one is normal. Both leave object_
    // null, so later reads find nothing and the destructor stays silent.
    problems_->push_back((path_.empty() ? std::string("the settings") : path_) +
                         ": must be an object; its defaults are used");
    return;
  }
  object_ = section;
}

SettingsReader::SettingsReader(SettingsReader&& other) noexcept
    : object_(other.object_),
      path_(std::move(other.path_)),
      problems_(other.problems_),
      noteUnknown_(other.noteUnknown_),
      seen_(std::move(other.seen_)) {
  // The source's destructor still runs. With its seen keys moved away it would report fields as
  // unknown, so the null object makes it return early.
  other.object_ = nullptr;
}

SettingsReader::~SettingsReader() {
  if (!object_ || !noteUnknown_) return;
  for (auto& [key, value] : object_->items())
    if (!seen_.count(key)) problems_->push_back(Path(key) + ": unknown setting, ignored");
}

// Find marks the section's key as seen here, while the child reports the keys inside it under the
// joined path: "ads" and "banner" give "ads.banner".
SettingsReader SettingsReader::Child(const std::string& key) {
  return SettingsReader(Find(key), Path(key), *problems_, noteUnknown_);
}

const json* SettingsReader::Find(const std::string& key) {
  // Recorded before the lookup and whatever the value's kind, so a refused field gives one problem
  // and not a second one as unknown.
  seen_.insert(key);
  if (!object_) return nullptr;
  auto it = object_->find(key);
  return it == object_->end() ? nullptr : &*it;
}

void SettingsReader::Problem(const std::string& key, const std::string& reason) {
  problems_->push_back(Path(key) + ": " + reason);
}

void SettingsReader::Text(const std::string& key, std::string& out) {
  const json* v = Find(key);
  if (!v) return;
  if (!v->is_string()) return Problem(key, "must be a text; the default is used");
  out = v->get<std::string>();
}

void SettingsReader::Flag(const std::string& key, bool& out) {
  const json* v = Find(key);
  if (!v) return;
  if (!v->is_boolean())
    return Problem(key, std::string("must be true or false; the default ") + (out ? "true" : "false") + " is used");
  out = v->get<bool>();
}

void SettingsReader::Number(const std::string& key, double& out, double min, double max) {
  const json* v = Find(key);
  if (!v) return;
  const std::string range = SettingsNumberText(min) + " to " + SettingsNumberText(max);
  const std::string fallback = "; the default " + SettingsNumberText(out) + " is used";
  if (!v->is_number()) return Problem(key, "must be a number from " + range + fallback);
  double value = v->get<double>();
  // Both bounds are allowed. Comparisons with NaN are false, so the range tests alone would let it
  // through.
  if (!std::isfinite(value) || value < min || value > max)
    return Problem(key, SettingsNumberText(value) + " is out of range " + range + fallback);
  out = value;
}

// Returns true only when out was assigned. A value written as 3.0 is stored as a float and
// refused, even though it is whole.
bool SettingsReader::WholeNumber(const std::string& key, std::int64_t& out, std::int64_t min, std::int64_t max) {
  const json* v = Find(key);
  if (!v) return false;
  const std::string range = std::to_string(min) + " to " + std::to_string(max);
  const std::string fallback = "; the default " + std::to_string(out) + " is used";
  if (!v->is_number_integer()) {
    Problem(key, "must be a whole number from " + range + fallback);
    return false;
  }
  // Compared before narrowing, so no value wraps into the range.
  bool inRange = v->is_number_unsigned() ? v->get<std::uint64_t>() <= static_cast<std::uint64_t>(max) &&
                                               static_cast<std::int64_t>(v->get<std::uint64_t>()) >= min
                                         : v->get<std::int64_t>() >= min && v->get<std::int64_t>() <= max;
  // With a max of 600, 18446744073709551615 fails the unsigned comparison first, so its cast,
  // which would give -1, is never compared with min.
  if (!inRange) {
    std::string given = v->is_number_unsigned() ? std::to_string(v->get<std::uint64_t>())
                                                : std::to_string(v->get<std::int64_t>());
    Problem(key, given + " is out of range " + range + fallback);
    return false;
  }
  out = v->is_number_unsigned() ? static_cast<std::int64_t>(v->get<std::uint64_t>()) : v->get<std::int64_t>();
  return true;
}

void SettingsReader::Integer(const std::string& key, std::int64_t& out, std::int64_t min, std::int64_t max) {
  // Starts from the current value because WholeNumber quotes it as the default in its messages.
  std::int64_t value = out;
  if (WholeNumber(key, value, min, max)) out = value;
}

void SettingsReader::Integer(const std::string& key, int& out, std::int64_t min, std::int64_t max) {
  std::int64_t value = out;
  // The check covers only min to max, so the caller must pass bounds that fit an int.
  if (WholeNumber(key, value, min, max)) out = static_cast<int>(value);
}

void SettingsReader::Integer(const std::string& key, std::uint32_t& out, std::int64_t min, std::int64_t max) {
  std::int64_t value = out;
  // Exact as long as min is not negative and max is at most 4294967295.
  if (WholeNumber(key, value, min, max)) out = static_cast<std::uint32_t>(value);
}

void SettingsReader::OneOf(const std::string& key, std::string& out, std::initializer_list<const char*> allowed) {
  const json* v = Find(key);
  if (!v) return;
  std::string list;
  for (const char* a : allowed) {
    if (v->is_string() && v->get<std::string>() == a) {
      out = a;
      return;
    }
    // The list is complete only when nothing matched, which is the only case that prints it. A
    // value that is not a string matches nothing and ends there too.
    list += (list.empty() ? "" : ", ") + std::string(a);
  }
  Problem(key, "must be one of " + list + "; the default " + out + " is used");
}

std::string SettingsNumberText(double value) {
  char text[32];
  // Fifteen digits hide binary rounding: 0.1 prints as 0.1 and not 0.1000000000000000055.
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

// The parser quotes the token it was reading after "; last read:", and the digits of a number
// too large after "parsing '"; what comes before is its own words (the first such mark is the
// parser's, as the token follows it). Only its own names of what it expected are kept after.
std::string SettingsParseErrorText(const json::exception& e) {
  static const char* const kExpected[] = {"'['", "'{'", "']'", "'}'", "':'", "','", "end of input",
                                          "'[', '{', or a literal", "string literal", "number literal",
                                          "true literal", "false literal", "null literal", "unknown token",
                                          "<parse error>", "<uninitialized>"};
  std::string what = e.what();
  // Number overflow messages carry the digits after a different mark, so they are cut separately.
  if (dynamic_cast<const json::out_of_range*>(&e)) {
    std::size_t quoted = what.find("parsing '");
    return quoted == std::string::npos ? what : what.substr(0, quoted) + "parsing a number";
  }
  std::size_t at = what.find("; last read:");
  if (at == std::string::npos) return what;
  std::string text = what.substr(0, at);
  const std::string mark = "; expected ";
  // The token may itself contain this mark, so the last one is taken, and the name after it must
  // equal a known one in full. "invalid literal; last read: 'abc'; expected '}'" becomes "invalid
  // literal; expected '}'".
  std::size_t expected = what.rfind(mark);
  if (expected != std::string::npos && expected > at) {
    std::string name = what.substr(expected + mark.size());
    for (const char* known : kExpected)
      if (name == known) return text + mark + name;
  }
  return text;
}
