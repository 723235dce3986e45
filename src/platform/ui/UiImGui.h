#pragma once
// The UI system's Dear ImGui side: the loaded fonts, glyph choice and the picture cache.
// Internal to the UI system.
#include <string>

#include <imgui.h>

#include "platform/ui/TextLayout.h"
#include "platform/ui/UiSystem.h"

namespace uiimgui {

// The font to draw `c` with at `size` pixels: the nearest loaded size of the wanted weight,
// the Japanese-capable font for characters the first one lacks. `fakeBold` asks the caller
// to thicken a regular glyph when no bold font is loaded.
const ImFont* PickFont(char32_t c, float size, bool bold, bool& fakeBold);

// Glyph measures of the fonts PickFont chooses from.
class ImGuiTextMetrics : public TextMetrics {
 public:
  float Advance(char32_t c, float size, bool bold) const override;
  float Ascent(float size) const override;
  float Descent(float size) const override;
};
const ImGuiTextMetrics& DrawMetrics();

// The picture under content/ at `path`, uploaded on first use; null (with one warning) when
// it cannot be read.
const UiTexture* Texture(const std::string& path);
// Ends an interface frame for the pictures: large ones not drawn for a while are released.
void EndTextureFrame();

}  // namespace uiimgui
