// The save file: GameData against the MS-NRBF graph Mono writes for the game's records, and
// FileData's reads and writes in the data folder.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Base/FileData.h"
#include "data/GameData.h"
#include "data/GameDataJson.h"
#include "data/GameDataNrbf.h"
#include "data/DataTestSupport.h"
#include "nrbf/GameDataGraph.h"
#include "platform/serial/Nrbf.h"

namespace {

namespace fs = std::filesystem;
using data_test::ReadFile;
using data_test::WriteFile;

GameData FromGraph(const nrbf::ClassObject& graph) {
  GameData data;
  FromNrbf(graph, data);
  return data;
}

// Every leaf of `changed` differs from the same leaf of `defaults`.
void ExpectEveryLeafDiffers(const nlohmann::ordered_json& changed, const nlohmann::ordered_json& defaults,
                            const std::string& path) {
  for (auto it = defaults.begin(); it != defaults.end(); ++it) {
    const std::string where = path + "." + it.key();
    ASSERT_TRUE(changed.contains(it.key())) << where;
    if (it->is_object())
      ExpectEveryLeafDiffers(changed[it.key()], *it, where);
    else
      EXPECT_NE(changed[it.key()], *it) << where << " keeps its default";
  }
}

// ---- mapping ------------------------------------------------------------------------------------

// Mono's layout exactly: member order, "Base+" names, declared types, libraries and values.
TEST(SaveFileMapping, WritesMonosLayoutOfTheGameRecords) {
  const nrbf::ClassObjectPtr mono = nrbf_test::BuildGameDataGraph();
  const nrbf::ClassObjectPtr ours = ToNrbf(FromGraph(*mono));
  EXPECT_TRUE(nrbf::DeepEqual(*ours, *mono));
  EXPECT_EQ(nrbf::Write(*ours), nrbf::Write(*mono));
}

TEST(SaveFileMapping, RoundTripKeepsEveryField) {
  const GameData changed = data_test::EveryFieldChanged();
  const nlohmann::ordered_json expected = GameDataJson::ToJson(changed);
  ExpectEveryLeafDiffers(expected, GameDataJson::ToJson(GameData()), "GameData");

  const std::vector<std::uint8_t> bytes = nrbf::Write(*ToNrbf(changed));
  const GameData back = FromGraph(*nrbf::Read(bytes));
  EXPECT_EQ(GameDataJson::ToJson(back), expected);
  // The guarded fields come back as stored, not as read.
  EXPECT_EQ(GameDataJson::ToJson(back)["gameConfig"]["_adShowFromLevel"], -4);
}

TEST(SaveFileMapping, MissingMembersKeepDefaultsAndUnknownOnesAreIgnored) {
  nrbf::ClassObjectPtr graph = nrbf_test::BuildGameDataGraph();
  nrbf::ClassObject& config = *graph->GetObject("gameConfig");
  nrbf::ClassObject& user = *graph->GetObject("userData");
  std::erase_if(config.members, [](const nrbf::Member& m) { return m.name == "GameConfigBase+_rewardByAd"; });
  std::erase_if(user.members, [](const nrbf::Member& m) { return m.name == "name" || m.name == "levelData"; });
  config.Add("futureSwitch", nrbf::MemberType::Primitive(nrbf::PrimitiveType::Double), 2.5);
  user.Add("UserDataBase+_futureCounter", nrbf::MemberType::String(), std::string("x"));

  GameData data = FromGraph(*graph);
  EXPECT_EQ(data.gameConfig->rewardByAd(), 500);
  EXPECT_EQ(data.userData->name, std::string("YOU"));
  EXPECT_EQ(data.userData->levelData.levelMax, 10);
  EXPECT_FLOAT_EQ(data.userData->levelData.processScale, 2.0f);
  EXPECT_EQ(data.gameConfig->bundleVersion, 120);  // the rest still read
  EXPECT_EQ(data.userData->totalPlay(), 5000000000);
}

// Members named without the "Base+" prefix (another writer's choice) read the same.
TEST(SaveFileMapping, ReadsInheritedFieldsUnderEitherName) {
  nrbf::ClassObjectPtr graph = nrbf_test::BuildGameDataGraph();
  for (nrbf::Member& m : graph->GetObject("userData")->members)
    if (auto plus = m.name.find('+'); plus != std::string::npos) m.name = m.name.substr(plus + 1);
  GameData data = FromGraph(*graph);
  EXPECT_EQ(data.userData->versionCurrent(), 121);
  EXPECT_EQ(data.userData->abTesting(), nrbf_test::kAbTesting);
}

TEST(SaveFileMapping, NullTextsAndNullRecords) {
  nrbf::ClassObjectPtr graph = nrbf_test::BuildGameDataGraph();
  graph->GetObject("userData")->Find("advertising_id")->value = nrbf::Null{};
  graph->GetObject("userData")->Find("levelData")->value = nrbf::Null{};
  graph->Find("gameConfig")->value = nrbf::Null{};
  GameData data = FromGraph(*graph);
  EXPECT_FALSE(data.userData->advertising_id.has_value());
  EXPECT_EQ(data.userData->levelData.level(), 1);
  ASSERT_TRUE(data.gameConfig);
  EXPECT_EQ(data.gameConfig->bundleVersion, 999999999);
  // A null text is written back as null, not as an empty text.
  EXPECT_TRUE(ToNrbf(data)->GetObject("userData")->IsNullMember("advertising_id"));
}

TEST(SaveFileMapping, MistypedGraphsAreRejected) {
  struct Case {
    const char* what;
    std::function<void(nrbf::ClassObject&)> spoil;
  };
  const Case cases[] = {
      {"root of another type", [](nrbf::ClassObject& g) { g.typeName = "Settings"; }},
      {"profile of another type", [](nrbf::ClassObject& g) { g.GetObject("userData")->typeName = "GameConfig"; }},
      {"int32 member holding a text",
       [](nrbf::ClassObject& g) { g.GetObject("gameConfig")->Find("bundleVersion")->value = std::string("120"); }},
      {"float member holding a double",
       [](nrbf::ClassObject& g) { g.GetObject("userData")->Find("shield")->value = 0.5; }},
      {"enum of another type",
       [](nrbf::ClassObject& g) {
         g.GetObject("gameConfig")->Find("GameConfigBase+_reviceType")->value =
             nrbf::EnumValue{"Base.ItemType", nrbf_test::kGameAssembly, nrbf::PrimitiveType::Int32, 1};
       }},
      {"record member holding a number",
       [](nrbf::ClassObject& g) { g.GetObject("userData")->Find("levelData")->value = std::int32_t{3}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    nrbf::ClassObjectPtr graph = nrbf_test::BuildGameDataGraph();
    c.spoil(*graph);
    GameData data;
    EXPECT_THROW(FromNrbf(*graph, data), std::runtime_error);
  }
}

// ---- FileData -----------------------------------------------------------------------------------

class FileDataTest : public data_test::DataTest {
 protected:
  const std::string name = "com.example.save";
  std::string Path() const { return FileData::Path(name); }
  std::vector<fs::path> Files() const {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir.path())) files.push_back(entry.path().filename());
    std::sort(files.begin(), files.end());
    return files;
  }
};

TEST_F(FileDataTest, SavesAndLoadsByName) {
  FileData::Save(name, data_test::EveryFieldChanged());
  EXPECT_EQ(Path(), (dir.path() / (name + ".gd")).string());
  std::shared_ptr<GameData> loaded = FileData::Load<GameData>(name);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(GameDataJson::ToJson(*loaded), GameDataJson::ToJson(data_test::EveryFieldChanged()));
  EXPECT_EQ(Files(), (std::vector<fs::path>{name + ".gd"}));  // no temp file left behind
}

TEST_F(FileDataTest, DebugLogLines) {
  LogCapture log;
  EXPECT_FALSE(FileData::Load<GameData>(name, true));
  EXPECT_TRUE(log.ContainsExact("[LoadData] Error " + name + " NOT found"));
  FileData::Save(name, GameData(), {}, true);
  EXPECT_TRUE(log.ContainsExact("[FileData] Save Done: " + name + "\n" + Path()));
  FileData::Save(name, GameData(), {}, true);
  EXPECT_EQ(log.Count("[FileData] Save Done: " + name + " "), 1);  // with the date once it existed
  EXPECT_TRUE(FileData::Load<GameData>(name, true));
  EXPECT_TRUE(log.ContainsExact("[LoadData] Done: " + name));

  log.Clear();
  FileData::Load<GameData>("missing", false);
  FileData::Save(name, GameData(), {}, false);
  EXPECT_TRUE(log.Lines().empty());
}

// A crash between writing the temp file and renaming it leaves the old save in place.
TEST_F(FileDataTest, ALeftoverTempFileIsIgnored) {
  FileData::Save(name, data_test::EveryFieldChanged());
  WriteFile(Path() + ".tmp", std::string("half a graph"));
  std::shared_ptr<GameData> loaded = FileData::Load<GameData>(name);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->userData->totalWin, 17);

