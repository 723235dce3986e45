/*
 * Checks that settings and records survive closing and reopening, and that a store which cannot be
 * written keeps the game running. Storage is one process-wide store that SettingsStore and
 * RecordStore both work on, so each test opens it, and closes it itself or leaves that to the
 * fixture. Reopening is how a test proves that a value reached the file and was not just answered
 * from memory. The fault tests bring on failures with ForeignLock, a second connection holding the
 * lock, or FaultyDisk, a layer under SQLite, and watch the reports through a callback.
 */
#include <filesystem>
#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/store/Storage.h"
#include "store/FaultyDisk.h"
#include "store/ForeignLock.h"
#include "support/TempDir.h"

namespace {

TEST(StorageTest, SettingsKeepTypesAndSurviveReopen) {
  TempDir dir;
  std::string db = dir.File("airtime.db");
  Storage::Open(db);
  SettingsStore::SetInt("RateCount", 3);
  SettingsStore::SetFloat("MusicManager", 0.25f);
  SettingsStore::SetString("yearSelected", "1990");
  // The key holds the integer 3. Asking for a float gives the caller's default of -1, not a
  // converted 3.0.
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
  // Three saves leave two keys: the second save of user_data replaced the first, and the odd key
  // is stored as plain text. That the table can still be listed shows the key was not run as SQL.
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
  // Caught by hand instead of with EXPECT_THROW because the message is examined too: it must name
  // the file.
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
    // Replaces all permissions with read for the owner, so the file is a good database that simply
    // cannot be written.
    std::filesystem::permissions(ro, std::filesystem::perms::owner_read);
    EXPECT_THROW(Storage::Open(ro), StoreError);
  }
}

// Storage outlives each test, so the fixture puts its global state back. The 20 ms timeout makes
// writes to a locked file fail quickly. Close comes before the callback is cleared, so a last
// failing write can still report; the callback must then go, since it captures this fixture.
class StorageFaultTest : public ::testing::Test {
 protected:
  TempDir dir;
  // Initialised from `dir`, so it must be declared after it.
  std::string db = dir.File("airtime.db");
  std::vector<std::string> failing;

  void SetUp() override {
    Storage::SetBusyTimeout(20);
    Storage::onWritesFailing = [this](const std::string& reason) { failing.push_back(reason); };
  }
  void TearDown() override {
    Storage::Close();
    Storage::onWritesFailing = nullptr;
    Storage::SetBusyTimeout(Storage::kBusyTimeoutMs);
  }
};

// A locked file: writes return, reads see them, the game is told once, and the next write
// after the lock is gone saves everything that waited.
TEST_F(StorageFaultTest, WritesToALockedFileWaitInMemoryAndAreSavedLater) {
  Storage::Open(db);
  SettingsStore::SetInt("RateCount", 1);
  {
    ForeignLock other(db);
    ASSERT_TRUE(other.locked());
    LogCapture log;
    EXPECT_NO_THROW(SettingsStore::SetInt("RateCount", 2));
    EXPECT_NO_THROW(RecordStore::Save("user_data", "{\"coin\":5}"));
    EXPECT_NO_THROW(SettingsStore::DeleteKey("yearSelected"));
    EXPECT_EQ(SettingsStore::GetInt("RateCount"), 2);
    EXPECT_EQ(RecordStore::Load("user_data").value_or(""), "{\"coin\":5}");
    EXPECT_TRUE(Storage::HasPendingWrites());
    EXPECT_FALSE(Storage::Flush());
    // Three writes and a failed flush have met the lock by now, yet the callback has run once.
    ASSERT_EQ(failing.size(), 1u) << "told once while the failure lasts";
    EXPECT_NE(failing[0].find("in use by another program"), std::string::npos) << failing[0];
    EXPECT_TRUE(log.Contains("[Storage] cannot write the data store"));
  }
  // The end of the block above destroyed the foreign connection and rolled back its transaction,
  // so this attempt finds the file free.
  EXPECT_TRUE(Storage::Flush());
  EXPECT_FALSE(Storage::HasPendingWrites());
  EXPECT_EQ(Storage::LastWriteError(), "");
  Storage::Close();
  Storage::Open(db);
  EXPECT_EQ(SettingsStore::GetInt("RateCount"), 2);
  EXPECT_EQ(RecordStore::Load("user_data").value_or(""), "{\"coin\":5}");
}

