#pragma once
// The one look of every screen and HUD: palette, type sizes, corner radii and spacing, in canvas
// units of the 1920x1080 reference canvas. Screens take their colours and sizes from here, never
// from literals, so the game reads as one piece and a restyle is one file.
#include "platform/ui/UiBuilder.h"

namespace UiTheme {

// ---- Palette ----------------------------------------------------------------------------------
inline const glm::vec4 kBackdrop = UiColor(0x0B1020B3);     // dims the game behind a popup
inline const glm::vec4 kPanel = UiColor(0x1C2433F0);        // panels and popups
inline const glm::vec4 kPanelRaised = UiColor(0x2A3550FF);  // cards and rows on a panel
inline const glm::vec4 kPanelEdge = UiColor(0x3D4B6BFF);
inline const glm::vec4 kHudPlate = UiColor(0x10162699);     // behind HUD read-outs, over the world
inline const glm::vec4 kAccent = UiColor(0xF5A623FF);       // main buttons, highlights
inline const glm::vec4 kAccentDark = UiColor(0xC27C0EFF);
inline const glm::vec4 kSecondary = UiColor(0x3A86FFFF);    // second choice buttons
inline const glm::vec4 kPositive = UiColor(0x2EC46DFF);     // rewards, success, "selected"
inline const glm::vec4 kNegative = UiColor(0xE5484DFF);     // fail, alerts, wrong way
inline const glm::vec4 kDisabled = UiColor(0x5B6378FF);     // locked items and buttons
inline const glm::vec4 kText = UiColor(0xFFFFFFFF);
inline const glm::vec4 kTextDim = UiColor(0xB8C2D9FF);
inline const glm::vec4 kTextOnAccent = UiColor(0x1B1200FF);
inline const glm::vec4 kCoin = UiColor(0xFFD23FFF);
inline const glm::vec4 kStar = UiColor(0xFFC83DFF);
inline const glm::vec4 kNitro = UiColor(0x35C8FFFF);
inline const glm::vec4 kFocus = UiColor(0xFFFFFFFF);        // keyboard / pad focus ring

// ---- Type sizes -------------------------------------------------------------------------------
inline constexpr float kTitleSize = 72;
inline constexpr float kHeadingSize = 52;
inline constexpr float kBodySize = 36;
inline constexpr float kSmallSize = 28;
inline constexpr float kHudValueSize = 56;

// ---- Shapes and spacing -----------------------------------------------------------------------
inline constexpr float kPanelRadius = 28;
inline constexpr float kButtonRadius = 22;
inline constexpr float kMargin = 40;
inline constexpr float kGap = 20;
inline constexpr glm::vec2 kButtonSize{360, 110};
inline constexpr glm::vec2 kSmallButtonSize{240, 90};

// ---- HUD ----------------------------------------------------------------------------------------
// The in-play overlay: controls sized for a thumb, read-outs on dim plates, colours of the blink
// and banner states. Everything keeps kMargin from the safe area's edges (the banner ad below).
inline constexpr float kHudControlSize = 150;       // on-screen control buttons
inline constexpr float kHudSmallButtonSize = 110;   // pause, repair, get in and out
inline constexpr float kHudPlateRadius = 20;
inline constexpr float kHudHintSize = 24;           // the key hint under a control
inline constexpr float kHudLabelSize = 30;
inline constexpr glm::vec2 kHudBannerSize{460, 88};  // one event banner
inline constexpr float kHudBannerGap = 12;
inline constexpr glm::vec2 kHudMissionSize{600, 150};
inline constexpr glm::vec2 kHudSpeedSize{420, 150};
inline const glm::vec4 kHudControl = UiColor(0x1C2433B3);     // a control at rest
inline const glm::vec4 kHudControlIcon = UiColor(0xFFFFFFE6);
inline const glm::vec4 kHudCheckPoint = UiColor(0x2EC46DE6);
inline const glm::vec4 kHudWarning = UiColor(0xF1E838FF);     // the repair button's warning blink
inline const glm::vec4 kHudAlert = UiColor(0xF13838FF);       // its alert blink and the wrong way

// ---- menus ------------------------------------------------------------------------------------
// The mode cards, one colour per mode, and the season tiles' borders.
inline const glm::vec4 kModeDodaRamp = UiColor(0xD9732BFF);
inline const glm::vec4 kModeFreeCity = UiColor(0x2F7FD0FF);
inline const glm::vec4 kModeCarJump = UiColor(0x8E44C9FF);
inline const glm::vec4 kModeSpecialCity = UiColor(0x23A36AFF);
inline const glm::vec4 kSeasonSelected = UiColor(0x1BEBCEFF);
inline const glm::vec4 kSeasonUnselected = UiColor(0xFFFFFFFF);

}  // namespace UiTheme
