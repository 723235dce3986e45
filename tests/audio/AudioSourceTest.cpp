// Clips, sources and the mixer without a sound device: playback time, ends, loops, pitch,
// pause and the listener's master controls.
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "audio/AudioFixture.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/Mixer.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

namespace {

// The tests write small wave files, load them as clips and check playback without sound hardware.
// Most go through an AudioSource whose position is moved by stepping frames, at 60 a second, so
// expected times are frame counts divided by 60. One test opens a dummy device, whose own thread
// then moves the position. The mixer tests skip files and sources and hand voices to the static
// mixer, reading the samples it writes.
class AudioSourceTest : public AudioFixture {
 protected:
  AudioSource* MakeSource(const std::string& clipName, double seconds) {
    // The file has to exist before Load, which returns null for a name it cannot find.
    WriteClip(clipName, seconds);
    auto* source = GameObject::Create("Speaker")->AddComponent<AudioSource>();
    source->SetClip(AudioClip::Load(clipName));
    return source;
  }
};

// ---- files and clips ----------------------------------------------------------------------

TEST(WavFileTest, SixteenBitRoundTripKeepsLengthAndSamples) {
  TempDir dir;
  // Six interleaved samples in two channels make the three frames expected below.
  std::vector<float> samples = {0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 0.25f};
  std::string error;
  ASSERT_TRUE(WavFile::Write16(dir.File("a.wav"), 2, 22050, samples, error)) << error;
  WavData read;
  ASSERT_TRUE(WavFile::Read(dir.File("a.wav"), read, error)) << error;
  EXPECT_EQ(read.info.channels, 2);
  EXPECT_EQ(read.info.sampleRate, 22050);
  EXPECT_EQ(read.info.bitsPerSample, 16);
  EXPECT_EQ(read.info.frames, 3);
  ASSERT_EQ(read.samples.size(), samples.size());
  // The tolerance is one 16-bit step, the most that rounding to whole steps should cost.
  for (std::size_t i = 0; i < samples.size(); ++i) EXPECT_NEAR(read.samples[i], samples[i], 1.0 / 32767);
}

TEST(WavFileTest, RejectsWhatItCannotPlay) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* reason;
  };
  // RIFF header and a format chunk: mono, 8000 Hz, block align 2.
  auto header = [](std::uint16_t format, std::uint16_t bits) {
    return std::vector<std::uint8_t>{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                                     static_cast<std::uint8_t>(format), 0, 1, 0, 0x40, 0x1F, 0, 0, 0, 0, 0, 0, 2, 0,
                                     static_cast<std::uint8_t>(bits), 0};
  };
  // Takes the header by value and returns a longer copy with a small data chunk appended.
  auto withData = [](std::vector<std::uint8_t> b) {
    for (std::uint8_t v : std::initializer_list<std::uint8_t>{'d', 'a', 't', 'a', 4, 0, 0, 0, 1, 2, 3, 4}) b.push_back(v);
    return b;
  };
  // Each case breaks one thing. The case without data uses a supported format, so the missing
  // chunk is the only possible reason.
  std::vector<Case> cases = {
      {"not a wave", {'O', 'g', 'g', 'S', 0, 0, 0, 0, 'x', 'x', 'x', 'x'}, "not a RIFF/WAVE file"},
      {"no format chunk", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'd', 'a', 't', 'a', 0, 0, 0, 0},
       "no format chunk"},
      {"no data chunk", header(1, 16), "no data chunk"},
      // The format is the reason, with or without samples after it.
      {"compressed", header(2, 4), "unsupported sample format 2/4 bit"},
      {"compressed with data", withData(header(2, 4)), "unsupported sample format 2/4 bit"},
      {"12-bit PCM", withData(header(1, 12)), "unsupported sample format 1/12 bit"},
      {"16-bit float", withData(header(3, 16)), "unsupported sample format 3/16 bit"},
  };
  for (const Case& c : cases) {
    WavData out;
    std::string error;
    EXPECT_FALSE(WavFile::Parse(c.bytes, out, error)) << c.what;
    // Matched as a substring, so the message may say more around the reason.
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
  }
}

