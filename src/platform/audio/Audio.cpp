#include "platform/audio/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include "platform/audio/Mixer.h"
#include "platform/core/Log.h"

namespace {

constexpr int kRate = 44100;
bool deviceOpen = false;
int rate = kRate;

void SDLCALL Fill(void* /*udata*/, Uint8* stream, int len) {
  // The device was opened for 32-bit float stereo; SDL converts if the hardware differs.
  int frames = len / static_cast<int>(2 * sizeof(float));
  Mixer::Mix(reinterpret_cast<float*>(stream), frames, rate);
}

}  // namespace

bool Audio::Open(bool headless) {
  if (deviceOpen) return true;
  if (headless) return false;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Warning(std::string("Audio: no sound system (") + SDL_GetError() + "); the game plays silently");
    return false;
  }
  if (Mix_OpenAudioDevice(kRate, AUDIO_F32SYS, 2, 1024, nullptr, 0) != 0) {
    Log::Warning(std::string("Audio: no sound device (") + Mix_GetError() + "); the game plays silently");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  int frequency = kRate, channels = 2;
  Uint16 format = 0;
  if (Mix_QuerySpec(&frequency, &format, &channels) != 0 && frequency > 0) rate = frequency;
  Mix_AllocateChannels(0);  // every voice goes through our mixer
  Mix_HookMusic(Fill, nullptr);
  deviceOpen = true;
  Log::Info("Audio: device open at " + std::to_string(rate) + " Hz");
  return true;
}

void Audio::Close() {
  if (!deviceOpen) return;
  Mix_HookMusic(nullptr, nullptr);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  Mixer::RemoveAll();
  deviceOpen = false;
  rate = kRate;
}

bool Audio::HasDevice() { return deviceOpen; }

int Audio::OutputRate() { return rate; }
