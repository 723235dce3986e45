/*
 * Clears settings before deleting the save file; an exception from the first step is logged, so
 * the second still runs.
 */
#include "Base/DataManagerBase.h"

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/store/Storage.h"

void DataManagerBase::Awake() { SAVEFILE = Application::identifier(); }

void DataManagerBase::Reset() {
  try {
    SettingsStore::DeleteAll();
  } catch (const std::exception& e) {
    Log::Exception(e, "Reset settings");
  }
  FileData::Delete(SAVEFILE);
}