  loaded->userData->totalWin = 18;
  FileData::Save(name, *loaded);
  EXPECT_EQ(FileData::Load<GameData>(name)->userData->totalWin, 18);
  EXPECT_FALSE(fs::exists(Path() + ".tmp"));
}

// Two processes saving into one folder never share a temp file: the name carries the process
// and a count. A temp file left by a process that died goes with the next save; one of a
// process that still runs may be in the middle of its write and stays.
TEST_F(FileDataTest, TempNamesAreThisProcesssOwnAndStaleOnesAreSweptAway) {
  const std::string a = FileData::TempPath(Path()), b = FileData::TempPath(Path());
  EXPECT_NE(a, b);
  EXPECT_EQ(a.rfind(Path() + ".tmp" + std::to_string(getpid()) + "-", 0), 0u) << a;

  pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);  // a process that has ended
  const std::string dead = Path() + ".tmp" + std::to_string(child) + "-0";
  const std::string alive = Path() + ".tmp" + std::to_string(getppid()) + "-3";
  WriteFile(dead, std::string("torn"));
  WriteFile(alive, std::string("being written"));
  FileData::Save(name, data_test::EveryFieldChanged());
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_TRUE(fs::exists(alive));
  EXPECT_EQ(FileData::Load<GameData>(name)->userData->totalWin, 17);
}

