// The clips the build synthesises: readable WAVs, music loops of a minute or more that are
// neither silent nor clipped and join without a jump at the loop point, and every effect the
// game plays by name.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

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

// ---- does it sound like music -------------------------------------------------------------
// Measures a drone, a noise bed or a stuck loop would fail: a steady beat, chords that change
// from bar to bar, a bass line that moves and a melody over several notes.

std::vector<float> Mono(const WavData& wav) {
  int ch = wav.info.channels;
  std::vector<float> out(static_cast<std::size_t>(wav.info.frames));
  for (std::size_t i = 0; i < out.size(); ++i) {
    float sum = 0;
    for (int c = 0; c < ch; ++c) sum += wav.samples[i * static_cast<std::size_t>(ch) + static_cast<std::size_t>(c)];
    out[i] = sum / static_cast<float>(ch);
  }
  return out;
}

double NoteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// A stretch of samples under a Hann window, ready for measuring single frequencies.
std::vector<double> Windowed(const float* x, std::size_t n) {
  const double pi = 3.14159265358979;
  std::vector<double> out(n);
  for (std::size_t i = 0; i < n; ++i)
    out[i] = x[i] * (0.5 - 0.5 * std::cos(2 * pi * static_cast<double>(i) / static_cast<double>(n - 1)));
  return out;
}

// Power of one frequency in a windowed stretch (Goertzel).
double Power(const std::vector<double>& x, double hz, int rate) {
  double c = 2 * std::cos(2 * 3.14159265358979 * hz / rate), s1 = 0, s2 = 0;
  for (double v : x) {
    double s0 = v + c * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return s1 * s1 + s2 * s2 - c * s1 * s2;
}

int Loudest(const std::vector<double>& x, int lowNote, int highNote, int rate) {
  int best = lowNote;
  double bestPower = -1;
  for (int m = lowNote; m <= highNote; ++m)
    if (double p = Power(x, NoteHz(m), rate); p > bestPower) bestPower = p, best = m;
  return best;
}

// Onsets: the rises of the signal's loudness, 10 ms at a time, in natural-log units.
struct Pulse {
  double spread = 0;       // how strongly the loudness jumps (a drone: about 0.2; drums: about 1)
  double periodicity = 0;  // best repetition at 60..180 beats a minute, 1 = perfectly regular
};

Pulse MeasurePulse(const std::vector<float>& x, int rate) {
  const std::size_t hop = static_cast<std::size_t>(rate / 100);
  std::vector<double> level;
  for (std::size_t at = hop; at + hop <= x.size(); at += hop) {
    double e = 0;
    for (std::size_t i = at; i < at + hop; ++i) e += (x[i] - x[i - 1]) * (x[i] - x[i - 1]);
    level.push_back(std::log(1e-9 + e));
  }
  std::vector<double> onset(level.size(), 0);
  for (std::size_t i = 1; i < level.size(); ++i) onset[i] = std::max(0.0, level[i] - level[i - 1]);
  double mean = 0;
  for (double o : onset) mean += o;
  mean /= static_cast<double>(onset.size());
  for (double& o : onset) o -= mean;
  auto correlation = [&](std::size_t lag) {
    double sum = 0;
    for (std::size_t i = lag; i < onset.size(); ++i) sum += onset[i] * onset[i - lag];
    return sum / static_cast<double>(onset.size() - lag);
  };
  Pulse p;
  double zero = correlation(0);
  p.spread = std::sqrt(zero);
  for (std::size_t lag = 33; lag <= 100; ++lag) p.periodicity = std::max(p.periodicity, correlation(lag) / zero);
  return p;
}

struct MusicCase {
  const char* name;
  double bpm;  // the tempo the track is written at
  friend void PrintTo(const MusicCase& c, std::ostream* os) { *os << c.name << " at " << c.bpm << " bpm"; }
};

class MusicContentTest : public ::testing::TestWithParam<MusicCase> {};

TEST_P(MusicContentTest, HasABeatChordChangesABassLineAndAMelody) {
  WavData wav = Load(GetParam().name);
  ASSERT_FALSE(wav.samples.empty());
  std::vector<float> x = Mono(wav);
  int rate = wav.info.sampleRate;

  Pulse pulse = MeasurePulse(x, rate);
  EXPECT_GT(pulse.spread, 0.5) << "no hits: the loudness hardly moves";
  EXPECT_GT(pulse.periodicity, 0.4) << "no steady beat";

  auto bar = static_cast<std::size_t>(4 * 60.0 / GetParam().bpm * rate + 0.5);
  std::size_t bars = x.size() / bar;
  ASSERT_GE(bars, 16u);
  std::vector<std::vector<double>> chroma;
  std::set<int> bassNotes, melodyNotes;
  for (std::size_t b = 0; b < bars; ++b) {
    const float* p = x.data() + b * bar;
    std::vector<double> w = Windowed(p, bar);
    std::vector<double> c(12, 0);
    for (int m = 48; m <= 84; ++m) c[static_cast<std::size_t>(m % 12)] += std::sqrt(Power(w, NoteHz(m), rate));
    double norm = 0;
    for (double v : c) norm += v * v;
    for (double& v : c) v /= std::sqrt(norm);
    chroma.push_back(c);
    bassNotes.insert(Loudest(w, 36, 52, rate) % 12);  // C2..E3
    for (std::size_t k = 0; k < 8; ++k) melodyNotes.insert(Loudest(Windowed(p + k * bar / 8, bar / 8), 72, 90, rate));
  }
  int changes = 0;
  for (std::size_t b = 1; b < bars; ++b) {
    double similarity = 0;
    for (std::size_t k = 0; k < 12; ++k) similarity += chroma[b][k] * chroma[b - 1][k];
    if (similarity < 0.9) ++changes;
  }
  EXPECT_GE(changes, static_cast<int>(bars / 2)) << "the harmony hardly moves";
  EXPECT_GE(bassNotes.size(), 3u) << "the bass does not follow the chords";
  EXPECT_GE(melodyNotes.size(), 7u) << "no melody above the chords";

  // The low end carries weight (bass and kick), as a mix for game music does.
  double low = 0, lowEnergy = 0, total = 0;
  const double a = 1 - std::exp(-2 * 3.14159265358979 * 150.0 / rate);
  for (float s : x) {
    low += a * (s - low);
    lowEnergy += low * low;
    total += static_cast<double>(s) * s;
  }
  EXPECT_GT(lowEnergy / total, 0.15) << "no bass";
  EXPECT_LT(lowEnergy / total, 0.8) << "all bass";
}

INSTANTIATE_TEST_SUITE_P(Tracks, MusicContentTest,
                         ::testing::Values(MusicCase{"MainMenuMusic", 100}, MusicCase{"GamePlayMusic", 126}),
                         [](const auto& info) { return std::string(info.param.name); });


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
