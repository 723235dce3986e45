/*
 * Turns script text into a list of commands and plays them against the running game, a few per
 * frame. Parsing checks every line up front, so an unknown key or a bad number is reported before
 * anything is sent. From then on one call per frame first lets go of presses that are due, then
 * runs commands from a cursor until one has to wait, sends input or fails. Waits look at the game
 * clock, the visible interface texts, or log lines gathered by a sink that may be called on other
 * threads. A failure or a quit stops the stepping for good, releases still pending included.
 */
#include "platform/app/InputScript.h"

#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/app/DesktopHost.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiWalk.h"

namespace {

// Names are matched with their case, first against the table and then by pattern. `key` is written
// only when the result is true.
bool KeyByName(const std::string& name, KeyCode& key) {
  static const std::pair<const char*, KeyCode> named[] = {
      {"Return", KeyCode::Return}, {"Enter", KeyCode::Return}, {"Space", KeyCode::Space},
      {"Escape", KeyCode::Escape}, {"Tab", KeyCode::Tab},      {"Up", KeyCode::UpArrow},
      {"Down", KeyCode::DownArrow}, {"Left", KeyCode::LeftArrow}, {"Right", KeyCode::RightArrow},
      {"LeftShift", KeyCode::LeftShift}, {"RightShift", KeyCode::RightShift},
      {"LeftControl", KeyCode::LeftControl}, {"Backspace", KeyCode::Backspace}};
  for (const auto& [n, k] : named)
    if (name == n) {
      key = k;
      return true;
    }
  if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') {
    // Counts on KeyCode keeping its letters in one unbroken run: "C" gives A + 2. The digits and
    // function keys below need the same of their runs.
    key = static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (name[0] - 'A'));
    return true;
  }
  if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') {
    key = static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (name[0] - '0'));
    return true;
  }
  // A lone "F" has already been taken as the letter above, so at least one character follows here.
  // "F5" gives F1 + 4, while "F13" falls out of the range and is refused.
  if (name.size() >= 2 && name[0] == 'F') {
    int n = std::atoi(name.c_str() + 1);
    if (n >= 1 && n <= 12) {
      key = static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + n - 1);
      return true;
    }
  }
  return false;
}

// Takes what is left of the line as one text, so it may hold spaces inside. The carriage return is
// trimmed too, since a script saved with Windows line endings would otherwise carry it into every
// text it looks for.
std::string Rest(std::istringstream& in) {
  std::string rest;
  std::getline(in, rest);
  std::size_t start = rest.find_first_not_of(" \t");
  std::size_t end = rest.find_last_not_of(" \t\r");
  return start == std::string::npos ? "" : rest.substr(start, end - start + 1);
}

// The middle of the last visible text containing `wanted` on the top-most canvas that has one,
// in screen pixels.
struct TextPointFinder {
  // A reference, so the string handed in must outlive the finder. This and `scale` stay the first
  // two members because the finder is built with a two-value brace list.
  const std::string& wanted;
  float scale = 1;
  bool found = false;
  glm::vec2 point{0, 0};
  bool Enter(UiNode& n) {
    if (n.alpha <= 0) return false;
    auto* text = n.object->GetComponent<Text>();
    if (!text || !text->isActiveAndEnabled() || text->IsDestroyRequested()) return true;
    // The text's own colour, its renderer and the node's alpha multiply, so any one of them at
    // zero makes the text count as unseen.
    if (text->color.a * text->rendererAlpha() * n.alpha <= 0) return true;
    if (text->DisplayedText().find(wanted) == std::string::npos) return true;
    // Only the part inside the clip area counts: a half scrolled-out text gives the middle of its
    // visible half, and one fully scrolled out is passed over.
    UiRect r = n.clipped ? n.frame.world.Intersect(n.clip) : n.frame.world;
    if (r.width <= 0 || r.height <= 0) return true;
    // Layout units become pixels here: a centre of (100, 50) at scale 2 is the pixel (200, 100).
    // Each later match overwrites the earlier one, which leaves the last one standing.
    point = r.center() * scale;
    object = n.object;
    found = true;
    return true;
  }
  void Leave(const UiNode&) {}
  GameObject* object = nullptr;
};

