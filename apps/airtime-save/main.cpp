// airtime-save: the save file and the data folder's stores for players and support.
//
//   airtime-save dump FILE          the save file as JSON
//   airtime-save write JSON FILE    a save file from JSON; members not named take their defaults
//   airtime-save progress DIR       the progress record of a data folder, as JSON
//   airtime-save settings DIR       the settings store of a data folder: key, type, value
//   airtime-save quarantine DIR     the progress records kept aside by the game, one a line
//   airtime-save restore DIR KEY    makes a kept record the progress record again
//
// Any failure prints one line on stderr and exits with 1.
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Base/FileData.h"
#include "data/Constant.h"
#include "data/Tallowin/UserData.h"
#include "data/UserDataManager.h"
#include "platform/app/DataFolderLock.h"
#include "data/GameData.h"
#include "data/GameDataJson.h"
#include "platform/core/Log.h"
#include "platform/store/Storage.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: airtime-save COMMAND ARGUMENTS\n"
    "\n"
    "  dump FILE          print the save file FILE as JSON\n"
    "  write JSON FILE    write the save file FILE from the JSON file JSON (\"-\" reads standard\n"
    "                     input); members the JSON does not name take their defaults\n"
    "  progress DIR       print the progress record stored in the data folder DIR\n"
    "  settings DIR       list the settings store of the data folder DIR: key, type, value\n"
    "  quarantine DIR     list the progress records the game kept aside in DIR (unreadable or\n"
    "                     repaired at a start): key, time kept (UTC), size, what it holds\n"
    "  restore DIR KEY    make the kept record KEY the progress record of DIR again; the\n"
    "                     current one is kept aside first. The game must not run on DIR\n"
    "  --help             print this text\n";

// A failure with the message the user sees.
struct ToolError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A path that must name an existing file.
void ExpectFile(const std::string& path) {
  std::error_code ec;
  if (!fs::exists(path, ec)) throw ToolError("no such file: " + path);
  if (!fs::is_regular_file(path, ec)) throw ToolError("not a file: " + path);
}