TEST(WavFileTest, TruncatedDataPlaysWhatIsThere) {
  TempDir dir;
  std::string error;
  ASSERT_TRUE(WavFile::Write16(dir.File("t.wav"), 1, 8000, std::vector<float>(100, 0.25f), error));
  // That is 165 bytes, while the header still announces 100 frames. The reader has to go by the
  // bytes present and drop the odd one at the end.
  std::filesystem::resize_file(dir.File("t.wav"), 44 + 2 * 60 + 1);  // 60 whole samples and a half
  WavData read;
  ASSERT_TRUE(WavFile::Read(dir.File("t.wav"), read, error)) << error;
  EXPECT_EQ(read.info.frames, 60);
}

TEST_F(AudioSourceTest, ClipsLoadByResourceNameAndAreCached) {
  WriteClip("Sounds/CheckPoint", 0.5);
  auto clip = AudioClip::Load("Sounds/CheckPoint");
  ASSERT_NE(clip, nullptr);
  // A clip's name is the last part of its resource path, without the folder.
  EXPECT_EQ(clip->name(), "CheckPoint");
  EXPECT_NEAR(clip->length(), 0.5f, 1e-4);
  // Pointers are compared: a second load must return the same clip object and not an equal copy.
  EXPECT_EQ(AudioClip::Load("Sounds/CheckPoint"), clip);
  EXPECT_EQ(AudioClip::Load("Sounds/Missing"), nullptr);
  // Parent steps and absolute paths are answered with null like a missing clip, although the
  // absolute path does lead to a written file once its extension is added.
  EXPECT_EQ(AudioClip::Load("../Sounds/CheckPoint"), nullptr);
  EXPECT_EQ(AudioClip::Load((soundFolder() / "Sounds" / "CheckPoint").string()), nullptr);
}

TEST_F(AudioSourceTest, ReleasedDataComesBackWhenPlayedAndUnusedClipsAreForgotten) {
  WriteClip("Song", 1.0);
  auto clip = AudioClip::Load("Song");
  // Drops the samples but not the clip; the next Play has to load them again.
  clip->UnloadAudioData();
  EXPECT_FALSE(clip->loaded());
  EXPECT_NEAR(clip->length(), 1.0f, 1e-4);  // still known
  auto* source = GameObject::Create("Speaker")->AddComponent<AudioSource>();
  source->SetClip(clip);
  source->Play();
  EXPECT_TRUE(clip->loaded());
  EXPECT_TRUE(source->isPlaying());

  EXPECT_EQ(AudioClip::UnloadUnusedClips(), 0);  // the source and this test hold it
  // Both holders must let go before the clip counts as unused, as the cache's own reference does
  // not keep it.
  source->SetClip(nullptr);
  clip.reset();
  EXPECT_EQ(AudioClip::UnloadUnusedClips(), 1);
}

TEST_F(AudioSourceTest, LoadAllListsAFolderAndTellsAMissingOne) {
  // Written out of order, so the sorted result cannot come from the order of creation. The nested
  // clip shows that subfolders are searched too.
  WriteClip("Sounds/B", 0.1);
  WriteClip("Sounds/A", 0.1);
  WriteClip("Sounds/Deeper/C", 0.1);
  auto clips = AudioClip::LoadAll("Sounds");
  ASSERT_TRUE(clips.has_value());
  std::vector<std::string> names;
  for (auto& c : *clips) names.push_back(c->name());
  // The build's own sounds folder may add more after these; ours come first, in name order.
  ASSERT_GE(names.size(), 3u);
  EXPECT_EQ((std::vector<std::string>{names[0], names[1], names[2]}), (std::vector<std::string>{"A", "B", "C"}));
  // A missing folder gives no value at all, which a caller can tell from a list that is empty.
  EXPECT_FALSE(AudioClip::LoadAll("NoSuchFolder").has_value());
}

// ---- playback -----------------------------------------------------------------------------