TEST_F(FileDataTest, AnUnreadableFileIsKeptAsideBeforeTheNextSave) {
  const std::string garbage = "not a save file at all";
  WriteFile(Path(), garbage);
  LogCapture log;
  EXPECT_FALSE(FileData::Load<GameData>(name));
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].level, LogLevel::Exception);
  EXPECT_TRUE(fs::exists(Path()));  // reading never destroys it

  FileData::Save(name, GameData());
  std::vector<fs::path> files = Files();
  ASSERT_EQ(files.size(), 2u);
  const std::string kept = (dir.path() / files[1]).string();
  EXPECT_EQ(files[1].string().rfind(name + ".gd.corrupt-", 0), 0u) << files[1];
  EXPECT_EQ(ReadFile(kept), std::vector<std::uint8_t>(garbage.begin(), garbage.end()));
  EXPECT_TRUE(log.ContainsExact("[FileData] Unreadable save file kept as " + kept));
  EXPECT_TRUE(FileData::Load<GameData>(name));

  // Only once: the next save simply replaces the good file.
  FileData::Save(name, GameData());
  EXPECT_EQ(Files().size(), 2u);
}

// Every truncation, a flipped byte anywhere and plain garbage: never a crash, always "nothing".
TEST_F(FileDataTest, TruncatedAndDamagedFilesReadAsNothing) {
  const std::vector<std::uint8_t> good = nrbf::Write(*ToNrbf(data_test::EveryFieldChanged()));
  Log::SetConsoleEnabled(false);
  for (std::size_t length = 0; length < good.size(); ++length) {
    WriteFile(Path(), std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<long>(length)));
    ASSERT_FALSE(FileData::Load<GameData>(name)) << "length " << length;
  }
  for (std::size_t at = 0; at < good.size(); at += 7) {
    std::vector<std::uint8_t> damaged = good;
    damaged[at] ^= 0xA5;
    WriteFile(Path(), damaged);
    FileData::Load<GameData>(name);  // may or may not read; must not crash
  }
  // A record that claims a string of 2 GiB.
  std::vector<std::uint8_t> hostile = {0, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 1, 0, 0, 0, 0, 0, 0, 0,
                                       6, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0x07};
  WriteFile(Path(), hostile);
  EXPECT_FALSE(FileData::Load<GameData>(name));
}

TEST_F(FileDataTest, WriteFailureReachesTheCallbackAndLeavesTheOldFile) {
  fs::create_directory(Path());  // something that cannot be replaced by a file
  std::vector<std::string> errors;
  LogCapture log;
  FileData::Save(name, GameData(), [&](const std::exception& e) { errors.push_back(e.what()); });
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(fs::is_directory(Path()));
  EXPECT_FALSE(fs::exists(Path() + ".tmp"));
  EXPECT_EQ(log.Lines().at(0).level, LogLevel::Exception);
  FileData::Save(name, GameData());  // no callback: logged only
}

TEST_F(FileDataTest, DeleteRemovesTheFile) {
  FileData::Delete(name);  // nothing there: fine
  FileData::Save(name, GameData());
  FileData::Delete(name);
  EXPECT_FALSE(fs::exists(Path()));
  EXPECT_FALSE(FileData::Load<GameData>(name));
}

}  // namespace
