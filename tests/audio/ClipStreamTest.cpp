// What a loaded clip holds for its listener, and long clips played from their file.
#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

#include "audio/AudioFixture.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/ClipStream.h"
#include "platform/audio/Mixer.h"
#include "platform/core/GameObject.h"

namespace {

// These tests check what a loaded clip holds and that streaming from a file matches decoding it
// whole. Without a device a clip keeps only its length, which is enough for a source to end on
// time. ClipStream is compared frame by frame with a full read of the same file, then two voices,
// one streamed and one in memory, are run through the mixer side by side.
class ClipStreamTest : public AudioFixture {
 protected:
  std::string File(const std::string& name) const { return (soundFolder() / (name + ".wav")).string(); }
};

// Values climb from -0.5 to 0.495 in steps of 0.005 and then repeat, so a shift by one sample or a
// swap of channels shows up.
std::vector<float> Ramp(int frames, int channels) {
  std::vector<float> v(static_cast<std::size_t>(frames * channels));
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<float>(i % 200) / 200.0f - 0.5f;
  return v;
}

TEST_F(ClipStreamTest, WithoutADeviceAClipKeepsItsLengthButNoSamples) {
  // The expectations below hold only with no device open, so the test stops here otherwise.
  ASSERT_FALSE(Audio::HasDevice());
  WriteClip("Song", 12.0);  // long enough to be streamed with a device
  WriteClip("Sounds/Beep", 0.25);
  for (const char* name : {"Song", "Sounds/Beep"}) {
    auto clip = AudioClip::Load(name);
    ASSERT_NE(clip, nullptr) << name;
    // Loaded is true even though no samples are held: it does not promise anything audible.
    ASSERT_TRUE(clip->loaded()) << name;
    EXPECT_TRUE(clip->data()->samples.empty()) << name << ": nothing decoded without a device";
    EXPECT_EQ(clip->data()->stream, nullptr) << name;
    EXPECT_FALSE(clip->data()->audible()) << name;
  }
  EXPECT_NEAR(AudioClip::Load("Song")->length(), 12.0f, 1e-3f);
  EXPECT_NEAR(AudioClip::Load("Sounds/Beep")->length(), 0.25f, 1e-3f);

  // Timing still runs off the length: a source ends with its clip.
  auto* source = GameObject::Create("Speaker")->AddComponent<AudioSource>();
  source->SetClip(AudioClip::Load("Sounds/Beep"));
  source->Play();
  // The clip lasts 0.25 s, so it is still playing at 0.2 s and over at 0.3 s.
  Seconds(0.2f);
  EXPECT_TRUE(source->isPlaying());
  Seconds(0.1f);
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(ClipStreamTest, AStreamReadsWhatDecodingWholeGivesWrappingOnlyWhenLooping) {
  const int frames = 1000, channels = 2;
  std::vector<float> written = Ramp(frames, channels);
  std::string error;
  ASSERT_TRUE(WavFile::Write16(File("Stereo"), channels, 8000, written, error)) << error;
  // The file is read back as the reference because writing in 16 bits rounds the original values.
  WavData whole;
  ASSERT_TRUE(WavFile::Read(File("Stereo"), whole, error)) << error;

  ClipStream stream(File("Stereo"), error);
  ASSERT_TRUE(stream.ok()) << error;
  EXPECT_EQ(stream.info().frames, frames);
  EXPECT_EQ(stream.info().channels, channels);

  struct Case {
    std::int64_t first, count;
    bool loop;
  };
  // With 1000 frames, reading 20 from 990 gives ten real frames, then ten of silence or, looping,
  // frames 0 to 9. A start at 1500 is already past the end: silence, or frame 500 when looping.
  // The last case passes the end twice.
  for (Case c : {Case{0, 10, false}, Case{990, 20, false}, Case{990, 20, true}, Case{1500, 30, true},
                 Case{1500, 5, false}, Case{3, 2500, true}}) {
    // 99 is outside the sample range, so a frame that Read leaves unwritten is caught.
    std::vector<float> got(static_cast<std::size_t>(c.count * channels), 99.0f);
    stream.Read(c.first, c.count, c.loop, got.data());
    for (std::int64_t f = 0; f < c.count; ++f) {
      std::int64_t at = c.first + f;
      bool inside = c.loop || at < frames;
      std::int64_t src = at % frames;
      for (int ch = 0; ch < channels; ++ch) {
        float want = inside ? whole.samples[static_cast<std::size_t>(src * channels + ch)] : 0.0f;
        ASSERT_FLOAT_EQ(got[static_cast<std::size_t>(f * channels + ch)], want)
            << "first " << c.first << " frame " << f << " loop " << c.loop;
      }
    }
  }
}

// The device's mix of a streamed clip sounds exactly like the same clip held in memory.
TEST_F(ClipStreamTest, TheMixerPlaysAStreamedClipLikeOneInMemory) {
  const int frames = 3000;
  std::vector<float> written = Ramp(frames, 1);
  std::string error;
  ASSERT_TRUE(WavFile::Write16(File("Mono"), 1, 22050, written, error)) << error;
  WavData whole;
  ASSERT_TRUE(WavFile::Read(File("Mono"), whole, error)) << error;

  auto memory = std::make_shared<ClipSamples>();
  memory->frequency = 22050;
  memory->samples = whole.samples;
  auto streamed = std::make_shared<ClipSamples>();
  streamed->frequency = 22050;
  // With no samples to count, a streamed clip has to be told its length.
  streamed->length = frames;
  streamed->stream = std::make_shared<ClipStream>(File("Mono"), error);
  ASSERT_TRUE(streamed->stream->ok()) << error;

  for (bool loop : {false, true}) {
    for (float pitch : {1.0f, 1.5f, 0.7f}) {
      auto a = std::make_shared<Voice>();
      a->data = memory;
      auto b = std::make_shared<Voice>();
      b->data = streamed;
      for (auto& v : {a, b}) {
        v->loop = loop;
        v->pitch = pitch;
        v->position = 2500;  // near the end: the loop wraps inside one call
      }
      std::vector<float> outA(2 * 512), outB(2 * 512);
      // At 44100 Hz a call uses 256 clip frames at pitch 1 and about 179 at 0.7. Four calls
      // therefore pass the 500 frames left at every pitch, and voices without a loop must end.
      for (int call = 0; call < 4; ++call) {
        Mixer::Add(a);
        Mixer::Mix(outA.data(), 512, 44100);
        // Each voice is mixed alone. It keeps its own position while out of the mixer, so the next
        // call carries on from there.
        Mixer::RemoveAll();
        Mixer::Add(b);
        Mixer::Mix(outB.data(), 512, 44100);
        Mixer::RemoveAll();
        for (std::size_t i = 0; i < outA.size(); ++i)
          ASSERT_NEAR(outA[i], outB[i], 1e-6f) << "loop " << loop << " pitch " << pitch << " call " << call;
        EXPECT_EQ(a->done, b->done);
        EXPECT_NEAR(a->position, b->position, 1e-9);
      }
      EXPECT_EQ(a->done, !loop);
    }
  }
}

}  // namespace
