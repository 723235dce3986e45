#pragma once
// A scripted player for end-to-end runs: keys and pad buttons fed through the platform's own
// input, as a person at the keyboard would give them. In a window the presses become SDL events
// that the window's event loop reads like any other; headless they go into Input, and the
// interface reads them the same way.
//
// One command per line ('#' starts a comment); waits end the step only when met, in order:
//   wait <seconds>          unscaled game time
//   wait-play <seconds>     scaled game time, which stands still while the game is paused or
//                           a full-screen ad covers it
//   wait-log <text>         a log line containing the text, after the last one matched
//   wait-text <text>        a visible interface text containing it
//   expect-no-text <text>   fails at once if a visible interface text contains it
//   press <key> [seconds]   down, and up again after the seconds (default one frame)
//   hold <key> / release <key>
//   pad <button> [seconds]  a pad button by SDL's number (0 A, 1 B, 11..14 D-pad)
//   click <text>            the left mouse button, pressed and let go one frame later, at the
//                           middle of the top-most visible interface text containing it (waits
//                           for that text like wait-text, and until nothing covers it)
//   click-if <seconds> <text>  the same if that text comes up within the seconds; else goes on
//                           (an ad that pacing may or may not show)
//   screenshot <file.png>   window only
//   timeout <seconds>       the longest any later wait may take (default 60; game time)
//   quit
// Keys: A..Z, 0..9, Return, Space, Escape, Tab, Up, Down, Left, Right, LeftShift, F1..F12.
// A wait that runs out, or a line that cannot be read, fails the script with the line's number.
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

class InputScript {
 public:
  // Reads the file; false with a reason when it cannot be read or a line is not understood.
  bool Load(const std::string& path, std::string& error);
  bool Parse(const std::string& text, std::string& error);

  // Once per frame, after the frame's input has begun and before the engine runs it. `window`
  // sends the presses through the window's events; otherwise straight into Input.
  void Step(bool window);
  bool finished() const { return next_ >= commands_.size() && pendingReleases_.empty(); }
  bool failed() const { return !failure_.empty(); }
  const std::string& failure() const { return failure_; }
  bool quitRequested() const { return quit_; }

  InputScript();
  ~InputScript();
  InputScript(const InputScript&) = delete;
  InputScript& operator=(const InputScript&) = delete;

  struct Command {
    enum class Kind { Wait, WaitPlay, WaitLog, WaitText, ExpectNoText, Press, Hold, Release, Pad, Click, ClickIf, Screenshot, Timeout, Quit } kind;
    std::string text;
    double seconds = 0;
    int code = 0;  // key code or pad button
    int line = 0;
  };

 private:
  enum class Device { Key, Pad, Mouse };
  struct Release {
    Device device;
    int code;
    glm::vec2 point{0, 0};  // where a mouse button goes up
    double at;
    long long frame;  // the step that pressed it
  };
  bool RunCommand(const Command& c, bool window);  // false while it waits
  void Send(Device device, int code, bool down, bool window, glm::vec2 screen = {0, 0});
  void Fail(const Command& c, const std::string& why);

  std::vector<Command> commands_;
  std::size_t next_ = 0;
  long long frame_ = 0;
  double stepStarted_ = -1;
  double stepStartedPlay_ = -1;  // the same step's start in scaled time
  double timeout_ = 60;
  std::vector<Release> pendingReleases_;
  std::string failure_;
  bool quit_ = false;
  struct LogWatch;
  std::unique_ptr<LogWatch> log_;
};
