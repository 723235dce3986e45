// Per-frame input: edges, virtual axes and buttons, overrides, and the mouse as touch 0.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/input/Input.h"

namespace {

// Feeds made-up device events into the static Input class and reads them back the way the game
// does. A test opens a frame with BeginFrame, injects keys, buttons, axes or mouse moves, and then
// reads levels (held or not), edges (changed in this frame) and the named axes and buttons built
// on top of them. BeginFrame drops the edges and the scroll but keeps what is held, so the order
// of BeginFrame and the injections decides which frame an edge belongs to. Input keeps its state
// between tests, so the fixture resets it on both sides.
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetConsoleEnabled(false);
    Input::Reset();
  }
  void TearDown() override { Input::Reset(); }
};

TEST_F(InputTest, KeyDownOnlyInThePressedFrameAndUpOnlyInTheReleasedFrame) {
  Input::BeginFrame();
  Input::InjectKey(KeyCode::W, true);
  EXPECT_TRUE(Input::GetKey(KeyCode::W));
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::W));
  EXPECT_FALSE(Input::GetKeyUp(KeyCode::W));
  EXPECT_TRUE(Input::anyKeyDown());

  Input::BeginFrame();
  EXPECT_TRUE(Input::GetKey(KeyCode::W));  // held: stays until changed
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::W));
  EXPECT_FALSE(Input::anyKeyDown());
  Input::InjectKey(KeyCode::W, true);  // a repeat of the held state is no new press
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::W));

  Input::BeginFrame();
  // The release comes after BeginFrame, so its edge belongs to this frame and is gone in the next.
  Input::InjectKey(KeyCode::W, false);
  EXPECT_FALSE(Input::GetKey(KeyCode::W));
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::W));
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::W));

  Input::BeginFrame();
  EXPECT_FALSE(Input::GetKeyUp(KeyCode::W));
}

TEST_F(InputTest, PressAndReleaseWithinOneFrameShowBothEdges) {
  Input::BeginFrame();
  Input::InjectKey(KeyCode::Space, true);
  // Edges are recorded apart from the held state. The key ends the frame up, yet both edges can be
  // read, so a very quick tap is not lost to code that looks once a frame.
  Input::InjectKey(KeyCode::Space, false);
  EXPECT_FALSE(Input::GetKey(KeyCode::Space));
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
  // "Jump" is bound to Space and takes over the key's down edge, even though the key is already up
  // again.
  EXPECT_TRUE(Input::GetButtonDown("Jump"));
  Input::BeginFrame();
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
  EXPECT_FALSE(Input::GetKeyUp(KeyCode::Space));
}

TEST_F(InputTest, MouseButtonsHaveEdgesAndOutOfRangeButtonsReadUp) {
  Input::BeginFrame();
  Input::InjectMouseButton(1, true);
  EXPECT_TRUE(Input::GetMouseButtonDown(1));
  EXPECT_TRUE(Input::GetMouseButton(1));
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_TRUE(Input::anyKeyDown());
  Input::BeginFrame();
  Input::InjectMouseButton(1, false);
  EXPECT_TRUE(Input::GetMouseButtonUp(1));
  // A button number outside the known range is ignored when injected and reads as up when asked
  // for, and so does -1.
  Input::InjectMouseButton(7, true);
  EXPECT_FALSE(Input::GetMouseButton(7));
  EXPECT_FALSE(Input::GetMouseButton(-1));
}

TEST_F(InputTest, ScrollCountsOnlyThisFrame) {
  Input::BeginFrame();
  Input::InjectScroll(1);
  Input::InjectScroll(2);
  // Several scroll events in one frame add up: 1 + 2 = 3.
  EXPECT_FLOAT_EQ(Input::mouseScrollDelta(), 3);
  Input::BeginFrame();
  EXPECT_FLOAT_EQ(Input::mouseScrollDelta(), 0);
}

// One row of the axis table: the keys held together, the axis read, and the value it must give.
// The label becomes part of the test's name, so it has to be unique and made of letters, digits or
// underscores.
struct AxisCase {
  std::string label;
  std::vector<KeyCode> keys;
  std::string axis;
  float expected;
};

// Built on InputTest so that every row starts from a reset Input and no key stays held from the
// row before.
class InputAxisFromKeys : public InputTest, public ::testing::WithParamInterface<AxisCase> {};