TEST_F(AudioSourceTest, PlaysOnTheFrameClockAndEndsWithItsClip) {
  AudioSource* s = MakeSource("Beep", 1.0);
  s->Play();
  Frames(30);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.5f, 1e-3);
  // 61 frames in all, one more than the clip's 60, so rounding at the exact end cannot matter. A
  // source that ends goes back to 0.
  Frames(31);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_FLOAT_EQ(s->time(), 0.0f);
}

TEST_F(AudioSourceTest, TimeFollowsRealTimeNotTheTimeScale) {
  AudioSource* s = MakeSource("Beep", 2.0);
  s->Play();
  // Game time stands still while the frames still carry real time, and the sound follows the
  // latter.
  Time::SetTimeScale(0);
  Frames(30);
  EXPECT_NEAR(s->time(), 0.5f, 1e-3);
  // The time scale is global, so it is put back here.
  Time::SetTimeScale(1);
}

TEST_F(AudioSourceTest, LoopsWrapAndPitchScalesSpeed) {
  AudioSource* s = MakeSource("Hum", 1.0);
  s->SetLoop(true);
  s->SetPitch(2);
  s->Play();
  Frames(45);  // 0.75 s at double speed = 1.5 s into a 1 s loop
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.5f, 2e-3);
}

TEST_F(AudioSourceTest, PauseHoldsThePlaceAndStopRewinds) {
  AudioSource* s = MakeSource("Beep", 2.0);
  s->Play();
  Frames(30);
  s->Pause();
  EXPECT_FALSE(s->isPlaying());
  // These 30 frames must not count: after the six that follow UnPause the place is 0.5 + 0.1 = 0.6
  // s.
  Frames(30);
  EXPECT_NEAR(s->time(), 0.5f, 1e-3);
  s->UnPause();
  Frames(6);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.6f, 1e-3);
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_FLOAT_EQ(s->time(), 0.0f);
}

TEST_F(AudioSourceTest, PlayStartsWhereTimeWasSetAndRestartsWhenPlaying) {
  AudioSource* s = MakeSource("Beep", 2.0);
  s->SetTime(1.5f);
  s->Play();
  Frames(6);
  EXPECT_NEAR(s->time(), 1.6f, 1e-3);
  // Play on a playing source goes back to 0, neither staying at 1.6 nor returning to the 1.5 set
  // earlier.
  s->Play();
  EXPECT_NEAR(s->time(), 0.0f, 1e-6);
}

TEST_F(AudioSourceTest, OneShotsCountAsPlayingUntilTheyEnd) {
  AudioSource* s = MakeSource("Long", 2.0);
  WriteClip("Short", 0.25);
  s->PlayOneShot(AudioClip::Load("Short"));
  EXPECT_TRUE(s->isPlaying());
  // The short clip lasts 15 frames and one more takes it past its end. The source's own two-second
  // clip was never started, so it does not keep the source playing.
  Frames(16);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, ListenerPauseFreezesEverySource) {
  AudioSource* s = MakeSource("Beep", 2.0);
  s->Play();
  Frames(6);
  AudioListener::SetPause(true);
  Frames(30);
  EXPECT_NEAR(s->time(), 0.1f, 1e-3);
  EXPECT_TRUE(s->isPlaying());  // paused by the listener, not by the source
  AudioListener::SetPause(false);
  Frames(6);
  EXPECT_NEAR(s->time(), 0.2f, 1e-3);
}

TEST_F(AudioSourceTest, DeactivatingTheObjectStopsIt) {
  AudioSource* s = MakeSource("Beep", 2.0);
  s->Play();
  s->gameObject()->SetActive(false);
  EXPECT_FALSE(s->isPlaying());
  // Reactivating the object does not resume the sound; it has to be played again.
  s->gameObject()->SetActive(true);
  EXPECT_FALSE(s->isPlaying());
}

TEST(AudioDeviceTest, HeadlessOpensNoDevice) {
  EXPECT_FALSE(Audio::Open(true));
  EXPECT_FALSE(Audio::HasDevice());
  // Close is called with no device open and has to cope with that.
  Audio::Close();
}

