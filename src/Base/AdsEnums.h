#pragma once
// The advertising vocabulary shared by the ad front, the network objects and every caller:
// networks, statuses (also the answers given to callers), formats and banner places. The names
// are part of the analytics vocabulary (they are lower-cased into event names), so ToString
// spells them exactly as the events need them, "LoadAvaiable" included.
#include <functional>
#include <string>

// A set of networks; also used for a single network. 5 and 6 are the pairs that
// AdsSettings::flagsNetWork understands.
enum class AdMediation { NONE = 0, IRON = 1, MAX = 2, ADMOB = 4 };

enum class AdEvent {
  None = 0,
  LoadRequest = 1,
  LoadAvaiable = 2,
  LoadNotAvaiable = 3,
  LoadNoInternet = 4,
  LoadTimeOut = 5,
  Offer = 6,
  ShowRequest = 7,
  Show = 8,
  ShowFailed = 9,
  ShowSuccess = 10,
  ShowNoInternet = 11,
  ShowNotAvailable = 12,
  ShowNotTime = 13,
  Click = 14,
  Close = 15,
  Cancel = 16,
  Exception = 17,
};

enum class AdType {
  Inter = 0,
  Reward = 1,
  Banner = 2,
  AppOpen = 3,
  Mrec = 4,
  RewardInter = 5,
  InterOpen = 6,
  MrecOpen = 7,
  MrecInter = 8,
  InGame = 9,
  Native = 10,
  NativeInter = 11,
};

enum class BannerPos { None = 0, Center = 1, TopCenter = 2, BottomCenter = 3, LeftCenter = 4, RightCenter = 5 };

// A name for every value; values outside the table give their number (for combined network
// sets other than the named ones).
std::string ToString(AdMediation mediation);
std::string ToString(AdEvent event);
std::string ToString(AdType type);
std::string ToString(BannerPos position);

constexpr AdMediation operator|(AdMediation a, AdMediation b) {
  return static_cast<AdMediation>(static_cast<int>(a) | static_cast<int>(b));
}
// Whether the set `a` holds every network of `b`.
constexpr bool HasFlag(AdMediation a, AdMediation b) {
  return (static_cast<int>(a) & static_cast<int>(b)) == static_cast<int>(b);
}

// The full-screen formats: they cover the game, gate the pacing clock and count as ads seen.
bool IsFullScreen(AdType type);

// The answer a show request gives its caller: (status, format). May be empty.
using AdResult = std::function<void(AdEvent status, AdType type)>;
