// The data manager's own save path against .NET's BinaryFormatter (Mono): a file the game writes
// is checked by the C# peer, and a file the peer writes loads through FileData. Both value sets
// of the peer run both ways, so every member is away from the C# default in one direction and
// from the game's constructor default in the other.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "Base/FileData.h"
#include "data/DataManager.h"
#include "data/GameDataJson.h"
#include "data/GameDataNrbf.h"
#include "data/DataTestSupport.h"
#include "nrbf/GameDataGraph.h"

namespace {

namespace fs = std::filesystem;

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::stringstream dirs(path);
  for (std::string d; std::getline(dirs, d, ':');) {
    std::error_code ec;
    if (!d.empty() && fs::is_regular_file(fs::path(d) / program, ec)) return true;
  }
  return false;
}

struct Result {
  int exitCode = -1;
  std::string output;
};

Result RunCommand(const std::string& command) {
  Result result;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return result;
  std::array<char, 512> chunk{};
  while (std::fgets(chunk.data(), static_cast<int>(chunk.size()), pipe)) result.output += chunk.data();
  int status = pclose(pipe);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string Quote(const fs::path& path) { return "'" + path.string() + "'"; }

// The peer's two value sets. The first is the hand-built graph of what Mono writes for it; the
// second ("changed") is the data tests' record with every member away from its constructor
// default. Expectations are never taken from the reader under test.
nlohmann::json AsJson(const GameData& data) { return nlohmann::json::parse(GameDataJson::ToJson(data).dump()); }

GameData StandardValues() {
  GameData data;
  FromNrbf(*nrbf_test::BuildGameDataGraph(), data);
  return data;
}

class SavePeerTest : public data_test::DataTest {
 protected:
  static void SetUpTestSuite() {
    const fs::path source = fs::path(AIRTIME_TESTS_DIR) / "nrbf" / "peer" / "SavePeer.cs";
    if (!OnPath("mcs") || !OnPath("mono") || !fs::exists(source)) {
      skip_ = "mcs, mono or the peer source is missing";
      return;
    }
    std::string pattern = (fs::temp_directory_path() / "airtime-save-peer-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
      error_ = "cannot create a temporary folder";
      return;
    }
    peerDir_ = pattern;
    Result library = RunCommand("mcs -nologo -target:library -out:" + Quote(peerDir_ / "Assembly-CSharp.dll") + " " +
                         Quote(source));
    Result program = RunCommand("mcs -nologo -define:SAVE_PEER_MAIN -r:" + Quote(peerDir_ / "Assembly-CSharp.dll") +
                         " -out:" + Quote(peerDir_ / "SavePeer.exe") + " " + Quote(source));
    if (library.exitCode != 0 || program.exitCode != 0) error_ = library.output + program.output;
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    if (!peerDir_.empty()) fs::remove_all(peerDir_, ec);
    peerDir_.clear();
  }
  void SetUp() override {
    if (!skip_.empty()) GTEST_SKIP() << skip_;
    ASSERT_TRUE(error_.empty()) << error_;
    DataTest::SetUp();
  }
  static Result Peer(const std::string& command, const std::string& file, const std::string& valueSet = "") {
    return RunCommand("mono " + Quote(peerDir_ / "SavePeer.exe") + " " + command + " " + Quote(file) +
                      (valueSet.empty() ? "" : " " + valueSet));
  }

  static inline std::string skip_, error_;
  static inline fs::path peerDir_;
};

TEST_F(SavePeerTest, MonoReadsEveryMemberOfTheFileTheDataManagerSaves) {
  StartRun(121);
  const GameData values = StandardValues();
  *DataManager::GameConfig() = *values.gameConfig;
  *DataManager::UserData() = *values.userData;
  DataManager::Save();
  Result check = Peer("check", SavePath());
  EXPECT_EQ(check.exitCode, 0) << check.output;
  EXPECT_NE(check.output.find("OK"), std::string::npos) << check.output;
}

// Members away from the defaults in the other direction too: nulls where the default is a text,
// negative and zero rewards the guards would repair, false where the default is true.
TEST_F(SavePeerTest, MonoReadsTheChangedValueSetAsSaved) {
  StartRun(90);
  const GameData values = data_test::EveryFieldChanged();
  *DataManager::GameConfig() = *values.gameConfig;
  *DataManager::UserData() = *values.userData;
  DataManager::Save();
  Result check = Peer("check", SavePath(), "changed");
  EXPECT_EQ(check.exitCode, 0) << check.output;
  EXPECT_NE(check.output.find("OK"), std::string::npos) << check.output;
}

TEST_F(SavePeerTest, MonoNoticesAChangedValue) {
  StartRun(121);
  const GameData values = StandardValues();
  *DataManager::GameConfig() = *values.gameConfig;
  *DataManager::UserData() = *values.userData;
  DataManager::UserData()->nitro = 10;
  DataManager::Save();
  Result check = Peer("check", SavePath());
  EXPECT_NE(check.exitCode, 0);
  EXPECT_NE(check.output.find("MISMATCH UserData.nitro: got 10, expected 9"), std::string::npos) << check.output;
}

TEST_F(SavePeerTest, AMonoWrittenFileLoadsThroughFileDataWithEveryMember) {
  const std::string path = FileData::Path(Application::identifier());
  Result written = Peer("write", path);
  ASSERT_EQ(written.exitCode, 0) << written.output;

  std::shared_ptr<GameData> loaded = FileData::Load<GameData>(Application::identifier());
  ASSERT_TRUE(loaded);
  // Written back, the record is the graph Mono wrote, member for member.
  EXPECT_TRUE(nrbf::DeepEqual(*ToNrbf(*loaded), *nrbf_test::BuildGameDataGraph()))
      << AsJson(*loaded).dump(1);

  // And as the game's start: the stored build 121 is this build, so only the first-run flag moves.
  StartRun(121);
  EXPECT_FALSE(DataManager::UserData()->isFirstTime());
  EXPECT_TRUE(DataManager::UserData()->isNew());
  EXPECT_EQ(DataManager::UserData()->abTesting(), nrbf_test::kAbTesting);
  EXPECT_EQ(DataManager::UserData()->name, std::string("Trần Minh Khôi"));
  EXPECT_EQ(DataManager::GameConfig()->reviceType(), Base::CurrencyType::Other);
}

TEST_F(SavePeerTest, AMonoWrittenChangedValueSetLoadsWithNothingLeftAtItsDefault) {
  Result written = Peer("write", FileData::Path(Application::identifier()), "changed");
  ASSERT_EQ(written.exitCode, 0) << written.output;

  std::shared_ptr<GameData> loaded = FileData::Load<GameData>(Application::identifier());
  ASSERT_TRUE(loaded);
  const nlohmann::json expected = data_test::EveryFieldChangedJson();
  const nlohmann::json got = AsJson(*loaded);
  for (const char* record : {"gameConfig", "userData"}) {
    EXPECT_EQ(got[record].size(), expected[record].size()) << record;
    for (auto it = expected[record].begin(); it != expected[record].end(); ++it)
      EXPECT_EQ(got[record][it.key()], it.value()) << record << "." << it.key();
  }

  // Loaded by the game, stored values stay as stored until a guarded read repairs them.
  StartRun(90);
  EXPECT_FALSE(DataManager::UserData()->name.has_value());
  EXPECT_EQ(DataManager::GameConfig()->rewardByAd(), 100);
  EXPECT_EQ(DataManager::GameConfig()->adShowFromLevel(), 0);
}

}  // namespace
