#pragma once
// The framework's data-manager component: names the save file after the application and reads,
// writes and resets it.
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "Base/FileData.h"
#include "platform/core/Component.h"

class DataManagerBase : public Component {
 public:
  // The save file's name without extension; the package identifier once a manager exists.
  static inline std::string SAVEFILE = "game";

  bool loadOnStart = true;
  bool saveOnPause = true;
  bool saveOnQuit = true;

  void Awake() override;

  template <class T>
  std::shared_ptr<T> Load() {
    return FileData::Load<T>(SAVEFILE, false);
  }

  template <class T>
  void Save(const T& saveData, std::function<void(const std::exception&)> error = {}) {
    FileData::Save(SAVEFILE, saveData, [&error](const std::exception& e) {
      if (error) error(e);
    });
  }

  // Deletes every key of the settings store, then the save file. The record in memory stays as
  // it is, and so does the progress record, which lives in the record store.
  void Reset();
};
