// The save file against .NET's own BinaryFormatter (Mono), both ways, with the game's records
// declared in C# (peer/SavePeer.cs) and the same values on both sides (GameDataGraph.h).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "nrbf/GameDataGraph.h"
#include "platform/serial/Nrbf.h"

namespace {

namespace fs = std::filesystem;

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  std::stringstream dirs(path);
  for (std::string dir; std::getline(dirs, dir, ':');) {
    // The error_code overload reports an unreadable or missing directory as "not a file" instead
    // of throwing, so the search goes on with the next entry.
    std::error_code ec;
    if (!dir.empty() && fs::is_regular_file(fs::path(dir) / program, ec)) return true;
  }
  return false;
}

struct RunResult {
  int exitCode = -1;
  std::string output;
};

// Runs the command through the shell and collects stdout and stderr as one text. The exit code
// stays -1 if the pipe cannot be opened or the shell does not end normally, so a caller that tests
// for 0 sees these as failures too.
RunResult RunCommand(const std::string& command) {
  RunResult result;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return result;
  std::array<char, 512> chunk{};
  // The output is read to its end before pclose waits for the process. Waiting first could block
  // for good, with the child stuck on a full pipe.
  while (std::fgets(chunk.data(), static_cast<int>(chunk.size()), pipe) != nullptr)
    result.output += chunk.data();
  int status = pclose(pipe);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// Quoted so that the shell keeps a path with spaces as one argument.
std::string Quote(const fs::path& path) { return "'" + path.string() + "'"; }

// A file that cannot be opened gives an empty vector and no error, so callers check for emptiness
// or for the peer's exit code.
std::vector<std::uint8_t> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

std::string Show(const nrbf::Value& value) {
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, nrbf::Null>)
          return "null";
        else if constexpr (std::is_same_v<T, std::string>)
          return "\"" + v + "\"";
        else if constexpr (std::is_same_v<T, nrbf::EnumValue>)
          return v.typeName + "(" + std::to_string(v.value) + ")";
        else if constexpr (std::is_same_v<T, nrbf::ClassObjectPtr>)
          return v ? "object " + v->typeName : "null";
        else if constexpr (std::is_arithmetic_v<T>) {
          // Nine significant digits are enough to tell any two floats apart. The unary plus
          // promotes 8-bit integers to int, so they print as numbers and not as characters.
          std::ostringstream text;
          text.precision(9);
          text << +v;
          return text.str();
        } else
          return "(value)";
      },
      value);
}

// Member-by-member, so a failure names the member: names, order, declared types and values.
void ExpectSameObject(const nrbf::ClassObject& actual, const nrbf::ClassObject& expected,
                      const std::string& path) {
  EXPECT_EQ(actual.typeName, expected.typeName) << path;
  EXPECT_EQ(actual.libraryName, expected.libraryName) << path;
  // A fatal check, because the loop indexes both member lists by the expected size. It leaves this
  // call alone, and an outer level goes on with its next member.
  ASSERT_EQ(actual.members.size(), expected.members.size()) << path;
  for (std::size_t i = 0; i < expected.members.size(); ++i) {
    const nrbf::Member& a = actual.members[i];
    const nrbf::Member& e = expected.members[i];
    std::string where = path + "." + e.name;
    EXPECT_EQ(a.name, e.name) << path << " member " << i;
    EXPECT_TRUE(a.type == e.type) << where << ": declared type differs";
    auto* nestedA = std::get_if<nrbf::ClassObjectPtr>(&a.value);
    auto* nestedE = std::get_if<nrbf::ClassObjectPtr>(&e.value);
    // Recurses when both sides hold an object, which lets the path grow to the member that
    // differs. Other pairs, such as null against an object, go to DeepEqual and are reported at
    // this level.
    if (nestedA != nullptr && nestedE != nullptr && *nestedA && *nestedE)
      ExpectSameObject(**nestedA, **nestedE, where);
    else
      EXPECT_TRUE(nrbf::DeepEqual(a.value, e.value))
          << where << ": got " << Show(a.value) << ", expected " << Show(e.value);
  }
}

