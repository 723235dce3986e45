// The two music loops: a warm mid-tempo menu theme in A minor / C major and a driving
// gameplay track in E minor. Each is written bar by bar from a chord chart, bass and drum
// patterns and hand-written melodies.
#include "Tracks.h"

#include <map>
#include <sstream>
#include <stdexcept>

namespace synth {

namespace {

struct Chord {
  std::vector<double> voicing;  // pad notes
  double root;                  // bass note
};

const std::map<std::string, Chord>& Chords() {
  static const std::map<std::string, Chord> chords = {
      {"Am", {{57, 60, 64, 67}, 33}},  // Am7
      {"F", {{53, 57, 60, 64}, 29}},   // Fmaj7
      {"C", {{55, 60, 64, 67}, 36}},
      {"G", {{55, 59, 62, 69}, 31}},   // Gadd9
      {"Em", {{52, 55, 59, 62}, 28}},  // Em7
      {"E7", {{52, 56, 59, 62}, 28}},
      {"D", {{54, 57, 62, 66}, 38}},
  };
  return chords;
}

const Chord& ChordOf(const std::string& name) {
  auto it = Chords().find(name);
  if (it == Chords().end()) throw std::runtime_error("unknown chord " + name);
  return it->second;
}

// "C#5" -> 73.
double NoteNumber(const std::string& name) {
  static const int semis[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (name.empty() || name[0] < 'A' || name[0] > 'G') throw std::runtime_error("bad note " + name);
  int semi = semis[name[0] - 'A'];
  std::size_t at = 1;
  if (at < name.size() && name[at] == '#') { ++semi; ++at; }
  else if (at < name.size() && name[at] == 'b') { --semi; ++at; }
  int octave = std::stoi(name.substr(at));
  return 12.0 * (octave + 1) + semi;
}

class Writer {
 public:
  explicit Writer(Song& song) : song_(song) {}

  double Beat(int bar) const { return static_cast<double>(bar) * song_.beatsPerBar; }

  // Notes as "E5:2 r:1 G5:1 ..." with lengths in eighths; "|" is ignored (bar lines).
  void Melody(Part& part, int bar, const std::string& text, double velocity, double transpose = 0) {
    std::istringstream in(text);
    std::string token;
    double at = Beat(bar);
    while (in >> token) {
      if (token == "|") continue;
      auto colon = token.find(':');
      double eighths = colon == std::string::npos ? 1 : std::stod(token.substr(colon + 1));
      std::string name = token.substr(0, colon);
      double beats = eighths / 2;
      if (name != "r") part.notes.push_back({at, beats * 0.92, NoteNumber(name) + transpose, velocity});
      at += beats;
    }
  }

  void Pads(Part& part, int bar, const std::vector<std::string>& chart, double velocity) {
    for (std::size_t i = 0; i < chart.size(); ++i)
      for (double n : ChordOf(chart[i]).voicing)
        part.notes.push_back({Beat(bar + static_cast<int>(i)), song_.beatsPerBar * 0.98, n, velocity});
  }

  // A bass line per bar: (offset in eighths, length in eighths, semitones above the root).
  struct Step {
    double at, length, interval;
  };
  void BassLine(Part& part, int bar, const std::vector<std::string>& chart, const std::vector<Step>& steps,
                double velocity) {
    for (std::size_t i = 0; i < chart.size(); ++i) {
      double root = ChordOf(chart[i]).root;
      for (const Step& s : steps)
        part.notes.push_back({Beat(bar + static_cast<int>(i)) + s.at / 2, s.length / 2 * 0.9, root + s.interval,
                              velocity * (s.at == 0 ? 1.0 : 0.85)});
    }
  }

  // Chord tones up and down: `order` indexes the voicing (+4 = an octave up), one per step.
  void Arp(Part& part, int bar, const std::vector<std::string>& chart, double stepBeats,
           const std::vector<int>& order, double transpose, double velocity) {
    int perBar = static_cast<int>(song_.beatsPerBar / stepBeats + 0.5);
    for (std::size_t i = 0; i < chart.size(); ++i) {
      const auto& v = ChordOf(chart[i]).voicing;
      for (int k = 0; k < perBar; ++k) {
        int idx = order[static_cast<std::size_t>(k) % order.size()];
        double note = v[static_cast<std::size_t>(idx % 4)] + 12.0 * (idx / 4) + transpose;
        double accent = k % 4 == 0 ? 1.0 : 0.8;
        part.notes.push_back({Beat(bar + static_cast<int>(i)) + k * stepBeats, stepBeats * 0.8, note, velocity * accent});
      }
    }
  }

  // A drum pattern over `bars` bars: hits at these beats within each bar.
  void Hits(Part& part, int bar, int bars, const std::vector<double>& beats, double velocity,
            const std::vector<double>& accents = {}) {
    for (int b = 0; b < bars; ++b)
      for (std::size_t k = 0; k < beats.size(); ++k) {
        double v = velocity * (k < accents.size() ? accents[k] : 1.0);
        part.notes.push_back({Beat(bar + b) + beats[k], 0.1, 60, v});
      }
  }

 private:
  Song& song_;
};

Part MakePart(Instrument instrument, double gain, double pan, double reverb, double delay, double bright = 1) {
  Part p;
  p.instrument = instrument;
  p.gain = gain;
  p.pan = pan;
  p.reverbSend = reverb;
  p.delaySend = delay;
  p.brightness = bright;
  return p;
}

std::vector<double> Eighths() { return {0, 0.5, 1, 1.5, 2, 2.5, 3, 3.5}; }
std::vector<double> Sixteenths() {
  std::vector<double> out;
  for (int i = 0; i < 16; ++i) out.push_back(i * 0.25);
  return out;
}

}  // namespace

// ---- menu theme ---------------------------------------------------------------------------

Song MainMenuSong() {
  Song song;
  song.bpm = 100;  // 26460 samples a beat: the loop is a whole number of samples
  song.bars = 32;
  song.delayBeats = 0.75;
  song.delayFeedback = 0.32;
  Writer w(song);

  const std::vector<std::string> verse = {"Am", "F", "C", "G"};
  const std::vector<std::string> bridge = {"F", "G", "Em", "Am", "F", "G", "C", "E7"};

  Part pad = MakePart(Instrument::Pad, 0.21, 0, 0.55, 0, 0.9);
  Part bass = MakePart(Instrument::Bass, 0.75, 0, 0.05, 0);
  Part pluck = MakePart(Instrument::Pluck, 0.7, 0.35, 0.3, 0.45);
  Part bell = MakePart(Instrument::Bell, 0.47, -0.3, 0.5, 0.35);
  Part lead = MakePart(Instrument::Lead, 0.64, 0.05, 0.4, 0.28);
  Part kick = MakePart(Instrument::Kick, 0.8, 0, 0.0, 0);
  Part snare = MakePart(Instrument::Snare, 0.8, 0.05, 0.25, 0);
  Part clap = MakePart(Instrument::Clap, 0.45, -0.1, 0.3, 0);
  Part hat = MakePart(Instrument::HatClosed, 0.8, 0.3, 0.05, 0);
  Part openHat = MakePart(Instrument::HatOpen, 0.5, 0.35, 0.1, 0);
  Part cymbal = MakePart(Instrument::Cymbal, 0.45, -0.35, 0.3, 0);

  // Chords all the way through.
  for (int bar : {0, 4, 8, 12, 16}) w.Pads(pad, bar, verse, 0.9);
  w.Pads(pad, 20, bridge, 0.95);
  w.Pads(pad, 28, verse, 0.9);

  // Intro: bells alone, then a soft pulse of hats.
  w.Arp(bell, 0, verse, 0.5, {0, 2, 4, 2, 1, 3, 5, 3}, 12, 0.55);
  w.Hits(hat, 2, 2, Eighths(), 0.35, {1, 0.5, 0.8, 0.5, 1, 0.5, 0.8, 0.5});

  // Verse groove: bass, drums and a plucked arpeggio.
  const std::vector<Writer::Step> groove = {{0, 3, 0}, {3, 1, 0}, {4, 2, 0}, {6, 1, 7}, {7, 1, 12}};
  for (int bar : {4, 8, 12, 16, 28}) w.BassLine(bass, bar, verse, groove, 0.9);
  for (int bar : {4, 8, 12, 16}) w.Arp(pluck, bar, verse, 0.5, {0, 1, 2, 3, 4, 3, 2, 1}, 12, 0.6);
  w.Arp(pluck, 28, verse, 0.5, {0, 1, 2, 3, 4, 3, 2, 1}, 12, 0.5);
  auto drums = [&](int bar, int bars) {
    for (int b = 0; b < bars; ++b) {
      bool push = (bar + b) % 2 == 1;
      w.Hits(kick, bar + b, 1, push ? std::vector<double>{0, 1.5, 2} : std::vector<double>{0, 2}, 0.95);
    }
    w.Hits(snare, bar, bars, {1, 3}, 0.85);
    w.Hits(clap, bar, bars, {1, 3}, 0.6);
    w.Hits(hat, bar, bars, Eighths(), 0.6, {1, 0.55, 0.85, 0.55, 1, 0.55, 0.85, 0.6});
    for (int b = 1; b < bars; b += 2) w.Hits(openHat, bar + b, 1, {3.5}, 0.6);
  };
  drums(4, 16);
  drums(28, 3);
  w.Hits(hat, 31, 1, Eighths(), 0.4);  // the last bar thins out into the intro
  for (int bar : {4, 12, 28}) w.Hits(cymbal, bar, 1, {0}, 0.7);

  // Melody over the second verse.
  const std::string themeA =
      "E5:2 A5:2 G5:1 E5:1 C5:2 | D5:2 C5:1 A4:1 C5:4 | E5:2 G5:2 C6:2 B5:1 G5:1 | A5:3 G5:1 D5:4";
  const std::string themeB =
      "E5:2 A5:2 B5:1 C6:1 B5:2 | A5:2 G5:1 F5:1 A5:4 | G5:2 E5:2 C5:2 D5:1 E5:1 | D5:4 B4:2 r:2";
  w.Melody(lead, 12, themeA, 0.85);
  w.Melody(lead, 16, themeB, 0.85);

  // Bridge: a lighter groove, bells instead of plucks, and a new line that climbs to E7.
  w.BassLine(bass, 20, bridge, {{0, 4, 0}, {4, 3, 0}, {7, 1, 7}}, 0.85);
  w.Arp(bell, 20, bridge, 0.5, {0, 2, 1, 3, 2, 4, 3, 1}, 12, 0.5);
  w.Hits(kick, 20, 8, {0, 2.5}, 0.85);
  w.Hits(snare, 20, 8, {3}, 0.7);
  w.Hits(hat, 20, 8, Eighths(), 0.45, {1, 0.6, 0.8, 0.6, 1, 0.6, 0.8, 0.6});
  w.Melody(lead, 20,
           "A5:4 C6:2 A5:2 | B5:4 D6:2 B5:2 | G5:3 E5:1 B4:4 | C5:2 E5:2 A5:4 | "
           "A5:2 G5:2 F5:2 E5:2 | D5:2 E5:2 F5:2 D5:2 | E5:6 G5:2 | G#5:4 B5:2 D6:2",
           0.8);

  // Last verse: the theme once more, settling on long notes.
  w.Melody(lead, 28, "E5:2 A5:2 G5:1 E5:1 C5:2 | D5:2 C5:1 A4:1 C5:4 | E5:8 | D5:4 r:4", 0.8);

  song.parts = {pad, bass, pluck, bell, lead, kick, snare, clap, hat, openHat, cymbal};
  return song;
}

// ---- gameplay track -----------------------------------------------------------------------

Song GamePlaySong() {
  Song song;
  song.bpm = 126;  // 21000 samples a beat
  song.bars = 36;
  song.delayBeats = 0.75;
  song.delayFeedback = 0.3;
  song.reverbMix = 0.8;
  Writer w(song);

  const std::vector<std::string> verse = {"Em", "C", "G", "D"};
  const std::vector<std::string> breakdown = {"Am", "C", "G", "D", "Am", "C", "D", "D"};

  Part pad = MakePart(Instrument::Pad, 0.19, 0, 0.45, 0, 1.1);
  Part bass = MakePart(Instrument::Bass, 0.6, 0, 0.0, 0, 1.2);
  Part introBass = MakePart(Instrument::Bass, 0.55, 0, 0.0, 0, 0.55);
  Part pluck = MakePart(Instrument::Pluck, 0.6, 0.4, 0.25, 0.4, 1.1);
  Part bell = MakePart(Instrument::Bell, 0.44, -0.35, 0.5, 0.35);
  Part lead = MakePart(Instrument::Lead, 0.6, 0.05, 0.35, 0.3, 1.15);
  Part kick = MakePart(Instrument::Kick, 0.62, 0, 0.0, 0);
  Part snare = MakePart(Instrument::Snare, 0.85, 0.05, 0.22, 0);
  Part clap = MakePart(Instrument::Clap, 0.48, -0.1, 0.28, 0);
  Part hat = MakePart(Instrument::HatClosed, 0.72, 0.3, 0.03, 0);
  Part openHat = MakePart(Instrument::HatOpen, 0.3, 0.35, 0.08, 0);
  Part cymbal = MakePart(Instrument::Cymbal, 0.45, -0.35, 0.3, 0);

  const std::vector<Writer::Step> drive = {{0, 1, 0},  {1, 1, 0}, {2, 1, 12}, {3, 1, 0},
                                           {4, 1, 0},  {5, 1, 12}, {6, 1, 0}, {7, 1, 7}};
  const std::vector<double> hatAccents = {1, 0.45, 0.7, 0.45, 0.9, 0.45, 0.7, 0.45,
                                          1, 0.45, 0.7, 0.45, 0.9, 0.45, 0.7, 0.5};

  // Intro: kick, hats and a muffled bass.
  w.BassLine(introBass, 0, verse, drive, 0.85);
  w.Hits(kick, 0, 4, {0, 1, 2, 3}, 0.9);
  w.Hits(hat, 0, 4, Sixteenths(), 0.35, hatAccents);
  w.Hits(snare, 3, 1, {3, 3.25, 3.5, 3.75}, 0.55, {0.6, 0.7, 0.85, 1});

  // Main groove, with and without the lead.
  auto groove = [&](int bar, int bars) {
    for (int b = 0; b < bars; b += 4) {
      w.Pads(pad, bar + b, verse, 0.85);
      w.BassLine(bass, bar + b, verse, drive, 0.9);
      w.Arp(pluck, bar + b, verse, 0.25, {0, 2, 4, 2, 1, 3, 5, 3}, 12, 0.55);
    }
    w.Hits(kick, bar, bars, {0, 1, 2, 3}, 0.95);
    w.Hits(snare, bar, bars, {1, 3}, 0.9);
    w.Hits(hat, bar, bars, Sixteenths(), 0.5, hatAccents);
    w.Hits(openHat, bar, bars, {0.5, 1.5, 2.5, 3.5}, 0.45);
    w.Hits(cymbal, bar, 1, {0}, 0.75);
  };
  groove(4, 8);
  groove(12, 8);
  w.Hits(clap, 12, 8, {1, 3}, 0.65);

  const std::string hook =
      "E5:1 G5:1 B5:2 A5:1 G5:1 E5:2 | E5:1 G5:1 C6:2 B5:1 G5:1 E5:2 | "
      "D5:1 G5:1 B5:2 A5:1 G5:1 D6:2 | F#5:2 A5:2 D6:2 C6:1 A5:1 | "
      "E5:1 G5:1 B5:2 A5:1 G5:1 E5:2 | E5:1 G5:1 C6:2 B5:1 C6:1 E6:2 | "
      "D6:2 B5:1 G5:1 D6:2 B5:2 | A5:3 F#5:1 D5:4";
  w.Melody(lead, 12, hook, 0.85);

  // Breakdown: half-time drums, open chords, bells and a slower line.
  w.Pads(pad, 20, breakdown, 1.0);
  w.BassLine(bass, 20, breakdown, {{0, 4, 0}, {4, 3, 0}, {7, 1, 12}}, 0.8);
  w.Arp(bell, 20, breakdown, 0.5, {0, 1, 2, 3, 4, 3, 2, 1}, 12, 0.55);
  w.Hits(kick, 20, 8, {0, 2.5}, 0.85);
  w.Hits(snare, 20, 8, {2}, 0.8);
  w.Hits(hat, 20, 8, Eighths(), 0.4);
  w.Hits(cymbal, 20, 1, {0}, 0.6);
  w.Melody(lead, 20,
           "E5:4 A5:4 | G5:4 E5:4 | D5:4 B4:4 | F#5:4 A5:4 | C6:4 B5:2 A5:2 | G5:4 E5:2 G5:2 | F#5:8 | A5:4 D6:4",
           0.75);
  w.Hits(snare, 27, 1, {2, 2.25, 2.5, 2.75, 3, 3.25, 3.5, 3.75}, 0.5, {0.4, 0.5, 0.55, 0.6, 0.7, 0.8, 0.9, 1});

  // Last round: the hook with a bell double, then a fill that runs back into the intro.
  groove(28, 8);
  w.Hits(clap, 28, 8, {1, 3}, 0.65);
  w.Melody(lead, 28, hook, 0.9);
  w.Melody(bell, 28, hook, 0.35, 12);
  w.Hits(snare, 35, 1, {2.5, 2.75, 3, 3.25, 3.5, 3.75}, 0.55, {0.5, 0.6, 0.7, 0.8, 0.9, 1});

  song.parts = {pad, bass, introBass, pluck, bell, lead, kick, snare, clap, hat, openHat, cymbal};
  return song;
}

}  // namespace synth
