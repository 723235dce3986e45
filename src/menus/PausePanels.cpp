#include "menus/PausePanels.h"

// The pause screens are not built yet: no mode has a pause panel.
PausePanels BuildPausePanels(UiParent /*parent*/) { return {}; }
