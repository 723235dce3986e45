// A level finished while the data store refuses writes: the level is judged and completes, the
// player is told once that progress cannot be saved, and what waited reaches the file once the
// store takes writes again.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "ads/AdsNotice.h"
#include "data/DataManager.h"
#include "gameplay/ramp/RampTestSupport.h"
#include "platform/core/Localization.h"
#include "store/FaultyDisk.h"
#include "store/ForeignLock.h"
#include "support/TempDir.h"

namespace {

using namespace ramptest;

class FinishWithFailingStoreTest : public RampFixture {
 protected:
  FaultyDisk disk;  // the file layer of the store opened below
  TempDir dir;
  std::string db = dir.File(Storage::kFileName);
  std::vector<std::string> notices;

  void SetUp() override {
    RampFixture::SetUp();
    Storage::SetBusyTimeout(20);
    Storage::Open(db);
    progress->SaveData();
    auto* data = GameObject::Create("DataManager")->AddComponent<DataManager>();
    data->loadOnStart = false;
    AdsNotice::showNotice = [this](const std::string& text, float) { notices.push_back(text); };
  }
  void TearDown() override {
    AdsNotice::showNotice = nullptr;
    Storage::Close();
    Storage::SetBusyTimeout(Storage::kBusyTimeoutMs);
    RampFixture::TearDown();
  }

  void FinishWhileFailing(const std::string& reason) {
    LogCapture log;
    StartRamp(0, 4);
    Play();
    savePoints[0]->Enter();
    Seconds(70);
    Finish()->Finish();
    Seconds(4.2f);
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::Complete);
    EXPECT_EQ(RateCount(), 1);
    ASSERT_NE(progress->GetUserRampLevelData(0, 4), nullptr) << "judged and merged";
    EXPECT_TRUE(Storage::HasPendingWrites());
    ASSERT_EQ(notices.size(), 1u) << "told once, whatever the number of failed writes";
    EXPECT_EQ(notices[0], Tr(DataManager::kSavesFailingNotice, reason)) << notices[0];
    EXPECT_EQ(notices[0].rfind("Progress cannot be saved: " + reason, 0), 0u) << notices[0];
    EXPECT_TRUE(log.Contains("[DataManager] progress cannot be saved: "));
  }

  // The fault is gone: the next attempt writes everything that waited.
  void ExpectSavedOnceTheStoreRecovers() {
    EXPECT_TRUE(Storage::Flush());
    Storage::Close();
    Storage::Open(db);
    EXPECT_EQ(SettingsStore::GetInt(Constant::COMPLETE_COUNT, 0), 1);
    auto stored = nlohmann::json::parse(RecordStore::Load(Constant::USER_DATA_KEY).value_or("{}"));
    bool found = false;
    for (const auto& level : stored["rampSeason"][0]["levels"]) found = found || level["levelID"] == 4;
    EXPECT_TRUE(found) << stored.dump();
    EXPECT_EQ(notices.size(), 1u);
  }
};

TEST_F(FinishWithFailingStoreTest, OnAFullDisk) {
  disk.full = true;
  FinishWhileFailing("the disk is full");
  disk.full = false;
  ExpectSavedOnceTheStoreRecovers();
}

TEST_F(FinishWithFailingStoreTest, WhileAnotherProgramLocksTheFile) {
  {
    ForeignLock other(db);
    ASSERT_TRUE(other.locked());
    FinishWhileFailing("the file is in use by another program");
  }
  ExpectSavedOnceTheStoreRecovers();
}

}  // namespace