// The button (or other widget) a text sits on, if any.
Selectable* SelectableOf(GameObject* go) {
  // Starts at the object itself and climbs through its parents, so a label inside a button finds
  // that button. Null in gives null out.
  for (Transform* t = go ? &go->transform() : nullptr; t; t = t->parent())
    if (auto* s = t->gameObject()->GetComponent<Selectable>()) return s;
  return nullptr;
}

bool VisibleTextPoint(const std::string& wanted, glm::vec2& point) {
  // The rectangles read below come from the layout, so it is brought up to date before they are
  // measured.
  UiSystem::UpdateLayout();
  const auto& canvases = Canvas::SortedRootCanvases();
  // Walked from the back, as the top-most canvas is last. The first canvas with a match settles
  // the answer: if its text is covered, the result is false and lower canvases are not tried.
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    TextPointFinder finder{wanted, (*it)->ScaleFactor() > 0 ? (*it)->ScaleFactor() : 1.0f};
    uiwalk::WalkCanvas(**it, finder);
    if (finder.found) {
      // A text on a widget counts only once a press there would reach that widget: a loading
      // screen or an ad over it takes the press as it would a person's.
      Selectable* target = SelectableOf(finder.object);
      if (target && UiSystem::SelectableAt(finder.point) != target) return false;
      point = finder.point;
      return true;
    }
  }
  return false;
}

}  // namespace

// Log lines seen since the script started, read from any thread.
struct InputScript::LogWatch {
  std::mutex mutex;
  std::vector<std::string> lines;
  std::size_t matched = 0;  // lines before this index are used up
  int sink = 0;
  LogWatch() {
    // The sink captures `this`, which is why the destructor removes it before the members go.
    sink = Log::AddSink([this](const LogLine& line) {
      std::lock_guard lock(mutex);
      lines.push_back(line.text);
    });
  }
  ~LogWatch() { Log::RemoveSink(sink); }
  bool Find(const std::string& text) {
    std::lock_guard lock(mutex);
    for (std::size_t i = matched; i < lines.size(); ++i)
      if (lines[i].find(text) != std::string::npos) {
        // Moves past the matching line only. With a match at index 2 the next search starts at 3,
        // so waiting twice for one text needs two lines. A search without a match leaves the index
        // alone, and lines logged before a wait began can still satisfy it.
        matched = i + 1;
        return true;
      }
    return false;
  }
};

InputScript::InputScript() : log_(std::make_unique<LogWatch>()) {}
// Defined here, where LogWatch is a complete type, because the unique_ptr has to be able to delete
// it.
InputScript::~InputScript() = default;

bool InputScript::Load(const std::string& path, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read the input script " + path;
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  return Parse(text.str(), error);
}

