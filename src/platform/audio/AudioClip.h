#pragma once
// A sound loaded by resource name. "MainMenuMusic" is the file MainMenuMusic.wav and
// "Sounds/CheckPoint" the file Sounds/CheckPoint.wav under a sound folder. Sound folders are
// searched in this order: those added with AddSearchFolder (first added first), the content
// folder's "sounds", and "<exe dir>/../content/sounds", where the build writes the clips it
// synthesises.
//
// Loaded clips stay in a cache until UnloadUnusedClips drops those nobody holds any more. A
// clip's sample data can be released on its own (UnloadAudioData) and comes back from its file
// when it is played again; its length stays known.
//
// What a loaded clip holds depends on who listens: without a sound device only the file's
// header (format and length, all that timing needs); with one, short sounds are decoded whole
// and long ones (music) stay in their file and are read a window at a time while they play.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ClipStream;

// A clip's playable data, shared with the mixer so that a clip released while a voice still
// plays it is freed only when that voice ends: interleaved float samples, or a stream over the
// file, or (without a device) neither, just the length.
struct ClipSamples {
  int channels = 1;
  int frequency = 44100;
  std::vector<float> samples;
  std::int64_t length = -1;              // frames when `samples` does not hold them
  std::shared_ptr<ClipStream> stream;    // set for clips played from their file
  std::int64_t frames() const {
    if (length >= 0) return length;
    return channels > 0 ? static_cast<std::int64_t>(samples.size()) / channels : 0;
  }
  // Something a device can play: samples or a stream (an empty clip plays as silence).
  bool audible() const { return stream != nullptr || length < 0; }
};

class AudioClip {
 public:
  // Null when no sound folder holds the file or it cannot be read (the reason is logged at
  // warning level only for files that exist but are broken).
  static std::shared_ptr<AudioClip> Load(const std::string& path);
  // Every clip in `folder` and below, in every sound folder, ordered by folder then file name.
  // Nothing when no sound folder has such a folder or it cannot be listed.
  static std::optional<std::vector<std::shared_ptr<AudioClip>>> LoadAll(const std::string& folder);
  // An in-memory clip (tests, generated tones); it has no file, so its data is never released.
  static std::shared_ptr<AudioClip> Create(std::string name, int channels, int frequency, std::vector<float> samples);

  static void AddSearchFolder(const std::filesystem::path& folder);
  static void RemoveSearchFolder(const std::filesystem::path& folder);
  static void ClearSearchFolders();
  static std::vector<std::filesystem::path> SearchFolders();
  // Forgets cached clips that nothing else holds; returns how many.
  static int UnloadUnusedClips();
  static void ClearCache();
  // Clips at least this long are played from their file rather than decoded whole.
  static constexpr double kStreamSeconds = 8.0;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  float length() const { return frequency_ > 0 ? static_cast<float>(static_cast<double>(frames_) / frequency_) : 0; }
  std::int64_t samples() const { return frames_; }  // per channel
  int channels() const { return channels_; }
  int frequency() const { return frequency_; }
  const std::filesystem::path& file() const { return file_; }

  bool loaded() const { return data_ != nullptr; }
  // Re-reads the file when the data was released (or was only the length and a device has
  // opened since).
  bool LoadAudioData();
  void UnloadAudioData();  // clips without a file keep their data
  std::shared_ptr<const ClipSamples> data() const { return data_; }

  AudioClip(std::string name, std::filesystem::path file, std::shared_ptr<const ClipSamples> data);

 private:
  std::string name_;
  std::filesystem::path file_;
  int channels_ = 1;
  int frequency_ = 44100;
  std::int64_t frames_ = 0;
  std::shared_ptr<const ClipSamples> data_;
};
