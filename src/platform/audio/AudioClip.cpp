/*
 * Turns resource names into shared clips by way of one cache keyed by the normalised name without
 * its extension. Load looks in the cache and then through the search folders; LoadAll lists those
 * folders and hands each file to the same LoadFile, so both give out the same clip object for a
 * name. ReadSamples decides how much of a file is held, depending on whether a sound device is
 * open at that moment. The audio runner state therefore matters: a clip read before the device
 * opened is read again on a later load or play.
 */
#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <map>
#include <set>

#include "platform/audio/Audio.h"
#include "platform/audio/ClipStream.h"
#include "platform/audio/WavFile.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"

namespace fs = std::filesystem;

namespace {

std::vector<fs::path>& Added() {
  static std::vector<fs::path> folders;
  return folders;
}

std::map<std::string, std::shared_ptr<AudioClip>>& Cache() {
  static std::map<std::string, std::shared_ptr<AudioClip>> cache;
  return cache;
}

// Goes up two levels from the running program: /opt/game/bin/run gives /opt/game/content/sounds.
// An unreadable link gives an empty path, which SearchFolders leaves out.
fs::path ExeSoundFolder() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return exe.parent_path().parent_path() / "content" / "sounds";
}

// A resource name stays inside the sound folders: relative, no "..".
bool SafeRelative(const fs::path& p) {
  // Callers check the name before normalising it, so "a/../b" is refused too, although it would
  // end up inside.
  if (p.empty() || p.is_absolute()) return false;
  for (const auto& part : p)
    if (part == "..") return false;
  return true;
}

std::shared_ptr<const ClipSamples> Broken(const std::string& error) {
  Log::Warning("AudioClip: " + error);
  return nullptr;
}

// Only what the listener needs: the header without a device, a stream for long clips, the
// decoded samples for short ones.
std::shared_ptr<const ClipSamples> ReadSamples(const fs::path& file) {
  std::string error;
  WavInfo info;
  if (!WavFile::ReadInfo(file.string(), info, error)) return Broken(error);
  auto data = std::make_shared<ClipSamples>();
  data->channels = info.channels;
  data->frequency = info.sampleRate;
  // With a length and neither samples nor stream the data counts as not audible, which is what
  // makes LoadAudioData read the file again once a device is open.
  if (!Audio::HasDevice()) {
    data->length = info.frames;
  } else if (info.seconds() >= AudioClip::kStreamSeconds) {
    auto stream = std::make_shared<ClipStream>(file.string(), error);
    if (!stream->ok()) return Broken(error);
    data->length = info.frames;
    data->stream = std::move(stream);
  } else {
    WavData wav;
    if (!WavFile::Read(file.string(), wav, error)) return Broken(error);
    data->samples = std::move(wav.samples);
  }
  return data;
}

std::shared_ptr<AudioClip> LoadFile(const std::string& key, const fs::path& file) {
  auto& cache = Cache();
  if (auto it = cache.find(key); it != cache.end()) {
    it->second->LoadAudioData();
    return it->second;
  }
  auto data = ReadSamples(file);
  if (!data) return nullptr;
  auto clip = std::make_shared<AudioClip>(fs::path(key).filename().string(), file, std::move(data));
  cache[key] = clip;
  return clip;
}

}  // namespace

AudioClip::AudioClip(std::string name, fs::path file, std::shared_ptr<const ClipSamples> data)
    : name_(std::move(name)), file_(std::move(file)), data_(std::move(data)) {
  if (data_) {
    channels_ = data_->channels;
    frequency_ = data_->frequency;
    frames_ = data_->frames();
  }
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int channels, int frequency, std::vector<float> samples) {
  auto data = std::make_shared<ClipSamples>();
  data->channels = std::max(1, channels);
  data->frequency = std::max(1, frequency);
  data->samples = std::move(samples);
  // Drops a trailing partial frame: 5 samples in 2 channels make 2 frames, so 4 samples are kept.
  data->samples.resize(static_cast<std::size_t>(data->frames() * data->channels));
  return std::make_shared<AudioClip>(std::move(name), fs::path(), std::move(data));
}

