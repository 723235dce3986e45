#pragma once
// Text helpers.
#include <string>

class StringExtend {
 public:
  // An identifier-safe form of a display text: "" stays ""; otherwise lower case, every blank
  // and "-" becomes "_" and every dotless "ı" an "i" ("Rewarded Video" -> "rewarded_video").
  static std::string RegexToId(const std::string& value);
  // Lower case of UTF-8 text: ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic letters.
  static std::string ToLower(const std::string& value);
};
