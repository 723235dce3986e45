/*
 * Supplies the machine-dependent parts of Application: device id, address opening, quitting and
 * the data folder.
 */
#include "platform/core/Application.h"

#include <cstdlib>
#include <fstream>
#include <functional>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

std::string Application::deviceUniqueIdentifier() {
  std::ifstream in("/etc/machine-id");
  std::string id;
  if (in >> id && !id.empty()) return id;
  return "unknown-device";
}

void Application::OpenURL(const std::string& url) {
  Log::Info("OpenURL: " + url);
  // Without a registered opener the address is only logged.
  if (opener_) opener_(url);
}

void Application::Quit() { Engine::Quit(); }

// Only builds the path. A variable set to an empty string counts as unset, and with neither
// available the folder is relative to the working directory.
std::string Application::DefaultDataPath() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/" + identifier_;
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/" + identifier_;
  return "./" + identifier_;
}
