// airtime-synth: renders the game's music loops and sound effects into WAV files.
//   airtime-synth --out DIR     writes DIR/MainMenuMusic.wav, DIR/GamePlayMusic.wav and
//                               DIR/Sounds/<effect>.wav
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "Tracks.h"
#include "WavWriter.h"

namespace fs = std::filesystem;

namespace {

// Renders the song, then weaves left and right together sample by sample, the order a stereo WAV
// needs. A failed write is reported here and returned as false, so the caller can carry on.
bool WriteMusic(const fs::path& dir, const std::string& name, const synth::Song& song) {
  synth::Stereo mix = synth::RenderSong(song);
  std::vector<float> interleaved;
  interleaved.reserve(mix.size() * 2);
  for (std::size_t i = 0; i < mix.size(); ++i) {
    interleaved.push_back(mix.l[i]);
    interleaved.push_back(mix.r[i]);
  }
  fs::path file = dir / (name + ".wav");
  if (!synth::WriteWav(file.string(), 2, synth::kRate, interleaved)) {
    std::fprintf(stderr, "airtime-synth: cannot write %s\n", file.c_str());
    return false;
  }
  std::printf("%-22s %6.2f s  peak %.3f\n", name.c_str(), static_cast<double>(mix.size()) / synth::kRate,
              static_cast<double>(std::max(synth::Peak(mix.l), synth::Peak(mix.r))));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path out;
  for (int i = 1; i < argc; ++i) {
    // A trailing --out without a value is ignored, which leaves the path empty and leads to the
    // usage message. If repeated, the last one wins.
    if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) out = argv[++i];
  }
  if (out.empty()) {
    std::fprintf(stderr, "usage: airtime-synth --out DIR\n");
    return 2;
  }
  std::error_code ec;
  // This also makes the output folder itself, as missing parents are created too.
  fs::create_directories(out / "Sounds", ec);
  if (ec) {
    std::fprintf(stderr, "airtime-synth: cannot create %s: %s\n", out.c_str(), ec.message().c_str());
    return 1;
  }
  bool ok = WriteMusic(out, "MainMenuMusic", synth::MainMenuSong());
  // The call stands left of && so that the second loop is still rendered when the first one
  // failed.
  ok = WriteMusic(out, "GamePlayMusic", synth::GamePlaySong()) && ok;
  for (const synth::Effect& e : synth::RenderEffects()) {
    // The name may carry its folder: "Sounds/LevelWin" becomes Sounds/LevelWin.wav under the
    // output folder.
    fs::path file = out / (e.name + ".wav");
    if (!synth::WriteWav(file.string(), 1, synth::kRate, e.samples)) {
      std::fprintf(stderr, "airtime-synth: cannot write %s\n", file.c_str());
      ok = false;
      continue;
    }
    std::printf("%-22s %6.2f s  peak %.3f\n", e.name.c_str(), static_cast<double>(e.samples.size()) / synth::kRate,
                static_cast<double>(synth::Peak(e.samples)));
  }
  return ok ? 0 : 1;
}
