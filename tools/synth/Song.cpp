/*
 * Turns a song's note lists into a stereo buffer that loops without a seam. RenderSong has
 * RenderVoice synthesize each note as a mono voice, then adds it at its beat to a dry mix and to
 * the reverb and delay sends, wrapping whatever runs past the end back to the start. The echoes
 * are rendered first because they also feed the reverb; both are then added to the dry mix, and
 * Master can set the final level. Voices keep no state between notes, so the seed passed in is the
 * only thing that varies otherwise equal notes.
 */
#include "Song.h"

#include <algorithm>
#include <cmath>

namespace synth {

namespace {

using Voice = std::vector<float>;

// Negative times give zero samples; without the clamp the cast to an unsigned size would be
// undefined.
std::size_t Samples(double seconds) { return static_cast<std::size_t>(std::max(0.0, seconds) * kRate); }

// ---- tonal instruments --------------------------------------------------------------------

// Three detuned saws and a soft sine, opening slowly: the chord bed.
Voice Pad(double hz, double held, double vel, double bright, unsigned seed) {
  Adsr env{0.35, 0.8, 0.75, 0.9};
  Voice out(Samples(env.Length(held)));
  Noise n(seed);
  // Random start phases, mapped from -1..1 to 0..1, keep the three saws from starting in step, and
  // the seed makes each pad note beat differently.
  Osc a(Wave::Saw, (n.Next() + 1) / 2), b(Wave::Saw, (n.Next() + 1) / 2), c(Wave::Saw, (n.Next() + 1) / 2);
  Osc sub(Wave::Sine);
  Svf f1, f2;
  // Eight cents, a factor of about 1.0046: around a 440 Hz note the outer saws sit near 442 and
  // 438 Hz.
  const double detune = std::pow(2.0, 8.0 / 1200.0);
  for (std::size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double e = env.At(t, held);
    double wobble = 1 + 0.0015 * std::sin(2 * kPi * 0.3 * t);
    double s = (a.Next(hz * wobble) + b.Next(hz * detune) + c.Next(hz / detune)) / 3 + 0.35 * sub.Next(hz);
    // The cutoff follows the envelope, from 1100 Hz up to 2700 Hz at the peak, before `bright`
    // scales it. Two filters in series double the steepness of the slope.
    double cutoff = (1100 + 1600 * e) * bright;
    s = f2.Low(f1.Low(s, cutoff, 0.6), cutoff, 0.6);
    out[i] = static_cast<float>(s * e * vel * 0.55);
  }
  return out;
}

// Saw over a sine, with a filter that snaps open on each note.
Voice Bass(double hz, double held, double vel, double bright) {
  Adsr env{0.004, 0.3, 0.55, 0.07};
  Voice out(Samples(env.Length(held)));
  Osc saw(Wave::Saw), sine(Wave::Sine);
  Svf f;
  for (std::size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double e = env.At(t, held);
    // The cutoff drops from 1460 Hz to about 690 Hz after 0.1 s and on towards 160 Hz. The sine is
    // added after the filter, so the fundamental stays when the saw goes dull.
    double cutoff = (160 + 1300 * std::exp(-t * 9)) * bright;
    double s = f.Low(0.7 * saw.Next(hz), cutoff, 0.9) + 0.6 * sine.Next(hz);
    // Saturating before the envelope and velocity are applied gives loud and soft notes the same
    // amount of drive.
    out[i] = static_cast<float>(std::tanh(s * 1.3) * e * vel * 0.8);
  }
  return out;
}

// Two pulses and a saw with delayed vibrato: the singing lead.
Voice Lead(double hz, double held, double vel, double bright) {
  Adsr env{0.015, 0.35, 0.7, 0.22};
  Voice out(Samples(env.Length(held)));
  Osc p1(Wave::Square), p2(Wave::Square, 0.37), saw(Wave::Saw, 0.2);
  Svf f;
  for (std::size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double e = env.At(t, held);
    // Vibrato waits 0.18 s and reaches its full 0.18 of a semitone at 0.48 s, so quick notes stay
    // straight.
    double depth = 0.18 * std::clamp((t - 0.18) / 0.3, 0.0, 1.0);
    double vib = std::pow(2.0, depth * std::sin(2 * kPi * 5.4 * t) / 12.0);
    double f0 = hz * vib;
    double s = 0.4 * p1.Next(f0, 0.32) + 0.3 * p2.Next(f0 * 1.004, 0.45) + 0.3 * saw.Next(f0 * 0.997);
    double cutoff = (2300 + 2600 * e) * bright;
    s = f.Low(s, cutoff, 0.8);
    out[i] = static_cast<float>(s * e * vel * 0.5);
  }
  return out;
}

// A short plucked saw for arpeggios.
Voice Pluck(double hz, double held, double vel, double bright) {
  // With zero sustain the note dies away by itself, so holding it past 0.4 s would add only
  // near-silence. The cap must be the same in the buffer length and in At, or the release would
  // not fit the buffer.
  Adsr env{0.002, 0.22, 0.0, 0.12};
  Voice out(Samples(env.Length(std::min(held, 0.4))));
  Osc saw(Wave::Saw), sq(Wave::Square, 0.25);
  Svf f;
  for (std::size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double e = env.At(t, std::min(held, 0.4));
    double cutoff = (600 + 5500 * std::exp(-t * 14)) * bright;
    double s = f.Low(0.6 * saw.Next(hz) + 0.4 * sq.Next(hz * 2.0, 0.5), cutoff, 1.1);
    out[i] = static_cast<float>(s * e * vel * 0.5);
  }
  return out;
}

// A soft electric-piano bell: 1:1 frequency modulation with a decaying index.
Voice Bell(double hz, double held, double vel, double bright) {
  Adsr env{0.003, 1.2, 0.15, 0.6};
  Voice out(Samples(env.Length(held)));
  double pc = 0, pm = 0, pt = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double e = env.At(t, held);
    // The index falls from 2.2 towards 0.4, so the strike is bright and the ring mellow.
    // Brightness scales the modulation here because this voice has no filter.
    double index = (0.4 + 1.8 * std::exp(-t * 4)) * bright;
    pm += hz / kRate;
    pt += hz * 14.0 / kRate;
    double mod = std::sin(2 * kPi * pm) * index;
    double tine = 0.12 * std::sin(2 * kPi * pt) * std::exp(-t * 30);
    pc += hz / kRate;
    double s = std::sin(2 * kPi * pc + mod) + tine;
    out[i] = static_cast<float>(s * e * vel * 0.45);
  }
  return out;
}

// ---- drums --------------------------------------------------------------------------------

Voice Kick(double vel) {
  Voice out(Samples(0.45));
  double phase = 0;
  // The seed is fixed, so kicks differ only in level.
  Noise n(7);
  for (std::size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    // The pitch drops from 141 Hz towards 46 Hz within a fraction of a second, which gives the
    // punch.
    double f = 46 + 95 * std::exp(-t * 34);
    phase += f / kRate;
    double body = std::sin(2 * kPi * phase) * std::exp(-t * 10.5);
    double click = n.Next() * std::exp(-t * 400) * 0.3 * (1 - std::exp(-t * 3000));
    out[i] = static_cast<float>(std::tanh((body + click) * 1.15) * vel * 0.9);
  }
  return out;
}

Voice Snare(double vel, unsigned seed) {
  Voice out(Samples(0.3));
  Noise n(seed);
  Svf bp, hp;
  double phase = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    // The tone slides from 190 to 160 Hz over the first 50 ms and then holds.
    phase += (190 - 30 * std::min(t * 20, 1.0)) / kRate;
    double tone = std::sin(2 * kPi * phase) * std::exp(-t * 28) * 0.9;
    double noise = bp.Band(n.Next(), 2600, 0.7) * std::exp(-t * 16) * 3.2;
    double s = hp.High(tone + noise, 120) * (1 - std::exp(-t * 6000));
    out[i] = static_cast<float>(s * vel * 0.7);
  }
  return out;
}

