#pragma once
// Makers for the HUD's pieces, in the one look of UiTheme: dim rounded plates for read-outs,
// round-cornered icon buttons with a short key hint under the icon ("W / RT"), and icons from
// content/ui ("ui/hud_nitro.png"). They build on UiBuilder and return the main component.
#include <string>

#include "platform/ui/UiBuilder.h"

class OnScreenControl;
class Tween;

namespace HudWidgets {

// A read-out plate (not hit by the pointer, so it never eats a touch meant for the world).
Image* MakePlate(UiParent parent, const std::string& name, UiPlace place);
// An icon that does not take the pointer.
Image* MakeIcon(UiParent parent, const std::string& name, const std::string& sprite, UiPlace place,
                glm::vec4 color = {1, 1, 1, 1});
// A label that never wraps and shrinks to fit its box.
Text* MakeText(UiParent parent, const std::string& name, const std::string& text, UiPlace place, float size,
               TextAnchor alignment = TextAnchor::MiddleCenter, glm::vec4 color = {1, 1, 1, 1});
// A square icon button with its key hint along the bottom (children "Icon" and "Hint").
Button* MakeIconButton(UiParent parent, const std::string& name, const std::string& sprite, const std::string& hint,
                       UiPlace place);
// A touch control feeding `axis` with `value` (or holding `key`) while pressed; same look.
OnScreenControl* MakeControl(UiParent parent, const std::string& name, const std::string& sprite,
                             const std::string& hint, UiPlace place);

// Linear tweens of one value of a widget, linked to its object (they die with it) and targeted
// at that value, so Tweens::Kill(&value) stops them: a graphic's alpha (`&g->color.a`), an
// element's anchored x or y (`&rt->anchoredPosition.x`).
Tween& FadeAlpha(Graphic* graphic, float to, float seconds);
Tween& MoveX(RectTransform* element, float to, float seconds);
Tween& MoveY(RectTransform* element, float to, float seconds);

}  // namespace HudWidgets
