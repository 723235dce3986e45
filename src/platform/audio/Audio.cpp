/*
 * Opens the default output device at 44100 Hz float stereo and lets SDL's audio thread pull blocks
 * from the mixer through Fill. The device id and its rate are state for the whole file. The rate
 * is settled before the device is unpaused, so the first block Fill mixes already uses it.
 */
#include "platform/audio/Audio.h"

#include <SDL.h>

#include "platform/audio/Mixer.h"
#include "platform/core/Log.h"

namespace {

constexpr int kRate = 44100;
SDL_AudioDeviceID device = 0;
int rate = kRate;

void SDLCALL Fill(void* /*udata*/, Uint8* stream, int len) {
  // The device was opened for 32-bit float stereo; SDL converts if the hardware differs.
  int frames = len / static_cast<int>(2 * sizeof(float));
  Mixer::Mix(reinterpret_cast<float*>(stream), frames, rate);
}

}  // namespace

bool Audio::Open(bool headless) {
  if (device) return true;
  if (headless) return false;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Warning(std::string("Audio: no sound system (") + SDL_GetError() + "); the game plays silently");
    return false;
  }
  // Our own mixer fills the device; SDL converts when the hardware wants another format.
  SDL_AudioSpec want{}, have{};
  want.freq = kRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = Fill;
  // Only the rate may differ from the request, so Fill can count on float stereo whatever the
  // hardware takes.
  device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (!device) {
    Log::Warning(std::string("Audio: no sound device (") + SDL_GetError() + "); the game plays silently");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  rate = have.freq > 0 ? have.freq : kRate;
  SDL_PauseAudioDevice(device, 0);
  Log::Info("Audio: device open at " + std::to_string(rate) + " Hz");
  return true;
}

void Audio::Close() {
  if (!device) return;
  // The device goes first: once it is closed Fill no longer runs, and the voices and rate can be
  // reset.
  SDL_CloseAudioDevice(device);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  Mixer::RemoveAll();
  device = 0;
  rate = kRate;
}

bool Audio::HasDevice() { return device != 0; }

int Audio::OutputRate() { return rate; }