TEST_P(InputAxisFromKeys, GivesTheKeysValue) {
  Input::BeginFrame();
  // All keys go down in the same frame and the axis is read at once, so the full value is expected
  // without any ramp-up.
  for (KeyCode k : GetParam().keys) Input::InjectKey(k, true);
  EXPECT_FLOAT_EQ(Input::GetAxis(GetParam().axis), GetParam().expected);
}

// Opposite keys cancel out, so A with D gives 0. Throttle and Brake are one-sided: S takes
// Vertical to -1, but it leaves Throttle at 0 and shows up as 1 on Brake.
INSTANTIATE_TEST_SUITE_P(
    Keys, InputAxisFromKeys,
    ::testing::Values(AxisCase{"None", {}, "Horizontal", 0}, AxisCase{"D", {KeyCode::D}, "Horizontal", 1},
                      AxisCase{"A", {KeyCode::A}, "Horizontal", -1},
                      AxisCase{"LeftArrow", {KeyCode::LeftArrow}, "Horizontal", -1},
                      AxisCase{"RightArrow", {KeyCode::RightArrow}, "Horizontal", 1},
                      AxisCase{"AandD", {KeyCode::A, KeyCode::D}, "Horizontal", 0},
                      AxisCase{"W", {KeyCode::W}, "Vertical", 1}, AxisCase{"S", {KeyCode::S}, "Vertical", -1},
                      AxisCase{"UpArrow", {KeyCode::UpArrow}, "Vertical", 1},
                      AxisCase{"DownArrow", {KeyCode::DownArrow}, "Vertical", -1},
                      AxisCase{"WThrottle", {KeyCode::W}, "Throttle", 1},
                      AxisCase{"SNoThrottle", {KeyCode::S}, "Throttle", 0},
                      AxisCase{"SBrake", {KeyCode::S}, "Brake", 1},
                      AxisCase{"DownBrake", {KeyCode::DownArrow}, "Brake", 1},
                      AxisCase{"ShiftNitro", {KeyCode::LeftShift}, "Nitro", 1},
                      AxisCase{"NNitro", {KeyCode::N}, "Nitro", 1},
                      AxisCase{"DNoVertical", {KeyCode::D}, "Vertical", 0}),
    [](const auto& info) { return info.param.label; });

TEST_F(InputTest, GamepadSticksHaveADeadZoneAndTriggersDriveThrottleAndBrake) {
  Input::BeginFrame();
  Input::InjectGamepadAxis(0, 0.1f);  // inside the dead zone
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0);
  Input::InjectGamepadAxis(0, 1.0f);
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 1);
  // The range outside the dead zone is stretched to 0..1, so the value does not jump at its edge.
  // The numbers fit a dead zone of 0.15: (0.575 - 0.15) / (1 - 0.15) = 0.5, with the sign put back
  // afterwards.
  Input::InjectGamepadAxis(0, -0.575f);  // halfway between the dead zone and full
  EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.5f, 1e-5);
  // The pad reports up as negative, so the sign is turned round for "Vertical".
  Input::InjectGamepadAxis(1, -1.0f);  // stick pushed up
  EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 1);
  Input::InjectGamepadAxis(5, 0.6f);
  // The stick is still pushed fully up here, and Throttle reads the trigger's 0.6 all the same.
  // The trigger value also passes through without being stretched.
  EXPECT_FLOAT_EQ(Input::GetAxis("Throttle"), 0.6f);
  Input::InjectGamepadAxis(4, 0.3f);
  EXPECT_FLOAT_EQ(Input::GetAxis("Brake"), 0.3f);
  // A key and the stick together give the stronger of the two.
  Input::InjectKey(KeyCode::D, true);
  // The stick still stands at -0.575, which reads as -0.5, against 1 from the key. The larger size
  // wins, while a sum would have given 0.5.
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 1);
  Input::InjectKey(KeyCode::W, true);
  EXPECT_FLOAT_EQ(Input::GetAxis("Throttle"), 1);
}