Voice Clap(double vel, unsigned seed) {
  Voice out(Samples(0.35));
  Noise n(seed);
  Svf bp;
  for (std::size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double burst = 0;
    // Three strokes 11 ms apart imitate several hands. Taking the maximum instead of the sum keeps
    // them equally loud, and the tail fills the gaps and takes over after the last.
    for (int k = 0; k < 3; ++k) {
      double u = t - k * 0.011;
      if (u >= 0) burst = std::max(burst, std::exp(-u * 140));
    }
    double tail = std::exp(-t * 12) * 0.5;
    double s = bp.Band(n.Next(), 1300, 1.2) * std::max(burst, tail) * 8.0 * (1 - std::exp(-t * 6000));
    out[i] = static_cast<float>(s * vel * 0.6);
  }
  return out;
}

// `decay` is a rate per second and must suit `length`, where the sound is simply cut: the closed
// hat is down to about 0.7% there, the open one to about 3%.
Voice Hat(double vel, double decay, double length, unsigned seed) {
  Voice out(Samples(length));
  Noise n(seed);
  Svf hp, bp;
  for (std::size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double x = n.Next();
    double s = hp.High(x, 7000, 0.8) * 0.7 + bp.Band(x, 10500, 2.0) * 0.5;
    out[i] = static_cast<float>(s * std::exp(-t * decay) * (1 - std::exp(-t * 6000)) * vel * 0.95);
  }
  return out;
}

