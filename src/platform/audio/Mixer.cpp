#include "platform/audio/Mixer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audio/AudioListener.h"

namespace {

std::vector<std::shared_ptr<Voice>>& Voices() {
  static std::vector<std::shared_ptr<Voice>> voices;
  return voices;
}

// Sample `frame` of channel `ch`, wrapping for loops and silent past the end.
float SampleAt(const ClipSamples& d, std::int64_t frame, int ch, std::int64_t frames, bool loop) {
  if (frame >= frames) {
    if (!loop || frames == 0) return 0;
    frame %= frames;
  }
  return d.samples[static_cast<std::size_t>(frame * d.channels + std::min(ch, d.channels - 1))];
}

void MixVoice(Voice& v, float* out, int count, int outputRate, float master) {
  const ClipSamples& d = *v.data;
  std::int64_t frames = d.frames();
  if (frames == 0 || v.pitch <= 0) return;
  double step = static_cast<double>(v.pitch) * d.frequency / outputRate;
  float gain = v.gain * master;
  for (int i = 0; i < count; ++i) {
    auto idx = static_cast<std::int64_t>(v.position);
    auto frac = static_cast<float>(v.position - static_cast<double>(idx));
    for (int ch = 0; ch < 2; ++ch) {
      float a = SampleAt(d, idx, ch, frames, v.loop);
      float b = SampleAt(d, idx + 1, ch, frames, v.loop);
      out[i * 2 + ch] += (a + (b - a) * frac) * gain;
    }
    v.position += step;
    if (v.position >= static_cast<double>(frames)) {
      if (!v.loop) {
        v.done = true;
        v.position = 0;
        return;
      }
      v.position = std::fmod(v.position, static_cast<double>(frames));
    }
  }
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