// A lock held for a moment (a backup tool, a second reader) is waited out, not failed.
TEST_F(StorageFaultTest, AShortForeignLockIsWaitedFor) {
  // Undoes the 20 ms set in SetUp. The lock below is held for about 150 ms, which the short
  // timeout would not outlast.
  Storage::SetBusyTimeout(Storage::kBusyTimeoutMs);
  Storage::Open(db);
  auto other = std::make_unique<ForeignLock>(db);
  ASSERT_TRUE(other->locked());
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    other->Release();
  });
  // Runs while the lock is still expected to be held, so the call itself has to wait. The join
  // then comes before the checks and before `other` is destroyed, because the thread uses it.
  SettingsStore::SetInt("RateCount", 7);
  release.join();
  EXPECT_FALSE(Storage::HasPendingWrites()) << Storage::LastWriteError();
  EXPECT_TRUE(failing.empty());
}

TEST_F(StorageFaultTest, AFullDiskLosesNothingThatLaterFits) {
  // Must exist before Open, since only a connection opened while it is the default goes through
  // it.
  FaultyDisk disk;
  Storage::Open(db);
  RecordStore::Save("user_data", "{\"coin\":1}");
  disk.full = true;
  EXPECT_NO_THROW(RecordStore::Save("user_data", "{\"coin\":2}"));
  EXPECT_NO_THROW(SettingsStore::SetFloat("MusicManager", 0.5f));
  ASSERT_EQ(failing.size(), 1u);
  // rfind with position 0 can match only at the start, so this asks whether the message begins
  // with these words.
  EXPECT_EQ(failing[0].rfind("the disk is full", 0), 0u) << failing[0];
  // user_data is both in the file and among the waiting writes, and must be listed once.
  // MusicManager is a setting, so it does not show up among the records.
  EXPECT_EQ(RecordStore::Keys(), std::vector<std::string>{"user_data"});
  disk.full = false;
  // Closing tries once more: what waited reaches the file.
  Storage::Close();
  Storage::Open(db);
  EXPECT_EQ(RecordStore::Load("user_data").value_or(""), "{\"coin\":2}");
  EXPECT_FLOAT_EQ(SettingsStore::GetFloat("MusicManager"), 0.5f);
}

TEST_F(StorageFaultTest, AFullDiskAtStartIsNamedAsOneNotAsDamage) {
  {
    // The store is created on the healthy disk first, so the failure below concerns a good
    // existing file and not the creation of a new one.
    Storage::Open(db);
    SettingsStore::SetInt("RateCount", 3);
    Storage::Close();
  }
  FaultyDisk disk;
  disk.full = true;
  try {
    Storage::Open(db);
    FAIL() << "a store that cannot be written to must not open";
  } catch (const StoreError& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("the disk is full"), std::string::npos) << what;
    EXPECT_EQ(what.find("damaged"), std::string::npos) << what;
  }
  disk.full = false;
  // Opening again in the same process also shows that the refused attempt did not leave Storage
  // stuck.
  Storage::Open(db);
  EXPECT_EQ(SettingsStore::GetInt("RateCount"), 3) << "the file was left as it was";
}

// Every commit is on the disk before the write returns, so a power cut cannot take back a
// level's result that the game has already shown as saved.
TEST_F(StorageFaultTest, EveryCommitIsSyncedToTheDisk) {
  FaultyDisk disk;
  Storage::Open(db);
  for (int i = 0; i < 3; ++i) {
    // Taken after Open and anew in each round, so syncs from creating the file or from earlier
    // commits cannot satisfy the check. One commit may sync more than once, hence at least 1.
    const int before = disk.syncs;
    RecordStore::Save("user_data", "{\"coin\":" + std::to_string(i) + "}");
    EXPECT_GE(disk.syncs - before, 1) << "commit " << i;
  }
}

}  // namespace