Voice Cymbal(double vel, unsigned seed) {
  Voice out(Samples(2.2));
  Noise n(seed);
  Svf hp;
  static const double partials[] = {3150, 4270, 5930, 7210};
  for (std::size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double ring = 0;
    for (double p : partials) ring += std::sin(2 * kPi * p * t) * 0.06;
    double s = hp.High(n.Next(), 5000, 0.7) * 0.6 + ring;
    double e = std::exp(-t * 2.2) * (1 - std::exp(-t * 800));
    out[i] = static_cast<float>(s * e * vel * 1.0);
  }
  return out;
}

}  // namespace

// The result is usually longer than `held`, as it includes the release. Drums ignore `hz`, `held`
// and `bright` and have fixed lengths; only the pad, snare, clap, hats and cymbal use the seed.
std::vector<float> RenderVoice(Instrument instrument, double hz, double held, double vel, double bright,
                               unsigned seed) {
  switch (instrument) {
    case Instrument::Pad: return Pad(hz, held, vel, bright, seed);
    case Instrument::Bass: return Bass(hz, held, vel, bright);
    case Instrument::Lead: return Lead(hz, held, vel, bright);
    case Instrument::Pluck: return Pluck(hz, held, vel, bright);
    case Instrument::Bell: return Bell(hz, held, vel, bright);
    case Instrument::Kick: return Kick(vel);
    case Instrument::Snare: return Snare(vel, seed);
    case Instrument::Clap: return Clap(vel, seed);
    case Instrument::HatClosed: return Hat(vel, 55, 0.09, seed);
    case Instrument::HatOpen: return Hat(vel, 9, 0.4, seed);
    case Instrument::Cymbal: return Cymbal(vel, seed);
  }
  return {};
}

// Eight bars of four beats at half a second each make 16 s, or 705600 samples.
std::size_t Song::LoopSamples() const {
  return static_cast<std::size_t>(std::llround(bars * beatsPerBar * SecondsPerBeat() * kRate));
}

