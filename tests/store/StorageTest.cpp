#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/store/Storage.h"
#include "support/TempDir.h"

namespace {

TEST(StorageTest, SettingsKeepTypesAndSurviveReopen) {
  TempDir dir;
  std::string db = dir.File("airtime.db");
  Storage::Open(db);
  SettingsStore::SetInt("RateCount", 3);
  SettingsStore::SetFloat("MusicManager", 0.25f);
  SettingsStore::SetString("yearSelected", "1990");
  EXPECT_EQ(SettingsStore::GetFloat("RateCount", -1), -1) << "another type reads as the default";
  Storage::Close();
  Storage::Open(db);
  EXPECT_EQ(SettingsStore::GetInt("RateCount"), 3);
  EXPECT_FLOAT_EQ(SettingsStore::GetFloat("MusicManager"), 0.25f);
  EXPECT_EQ(SettingsStore::GetString("yearSelected"), "1990");
  EXPECT_TRUE(SettingsStore::HasKey("yearSelected"));
  SettingsStore::DeleteKey("yearSelected");
  EXPECT_FALSE(SettingsStore::HasKey("yearSelected"));
  SettingsStore::DeleteAll();
  EXPECT_FALSE(SettingsStore::HasKey("RateCount"));
  Storage::Close();
}

TEST(StorageTest, RecordsReplaceWholeAndKeysAreData) {
  Storage::OpenInMemory();
  RecordStore::Save("user_data", "{\"coin\":1}");
  RecordStore::Save("user_data", "{\"coin\":2}");
  // A key is bound, never spliced into the query.
  RecordStore::Save("x'); DROP TABLE records; --", "v");
  EXPECT_EQ(RecordStore::Load("user_data").value(), "{\"coin\":2}");
  EXPECT_EQ(RecordStore::Keys().size(), 2u);
  EXPECT_FALSE(RecordStore::Load("missing").has_value());
  Storage::Close();
}

TEST(StorageTest, DamagedOrReadOnlyFileIsRefusedAndLeftAlone) {
  TempDir dir;
  std::string bad = dir.File("airtime.db");
  {
    std::ofstream out(bad, std::ios::binary);
    out << "this is not a database, but somebody's data";
  }
  auto before = std::filesystem::file_size(bad);
  try {
    Storage::Open(bad);
    FAIL() << "a damaged file must not open";
  } catch (const StoreError& e) {
    EXPECT_NE(std::string(e.what()).find(bad), std::string::npos);
  }
  EXPECT_EQ(std::filesystem::file_size(bad), before);

  if (geteuid() != 0) {  // root can write a read-only file anyway
    std::string ro = dir.File("ro.db");
    Storage::Open(ro);
    SettingsStore::SetInt("a", 1);
    Storage::Close();
    std::filesystem::permissions(ro, std::filesystem::perms::owner_read);
    EXPECT_THROW(Storage::Open(ro), StoreError);
  }
}

}  // namespace
