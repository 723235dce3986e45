#pragma once
// Facts about the running application: where it keeps data, what it is called, whether it has
// a window and a network. The runner sets them up from its flags before the first frame.
#include <functional>
#include <string>

enum class RuntimePlatform { LinuxPlayer = 0, Android = 1, IPhonePlayer = 2 };
enum class NetworkReachability { NotReachable = 0, ReachableViaCarrierDataNetwork = 1, ReachableViaLocalAreaNetwork = 2 };

class Application {
 public:
  static const std::string& persistentDataPath() { return dataPath_; }
  static void SetPersistentDataPath(std::string path) { dataPath_ = std::move(path); }
  static const std::string& identifier() { return identifier_; }
  static const std::string& version() { return version_; }
  static void SetVersion(std::string v) { version_ = std::move(v); }
  static const std::string& productName() { return productName_; }
  static RuntimePlatform platform() { return platform_; }
  static void SetPlatform(RuntimePlatform p) { platform_ = p; }
  static bool isEditor() { return false; }
  static bool isHeadless() { return headless_; }
  static void SetHeadless(bool headless) { headless_ = headless; }
  static NetworkReachability internetReachability() { return reachability_; }
  static void SetInternetReachability(NetworkReachability r) { reachability_ = r; }
  static std::string deviceUniqueIdentifier();
  static int targetFrameRate() { return targetFrameRate_; }
  static void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }

  // Logs the address; on the desktop it may also hand it to the system's opener.
  static void OpenURL(const std::string& url);
  static void SetUrlOpener(std::function<void(const std::string&)> opener) { opener_ = std::move(opener); }
  static void Quit();

  // Default data folder: $XDG_DATA_HOME/<identifier>, else ~/.local/share/<identifier>.
  static std::string DefaultDataPath();

 private:
  static inline std::string dataPath_ = ".";
  static inline std::string identifier_ = "com.airtime.carstunt";
  static inline std::string productName_ = "Airtime";
  static inline std::string version_ = AIRTIME_VERSION;
  static inline RuntimePlatform platform_ = RuntimePlatform::Android;
  static inline bool headless_ = false;
  static inline NetworkReachability reachability_ = NetworkReachability::ReachableViaLocalAreaNetwork;
  static inline int targetFrameRate_ = 60;
  static inline std::function<void(const std::string&)> opener_;
};
