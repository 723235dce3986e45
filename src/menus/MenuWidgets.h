#pragma once
// The building blocks every menu screen is made of, in the one look of UiTheme: full-screen
// panels that slide in, popups that fade in a dimmed backdrop and slide their card up, buttons
// in the three kinds, icon-and-number read-outs and star rows. Screens are built in code; the
// returned components are what their controllers hold.
#include <functional>
#include <string>
#include <vector>

#include "Base/AdsEnums.h"
#include "Base/UIAnim.h"
#include "platform/ui/UiBuilder.h"

class Button;
class Image;
class RectTransform;
class Text;

namespace MenuWidgets {

enum class ButtonKind { Primary, Secondary, Positive, Plain };

// A screen filling `parent`, hidden until shown; it slides in from `from` and out to `to`.
UIAnim* MakeScreen(UiParent parent, const std::string& name, MovePosition from = MovePosition::RightScreenEdge,
                   MovePosition to = MovePosition::RightScreenEdge);

// A popup: a dimming backdrop that fades in (the returned UIAnim) and, on it, a rounded card of
// `size` that slides up once the backdrop is there. `card` receives the card to build on.
UIAnim* MakePopup(UiParent parent, const std::string& name, glm::vec2 size, Image** card);

// A rounded card on a screen (rows, tiles).
Image* MakeCard(UiParent parent, const std::string& name, UiPlace place, glm::vec4 color);

Button* MakeButton(UiParent parent, const std::string& name, const std::string& text, UiPlace place,
                   ButtonKind kind = ButtonKind::Primary);
// A Back or Close button: Esc and the pad's B press it.
Button* MakeCancelButton(UiParent parent, const std::string& name, const std::string& text, UiPlace place);

// Marks a button that plays a rewarded video: the video picture before its label.
void AddVideoMark(Button* button);

Text* MakeTitle(UiParent parent, const std::string& name, const std::string& text, UiPlace place);
Text* MakeText(UiParent parent, const std::string& name, const std::string& text, UiPlace place, float size,
               TextAnchor alignment = TextAnchor::MiddleCenter, glm::vec4 color = glm::vec4(1));

// An icon (e.g. "ui/coin.png") with a number to its right; returns the number's label.
Text* MakeIconValue(UiParent parent, const std::string& name, const std::string& sprite, UiPlace place,
                    float textSize);

// `count` star icons side by side, centred in `place`, all unlit.
std::vector<Image*> MakeStars(UiParent parent, const std::string& name, int count, UiPlace place, float starSize);
// Lights the first `lit` of them (at most all).
void LightStars(const std::vector<Image*>& stars, int lit);
void SetStarLit(Image* star, bool lit);

// Shakes a button sideways for 0.5 s; it cannot be pressed until the shake ends.
void ShakeLocked(Button* button);

}  // namespace MenuWidgets

// The ad front as the screens ask it: through the replaceable gameplay services, so that a
// scene without the ad front (or a test with its own) is served the same way. A missing
// service is logged and the request ignored (its result never comes).
namespace MenuAds {
void ShowVideoReward(std::function<void(AdEvent, AdType)> onResult, const std::string& placement,
                     const std::string& item);
// Fire and forget: the result is ignored.
void ShowInterstitial(const std::string& placement, const std::string& item);
}  // namespace MenuAds
