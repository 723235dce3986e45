// The clips the build synthesises: readable WAVs, music loops of a minute or more that are
// neither silent nor clipped and join without a jump at the loop point, and every effect the
// game plays by name.
#include <algorithm>
#include <cmath>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/audio/AudioClip.h"
#include "platform/audio/WavFile.h"

namespace {

namespace fs = std::filesystem;

fs::path SoundFolder() { return fs::path(AIRTIME_BIN_DIR) / ".." / "content" / "sounds"; }

struct Levels {
  double rms = 0;
  float peak = 0;
  int fullScale = 0;  // samples at the 16-bit limit
};

Levels Measure(const WavData& wav) {
  Levels l;
  double sum = 0;
  for (float s : wav.samples) {
    sum += static_cast<double>(s) * s;
    l.peak = std::max(l.peak, std::fabs(s));
    if (std::fabs(s) >= 32767.0f / 32768.0f) ++l.fullScale;
  }
  l.rms = wav.samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(wav.samples.size()));
  return l;
}

double Db(double v) { return 20 * std::log10(std::max(v, 1e-12)); }

WavData Load(const std::string& resource) {
  fs::path file = SoundFolder() / (resource + ".wav");
  WavData wav;
  std::string error;
  EXPECT_TRUE(WavFile::Read(file.string(), wav, error))
      << error << " (the build writes the sounds with the airtime_sounds target)";
  return wav;
}

// The largest step between neighbouring frames that most of the file stays under.
float TypicalStep(const WavData& wav, double quantile) {
  int ch = wav.info.channels;
  std::vector<float> steps;
  for (std::size_t i = static_cast<std::size_t>(ch); i < wav.samples.size(); i += 7 * static_cast<std::size_t>(ch))
    steps.push_back(std::fabs(wav.samples[i] - wav.samples[i - static_cast<std::size_t>(ch)]));
  std::sort(steps.begin(), steps.end());
  return steps[static_cast<std::size_t>(quantile * static_cast<double>(steps.size() - 1))];
}

float SeamStep(const WavData& wav) {
  int ch = wav.info.channels;
  float step = 0;
  for (int c = 0; c < ch; ++c)
    step = std::max(step, std::fabs(wav.samples[static_cast<std::size_t>(c)] -
                                    wav.samples[wav.samples.size() - static_cast<std::size_t>(ch - c)]));
  return step;
}

class MusicClipTest : public ::testing::TestWithParam<const char*> {};

TEST_P(MusicClipTest, IsALongLoudCleanSeamlessStereoLoop) {
  WavData wav = Load(GetParam());
  ASSERT_FALSE(wav.samples.empty());
  EXPECT_EQ(wav.info.channels, 2);
  EXPECT_EQ(wav.info.sampleRate, 44100);
  EXPECT_EQ(wav.info.bitsPerSample, 16);
  EXPECT_GE(wav.info.seconds(), 60.0);
  Levels l = Measure(wav);
  EXPECT_GT(Db(l.rms), -24.0) << "too quiet";
  EXPECT_LT(Db(l.rms), -8.0) << "too loud";
  EXPECT_LT(l.peak, 0.97f);
  EXPECT_EQ(l.fullScale, 0);
  // The jump from the last frame back to the first is no bigger than ordinary neighbours.
  EXPECT_LE(SeamStep(wav), TypicalStep(wav, 0.9)) << "a click at the loop point";
}

TEST_P(MusicClipTest, IsMusicAllTheWayThrough) {
  WavData wav = Load(GetParam());
  ASSERT_FALSE(wav.samples.empty());
  // No stretch of four seconds is silent.
  auto window = static_cast<std::size_t>(4 * wav.info.sampleRate * wav.info.channels);
  for (std::size_t at = 0; at + window <= wav.samples.size(); at += window) {
    double sum = 0;
    for (std::size_t i = at; i < at + window; ++i) sum += static_cast<double>(wav.samples[i]) * wav.samples[i];
    EXPECT_GT(Db(std::sqrt(sum / static_cast<double>(window))), -36.0) << "quiet at " << at / 2 / 44100 << " s";
  }
}

INSTANTIATE_TEST_SUITE_P(Tracks, MusicClipTest, ::testing::Values("MainMenuMusic", "GamePlayMusic"));

TEST(EffectClipTest, EveryEffectTheGamePlaysIsThereAndAudible) {
  for (const char* name : {"LevelFail", "LevelWin", "CheckPoint", "Alert", "sfx_click", "Engine", "Nitro", "Crash",
                           "Coin", "Landing"}) {
    SCOPED_TRACE(name);
    WavData wav = Load(std::string("Sounds/") + name);
    ASSERT_FALSE(wav.samples.empty());
    EXPECT_GE(wav.info.seconds(), 0.05);
    EXPECT_LE(wav.info.seconds(), 5.0);
    Levels l = Measure(wav);
    EXPECT_GT(Db(l.rms), -35.0);
    EXPECT_LT(l.peak, 0.97f);
    EXPECT_EQ(l.fullScale, 0);
  }
}

TEST(EffectClipTest, OneShotsEndOnSilenceAndTheEngineLoops) {
  for (const char* name : {"LevelFail", "LevelWin", "CheckPoint", "Crash", "Coin"}) {
    WavData wav = Load(std::string("Sounds/") + name);
    ASSERT_FALSE(wav.samples.empty());
    EXPECT_LT(std::fabs(wav.samples.back()), 1e-3f) << name;
  }
  WavData engine = Load("Sounds/Engine");
  ASSERT_FALSE(engine.samples.empty());
  EXPECT_LE(SeamStep(engine), TypicalStep(engine, 0.95));
}

TEST(EffectClipTest, TheGameFindsTheBuildsSoundsByName) {
  AudioClip::ClearCache();
  auto clip = AudioClip::Load("Sounds/CheckPoint");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->name(), "CheckPoint");
  ASSERT_NE(AudioClip::Load("GamePlayMusic"), nullptr);
  AudioClip::ClearCache();
}

}  // namespace
