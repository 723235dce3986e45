// libFuzzer target for the progress record's text.
//
// Any text must end in a record or in UserDataFormatError. A record that was read must survive
// the way back: its text reads again, and writing that gives the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "data/Tallowin/UserData.h"

using Base::Tallowin::UserData;
using Base::Tallowin::UserDataFormatError;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string written;
  try {
    written = UserData::FromJson(text).ToJson();
  } catch (const UserDataFormatError&) {
    return 0;
  }
  if (UserData::FromJson(written).ToJson() != written) std::abort();
  return 0;
}