std::string ReadText(const std::string& path) {
  if (path == "-") {
    std::ostringstream text;
    text << std::cin.rdbuf();
    return text.str();
  }
  ExpectFile(path);
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ToolError("cannot open " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int Dump(const std::string& file) {
  ExpectFile(file);
  std::shared_ptr<GameData> data;
  try {
    data = FileData::ReadRecord<GameData>(file);
  } catch (const std::exception& e) {
    throw ToolError("not a readable save file: " + file + ": " + e.what());
  }
  std::cout << GameDataJson::ToJson(*data).dump(2) << "\n";
  return 0;
}

int Write(const std::string& jsonFile, const std::string& file) {
  nlohmann::json json;
  try {
    json = nlohmann::json::parse(ReadText(jsonFile));
  } catch (const nlohmann::json::exception& e) {
    throw ToolError("bad JSON in " + jsonFile + ": " + e.what());
  }
  GameData data;
  std::vector<std::string> unknown;
  try {
    unknown = GameDataJson::FromJson(json, data);
  } catch (const std::invalid_argument& e) {
    throw ToolError(std::string("bad JSON in ") + jsonFile + ": " + e.what());
  }
  for (const std::string& member : unknown) std::cerr << "airtime-save: ignored unknown member " << member << "\n";
  try {
    FileData::WriteRecord(file, data);
  } catch (const std::exception& e) {
    throw ToolError("cannot write " + file + ": " + e.what());
  }
  return 0;
}

// Opens the data folder's database; a folder without one is an error, not a new database.
void OpenStore(const std::string& dir) {
  const fs::path db = fs::path(dir) / Storage::kFileName;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) throw ToolError("no such folder: " + dir);
  if (!fs::is_regular_file(db, ec)) throw ToolError("no " + std::string(Storage::kFileName) + " in " + dir);
  try {
    Storage::Open(db.string());
  } catch (const std::exception& e) {
    throw ToolError(e.what());
  }
}

int Progress(const std::string& dir) {
  OpenStore(dir);
  std::optional<std::string> record = RecordStore::Load(Constant::USER_DATA_KEY);
  Storage::Close();
  if (!record) throw ToolError("no progress record \"" + Constant::USER_DATA_KEY + "\" in " + dir);
  nlohmann::ordered_json json;
  try {
    json = nlohmann::ordered_json::parse(*record);
  } catch (const nlohmann::json::exception& e) {
    throw ToolError("the progress record is not JSON: " + std::string(e.what()));
  }
  std::cout << json.dump(2) << "\n";
  return 0;
}

// Tabs and line breaks inside a key or value must not break the columns.
std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

int Settings(const std::string& dir) {
  OpenStore(dir);
  std::vector<SettingsStore::Entry> entries = SettingsStore::All();
  Storage::Close();
  for (const SettingsStore::Entry& entry : entries)
    std::cout << Escaped(entry.key) << "\t" << entry.type << "\t" << Escaped(entry.value) << "\n";
  return 0;
}

bool IsQuarantineKey(const std::string& key) { return key.rfind(UserDataManager::kCorruptKeyPrefix, 0) == 0; }

// "2026-12-25 02:40:07" from the unix time in a kept record's key, or "?" when it has none.
std::string KeptAt(const std::string& key) {
  const std::string rest = key.substr(std::string(UserDataManager::kCorruptKeyPrefix).size());
  char* end = nullptr;
  const long long seconds = std::strtoll(rest.c_str(), &end, 10);
  if (end == rest.c_str()) return "?";
  std::time_t time = static_cast<std::time_t>(seconds);
  std::tm utc{};
  gmtime_r(&time, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
  return text;
}

// What a kept record holds, in a few words.
std::string Summary(const std::string& text) {
  try {
    std::vector<std::string> repairs;
    const Base::Tallowin::UserData data = Base::Tallowin::UserData::FromJson(text, &repairs);
    int stars = 0;
    std::size_t levels = 0;
    for (const auto& season : data.rampSeason) {
      stars += season.totalStar;
      levels += season.levels.size();
    }
    std::string summary = "coins " + std::to_string(data.coin) + ", " + std::to_string(data.cars.size()) +
                          " car(s), " + std::to_string(levels) + " level(s) played, " + std::to_string(stars) +
                          " star(s)";
    if (!repairs.empty()) summary += ", " + std::to_string(repairs.size()) + " field(s) to repair";
    return summary;
  } catch (const Base::Tallowin::UserDataFormatError& e) {
    return std::string("unreadable: ") + e.what();
  }
}

int Quarantine(const std::string& dir) {
  OpenStore(dir);
  std::vector<std::pair<std::string, std::string>> kept;
  for (const std::string& key : RecordStore::Keys())
    if (IsQuarantineKey(key)) kept.emplace_back(key, RecordStore::Load(key).value_or(""));
  Storage::Close();
  for (const auto& [key, text] : kept)
    std::cout << Escaped(key) << "\t" << KeptAt(key) << "\t" << text.size() << " bytes\t" << Summary(text) << "\n";
  return 0;
}

int Restore(const std::string& dir, const std::string& key) {
  if (!IsQuarantineKey(key))
    throw ToolError("\"" + key + "\" is not a kept record (their keys begin with " +
                    UserDataManager::kCorruptKeyPrefix + "; see airtime-save quarantine " + dir + ")");
  // The game writes its whole record on every change: a restore under a running game is lost.
  DataFolderLock lock;
  std::string lockError;
  if (!lock.Acquire(dir, lockError)) throw ToolError(lockError);
  OpenStore(dir);
  std::optional<std::string> text = RecordStore::Load(key);
  if (!text) {
    Storage::Close();
    throw ToolError("no kept record \"" + key + "\" in " + dir);
  }
  try {
    Base::Tallowin::UserData::FromJson(*text);
  } catch (const Base::Tallowin::UserDataFormatError& e) {
    Storage::Close();
    throw ToolError("\"" + key + "\" cannot be read (" + e.what() + "); not restored");
  }
  // Each step is its own commit; stopped anywhere, both records still exist somewhere.
  std::string previous;
  if (std::optional<std::string> current = RecordStore::Load(Constant::USER_DATA_KEY)) {
    previous = UserDataManager::NewCorruptKey();
    RecordStore::Save(previous, *current);
  }
  RecordStore::Save(Constant::USER_DATA_KEY, *text);
  RecordStore::Delete(key);
  const bool written = Storage::Flush();
  const std::string why = Storage::LastWriteError();
  Storage::Close();
  if (!written) throw ToolError("cannot write the data store in " + dir + ": " + why);
  std::cout << "restored " << key << " as the progress record";
  if (!previous.empty()) std::cout << "; the one it replaced is kept as " << previous;
  std::cout << "\n";
  return 0;
}

int Run(const std::vector<std::string>& args) {
  if (args.empty()) throw ToolError("no command given (try --help)");
  const std::string& command = args[0];
  auto expect = [&](std::size_t count, const char* shape) {
    if (args.size() != count + 1) throw ToolError("usage: airtime-save " + command + " " + shape);
  };
  if (command == "dump") {
    expect(1, "FILE");
    return Dump(args[1]);
  }
  if (command == "write") {
    expect(2, "JSON FILE");
    return Write(args[1], args[2]);
  }
  if (command == "progress") {
    expect(1, "DIR");
    return Progress(args[1]);
  }
  if (command == "settings") {
    expect(1, "DIR");
    return Settings(args[1]);
  }
  if (command == "quarantine") {
    expect(1, "DIR");
    return Quarantine(args[1]);
  }
  if (command == "restore") {
    expect(2, "DIR KEY");
    return Restore(args[1], args[2]);
  }
  throw ToolError("unknown command \"" + command + "\" (try --help)");
}

}  // namespace

int main(int argc, char** argv) {
  Log::SetConsoleEnabled(false);
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << kUsage;
    return 0;
  }
  try {
    return Run(args);
  } catch (const std::exception& e) {
    std::cerr << "airtime-save: " << e.what() << "\n";
    return 1;
  }
}
