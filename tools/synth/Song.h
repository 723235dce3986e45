#pragma once
// A looped song: parts of notes on a beat grid, each played by one instrument, mixed into a
// stereo buffer that is exactly `bars` long. Notes and effect tails that run past the end are
// folded back onto the start, so the file loops without a seam.
#include <string>
#include <vector>

#include "Dsp.h"

namespace synth {

enum class Instrument { Pad, Bass, Lead, Pluck, Bell, Kick, Snare, Clap, HatClosed, HatOpen, Cymbal };

struct Note {
  double beat = 0;    // start, in beats from the song's start
  double length = 1;  // held for, in beats
  double pitch = 60;  // MIDI note number (drums ignore it)
  double velocity = 1;
};

struct Part {
  Instrument instrument = Instrument::Pad;
  std::vector<Note> notes;
  double gain = 1;
  double pan = 0;          // -1 left .. 1 right
  double reverbSend = 0;
  double delaySend = 0;
  double brightness = 1;   // scales the instrument's filter cutoff
};

struct Song {
  double bpm = 120;
  int bars = 16;
  int beatsPerBar = 4;
  double delayBeats = 0.75;  // ping-pong delay time
  double delayFeedback = 0.35;
  double reverbMix = 1.0;
  std::vector<Part> parts;

  double SecondsPerBeat() const { return 60.0 / bpm; }
  std::size_t LoopSamples() const;
};

// Renders the song to a seamless loop, limited to a peak just under full scale (or left as
// mixed, for looking at one part's level).
Stereo RenderSong(const Song& song, bool master = true);

// One instrument note, mono, at full velocity scale; used by the effects too.
std::vector<float> RenderVoice(Instrument instrument, double hz, double heldSeconds, double velocity,
                               double brightness, unsigned seed);

// Keeps peaks under `ceiling` with a soft knee after scaling the loudest part to `target`.
void Master(Stereo& mix, float target, float ceiling);

}  // namespace synth
