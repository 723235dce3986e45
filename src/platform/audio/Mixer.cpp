#include "platform/audio/Mixer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audio/AudioListener.h"
#include "platform/audio/ClipStream.h"

namespace {

std::vector<std::shared_ptr<Voice>>& Voices() {
  static std::vector<std::shared_ptr<Voice>> voices;
  return voices;
}

// The frames one mix call may touch: the whole clip in memory, or a window read from the file.
struct Frames {
  const float* values = nullptr;
  int channels = 1;
  std::int64_t first = 0;   // clip frame of values[0] (a window starts anywhere)
  std::int64_t count = 0;   // frames in values
  std::int64_t frames = 0;  // frames in the clip
  bool wrap = false;        // in-memory looping clips wrap; windows are read already wrapped
};

// Sample `frame` of channel `ch`, wrapping for loops and silent past the end.
float SampleAt(const Frames& f, std::int64_t frame, int ch) {
  if (f.wrap && frame >= f.frames) frame %= f.frames;
  std::int64_t at = frame - f.first;
  if (at < 0 || at >= f.count) return 0;
  return f.values[static_cast<std::size_t>(at * f.channels + std::min(ch, f.channels - 1))];
}

Frames FramesFor(Voice& v, int count, double step) {
  const ClipSamples& d = *v.data;
  Frames f;
  f.channels = d.channels;
  f.frames = d.frames();
  if (!d.stream) {
    f.values = d.samples.data();
    f.count = static_cast<std::int64_t>(d.samples.size()) / std::max(d.channels, 1);
    f.wrap = v.loop && f.frames > 0;
    return f;
  }
  // Enough for this call at this pitch, plus the neighbour the interpolation reads.
  f.first = static_cast<std::int64_t>(v.position);
  f.count = static_cast<std::int64_t>(static_cast<double>(count) * step) + 3;
  v.window.resize(static_cast<std::size_t>(f.count * d.channels));
  d.stream->Read(f.first, f.count, v.loop, v.window.data());
  f.values = v.window.data();
  return f;
}

void MixVoice(Voice& v, float* out, int count, int outputRate, float master) {
  const ClipSamples& d = *v.data;
  std::int64_t frames = d.frames();
  if (frames == 0 || v.pitch <= 0) return;
  double step = static_cast<double>(v.pitch) * d.frequency / outputRate;
  float gain = v.gain * master;
  Frames f = FramesFor(v, count, step);
  // Positions run on past the end of a loop within one call (the window was read wrapped, the
  // in-memory clip wraps in SampleAt) and are folded back afterwards.
  double position = v.position;
  for (int i = 0; i < count; ++i) {
    auto idx = static_cast<std::int64_t>(position);
    auto frac = static_cast<float>(position - static_cast<double>(idx));
    for (int ch = 0; ch < 2; ++ch) {
      float a = SampleAt(f, idx, ch);
      float b = SampleAt(f, idx + 1, ch);
      out[i * 2 + ch] += (a + (b - a) * frac) * gain;
    }
    position += step;
    if (!v.loop && position >= static_cast<double>(frames)) {
      v.done = true;
      v.position = 0;
      return;
    }
  }
  v.position = position >= static_cast<double>(frames) ? std::fmod(position, static_cast<double>(frames)) : position;
}

}  // namespace

void Voice::Advance(double seconds) {
  if (!data || paused || done || pitch <= 0 || seconds <= 0) return;
  auto frames = static_cast<double>(data->frames());
  if (frames <= 0) {
    done = !loop;
    return;
  }
  position += seconds * pitch * data->frequency;
  if (position >= frames) {
    if (loop) {
      position = std::fmod(position, frames);
    } else {
      done = true;
      position = 0;
    }
  }
}

double Voice::Seconds() const { return data && data->frequency > 0 ? position / data->frequency : 0; }

std::mutex& Mixer::Lock() {
  static std::mutex mutex;
  return mutex;
}

void Mixer::Add(const std::shared_ptr<Voice>& voice) {
  std::lock_guard lock(Lock());
  auto& voices = Voices();
  if (std::find(voices.begin(), voices.end(), voice) == voices.end()) voices.push_back(voice);
}

void Mixer::Remove(const std::shared_ptr<Voice>& voice) {
  std::lock_guard lock(Lock());
  auto& voices = Voices();
  voices.erase(std::remove(voices.begin(), voices.end(), voice), voices.end());
}

void Mixer::RemoveAll() {
  std::lock_guard lock(Lock());
  Voices().clear();
}

void Mixer::Mix(float* out, int frames, int outputRate) {
  std::fill(out, out + frames * 2, 0.0f);
  if (AudioListener::pause()) return;
  float master = AudioListener::volume();
  std::lock_guard lock(Lock());
  for (auto& v : Voices())
    if (v->data && !v->paused && !v->done) MixVoice(*v, out, frames, outputRate, master);
  for (int i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}