TEST_F(InputTest, OverridesWinOverDevicesUntilCleared) {
  Input::BeginFrame();
  Input::InjectKey(KeyCode::D, true);
  Input::SetAxisOverride("Horizontal", -0.25f);
  // The override replaces the device value and is not weighed against it: -0.25 stands although
  // the held D key alone gives 1.
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), -0.25f);
  Input::SetAxisOverride("Throttle", 3);  // clamped
  EXPECT_FLOAT_EQ(Input::GetAxis("Throttle"), 1);
  Input::ClearAxisOverride("Horizontal");
  // D was held all along, so its value shows again as soon as the override is gone.
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 1);
  Input::ClearAxisOverrides();
  // The call without a name drops the overrides that are left, and with no key or trigger in use
  // the axis falls back to 0.
  EXPECT_FLOAT_EQ(Input::GetAxis("Throttle"), 0);
}

TEST_F(InputTest, OverridesSurviveFramesAndResetClearsThem) {
  Input::SetAxisOverride("Vertical", 0.5f);
  // An override is not tied to a frame like an edge. It was set before these two frames and must
  // still hold after them.
  Input::BeginFrame();
  Input::BeginFrame();
  EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0.5f);
  Input::Reset();
  EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0);
}

// One row of the button table: a named button with the key and the pad button that both press it.
struct ButtonCase {
  std::string button;
  KeyCode key;
  int padButton;
};

class InputButtons : public InputTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(InputButtons, KeysAndPadButtonsPressThem) {
  const auto& c = GetParam();
  Input::BeginFrame();
  EXPECT_FALSE(Input::GetButton(c.button));
  Input::InjectKey(c.key, true);
  EXPECT_TRUE(Input::GetButton(c.button));
  EXPECT_TRUE(Input::GetButtonDown(c.button));
  Input::BeginFrame();
  EXPECT_TRUE(Input::GetButton(c.button));
  EXPECT_FALSE(Input::GetButtonDown(c.button));
  Input::InjectKey(c.key, false);
  EXPECT_TRUE(Input::GetButtonUp(c.button));
  // The new frame clears the key's edges, so the down edge checked next can come only from the pad
  // button.
  Input::BeginFrame();
  Input::InjectGamepadButton(c.padButton, true);
  EXPECT_TRUE(Input::GetButtonDown(c.button));
}

// "Fire1" and "Submit" share pad button 0 but have different keys. The button's name also serves
// as the test's name.
INSTANTIATE_TEST_SUITE_P(Buttons, InputButtons,
                         ::testing::Values(ButtonCase{"Jump", KeyCode::Space, 3},
                                           ButtonCase{"Fire1", KeyCode::LeftControl, 0},
                                           ButtonCase{"Submit", KeyCode::Return, 0},
                                           ButtonCase{"Cancel", KeyCode::Escape, 1}),
                         [](const auto& info) { return info.param.button; });

TEST_F(InputTest, LeftMouseFiresFire1) {
  Input::BeginFrame();
  Input::InjectMouseButton(0, true);
  EXPECT_TRUE(Input::GetButtonDown("Fire1"));
  // The left mouse button belongs to "Fire1" alone. "Submit" shares a pad button with it, but not
  // the mouse.
  EXPECT_FALSE(Input::GetButton("Submit"));
}

TEST_F(InputTest, ButtonOverrideHasItsOwnEdges) {
  Input::BeginFrame();
  // Overrides work for buttons too, under the same call as for axes, and 1 counts as pressed.
  Input::SetAxisOverride("Jump", 1);
  EXPECT_TRUE(Input::GetButton("Jump"));
  EXPECT_TRUE(Input::GetButtonDown("Jump"));
  Input::BeginFrame();
  EXPECT_TRUE(Input::GetButton("Jump"));
  // The override is still set, but it was already set in the frame before, so this frame has no
  // new press.
  EXPECT_FALSE(Input::GetButtonDown("Jump"));
  Input::ClearAxisOverride("Jump");
  EXPECT_FALSE(Input::GetButton("Jump"));
  // Clearing the override counts as letting go, so the up edge appears in this same frame and is
  // gone in the next.
  EXPECT_TRUE(Input::GetButtonUp("Jump"));
  Input::BeginFrame();
  EXPECT_FALSE(Input::GetButtonUp("Jump"));
}

