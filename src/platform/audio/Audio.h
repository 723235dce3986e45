#pragma once
// The sound device. The runner opens it once before the first frame and closes it at the end.
// Headless runs (and tests, which never open it) have no device: sources still play, keep
// their time from the frame clock and end when their clip does, only nothing is heard.
#include <string>

class Audio {
 public:
  // Headless: no device at all. Otherwise opens the system's device through SDL; when
  // there is none the game goes on silently (logged once). True when a device is open.
  static bool Open(bool headless);
  static void Close();
  static bool HasDevice();
  // The device's sample rate (the mixer's output rate; 44100 without a device).
  static int OutputRate();
};