// The peer is compiled once for the whole suite, and its folder is shared by the tests.
// SetUpTestSuite records what went wrong in static strings, and SetUp turns them into a skip or a
// failure for each test.
class NrbfMonoPeer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Missing tools lead to a skip, while a failed folder or compile step leads to a failure, so a
    // broken peer cannot pass unnoticed as a skipped one.
    if (!OnPath("mcs") || !OnPath("mono")) {
      skipReason_ = "mcs or mono is not on PATH; install mono-mcs and mono-runtime to run the peer";
      return;
    }
    // mkdtemp replaces the XXXXXX in place, so after the call the string holds the real folder
    // name, and it is then stored as dir_.
    std::string pattern = (fs::temp_directory_path() / "airtime-nrbf-peer-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      setupError_ = "cannot create a temporary folder";
      return;
    }
    dir_ = pattern;
    const fs::path source = fs::path(AIRTIME_TESTS_DIR) / "nrbf" / "peer" / "SavePeer.cs";
    // One source is compiled twice: first as a library, then as a program that references that
    // library. BinaryFormatter writes the name of a type's assembly into the stream, so the
    // library's file name matters for the comparison with our bytes.
    RunResult library =
        RunCommand("mcs -nologo -target:library -out:" + Quote(dir_ / "Assembly-CSharp.dll") + " " +
                   Quote(source));
    RunResult program =
        RunCommand("mcs -nologo -define:SAVE_PEER_MAIN -r:" + Quote(dir_ / "Assembly-CSharp.dll") +
                   " -out:" + Quote(dir_ / "SavePeer.exe") + " " + Quote(source));
    if (library.exitCode != 0 || program.exitCode != 0)
      setupError_ = "compiling the peer failed:\n" + library.output + program.output;
  }

  static void TearDownTestSuite() {
    std::error_code ec;
    // dir_ is empty when setup stopped before making the folder, and then nothing is removed.
    // Clearing it afterwards leaves no stale path if the suite runs again in the same process.
    if (!dir_.empty()) fs::remove_all(dir_, ec);
    dir_.clear();
  }

  void SetUp() override {
    if (!skipReason_.empty()) GTEST_SKIP() << skipReason_;
    ASSERT_TRUE(setupError_.empty()) << setupError_;
  }

  static RunResult Peer(const std::string& command, const fs::path& file) {
    return RunCommand("mono " + Quote(dir_ / "SavePeer.exe") + " " + command + " " + Quote(file));
  }

  // Uses EXPECT because the fatal ASSERT macros need a function that returns void. A failed run is
  // therefore recorded and the function still returns whatever the file holds. Each call
  // overwrites the same mono.gd.
  static std::vector<std::uint8_t> MonoWritten() {
    const fs::path file = dir_ / "mono.gd";
    RunResult written = Peer("write", file);
    EXPECT_EQ(written.exitCode, 0) << written.output;
    return ReadFile(file);
  }

  static inline std::string skipReason_;
  static inline std::string setupError_;
  static inline fs::path dir_;
};

TEST_F(NrbfMonoPeer, MonoWrittenSaveReadsWithEveryValue) {
  const std::vector<std::uint8_t> bytes = MonoWritten();
  // An empty result means that the peer wrote nothing, so the test stops here instead of passing
  // no bytes to the reader.
  ASSERT_FALSE(bytes.empty());
  nrbf::ClassObjectPtr root = nrbf::Read(bytes);
  ExpectSameObject(*root, *nrbf_test::BuildGameDataGraph(), "GameData");
}

TEST_F(NrbfMonoPeer, MonoAcceptsOurSave) {
  const fs::path file = dir_ / "ours.gd";
  WriteFile(file, nrbf::Write(*nrbf_test::BuildGameDataGraph()));
  RunResult check = Peer("check", file);
  EXPECT_EQ(check.exitCode, 0) << check.output;
  EXPECT_NE(check.output.find("OK"), std::string::npos) << check.output;
}

TEST_F(NrbfMonoPeer, OurBytesEqualMonos) {
  const std::vector<std::uint8_t> mono = MonoWritten();
  const std::vector<std::uint8_t> ours = nrbf::Write(*nrbf_test::BuildGameDataGraph());
  // Counts the common prefix, so a failure names the first differing byte instead of printing two
  // whole files. If one stream were a prefix of the other, the count would equal the shorter
  // length, which is why the sizes are compared as well.
  std::size_t same = 0;
  while (same < mono.size() && same < ours.size() && mono[same] == ours[same]) ++same;
  EXPECT_EQ(ours.size(), mono.size());
  EXPECT_EQ(same, mono.size()) << "first difference at byte " << same;
  // Mono is deterministic for this graph, so the comparison above is meaningful.
  EXPECT_TRUE(MonoWritten() == mono);
}

// The peer's check really compares: one changed member is reported by name.
TEST_F(NrbfMonoPeer, MonoCheckReportsAChangedMember) {
  // Changes an integer in a nested object and an enum in another, then lets the peer compare the
  // file with its own values. The enum is reported by its C# name and under the base class that
  // declares it, so the expected texts differ in form from the first.
  nrbf::ClassObjectPtr graph = nrbf_test::BuildGameDataGraph();
  graph->GetObject("userData")->GetObject("levelData")->FindField("processStep")->value =
      std::int32_t{16};
  graph->GetObject("gameConfig")->FindField("_reviceType")->value =
      nrbf::EnumValue{"Base.CurrencyType", nrbf_test::kGameAssembly, nrbf::PrimitiveType::Int32, 2};
  const fs::path file = dir_ / "changed.gd";
  WriteFile(file, nrbf::Write(*graph));
  RunResult check = Peer("check", file);
  EXPECT_NE(check.exitCode, 0) << check.output;
  EXPECT_NE(check.output.find("MISMATCH LevelData.processStep: got 16, expected 15"),
            std::string::npos)
      << check.output;
  EXPECT_NE(check.output.find("MISMATCH GameConfigBase._reviceType: got Soft, expected Other"),
            std::string::npos)
      << check.output;
}

// The save overwrites an existing file without truncating it; bytes of an older, longer graph
// left behind the end record must not disturb either reader.
TEST_F(NrbfMonoPeer, BothReadersIgnoreLeftoversBehindTheEnd) {
  std::vector<std::uint8_t> bytes = nrbf::Write(*nrbf_test::BuildGameDataGraph());
  const std::vector<std::uint8_t> older = MonoWritten();
  // The leftovers begin 40 bytes into the older save, so they start mid-stream without a header.
  // Their length puts plenty of bytes behind the end record, which both readers must leave alone.
  bytes.insert(bytes.end(), older.begin() + 40, older.end());
  const fs::path file = dir_ / "leftovers.gd";
  WriteFile(file, bytes);
  RunResult check = Peer("check", file);
  EXPECT_EQ(check.exitCode, 0) << check.output;
  ExpectSameObject(*nrbf::Read(bytes), *nrbf_test::BuildGameDataGraph(), "GameData");
}

}  // namespace
