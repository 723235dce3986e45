// The airtime-save tool, run as players and support run it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "nrbf/GameDataGraph.h"
#include "platform/serial/Nrbf.h"
#include "platform/app/DataFolderLock.h"
#include "platform/store/Storage.h"
#include "support/Process.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Runs the built airtime-save program as a child process and compares its exit code, output and
// error text with what a user should see. Put and Slurp move files in and out of a temporary
// folder, Tool quotes the arguments and runs one command through the shell, and Dump parses the
// output of a dump as JSON. The store tests also fill the database from inside this process
// through Storage, and close it before the tool or the game opens it.
struct ToolRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Binary mode keeps the bytes as they are, which the comparison of whole save files relies on. A
// file that cannot be opened reads as empty text.
std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary, so it is flushed and closed at the end of the statement and the file
// is complete before a command reads it.
void Put(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

void Put(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  Put(path, std::string(bytes.begin(), bytes.end()));
}

// Inside single quotes a POSIX shell expands nothing. A single quote in the text closes the quoted
// part, adds an escaped quote and opens a new part, so it's becomes 'it'\''s'.
std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

class SaveToolTest : public ::testing::Test {
 protected:
  TempDir dir;

  // Both output streams go to files in the temporary folder. The next run overwrites them, so
  // their text is copied into the result before returning.
  ToolRun Tool(const std::vector<std::string>& args) {
    std::string command = Quote(AIRTIME_BIN_DIR "/airtime-save");
    for (const std::string& a : args) command += " " + Quote(a);
    const fs::path out = dir.path() / "stdout.txt", err = dir.path() / "stderr.txt";
    command += " >" + Quote(out.string()) + " 2>" + Quote(err.string());
    int status = std::system(command.c_str());
    ToolRun run;
    // std::system returns a wait status and not the exit code, so it has to be unpacked. A command
    // that did not exit normally gives -1, which matches neither the 0 nor the 1 the tests expect.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = Slurp(out);
    run.err = Slurp(err);
    return run;
  }

  // ASSERT cannot be used in a function that returns a value, so a failed run is only noted here;
  // if it printed nothing, json::parse then throws and ends the test.
  json Dump(const std::string& file) {
    ToolRun run = Tool({"dump", file});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return json::parse(run.out);
  }

  std::string File(const std::string& name) { return dir.File(name); }
};

// A file written straight from the graph Mono writes for the peer's values.
TEST_F(SaveToolTest, DumpShowsTheStoredMembers) {
  nrbf::ClassObjectPtr graph = nrbf_test::BuildGameDataGraph();
  // One member is set to null before the file is written, so that the dump can be seen to keep
  // null apart from the empty text of user_id below.
  graph->GetObject("userData")->Find("advertising_id")->value = nrbf::Null{};
  Put(File("known.gd"), nrbf::Write(*graph));

  const json dump = Dump(File("known.gd"));
  ASSERT_TRUE(dump.is_object());
  EXPECT_EQ(dump.size(), 2u);
  const json& config = dump["gameConfig"];
  const json& user = dump["userData"];
  EXPECT_EQ(config["bundleVersion"], 120);
  EXPECT_EQ(config["forceVersion"], "2.0.1");
  EXPECT_EQ(config["_timePlayToShowAd"], 45.5);
  EXPECT_EQ(config["_adUseNativeBannerHeight"], -1.5e-7);
  EXPECT_EQ(config["_rewardLevelScale"], 0.05);
  EXPECT_EQ(config["_reviceType"], 5);
  EXPECT_EQ(config["_addMoreHere"], true);
  EXPECT_EQ(user["_isNew"], true);
  EXPECT_EQ(user["id"], "player-7f3a");
  EXPECT_EQ(user["name"], "Trần Minh Khôi");
  EXPECT_EQ(user["_abTesting"], nrbf_test::kAbTesting);
  EXPECT_TRUE(user["advertising_id"].is_null());
  EXPECT_EQ(user["user_id"], "");
  // Five thousand million does not fit in 32 bits, and the next two numbers lie at or beside the
  // ends of the signed 64-bit range, so a member narrowed to an int on the way would show here.
  EXPECT_EQ(user["_totalPlay"], 5000000000LL);
  EXPECT_EQ(user["_adBanner"], std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(user["_totalTimePlay"], -9223372036854775807LL);
  EXPECT_EQ(user["shield"], 0.3333333);
  EXPECT_EQ(user["levelData"], json::parse(R"({"_process": 0.625, "_level": 17, "levelMax": 120,
      "processBase": 40, "processStep": 15, "processScale": 1.25})"));
  // The sizes catch a member that is missing or added without having a check of its own above.
  EXPECT_EQ(config.size(), 35u);
  EXPECT_EQ(user.size(), 34u);
}

TEST_F(SaveToolTest, WriteFromPartialJsonFillsDefaults) {
  // levelData names only _level. Its other members must still be filled in one by one, which
  // processScale and levelMax check further down.
  Put(File("partial.json"), R"({"userData": {"_abTesting": "B", "nitro": 7, "levelData": {"_level": 4}},
                                "gameConfig": {"_rewardByAd": 800}})");
  ToolRun write = Tool({"write", File("partial.json"), File("partial.gd")});
  ASSERT_EQ(write.exitCode, 0) << write.err;
  // Leaving members out is no mistake, so it must not cause a warning either.
  EXPECT_TRUE(write.err.empty()) << write.err;

  const json dump = Dump(File("partial.gd"));
  EXPECT_EQ(dump["userData"]["_abTesting"], "B");
  EXPECT_EQ(dump["userData"]["nitro"], 7);
  EXPECT_EQ(dump["userData"]["levelData"]["_level"], 4);
  EXPECT_EQ(dump["gameConfig"]["_rewardByAd"], 800);
  // Defaults of everything not named.
  EXPECT_EQ(dump["userData"]["name"], "YOU");
  // The default here is null and not empty text; the format keeps the two apart.
  EXPECT_TRUE(dump["userData"]["user_id"].is_null());
  EXPECT_EQ(dump["userData"]["_isFirstTime"], true);
  EXPECT_EQ(dump["userData"]["_winPoint"], 0.1);
  EXPECT_EQ(dump["userData"]["levelData"]["processScale"], 2.0);
  EXPECT_EQ(dump["userData"]["levelData"]["levelMax"], 10);
  EXPECT_EQ(dump["gameConfig"]["bundleVersion"], 999999999);
  EXPECT_EQ(dump["gameConfig"]["_FTUE_Character"], "masarati");
  EXPECT_EQ(dump["gameConfig"]["_timeToWaitOpenAd"], 8.6);
  EXPECT_EQ(dump["gameConfig"]["_rewardLevelScale"], 0.05);
  EXPECT_EQ(dump["gameConfig"]["_reviceType"], 0);
}

TEST_F(SaveToolTest, DumpThenWriteGivesTheSameFile) {
  Put(File("known.gd"), nrbf::Write(*nrbf_test::BuildGameDataGraph()));
  ToolRun dump = Tool({"dump", File("known.gd")});
  ASSERT_EQ(dump.exitCode, 0);
  Put(File("dump.json"), dump.out);
  ASSERT_EQ(Tool({"write", File("dump.json"), File("again.gd")}).exitCode, 0);
  // Comparing bytes and not values means that the dump text must carry enough digits, and the null
  // or empty state of each member, for the writer to rebuild the same file.
  EXPECT_EQ(Slurp(File("again.gd")), Slurp(File("known.gd")));
}

TEST_F(SaveToolTest, UnknownMembersAreNamedAndIgnored) {
  Put(File("extra.json"), R"({"userData": {"nickname": "x"}, "extra": 1})");
  // A name the tool does not know only causes a warning and the exit code stays 0, whereas a known
  // member with a wrong value fails, as the next test shows.
  ToolRun run = Tool({"write", File("extra.json"), File("extra.gd")});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.err.find("userData.nickname"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("extra"), std::string::npos) << run.err;
}

TEST_F(SaveToolTest, BadInputFailsWithAMessage) {
  // The length is given because the text begins with a zero byte; without it the string would be
  // empty. Five bytes and the seven letters make 12.
  Put(File("garbage.gd"), std::string("\x00\x01\x00\x00\x00garbage", 12));
  Put(File("bad.json"), "{\"userData\": ");
  Put(File("mistyped.json"), R"({"gameConfig": {"bundleVersion": "120"}})");
  // 4294967296 is 2 to the power of 32, one more than an unsigned 32-bit number can hold, so it
  // must be refused and not wrapped round to 0.
  Put(File("range.json"), R"({"userData": {"_session": 4294967296}})");
  Put(File("array.json"), "[1, 2]");
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // Each message is matched as a part of the error text. For wrong values the part is the path of
  // the member, so the user can find it in the JSON.
  const std::vector<Case> cases = {
      {{"dump", File("missing.gd")}, "no such file"},
      {{"dump", File("garbage.gd")}, "not a readable save file"},
      {{"dump", dir.str()}, "not a file"},
      {{"write", File("bad.json"), File("out.gd")}, "bad JSON"},
      {{"write", File("mistyped.json"), File("out.gd")}, "gameConfig.bundleVersion"},
      {{"write", File("range.json"), File("out.gd")}, "userData._session"},
      {{"write", File("array.json"), File("out.gd")}, "bad JSON"},
      {{"write", File("missing.json"), File("out.gd")}, "no such file"},
      {{"write", File("bad.json")}, "usage: airtime-save write JSON FILE"},
      {{"dump"}, "usage: airtime-save dump FILE"},
      {{"dump", "a", "b"}, "usage"},
      {{"progress"}, "usage"},
      {{"settings", "a", "b"}, "usage"},
      {{"frobnicate", "x"}, "unknown command"},
      {{}, "no command"},
      {{"progress", File("nowhere")}, "no such folder"},
      {{"settings", dir.str()}, "no airtime.db"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    ToolRun run = Tool(c.args);
    EXPECT_EQ(run.exitCode, 1);
    // A failed run prints nothing to standard output, so a caller that pipes it onward does not
    // take an error for data.
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  // The write cases that name a target all use out.gd, so one look after the loop covers them
  // together.
  EXPECT_FALSE(fs::exists(File("out.gd")));
  EXPECT_FALSE(fs::exists(dir.path() / "airtime.db"));  // looking never creates a store
}

TEST_F(SaveToolTest, HelpPrintsUsage) {
  // Asking for help succeeds and answers on standard output, while the usage texts of the wrong
  // calls above go to standard error.
  ToolRun run = Tool({"--help"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.out.find("usage: airtime-save"), std::string::npos);
  EXPECT_NE(run.out.find("dump FILE"), std::string::npos);
}

class SaveToolStoreTest : public SaveToolTest {
 protected:
  // The store is shared by the whole process. Going back to memory here lets go of the database
  // file before the fixture's temporary folder is destroyed, and leaves later tests a usable
  // store.
  void TearDown() override { Storage::OpenInMemory(); }
};

TEST_F(SaveToolStoreTest, ProgressAndSettingsOfADataFolder) {
  Storage::Open((dir.path() / Storage::kFileName).string());
  RecordStore::Save("user_data", R"({"coin":1500,"cars":[{"id":3,"owned":true}]})");
  SettingsStore::SetInt("RateCount", 3);
  SettingsStore::SetString("yearSelected", "1990\tAD");
  SettingsStore::SetFloat("MusicManager", 0.5f);
  // The store is closed so that this process and the tool do not have the database open at the
  // same time.
  Storage::Close();

  ToolRun progress = Tool({"progress", dir.str()});
  ASSERT_EQ(progress.exitCode, 0) << progress.err;
  // Parsed values are compared first, so spacing does not count; the next check looks at the
  // layout.
  EXPECT_EQ(json::parse(progress.out), json::parse(R"({"coin":1500,"cars":[{"id":3,"owned":true}]})"));
  EXPECT_NE(progress.out.find("\n  \"coin\": 1500"), std::string::npos) << progress.out;  // pretty

  ToolRun settings = Tool({"settings", dir.str()});
  ASSERT_EQ(settings.exitCode, 0) << settings.err;
  EXPECT_NE(settings.out.find("RateCount\tint\t3\n"), std::string::npos) << settings.out;
  // The tab inside the value is printed as a backslash and a t, so it cannot be taken for the tab
  // between columns.
  EXPECT_NE(settings.out.find("yearSelected\tstring\t1990\\tAD\n"), std::string::npos) << settings.out;
  // The digits are left unchecked, so the way the tool prints 0.5 stays open.
  EXPECT_NE(settings.out.find("MusicManager\tfloat\t"), std::string::npos) << settings.out;

  // The database stays and only the record goes, so the error must speak of the record and not of
  // the folder.
  Storage::Open((dir.path() / Storage::kFileName).string());
  RecordStore::Delete("user_data");
  Storage::Close();
  ToolRun none = Tool({"progress", dir.str()});
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_NE(none.err.find("no progress record"), std::string::npos) << none.err;
}

// The game keeps a spoiled record aside when it repairs it at a start; support lists the kept
// records and puts one back once the player's fault is understood.
TEST_F(SaveToolStoreTest, QuarantinedRecordsAreListedAndOneCanBeRestored) {
  const std::string db = (dir.path() / Storage::kFileName).string();
  // The coin value is text where a whole number belongs. The rest can be read, so the listing
  // below counts one field to repair, coins 0 and the 4 stars of totalStar.
  const std::string spoiled =
      R"({"coin":"130","highestLevel":2,"rampSeason":[{"id":0,"isUnlocked":true,"totalStar":4,"highestLevel":1,)"
      R"("levels":[{"levelID":0,"mainMission":{"missionType":"Time","missionStar":3},"subMissions":[]}]}]})";
  Storage::Open(db);
  RecordStore::Save("user_data", spoiled);
  // This record is kept under the same prefix before the game runs and is not JSON at all, which
  // gives the listing one unreadable entry.
  RecordStore::Save("user_data.corrupt.1700000000", "{not json");
  Storage::Close();
  // The game itself has to do the repair, so it is run for a few seconds without a window on the
  // same folder; that adds the second kept record.
  ProcessResult game = RunCommand(std::string(AIRTIME_BIN_DIR) + "/airtime --headless --seconds 6 --quiet --data-dir " +
                                  Quote(dir.str()));
  ASSERT_EQ(game.exitCode, 0) << game.output;
  EXPECT_NE(game.output.find("progress record: coin: expected a whole number"), std::string::npos) << game.output;

  ToolRun list = Tool({"quarantine", dir.str()});
  ASSERT_EQ(list.exitCode, 0) << list.err;
  std::vector<std::string> lines;
  // Text after the last line feed is not collected, so both lines of the listing must end with
  // one.
  for (std::size_t at = 0, end; (end = list.out.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(list.out.substr(at, end - at));
  ASSERT_EQ(lines.size(), 2u) << list.out;
  // The number in the key is read as seconds since 1970, and 1700000000 is 22:13:20 on 14 November
  // 2023 in UTC. The text {not json is 9 bytes long.
  EXPECT_EQ(lines[0], "user_data.corrupt.1700000000\t2023-11-14 22:13:20\t9 bytes\tunreadable: not JSON text");
  // This key was made during the game's run, so it cannot be written into the test and is taken
  // from the first column.
  const std::string key = lines[1].substr(0, lines[1].find('\t'));
  EXPECT_NE(lines[1].find("coins 0, 1 car(s), 1 level(s) played, 4 star(s), 1 field(s) to repair"), std::string::npos)
      << lines[1];

  ToolRun restored = Tool({"restore", dir.str(), key});
  ASSERT_EQ(restored.exitCode, 0) << restored.err;
  EXPECT_NE(restored.out.find("restored " + key + " as the progress record; the one it replaced is kept as "),
            std::string::npos)
      << restored.out;
  Storage::Open(db);
  // Compared as text: the restore puts the record back as it was, wrong coin value included.
  EXPECT_EQ(RecordStore::Load("user_data").value_or(""), spoiled);
  EXPECT_FALSE(RecordStore::Exists(key));
  std::size_t kept = 0;
  // With position 0, rfind matches only at the start of the key. The restored key is gone and the
  // repaired record has a new one, so together with the unreadable record there are 2 again.
  for (const std::string& k : RecordStore::Keys()) kept += k.rfind("user_data.corrupt.", 0) == 0 ? 1 : 0;
  EXPECT_EQ(kept, 2u) << "the repaired record it replaced is kept in turn";
  Storage::Close();

  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // These cases run on the store as the restore left it: user_data is the live record, the key
  // ending in 1 does not exist, and the one ending in 1700000000 exists but is not JSON.
  const Case refused[] = {
      {{"restore", dir.str(), "user_data"}, "is not a kept record"},
      {{"restore", dir.str(), "user_data.corrupt.1"}, "no kept record \"user_data.corrupt.1\""},
      {{"restore", dir.str(), "user_data.corrupt.1700000000"}, "cannot be read (not JSON text); not restored"},
      {{"restore", dir.str()}, "usage: airtime-save restore DIR KEY"},
      {{"quarantine", File("nowhere")}, "no such folder"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.message);
    ToolRun run = Tool(c.args);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  Storage::Open(db);
  EXPECT_EQ(RecordStore::Load("user_data").value_or(""), spoiled) << "a refused restore changes nothing";
  Storage::Close();
}

// A restore under a running game would be overwritten by its next save: it is refused.
TEST_F(SaveToolStoreTest, RestoreWaitsForTheGameToQuit) {
  Storage::Open((dir.path() / Storage::kFileName).string());
  RecordStore::Save("user_data.corrupt.1700000000", "{}");
  Storage::Close();
  DataFolderLock game;
  std::string error;
  // This process takes the lock in the game's place and holds it until the test ends, so it is
  // still held while the tool runs. The kept record is valid JSON, which leaves the lock as the
  // reason to refuse.
  ASSERT_TRUE(game.Acquire(dir.str(), error)) << error;
  ToolRun run = Tool({"restore", dir.str(), "user_data.corrupt.1700000000"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("is in use by another copy of the game"), std::string::npos) << run.err;
}

}  // namespace
