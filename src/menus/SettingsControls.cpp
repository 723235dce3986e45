/*
 * Builds the controls page as a popup holding a three-column table, one row per entry of
 * kBindings, and closes it from its Back button. The entries are string-table ids, translated by
 * Tr while the page is built. Build leaves the popup inactive; Show and Hide pass through its
 * UIAnim, and the Back handler is attached on enable and detached on disable, with backToken_
 * recording whether it is attached.
 */
#include "menus/SettingsControls.h"

#include "Base/UIAnim.h"
#include "menus/MenuWidgets.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Localization.h"
#include "platform/ui/Widgets.h"
#include "presentation/UiTheme.h"

using namespace MenuWidgets;

namespace {

constexpr glm::vec2 kCard{1400, 900};

// One action: what it does, its keys, its pad buttons (ids of the string table).
struct Binding {
  const char* action;
  const char* keys;
  const char* pad;
};

// As the game reads them: the car (steering, throttle, brake, nitro, handbrake), the driver on
// foot, getting in and out, pause, and the menus' focus.
constexpr Binding kBindings[] = {
    {"CONTROLS_STEER", "CONTROLS_KEYS_STEER", "CONTROLS_PAD_STEER"},
    {"CONTROLS_THROTTLE", "CONTROLS_KEYS_THROTTLE", "CONTROLS_PAD_THROTTLE"},
    {"CONTROLS_BRAKE", "CONTROLS_KEYS_BRAKE", "CONTROLS_PAD_BRAKE"},
    {"CONTROLS_NITRO", "CONTROLS_KEYS_NITRO", "CONTROLS_PAD_NITRO"},
    {"CONTROLS_HANDBRAKE", "CONTROLS_KEYS_HANDBRAKE", "CONTROLS_PAD_NONE"},
    {"CONTROLS_WALK", "CONTROLS_KEYS_WALK", "CONTROLS_PAD_STEER"},
    {"CONTROLS_RUN", "CONTROLS_KEYS_RUN", "CONTROLS_PAD_NONE"},
    {"CONTROLS_JUMP", "CONTROLS_KEYS_JUMP", "CONTROLS_PAD_JUMP"},
    {"CONTROLS_GET_IN", "CONTROLS_KEYS_GET_IN", "CONTROLS_PAD_GET_IN"},
    {"CONTROLS_PAUSE", "CONTROLS_KEYS_PAUSE", "CONTROLS_PAD_PAUSE"},
    {"CONTROLS_MENU_MOVE", "CONTROLS_KEYS_MENU_MOVE", "CONTROLS_PAD_MENU_MOVE"},
    {"CONTROLS_MENU_PRESS", "CONTROLS_KEYS_MENU_PRESS", "CONTROLS_PAD_MENU_PRESS"},
    {"CONTROLS_MENU_BACK", "CONTROLS_KEYS_MENU_BACK", "CONTROLS_PAD_MENU_BACK"},
};

// Keeps a cell on one line and shrinks text that is too wide, so a long translation cannot wrap
// into the row below.
Text* Cell(UiParent parent, const std::string& name, const std::string& text, float x, float width, float y,
           glm::vec4 color, bool bold = false) {
  Text* t = MakeText(parent, name, text, {UiAnchor::TopLeft, {x, y}, {width, 42}}, UiTheme::kSmallSize,
                     TextAnchor::MiddleLeft, color);
  t->wrap = false;
  t->shrinkToFit = true;
  t->bold = bold;
  return t;
}

}  // namespace

UIControlsController* UIControlsController::Build(UiParent parent) {
  Image* card = nullptr;
  UIAnim* anim = MakePopup(parent, "UIControls", kCard, &card);
  auto* c = anim->gameObject()->AddComponent<UIControlsController>();
  c->anim = anim;
  MakeTitle(card, "Title", Tr("CONTROLS_TITLE"), {UiAnchor::Top, {0, -24}, {kCard.x - 80, 84}});
  // The first two columns stop 20 short of the next and the last 60 short of the card's edge,
  // giving widths of 400, 460 and 380.
  const float x0 = 60, x1 = 480, x2 = 960;
  const float w0 = x1 - x0 - 20, w1 = x2 - x1 - 20, w2 = kCard.x - x2 - 60;
  float y = -120;
  Cell(card, "HeadAction", Tr("CONTROLS_ACTION"), x0, w0, y, UiTheme::kAccent, true);
  Cell(card, "HeadKeys", Tr("CONTROLS_KEYBOARD"), x1, w1, y, UiTheme::kAccent, true);
  Cell(card, "HeadPad", Tr("CONTROLS_GAMEPAD"), x2, w2, y, UiTheme::kAccent, true);
  y -= 58;
  int row = 0;
  // Rows start at -178 and step by 44, so the thirteenth sits at -178 - 12 * 44 = -706 and ends
  // 748 down the 900-high card; more rows eat into the space of the Back button.
  for (const Binding& b : kBindings) {
    // The stripe of an even row is 46 high and starts 2 above the 42-high cells, leaving 2 above
    // and below.
    if (row % 2 == 0)
      MakeCard(card, "Row" + std::to_string(row), {UiAnchor::TopLeft, {x0 - 20, y + 2}, {kCard.x - 80, 46}},
               UiTheme::kPanelRaised);
    std::string n = std::to_string(row);
    Cell(card, "Action" + n, Tr(b.action), x0, w0, y, UiTheme::kText);
    Cell(card, "Keys" + n, Tr(b.keys), x1, w1, y, UiTheme::kTextDim);
    Cell(card, "Pad" + n, Tr(b.pad), x2, w2, y, UiTheme::kTextDim);
    y -= 44;
    ++row;
  }
  c->backBtn = MakeCancelButton(card, "ButtonControlsBack", Tr("COMMON_BACK"), {UiAnchor::Bottom, {0, 30}, UiTheme::kButtonSize});
  c->backBtn->isDefault = true;
  anim->SetActive(false);
  return c;
}

void UIControlsController::Show(std::function<void()> onHidden) {
  if (anim) anim->Show({}, {}, std::move(onHidden));
}

void UIControlsController::Hide() {
  if (anim) anim->Hide();
}

void UIControlsController::OnEnable() {
  // A non-zero token means the handler is attached, so a second enable does not add another.
  if (backBtn && !backToken_) backToken_ = backBtn->onClick.Add([this] { Hide(); });
}

void UIControlsController::OnDisable() {
  if (Engine::tearingDown()) return;  // the button may be gone already
  if (backBtn && backToken_) backBtn->onClick.Remove(backToken_);
  // Zero lets the next OnEnable attach the handler again.
  backToken_ = 0;
}