bool InputScript::Parse(const std::string& text, std::string& error) {
  std::istringstream lines(text);
  std::string raw;
  int number = 0;
  using K = Command::Kind;
  while (std::getline(lines, raw)) {
    // Counted before comments and blank lines are skipped, so messages give the line as an editor
    // shows it.
    ++number;
    if (std::size_t hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
    std::istringstream in(raw);
    std::string word;
    if (!(in >> word)) continue;
    Command c{K::Quit, "", 0, 0, number};
    auto bad = [&](const std::string& why) {
      error = "input script line " + std::to_string(number) + ": " + why;
      return false;
    };
    // Seconds after the command's words; an optional one may be left out, but not be garbage.
    auto readSeconds = [&](double& out, bool optional) {
      // "press Space 0.5" reads 0.5, and "press Space" leaves the preset 0 and passes. "press
      // Space abc" fails because a word is still there once the stream's error state is cleared.
      if (in >> out) return out >= 0;
      if (!optional) return false;
      in.clear();
      std::string rest;
      return !(in >> rest);
    };
    if (word == "wait" || word == "wait-play" || word == "timeout") {
      c.kind = word == "wait" ? K::Wait : word == "wait-play" ? K::WaitPlay : K::Timeout;
      if (!readSeconds(c.seconds, false)) return bad(word + " needs seconds");
    } else if (word == "wait-log" || word == "wait-text" || word == "expect-no-text" || word == "screenshot") {
      c.kind = word == "wait-log"         ? K::WaitLog
               : word == "wait-text"      ? K::WaitText
               : word == "expect-no-text" ? K::ExpectNoText
                                          : K::Screenshot;
      c.text = Rest(in);
      if (c.text.empty()) return bad(word + " needs a text");
    } else if (word == "press" || word == "hold" || word == "release") {
      c.kind = word == "press" ? K::Press : word == "hold" ? K::Hold : K::Release;
      std::string name;
      KeyCode key = KeyCode::None;
      if (!(in >> name) || !KeyByName(name, key)) return bad("unknown key \"" + name + "\"");
      c.code = static_cast<int>(key);
      if (c.kind == K::Press && !readSeconds(c.seconds, true)) return bad("press needs seconds >= 0");
    } else if (word == "pad") {
      c.kind = K::Pad;
      if (!(in >> c.code) || c.code < 0 || c.code > 31) return bad("pad needs a button number 0..31");
      if (!readSeconds(c.seconds, true)) return bad("pad needs seconds >= 0");
    } else if (word == "click" || word == "click-if") {
      c.kind = word == "click" ? K::Click : K::ClickIf;
      // The seconds are read first and the remainder is the text: "click-if 5 Skip ad" waits up to
      // 5 seconds for "Skip ad".
      if (c.kind == K::ClickIf && !readSeconds(c.seconds, false)) return bad("click-if needs seconds, then a text");
      c.text = Rest(in);
      if (c.text.empty()) return bad(word + " needs a text");
    } else if (word == "quit") {
      c.kind = K::Quit;
    } else {
      return bad("unknown command \"" + word + "\"");
    }
    commands_.push_back(c);
  }
  return true;
}

void InputScript::Send(Device device, int code, bool down, bool window, glm::vec2 screen) {
  switch (device) {
    case Device::Key:
      if (window) DesktopHost::PushKey(static_cast<KeyCode>(code), down);
      else Input::InjectKey(static_cast<KeyCode>(code), down);
      break;
    case Device::Pad:
      if (window) DesktopHost::PushPadButton(code, down);
      else Input::InjectGamepadButton(code, down);
      break;
    case Device::Mouse:
      if (window) {
        DesktopHost::PushMouseButton(screen, down);
      } else {
        // The pointer is moved before the button changes, so the press or release lands at the
        // given point.
        Input::InjectMousePosition(screen);
        Input::InjectMouseButton(0, down);
      }
      break;
  }
}

void InputScript::Fail(const Command& c, const std::string& why) {
  failure_ = "input script line " + std::to_string(c.line) + ": " + why;
  Log::Error(failure_);
  // What was there instead tells the reader where the run went.
  std::string shown;
  for (const std::string& t : UiSystem::VisibleTexts()) shown += (shown.empty() ? "" : " | ") + t;
  Selectable* focus = UiSystem::Focused();
  Log::Info("input script: on screen: " + shown + "; focus on " + (focus ? focus->gameObject()->name() : "nothing"));
}

// Called again each frame for the same command until it returns true. A negative `stepStarted_`
// marks a command not yet begun; Step sets it back after each one that completes.
bool InputScript::RunCommand(const Command& c, bool window) {
  using K = Command::Kind;
  double now = Time::unscaledTime();
  if (stepStarted_ < 0) {
    stepStarted_ = now;
    stepStartedPlay_ = Time::time();
  }
  double waited = now - stepStarted_;
  auto waitFor = [&](bool met, const std::string& what) {
    // Checked before the time limit, so a condition met on the very last frame still passes.
    if (met) return true;
    if (waited > timeout_) Fail(c, what + " not seen within " + std::to_string(static_cast<int>(timeout_)) + " s");
    return false;
  };
  switch (c.kind) {
    case K::Wait: return waited >= c.seconds;
    case K::WaitPlay:
      // Progress is counted in scaled time but the limit in unscaled time. At normal speed
      // "wait-play 90" runs out under the default 60, so a longer `timeout` has to come before it.
      return waitFor(Time::time() - stepStartedPlay_ >= c.seconds, std::to_string(c.seconds) + " s of play");
    case K::Timeout: timeout_ = c.seconds; return true;
    case K::WaitLog: return waitFor(log_->Find(c.text), "log line \"" + c.text + "\"");
    case K::WaitText: {
      bool seen = false;
      for (const std::string& t : UiSystem::VisibleTexts()) seen = seen || t.find(c.text) != std::string::npos;
      return waitFor(seen, "text \"" + c.text + "\"");
    }
    case K::ExpectNoText: {
      for (const std::string& t : UiSystem::VisibleTexts())
        if (t.find(c.text) != std::string::npos) {
          Fail(c, "text \"" + c.text + "\" is on screen (\"" + t + "\")");
          return false;
        }
      return true;
    }
    case K::Press:
    case K::Pad: {
      Device device = c.kind == K::Pad ? Device::Pad : Device::Key;
      Send(device, c.code, true, window);
      // A press of 0.5 s made at time 10 goes up in the first later step at or after 10.5; with 0
      // seconds that is simply the next step.
      pendingReleases_.push_back({device, c.code, {0, 0}, now + c.seconds, frame_});
      return true;
    }
    case K::Click:
    case K::ClickIf: {
      glm::vec2 point;
      bool there = VisibleTextPoint(c.text, point);
      // A text that never comes up ends the command without a click and without failing the
      // script, and the timeout plays no part.
      if (c.kind == K::ClickIf && !there) return waited >= c.seconds;
      if (!waitFor(there, "text \"" + c.text + "\" to click")) return false;
      Log::Info("input script: click \"" + c.text + "\" at " + std::to_string(static_cast<int>(point.x)) + "," +
                std::to_string(static_cast<int>(point.y)));
      Send(Device::Mouse, 0, true, window, point);
      pendingReleases_.push_back({Device::Mouse, 0, point, now, frame_});
      return true;
    }
    case K::Hold: Send(Device::Key, c.code, true, window); return true;
    case K::Release: Send(Device::Key, c.code, false, window); return true;
    case K::Screenshot: {
      std::string error;
      if (!window) return true;
      // Saves the last presented frame, which is the one before the tick this step precedes. A
      // failed save is logged and the script goes on.
      if (DesktopHost::SaveScreenshot(c.text, error)) Log::Info("Screenshot saved: " + c.text);
      else Log::Error("Screenshot " + c.text + " not saved: " + error);
      return true;
    }
    case K::Quit: quit_ = true; return true;
  }
  return true;
}

void InputScript::Step(bool window) {
  if (failed() || quit_) return;
  double now = Time::unscaledTime();
  // A press is let go one frame later at the soonest, so it is seen as held.
  ++frame_;
  for (auto it = pendingReleases_.begin(); it != pendingReleases_.end();) {
    // Both conditions matter: the time alone would already be met for a click, whose release is
    // due at the moment of its press.
    if (frame_ > it->frame && now >= it->at) {
      Send(it->device, it->code, false, window, it->point);
      it = pendingReleases_.erase(it);
    } else {
      ++it;
    }
  }
  // Commands that need no waiting run in the same frame, up to the first press of the frame.
  while (next_ < commands_.size() && !failed() && !quit_) {
    const Command& c = commands_[next_];
    // False means still waiting or failed. The cursor stays put either way, so a waiting command
    // is tried again next frame.
    if (!RunCommand(c, window)) return;
    ++next_;
    stepStarted_ = -1;
    // Ending the frame after input lets the game react before the next command looks at the screen
    // or sends more.
    if (c.kind == Command::Kind::Press || c.kind == Command::Kind::Pad || c.kind == Command::Kind::Click ||
        c.kind == Command::Kind::ClickIf ||
        c.kind == Command::Kind::Hold || c.kind == Command::Kind::Release)
      return;
  }
}
