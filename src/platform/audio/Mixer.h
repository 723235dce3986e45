#pragma once
// The voices being played and the mixing of them into the device's stream. Each playing clip
// is one voice; the device's callback resamples every voice (for its pitch and the clip's
// rate), scales it by its gain and the listener volume and sums them. Without a device the
// sources advance their voices themselves, once per frame.
//
// Voice fields are shared with the audio thread: touch them only while holding Mixer::Lock().
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/AudioClip.h"

struct Voice {
  std::shared_ptr<const ClipSamples> data;
  double position = 0;  // in frames of the clip
  float gain = 1;       // source volume x spatial attenuation x one-shot scale (0 when muted)
  float pitch = 1;
  bool loop = false;
  bool paused = false;
  bool done = false;    // reached the end of a clip that does not loop
  std::vector<float> window;  // device thread: the frames just read from a streamed clip

  // Moves the play position on by `seconds` of the clip at this voice's pitch.
  void Advance(double seconds);
  double Seconds() const;
};

class Mixer {
 public:
  static std::mutex& Lock();
  // Voices are mixed only while a device is open; without one they are never registered.
  static void Add(const std::shared_ptr<Voice>& voice);
  static void Remove(const std::shared_ptr<Voice>& voice);
  static void RemoveAll();
  // Fills `frames` stereo frames of `out` (device thread); `outputRate` is the device rate.
  static void Mix(float* out, int frames, int outputRate);
};
