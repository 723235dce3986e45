#pragma once
// Small building blocks for the clip generator: band-limited oscillators, envelopes, a
// state-variable filter, seeded noise and a stereo reverb and delay. Everything is
// deterministic: the same build writes the same files.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace synth {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

inline double MidiToHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// Seeded white noise in -1..1 (xorshift).
class Noise {
 public:
  explicit Noise(std::uint32_t seed = 0x9E3779B9u) : s_(seed ? seed : 1) {}
  float Next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return static_cast<float>(s_) / 2147483648.0f - 1.0f;
  }

 private:
  std::uint32_t s_;
};

// PolyBLEP correction for a discontinuity at phase 0 (t in 0..1, dt the phase step).
inline double PolyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

enum class Wave { Sine, Saw, Square, Triangle };

// One oscillator with a free-running phase; `Next(freq)` gives the next sample.
class Osc {
 public:
  explicit Osc(Wave w = Wave::Sine, double phase = 0) : wave_(w), phase_(phase) {}
  double Next(double freq, double pulseWidth = 0.5) {
    double dt = freq / kRate;
    double t = phase_;
    double v = 0;
    switch (wave_) {
      case Wave::Sine: v = std::sin(2 * kPi * t); break;
      case Wave::Saw: v = 2 * t - 1 - PolyBlep(t, dt); break;
      case Wave::Square: {
        v = t < pulseWidth ? 1.0 : -1.0;
        v += PolyBlep(t, dt);
        double t2 = t + (1 - pulseWidth);
        t2 -= std::floor(t2);
        v -= PolyBlep(t2, dt);
        v -= 2 * pulseWidth - 1;  // a narrow pulse is not centred on zero
        break;
      }
      case Wave::Triangle: v = 1 - 4 * std::fabs(t - 0.5); break;
    }
    phase_ += dt;
    phase_ -= std::floor(phase_);
    return v;
  }

 private:
  Wave wave_;
  double phase_;
};

// Attack (linear), decay to sustain and release (both exponential), in seconds.
struct Adsr {
  double attack = 0.01, decay = 0.1, sustain = 0.7, release = 0.2;
  // Level at time t of a note held for `held` seconds.
  double At(double t, double held) const {
    auto holdLevel = [&](double u) {
      if (u < attack) return attack > 0 ? u / attack : 1.0;
      double d = u - attack;
      return sustain + (1 - sustain) * std::exp(-d / std::max(decay, 1e-4) * 3.0);
    };
    if (t < held) return holdLevel(t);
    double r = t - held;
    return holdLevel(held) * std::exp(-r / std::max(release, 1e-4) * 4.0);
  }
  double Length(double held) const { return held + release * 1.6; }  // -55 dB tail
};

// Zero-delay-feedback state-variable filter (lowpass, bandpass, highpass from one state).
class Svf {
 public:
  struct Out {
    double low, band, high;
  };
  Out Process(double x, double cutoff, double q) {
    cutoff = std::clamp(cutoff, 20.0, kRate * 0.45);
    double g = std::tan(kPi * cutoff / kRate);
    double k = 1.0 / std::max(q, 0.3);
    double a1 = 1.0 / (1.0 + g * (g + k));
    double v3 = x - ic2_;
    double v1 = a1 * ic1_ + g * a1 * v3;
    double v2 = ic2_ + g * v1;
    ic1_ = 2 * v1 - ic1_;
    ic2_ = 2 * v2 - ic2_;
    return {v2, v1, x - k * v1 - v2};
  }
  double Low(double x, double cutoff, double q = 0.707) { return Process(x, cutoff, q).low; }
  double Band(double x, double cutoff, double q = 0.707) { return Process(x, cutoff, q).band; }
  double High(double x, double cutoff, double q = 0.707) { return Process(x, cutoff, q).high; }

 private:
  double ic1_ = 0, ic2_ = 0;
};

// A stereo sample buffer.
struct Stereo {
  std::vector<float> l, r;
  explicit Stereo(std::size_t n = 0) : l(n, 0.0f), r(n, 0.0f) {}
  std::size_t size() const { return l.size(); }
  void Add(std::size_t i, double v, double pan) {  // pan -1..1, equal power
    double a = (pan + 1) * kPi / 4;
    l[i] += static_cast<float>(v * std::cos(a));
    r[i] += static_cast<float>(v * std::sin(a));
  }
};

// A reverb of parallel combs and serial allpasses per side (Schroeder/Moorer shape).
class Reverb {
 public:
  explicit Reverb(double size = 1.0, double damping = 0.35, double feedback = 0.82) {
    static const int combs[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static const int alls[] = {556, 441, 341, 225};
    for (int side = 0; side < 2; ++side) {
      for (int c : combs) comb_[side].push_back(Line(static_cast<int>((c + side * 23) * size)));
      for (int a : alls) all_[side].push_back(Line(a + side * 23));
    }
    damping_ = damping;
    feedback_ = feedback;
  }
  // In-place over the whole buffer; `passes` > 1 runs it again to reach a steady state, so a
  // looping buffer's tail flows into its head.
  Stereo Process(const Stereo& in, int passes = 1) {
    Stereo out(in.size());
    for (int p = 0; p < passes; ++p)
      for (std::size_t i = 0; i < in.size(); ++i) {
        out.l[i] = static_cast<float>(Side(0, in.l[i]));
        out.r[i] = static_cast<float>(Side(1, in.r[i]));
      }
    return out;
  }

 private:
  struct Line {
    std::vector<double> buf;
    std::size_t at = 0;
    double store = 0;
    explicit Line(int n) : buf(static_cast<std::size_t>(std::max(n, 1)), 0.0) {}
  };
  double Side(int side, double x) {
    double in = x * 0.015;
    double sum = 0;
    for (Line& c : comb_[side]) {
      double y = c.buf[c.at];
      c.store = y * (1 - damping_) + c.store * damping_;
      c.buf[c.at] = in + c.store * feedback_;
      c.at = (c.at + 1) % c.buf.size();
      sum += y;
    }
    for (Line& a : all_[side]) {
      double b = a.buf[a.at];
      double y = -sum + b;
      a.buf[a.at] = sum + b * 0.5;
      a.at = (a.at + 1) % a.buf.size();
      sum = y;
    }
    return sum;
  }
  std::vector<Line> comb_[2], all_[2];
  double damping_, feedback_;
};

// Ping-pong delay with a darkening feedback path.
inline Stereo PingPong(const Stereo& in, double seconds, double feedback, int passes = 1) {
  auto n = static_cast<std::size_t>(seconds * kRate);
  std::vector<double> bl(n, 0.0), br(n, 0.0);
  std::size_t at = 0;
  Svf toneL, toneR;
  Stereo out(in.size());
  for (int p = 0; p < passes; ++p)
    for (std::size_t i = 0; i < in.size(); ++i) {
      double dl = bl[at], dr = br[at];
      bl[at] = toneL.Low(in.l[i] + in.r[i] * 0.5 + dr * feedback, 4500);
      br[at] = toneR.Low(dl * feedback, 4500);
      at = (at + 1) % n;
      out.l[i] = static_cast<float>(dl);
      out.r[i] = static_cast<float>(dr);
    }
  return out;
}

// Largest absolute sample.
inline float Peak(const std::vector<float>& v) {
  float p = 0;
  for (float s : v) p = std::max(p, std::fabs(s));
  return p;
}

}  // namespace synth
