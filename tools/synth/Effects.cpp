// The game's sound effects: jingles for the end of a level, interface sounds and the car's
// sounds (an engine loop whose pitch follows the revs, nitro, crash, coin and landing).
#include <algorithm>
#include <cmath>

#include "Tracks.h"

namespace synth {

namespace {

using Mono = std::vector<float>;

Mono Silence(double seconds) { return Mono(static_cast<std::size_t>(seconds * kRate), 0.0f); }

void Mix(Mono& into, const Mono& voice, double at, double gain) {
  auto start = static_cast<std::size_t>(at * kRate);
  if (into.size() < start + voice.size()) into.resize(start + voice.size(), 0.0f);
  for (std::size_t i = 0; i < voice.size(); ++i) into[start + i] += static_cast<float>(voice[i] * gain);
}

// A room around a one-shot (the tail is kept: the buffer grows by `tail` seconds).
void AddRoom(Mono& m, double amount, double tail) {
  // The buffer must grow before it is copied, so that the reverb also runs through the added
  // silence and its tail has somewhere to go. A tail of 0.6 s adds 26460 samples.
  m.resize(m.size() + static_cast<std::size_t>(tail * kRate), 0.0f);
  Stereo in(m.size());
  in.l = m;
  in.r = m;
  // Both sides get the same input but have different delay lengths, so averaging them below gives
  // a denser mono tail than one side would.
  Stereo wet = Reverb(0.7, 0.45, 0.8).Process(in);
  for (std::size_t i = 0; i < m.size(); ++i) m[i] += static_cast<float>((wet.l[i] + wet.r[i]) * 0.5 * amount);
}

// Peak to `peak`, a short fade at the end so it stops on silence.
void Finish(Mono& m, float peak) {
  // This has to be the last step of a clip, since mixing or reverb after it would change the peak
  // and the ending. A silent buffer skips the scaling, which would divide by zero.
  float p = Peak(m);
  if (p > 0)
    for (float& s : m) s *= peak / p;
  // The fade is 441 samples (10 ms), or the whole clip if that is shorter. It counts back from the
  // end: i = 0 multiplies the last sample by zero.
  std::size_t fade = std::min<std::size_t>(m.size(), kRate / 100);
  for (std::size_t i = 0; i < fade; ++i) m[m.size() - 1 - i] *= static_cast<float>(i) / fade;
}

double T(std::size_t i) { return static_cast<double>(i) / kRate; }

// ---- jingles ------------------------------------------------------------------------------

Mono LevelWin() {
  // The three run notes start at 0.02, 0.12 and 0.22 s, so the chord at 0.32 s falls on the next
  // step of the same 0.1 s grid.
  Mono m = Silence(0.1);
  const double run[] = {60, 64, 67};  // C E G, then the chord
  for (int k = 0; k < 3; ++k)
    Mix(m, RenderVoice(Instrument::Lead, MidiToHz(run[k]), 0.08, 0.9, 1.3, 11 + k), 0.02 + k * 0.1, 0.8);
  for (double n : {60.0, 64.0, 67.0, 72.0}) {
    Mix(m, RenderVoice(Instrument::Lead, MidiToHz(n), 1.0, 0.8, 1.2, 20), 0.32, 0.55);
    Mix(m, RenderVoice(Instrument::Bell, MidiToHz(n + 12), 0.6, 0.6, 1.0, 21), 0.32, 0.35);
  }
  Mix(m, RenderVoice(Instrument::Bass, MidiToHz(36), 1.0, 0.9, 1.0, 22), 0.32, 0.6);
  // The cymbal ignores pitch and length, hence the zeros. Its seed is the only one in this jingle
  // that affects the sound, because the lead, bell and bass voices take none.
  Mix(m, RenderVoice(Instrument::Cymbal, 0, 0, 0.6, 1.0, 23), 0.32, 0.5);
  const double sparkle[] = {79, 84, 88, 91};
  for (int k = 0; k < 4; ++k)
    Mix(m, RenderVoice(Instrument::Bell, MidiToHz(sparkle[k]), 0.1, 0.5, 0.8, 30 + k), 0.45 + k * 0.07, 0.3);
  AddRoom(m, 0.6, 0.6);
  Finish(m, 0.85f);
  return m;
}

// A muted trombone's four sad steps down, the last one wobbling.
Mono Trombone(double note, double held, bool wobble) {
  // The release adds 0.12 * 1.6 s to the held time, so a 0.3 s note lasts about 0.49 s and
  // overlaps the next one, which LevelFail starts 0.42 s later.
  Adsr env{0.03, 0.2, 0.85, 0.12};
  Mono m(static_cast<std::size_t>(env.Length(held) * kRate));
  Osc saw(Wave::Saw), saw2(Wave::Saw, 0.3);
  Svf f;
  double hz = MidiToHz(note);
  for (std::size_t i = 0; i < m.size(); ++i) {
    double t = T(i);
    double e = env.At(t, held);
    // The wobble swings 0.35 of a semitone either way, six times a second, and fades in over the
    // first 0.3 s.
    double vib = wobble ? std::pow(2.0, 0.35 * std::sin(2 * kPi * 6 * t) * std::min(t / 0.3, 1.0) / 12) : 1;
    // `held` must be above zero because it divides here. The pitch ends 0.3 of a semitone low and
    // stays there through the release.
    double slide = std::pow(2.0, -0.3 * std::min(t / held, 1.0) / 12);  // sags a little
    // Half a sine arch moves the cutoff from 450 Hz up to 1750 Hz at mid-note and back to 450 Hz
    // when the note is let go.
    double wah = 450 + 1300 * std::sin(kPi * std::min(t / std::max(held, 0.01), 1.0));
    double s = 0.6 * saw.Next(hz * vib * slide) + 0.4 * saw2.Next(hz * vib * slide * 1.003);
    m[i] = static_cast<float>(f.Low(s, wah, 1.4) * e * 0.6);
  }
  return m;
}

Mono LevelFail() {
  Mono m = Silence(0.05);
  const double notes[] = {67, 66, 65};
  for (int k = 0; k < 3; ++k) Mix(m, Trombone(notes[k], 0.3, false), 0.02 + k * 0.42, 0.9);
  Mix(m, Trombone(64, 1.25, true), 0.02 + 3 * 0.42, 1.0);
  AddRoom(m, 0.45, 0.5);
  Finish(m, 0.85f);
  return m;
}

// Two bright bell strokes a fifth apart.
Mono CheckPoint() {
  Mono m = Silence(0.05);
  auto bell = [](double hz, double length) {
    Mono v(static_cast<std::size_t>(length * kRate));
    double pc = 0, pm = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
      double t = T(i);
      // The modulator runs at 3.5 times the carrier, which gives the uneven overtones of struck
      // metal. Both phases count cycles, not radians.
      pm += hz * 3.5 / kRate;
      pc += hz / kRate;
      // The falling index makes the stroke start bright and settle to nearly a pure sine: 2.2 at
      // the start, about 0.11 after half a second.
      double index = 2.2 * std::exp(-t * 6);
      double s = std::sin(2 * kPi * pc + index * std::sin(2 * kPi * pm));
      v[i] = static_cast<float>(s * std::exp(-t * 4.5) * (1 - std::exp(-t * 2000)) * 0.6);
    }
    return v;
  };
  Mix(m, bell(MidiToHz(84), 0.8), 0.0, 0.8);
  Mix(m, bell(MidiToHz(91), 0.9), 0.09, 0.9);
  AddRoom(m, 0.35, 0.3);
  Finish(m, 0.8f);
  return m;
}

// Three urgent two-tone beeps.
Mono Alert() {
  // The beeps are added straight into this buffer, which does not grow. The last runs from 0.4 to
  // 0.53 s, so more or longer beeps need a longer buffer.
  Mono m = Silence(0.65);
  for (int k = 0; k < 3; ++k) {
    double hz = k % 2 == 0 ? 987.77 : 739.99;
    Osc sq(Wave::Square), tri(Wave::Triangle);
    Svf f;
    auto start = static_cast<std::size_t>(k * 0.2 * kRate);
    auto len = static_cast<std::size_t>(0.13 * kRate);
    for (std::size_t i = 0; i < len; ++i) {
      double t = T(i);
      // The envelope rises over 3 ms and falls to zero over the last 12 ms. Its 0.13 must match
      // the one in `len`, or the beep is cut off or its gain goes negative.
      double e = std::min(t / 0.003, 1.0) * std::min((0.13 - t) / 0.012, 1.0);
      double s = f.Low(0.5 * sq.Next(hz) + 0.5 * tri.Next(hz * 2), 4000);
      m[start + i] += static_cast<float>(s * e * 0.6);
    }
  }
  Finish(m, 0.8f);
  return m;
}

Mono Click() {
  Mono m = Silence(0.07);
  Noise n(5);
  Svf hp;
  double p1 = 0, p2 = 0;
  for (std::size_t i = 0; i < m.size(); ++i) {
    double t = T(i);
    // The pitch falls from 1800 towards 1200 Hz. Adding up the phase sample by sample keeps a
    // moving frequency correct, which multiplying it by t would not.
    p1 += (1200 + 600 * std::exp(-t * 120)) / kRate;
    p2 += 600.0 / kRate;
    double tick = hp.High(n.Next(), 3000) * std::exp(-t * 1500);
    double s = 0.5 * std::sin(2 * kPi * p1) * std::exp(-t * 90) + 0.3 * std::sin(2 * kPi * p2) * std::exp(-t * 60);
    m[i] = static_cast<float>((tick * 0.6 + s) * (1 - std::exp(-t * 8000)));
  }
  Finish(m, 0.7f);
  return m;
}

// ---- car ----------------------------------------------------------------------------------

// Two seconds of a four-cylinder engine at idle. Every part repeats a whole number of times in
// the loop (firing pulses at 40 Hz, a cylinder cycle at 10 Hz, harmonics of 40 Hz), and the
// filters run over the loop twice, so it loops without a click; the car raises its pitch.
Mono EngineLoop() {
  // Changing either number must keep whole cycles in the loop. Here there are 80 pulses, or 20
  // rounds of the four cylinder levels.
  const double seconds = 2.0, firing = 40.0;
  const std::size_t n = static_cast<std::size_t>(seconds * kRate);
  Mono raw(n, 0.0f);
  Noise noise(17);
  const double cylinder[] = {1.0, 0.82, 0.93, 0.78};
  auto pulses = static_cast<int>(seconds * firing);
  auto pulseLen = static_cast<std::size_t>(0.022 * kRate);
  for (int k = 0; k < pulses; ++k) {
    // A firing period is 1102.5 samples. Rounding each start from k, rather than adding a rounded
    // period, keeps the error from building up.
    auto start = static_cast<std::size_t>(std::llround(k * kRate / firing));
    double amp = cylinder[k % 4];
    for (std::size_t i = 0; i < pulseLen; ++i) {
      double u = T(i);
      double burst = std::sin(2 * kPi * 170 * u) * std::exp(-u * 140) + 0.5 * noise.Next() * std::exp(-u * 260);
      // The last pulse ends about 130 samples before the loop does, so the wrap matters only if
      // the pulses are made longer.
      raw[(start + i) % n] += static_cast<float>(burst * amp);
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    double t = T(i);
    double hum = 0;
    // The offset h starts each harmonic at a different phase, so their peaks do not pile up at the
    // start of every firing period.
    for (int h = 1; h <= 6; ++h) hum += std::sin(2 * kPi * firing * h * t + h) / (h * 1.4);
    raw[i] += static_cast<float>(0.35 * hum + 0.15 * std::sin(2 * kPi * firing / 2 * t));
  }
  Mono out(n);
  Svf lp, hp;
  for (int pass = 0; pass < 2; ++pass)
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<float>(hp.High(lp.Low(raw[i], 1800, 0.7), 30));
  // The level is set here rather than with Finish, whose fade to silence would leave a gap at each
  // repeat of the loop.
  float p = Peak(out);
  for (float& s : out) s *= 0.7f / p;
  return out;
}

// A rising rush of air with a roar under it.
Mono Nitro() {
  Mono m = Silence(1.4);
  Noise n(23);
  Svf bp, lp;
  double phase = 0;
  for (std::size_t i = 0; i < m.size(); ++i) {
    double t = T(i);
    // Full level is reached after 80 ms and held to 0.9 s. By the end at 1.4 s the decay is down
    // to about 3%, and Finish fades out the rest.
    double e = std::min(t / 0.08, 1.0) * (t < 0.9 ? 1.0 : std::exp(-(t - 0.9) * 7));
    // The centre climbs evenly in pitch from 500 to 3500 Hz over one second, passing about 1323 Hz
    // halfway.
    double centre = 500 * std::pow(7.0, std::min(t / 1.0, 1.0));
    double x = n.Next();
    double air = bp.Band(x, centre, 1.6) * 1.6;
    double roar = lp.Low(x, 220, 0.8) * 1.2;
    phase += (300 + 600 * std::min(t / 1.0, 1.0)) / kRate;
    double jet = 0.12 * std::sin(2 * kPi * phase);
    m[i] = static_cast<float>((air + roar + jet) * e);
  }
  Finish(m, 0.8f);
  return m;
}

// A heavy thump, a burst of noise, ringing metal and falling debris.
Mono Crash() {
  Mono m = Silence(1.3);
  Noise n(31), debris(37);
  Svf lp;
  double phase = 0;
  static const double metal[] = {317, 541, 829, 1187, 1693, 2411};
  static const double decay[] = {3.5, 4.5, 5.5, 6.5, 8.0, 9.5};
  for (std::size_t i = 0; i < m.size(); ++i) {
    double t = T(i);
    phase += (40 + 35 * std::exp(-t * 14)) / kRate;
    double thump = std::sin(2 * kPi * phase) * std::exp(-t * 8);
    double burst = lp.Low(n.Next(), 300 + 6000 * std::exp(-t * 6), 0.7) * std::exp(-t * 5) * 1.4;
    double ring = 0;
    // Higher partials die away faster, as in struck metal. The offset k makes the sum start away
    // from zero, so the next line eases the ring in to avoid a click.
    for (int k = 0; k < 6; ++k) ring += std::sin(2 * kPi * metal[k] * t + k) * std::exp(-t * decay[k]) * 0.12;
    m[i] = static_cast<float>(0.9 * thump + burst + ring * (1 - std::exp(-t * 500)));
  }
  // Debris: short ticks, thinning out.
  Svf hp;
  for (int k = 0; k < 26; ++k) {
    // The power bends an even spread of 0..1 towards early times: a middle draw of 0.5 lands at
    // about 0.31 s. The latest start is 0.78 s, so `amp` stays positive.
    double at = 0.08 + 0.7 * std::pow((debris.Next() + 1) / 2, 1.6);
    auto start = static_cast<std::size_t>(at * kRate);
    double amp = 0.25 * (1 - at);
    // Each tick draws its noise from the same generator as the start times, so changing the tick
    // length also moves every later tick.
    for (std::size_t i = 0; i < static_cast<std::size_t>(0.006 * kRate) && start + i < m.size(); ++i)
      m[start + i] += static_cast<float>(hp.High(debris.Next(), 2500) * std::exp(-T(i) * 700) * amp);
  }
  Finish(m, 0.85f);
  return m;
}

// The classic two-note coin: B5 then a ringing E6.
Mono Coin() {
  Mono m = Silence(0.5);
  Osc sq(Wave::Square), sparkle(Wave::Sine);
  Svf lp;
  for (std::size_t i = 0; i < m.size(); ++i) {
    double t = T(i);
    // Both oscillators run on through the change of pitch, and the second envelope starts at 1.0
    // where the first left off, so the join does not click.
    bool first = t < 0.075;
    double hz = first ? 987.77 : 1318.51;
    double e = first ? 1.0 : std::exp(-(t - 0.075) * 7);
    double s = lp.Low(sq.Next(hz, 0.5), 7000) * 0.6 + 0.25 * sparkle.Next(hz * 2);
    m[i] = static_cast<float>(s * e * (1 - std::exp(-t * 3000)));
  }
  Finish(m, 0.75f);
  return m;
}

// Tyres and suspension meeting the ground.
Mono Landing() {
  Mono m = Silence(0.55);
  Noise n(41);
  Svf lp, bp;
  double phase = 0;
  for (std::size_t i = 0; i < m.size(); ++i) {
    double t = T(i);
    phase += (45 + 50 * std::exp(-t * 18)) / kRate;
    double thud = std::sin(2 * kPi * phase) * std::exp(-t * 10);
    double x = n.Next();
    double body = lp.Low(x, 150 + 800 * std::exp(-t * 12), 0.7) * std::exp(-t * 14) * 1.2;
    // The clunk comes 30 ms after the thud. It filters the same noise sample as the body, and its
    // filter is not run before then.
    double clunk = t > 0.03 ? bp.Band(x, 420, 3) * std::exp(-(t - 0.03) * 40) * 0.8 : 0;
    m[i] = static_cast<float>((thud + body + clunk) * (1 - std::exp(-t * 2000)));
  }
  Finish(m, 0.85f);
  return m;
}

}  // namespace

// Each call renders all the clips again. They share no state and their seeds are fixed, so the
// order here sets only the order of the result.
std::vector<Effect> RenderEffects() {
  return {
      {"Sounds/LevelWin", LevelWin()},   {"Sounds/LevelFail", LevelFail()}, {"Sounds/CheckPoint", CheckPoint()},
      {"Sounds/Alert", Alert()},         {"Sounds/sfx_click", Click()},     {"Sounds/Engine", EngineLoop()},
      {"Sounds/Nitro", Nitro()},         {"Sounds/Crash", Crash()},         {"Sounds/Coin", Coin()},
      {"Sounds/Landing", Landing()},
  };
}

}  // namespace synth
