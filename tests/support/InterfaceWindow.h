#pragma once
// A real window that draws the interface (fonts, canvases) the way the game's runner wires it,
// for screenshot tests of screens and the HUD. Window tests only (see DisplayTests.h).
#include <cstdlib>
#include <string>

#include "platform/app/DesktopHost.h"
#include "platform/core/Screen.h"
#include "platform/ui/UiSystem.h"

inline bool OpenInterfaceWindow(int width, int height, const char* title, std::string& error) {
  unsetenv("SDL_VIDEODRIVER");  // the tests' dummy driver is for the in-process checks
  DesktopHost::onInitFonts = [] { UiSystem::InitFonts(); };
  DesktopHost::onUiDraw = [] { UiSystem::Draw(); };
  DesktopHost::onUiShutdown = [] {
    UiSystem::ReleaseTextures();
    UiSystem::ResetFonts();
  };
  return DesktopHost::Open(width, height, title, error);
}

inline void CloseInterfaceWindow() {
  DesktopHost::Close();
  DesktopHost::onInitFonts = DesktopHost::onUiDraw = DesktopHost::onUiShutdown = nullptr;
  Screen::SetSize(1920, 1080);
}
