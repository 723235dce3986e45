#pragma once
// Frames on the fixed clock with a fresh settings store and a temporary sound folder holding
// clips written for the test.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/WavFile.h"
#include "platform/store/Storage.h"
#include "support/EngineTest.h"
#include "support/TempDir.h"

class AudioFixture : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    SettingsStore::DeleteAll();
    AudioClip::ClearCache();
    AudioClip::AddSearchFolder(sounds_.path());
    AudioListener::SetVolume(1);
    AudioListener::SetPause(false);
  }
  void TearDown() override {
    EngineTest::TearDown();
    AudioClip::RemoveSearchFolder(sounds_.path());
    AudioClip::ClearCache();
    AudioListener::SetPause(false);
    SettingsStore::DeleteAll();
  }

  // A mono sine clip at `resource` ("Name" or "Sounds/Name") lasting `seconds`.
  void WriteClip(const std::string& resource, double seconds, double hz = 440, int rate = 8000) {
    auto frames = static_cast<std::size_t>(seconds * rate);
    std::vector<float> samples(frames);
    for (std::size_t i = 0; i < frames; ++i)
      samples[i] = static_cast<float>(0.5 * std::sin(2 * 3.14159265358979 * hz * static_cast<double>(i) / rate));
    std::filesystem::path file = sounds_.path() / (resource + ".wav");
    std::filesystem::create_directories(file.parent_path());
    std::string error;
    ASSERT_TRUE(WavFile::Write16(file.string(), 1, rate, samples, error)) << error;
  }

  const std::filesystem::path& soundFolder() const { return sounds_.path(); }

 private:
  TempDir sounds_;
};