// The loop and the delay time must each come to at least one sample, as both are used as a
// modulus.
Stereo RenderSong(const Song& song, bool master) {
  const std::size_t loop = song.LoopSamples();
  Stereo dry(loop), reverbBus(loop), delayBus(loop);
  unsigned seed = 1;
  for (const Part& part : song.parts) {
    // Only pad notes draw from this. Seeding from the note count makes the spread repeat on every
    // render, but adding a note changes it for the whole part.
    Noise spread(977u + static_cast<unsigned>(part.notes.size()));
    for (const Note& note : part.notes) {
      double held = note.length * song.SecondsPerBeat();
      // Seeds count up across all parts in order, so inserting a note changes the noise in every
      // later one.
      auto voice = RenderVoice(part.instrument, MidiToHz(note.pitch), held, note.velocity, part.brightness, seed++);
      double pan = part.pan;
      if (part.instrument == Instrument::Pad) pan = std::clamp(pan + 0.45 * spread.Next(), -1.0, 1.0);
      // The start comes straight from the beat, not from the previous note, so rounding does not
      // accumulate.
      auto start = static_cast<std::size_t>(std::llround(note.beat * song.SecondsPerBeat() * kRate));
      for (std::size_t i = 0; i < voice.size(); ++i) {
        std::size_t at = (start + i) % loop;  // tails fold onto the start
        double v = voice[i] * part.gain;
        dry.Add(at, v, pan);
        if (part.reverbSend > 0) reverbBus.Add(at, v * part.reverbSend, pan);
        if (part.delaySend > 0) delayBus.Add(at, v * part.delaySend, pan);
      }
    }
  }
  // Two passes over the loop: the second starts with the effect state the loop's end left.
  Stereo echoes = PingPong(delayBus, song.delayBeats * song.SecondsPerBeat(), song.delayFeedback, 2);
  // This must happen before the reverb runs, so that the echoes get a tail of their own.
  for (std::size_t i = 0; i < loop; ++i) {
    reverbBus.l[i] += echoes.l[i] * 0.3f;
    reverbBus.r[i] += echoes.r[i] * 0.3f;
  }
  Stereo wet = Reverb(1.0, 0.3, 0.84).Process(reverbBus, 2);
  for (std::size_t i = 0; i < loop; ++i) {
    dry.l[i] += echoes.l[i] * 0.55f + wet.l[i] * static_cast<float>(song.reverbMix);
    dry.r[i] += echoes.r[i] * 0.55f + wet.r[i] * static_cast<float>(song.reverbMix);
  }
  // Without mastering, the plain sum is returned and its samples may go beyond -1..1.
  if (master) Master(dry, 0.78f, 0.93f);
  return dry;
}

void Master(Stereo& mix, float target, float ceiling) {
  // Scale by a high percentile rather than the single loudest sample, so one drum hit does not
  // make the whole track quiet; the soft knee takes care of the few samples above it.
  std::vector<float> mags;
  mags.reserve(mix.size() * 2);
  for (std::size_t i = 0; i < mix.size(); ++i) {
    mags.push_back(std::fabs(mix.l[i]));
    mags.push_back(std::fabs(mix.r[i]));
  }
  if (mags.empty()) return;
  // The index is always below the size: 2000 values give 1998. Both channels share the list and
  // hence one scale, which keeps the stereo balance.
  auto nth = mags.begin() + static_cast<std::ptrdiff_t>(mags.size() * 999 / 1000);
  std::nth_element(mags.begin(), nth, mags.end());
  // The floor avoids a division by zero when the mix is silent.
  float reference = std::max(*nth, 1e-6f);
  float scale = target / reference;
  const float knee = target * 0.9f;
  auto shape = [&](float x) {
    float a = std::fabs(x * scale);
    // `ceiling` must be above the knee, here 0.702. The curve leaves the knee at the same slope,
    // so there is no corner, and never passes the ceiling: a scaled 1.0 comes out near 0.90 with a
    // ceiling of 0.93.
    if (a > knee) a = knee + (ceiling - knee) * std::tanh((a - knee) / (ceiling - knee));
    return std::copysign(a, x);
  };
  for (std::size_t i = 0; i < mix.size(); ++i) {
    mix.l[i] = shape(mix.l[i]);
    mix.r[i] = shape(mix.r[i]);
  }
}

}  // namespace synth
