// libFuzzer target for the save-file reader.
//
// Any input must end in a graph or in nrbf::FormatError. A graph that was read must also survive
// the way back: written again (unless it holds something the writer refuses, such as an array)
// it must read as the same graph.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include "platform/serial/Nrbf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  nrbf::ClassObjectPtr root;
  try {
    root = nrbf::Read({data, size});
  } catch (const nrbf::FormatError&) {
    return 0;
  }
  std::vector<std::uint8_t> written;
  try {
    written = nrbf::Write(*root);
  } catch (const std::invalid_argument&) {
    return 0;
  }
  // The rewritten stream holds the same model; headroom covers its different record mix.
  nrbf::ReadLimits roomy;
  roomy.maxModelBytes *= 2;
  nrbf::ClassObjectPtr again = nrbf::Read(written, roomy);
  if (!nrbf::DeepEqual(*again, *root)) std::abort();
  return 0;
}
