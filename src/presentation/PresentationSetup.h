#pragma once
// Start-up wiring of the presentation pieces.
//
//   Connect()             once, when the game registers: hands the version label the data
//                         manager's build number and its data-loaded notice, and the debug
//                         panel's nitro button the player's profile.
//   CreateAudioObjects()  in the scene of the persistent managers: the music player, the
//                         effects player, the game-state music and the audio listener, each
//                         kept across scene loads.
class MusicManager;
class SoundManager;
class GameMusicSoundController;
class AudioListenerTarget;

namespace PresentationSetup {

struct AudioObjects {
  MusicManager* music = nullptr;                  // object "MusicManager", with its source
  GameMusicSoundController* gameMusic = nullptr;  // on the music player's object
  SoundManager* sounds = nullptr;                 // object "SoundManager", feedback "sfx_click"
  AudioListenerTarget* listener = nullptr;        // object "AudioListener", with the listener
};

void Connect();
AudioObjects CreateAudioObjects();

}  // namespace PresentationSetup