// With a device (SDL's silent dummy driver here) the device's thread pulls the voices through
// the mixer: the source's time moves on without any frame advancing it.
TEST_F(AudioSourceTest, ADeviceMixesThePlayingSources) {
  const char* old = std::getenv("SDL_AUDIODRIVER");
  // Copied because setenv may invalidate the pointer that getenv returned.
  std::string saved = old ? old : "";
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  bool open = Audio::Open(false);
  // The driver choice matters only during Open, and restoring it before the skip below leaves the
  // environment unchanged on either path.
  if (old) setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  else unsetenv("SDL_AUDIODRIVER");
  if (!open) GTEST_SKIP() << "SDL has no dummy audio driver here";
  EXPECT_TRUE(Audio::HasDevice());
  EXPECT_GT(Audio::OutputRate(), 0);

  AudioSource* s = MakeSource("Hum", 5.0);
  // Without looping the clip could end, and its time return to 0, before this thread looked.
  s->SetLoop(true);
  s->Play();
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The device thread runs on real time, so the test polls. The deadline turns a device that never
  // pulls into a failure instead of a hang.
  while (s->time() <= 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_GT(s->time(), 0.0f) << "the device never pulled the voice";
  s->Stop();
  Audio::Close();
  EXPECT_FALSE(Audio::HasDevice());
}

// ---- the mixer's output -------------------------------------------------------------------

class MixerTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // The voice list is static, so voices left in it would be heard in the next test.
    Mixer::RemoveAll();
    AudioListener::SetVolume(1);
    AudioListener::SetPause(false);
  }
  // A mono voice of one repeated value: resampling cannot change it, so the expected output is
  // simply value times gain.
  static std::shared_ptr<Voice> Constant(float value, int frames, int rate, float gain) {
    auto v = std::make_shared<Voice>();
    auto data = std::make_shared<ClipSamples>();
    data->channels = 1;
    data->frequency = rate;
    data->samples.assign(static_cast<std::size_t>(frames), value);
    v->data = data;
    v->gain = gain;
    return v;
  }
};

TEST_F(MixerTest, SumsVoicesWithTheirGainAndTheMasterVolume) {
  Mixer::Add(Constant(0.5f, 100, 100, 0.5f));
  Mixer::Add(Constant(0.2f, 100, 100, 1.0f));
  AudioListener::SetVolume(0.5f);
  std::vector<float> out(20);
  Mixer::Mix(out.data(), 10, 100);
  // 0.5 at gain 0.5 plus 0.2 at full gain is 0.45, halved by the master volume to 0.225, in both
  // output channels.
  for (float s : out) EXPECT_NEAR(s, (0.25f + 0.2f) * 0.5f, 1e-6);
}

TEST_F(MixerTest, EndsClipsResamplesForPitchAndClamps) {
  auto a = Constant(0.9f, 10, 100, 1.0f);
  auto b = Constant(0.9f, 10, 100, 1.0f);
  // At double pitch ten clip frames last only five output frames, so from frame 5 on the first
  // voice plays alone.
  b->pitch = 2;
  Mixer::Add(a);
  Mixer::Add(b);
  // Twelve stereo frames, two more than the slower voice has, leave a silent tail to check.
  std::vector<float> out(2 * 12);
  Mixer::Mix(out.data(), 12, 100);
  EXPECT_FLOAT_EQ(out[0], 1.0f);   // 1.8 clamped
  EXPECT_FLOAT_EQ(out[2 * 7], 0.9f);  // only the slow one left
  EXPECT_TRUE(b->done);
  EXPECT_TRUE(a->done);
  EXPECT_FLOAT_EQ(out[2 * 11], 0.0f);
}

TEST_F(MixerTest, ListenerPauseIsSilentAndHoldsPositions) {
  auto v = Constant(0.5f, 100, 100, 1.0f);
  Mixer::Add(v);
  AudioListener::SetPause(true);
  // Filled with ones so that silence must actually be written, not just left alone.
  std::vector<float> out(20, 1.0f);
  Mixer::Mix(out.data(), 10, 100);
  for (float s : out) EXPECT_EQ(s, 0.0f);
  EXPECT_EQ(v->position, 0.0);
}

}  // namespace
