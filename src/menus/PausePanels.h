#pragma once
// The pause panels of the three modes, built once into the persistent interface that opens them
// on the Pause state. A panel that is not there reads null and pausing that mode shows nothing.
#include "platform/ui/UiBuilder.h"

class UIAnim;

struct PausePanels {
  UIAnim* ramp = nullptr;
  UIAnim* jump = nullptr;
  UIAnim* spCity = nullptr;
};

// Builds the three panels, hidden, under `parent`.
PausePanels BuildPausePanels(UiParent parent);