void AudioClip::AddSearchFolder(const fs::path& folder) {
  auto& added = Added();
  if (std::find(added.begin(), added.end(), folder) == added.end()) added.push_back(folder);
}

void AudioClip::RemoveSearchFolder(const fs::path& folder) {
  auto& added = Added();
  added.erase(std::remove(added.begin(), added.end(), folder), added.end());
}

void AudioClip::ClearSearchFolders() { Added().clear(); }

std::vector<fs::path> AudioClip::SearchFolders() {
  std::vector<fs::path> out = Added();
  out.push_back(Resources::ContentDir() / "sounds");
  if (fs::path exe = ExeSoundFolder(); !exe.empty()) out.push_back(exe);
  return out;
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& path) {
  fs::path relative(path);
  if (!SafeRelative(relative)) return nullptr;
  std::string key = relative.lexically_normal().generic_string();
  // The cache answers before any folder is searched, so a folder added later does not replace a
  // clip already loaded under that name.
  if (auto it = Cache().find(key); it != Cache().end()) {
    it->second->LoadAudioData();
    return it->second;
  }
  std::error_code ec;
  for (const fs::path& folder : SearchFolders()) {
    // The extension is appended to the text rather than replaced, so a name with a dot, such as
    // "Step.1", finds Step.1.wav.
    fs::path file = folder / (key + ".wav");
    if (fs::is_regular_file(file, ec)) return LoadFile(key, file);
  }
  return nullptr;
}

std::optional<std::vector<std::shared_ptr<AudioClip>>> AudioClip::LoadAll(const std::string& folder) {
  fs::path relative(folder);
  if (!SafeRelative(relative)) return std::nullopt;
  std::string base = relative.lexically_normal().generic_string();
  std::vector<std::shared_ptr<AudioClip>> clips;
  std::set<std::string> seen;
  bool anyFolder = false;
  for (const fs::path& root : SearchFolders()) {
    fs::path dir = root / base;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) continue;
    std::vector<fs::path> files;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
      if (it->is_regular_file(ec) && it->path().extension() == ".wav") files.push_back(it->path());
    if (ec) continue;  // unreadable: as if it were not there
    // A folder that exists but holds no clips gives an empty list, not nullopt.
    anyFolder = true;
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      // Rebuilds the name Load would use: for base "Sounds", the file UI/Click.wav below it
      // becomes "Sounds/UI/Click".
      std::string key = (fs::path(base) / file.lexically_relative(dir)).replace_extension().generic_string();
      // The first search folder holding a name wins, as in Load; a second file of that name is
      // skipped, even if the first one then fails to read.
      if (!seen.insert(key).second) continue;
      if (auto clip = LoadFile(key, file)) clips.push_back(std::move(clip));
    }
  }
  if (!anyFolder) return std::nullopt;
  return clips;
}

int AudioClip::UnloadUnusedClips() {
  int n = 0;
  auto& cache = Cache();
  for (auto it = cache.begin(); it != cache.end();) {
    // A count of one is the cache's own reference.
    if (it->second.use_count() == 1) {
      it = cache.erase(it);
      ++n;
    } else {
      ++it;
    }
  }
  return n;
}

void AudioClip::ClearCache() { Cache().clear(); }

bool AudioClip::LoadAudioData() {
  // Nothing to read when the data is already playable, when there is no file to read from, or when
  // no device is open and the length is enough.
  if (data_ && (data_->audible() || file_.empty() || !Audio::HasDevice())) return true;
  if (file_.empty()) return false;
  // After a failed read data_ is null and the next call tries again; format and length keep the
  // values taken at construction.
  data_ = ReadSamples(file_);
  return data_ != nullptr;
}

void AudioClip::UnloadAudioData() {
  if (!file_.empty()) data_.reset();
}
