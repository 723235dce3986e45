#pragma once
// Pictures of the menu screens (see MenuIcons.cpp).
#include <string>

void DrawVideoIcon(const std::string& out);