TEST_F(InputTest, UnknownNamesReadZeroAndWarnOnce) {
  LogCapture log;
  EXPECT_FLOAT_EQ(Input::GetAxis("Steer"), 0);
  EXPECT_FLOAT_EQ(Input::GetAxis("Steer"), 0);
  EXPECT_FALSE(Input::GetButton("Fire9"));
  // "Steer" was read twice and logged once. Code that asks for a wrong name in every frame would
  // otherwise flood the log.
  EXPECT_EQ(log.Count("unknown axis \"Steer\""), 1);
  EXPECT_EQ(log.Count("unknown button \"Fire9\""), 1);
}

// ---- the mouse as touch 0 ----

TEST_F(InputTest, MouseDragIsATouchThatBeginsMovesRestsAndEnds) {
  Input::BeginFrame();
  EXPECT_EQ(Input::touchCount(), 0);
  // The pointer is moved before the press, so the touch begins at (100, 200).
  Input::InjectMousePosition({100, 200});
  Input::InjectMouseButton(0, true);
  ASSERT_EQ(Input::touchCount(), 1);
  Touch t = Input::GetTouch(0);
  EXPECT_EQ(t.phase, TouchPhase::Began);
  EXPECT_EQ(t.fingerId, 0);
  EXPECT_EQ(t.position, glm::vec2(100, 200));

  Input::BeginFrame();
  Input::InjectMousePosition({130, 190});
  t = Input::GetTouch(0);
  EXPECT_EQ(t.phase, TouchPhase::Moved);
  // The delta is the movement since the last frame: 130 - 100 = 30 and 190 - 200 = -10.
  EXPECT_EQ(t.deltaPosition, glm::vec2(30, -10));

  Input::BeginFrame();
  t = Input::GetTouch(0);
  // No new position came in this frame, so the touch rests and its delta goes back to zero.
  EXPECT_EQ(t.phase, TouchPhase::Stationary);
  EXPECT_EQ(t.deltaPosition, glm::vec2(0));

  Input::BeginFrame();
  Input::InjectMouseButton(0, false);
  // A released touch still counts for the frame of its release. Otherwise code that loops over the
  // touches would never see the Ended phase.
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);

  Input::BeginFrame();
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, TapWithinOneFrameBeginsThenEndsInTheNext) {
  Input::BeginFrame();
  Input::InjectMouseButton(0, true);
  Input::InjectMouseButton(0, false);
  ASSERT_EQ(Input::touchCount(), 1);
  // A touch has just one phase per frame, so the beginning is shown now and the end is held back
  // until the next frame, although the button is already up.
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  Input::BeginFrame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  Input::BeginFrame();
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, RightButtonIsNoTouch) {
  Input::BeginFrame();
  Input::InjectMouseButton(1, true);
  // The right button has edges of its own as a mouse button, but it makes no touch.
  EXPECT_EQ(Input::touchCount(), 0);
}

}  // namespace

namespace {

// Menus read the pad itself: button edges by SDL's numbering and the raw stick.
TEST_F(InputTest, GamepadButtonsHaveEdgesAndTheStickReadsRaw) {
  Input::InjectGamepadButton(11, true);  // D-pad up
  EXPECT_TRUE(Input::GetGamepadButtonDown(11));
  EXPECT_TRUE(Input::GetGamepadButton(11));
  Input::BeginFrame();
  EXPECT_FALSE(Input::GetGamepadButtonDown(11));
  EXPECT_TRUE(Input::GetGamepadButton(11));
  Input::InjectGamepadButton(11, false);
  EXPECT_FALSE(Input::GetGamepadButton(11));
  // Numbers outside the pad's range read as not pressed, below zero as well as far above.
  EXPECT_FALSE(Input::GetGamepadButtonDown(-1));
  EXPECT_FALSE(Input::GetGamepadButtonDown(99));

  Input::InjectGamepadAxis(1, 0.1f);  // inside the driving dead zone, still read raw here
  // The same 0.1 would read as 0 through GetAxis("Horizontal") or GetAxis("Vertical"). A caller of
  // this function has to apply its own dead zone.
  EXPECT_FLOAT_EQ(Input::GetGamepadAxis(1), 0.1f);
  Input::InjectGamepadAxis(0, -3);
  // Raw still means limited: -3 is cut to -1.
  EXPECT_FLOAT_EQ(Input::GetGamepadAxis(0), -1);
  // An axis number the pad does not have reads as 0.
  EXPECT_FLOAT_EQ(Input::GetGamepadAxis(17), 0);
}

}  // namespace
