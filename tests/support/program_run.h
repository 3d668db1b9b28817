#pragma once
// One run of the real program for a program test: started in a private
// home on a test's X server, its window found, its MPRIS2 player asked,
// clicks sent with xdotool; it quits over MPRIS2 when the run ends.

#include <gio/gio.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/window_shot.h"

namespace zevo::test {

class TestServer;

// A click at a point of `window`, the pointer resting there first so the
// view under it is hovered when the button goes down.
bool click_at_rest(const std::string& display, unsigned long window, int x, int y, int button = 1);

// Where a window stands on its screen, and its size.
struct WindowBox {
  int x = 0, y = 0, width = 0, height = 0;
};

// The folder build/test-shots/`name` (made when missing), where a program
// test keeps the pictures it always takes.
std::filesystem::path test_shots_dir(const std::string& name);

class ProgramRun {
 public:
  struct Options {
    std::vector<std::string> args;  // the program's arguments, e.g. a link
    // The session bus to ask (the program was started after that bus's
    // DbusSession, so it owns its name there); empty: the inherited one.
    std::string bus_address;
    std::vector<std::pair<std::string, std::string>> env;  // set on top of the inherited one
  };
  ProgramRun(const std::string& display, const std::filesystem::path& home, const Options& options);
  ProgramRun(const std::string& display, const std::filesystem::path& home)
      : ProgramRun(display, home, Options{}) {}
  ProgramRun(const std::string& display, const std::filesystem::path& home,
             const std::string& bus_address)
      : ProgramRun(display, home, Options{.bus_address = bus_address}) {}
  ~ProgramRun();
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  // Quits over MPRIS2 and waits for the end, as the destructor does; the
  // exit status, none when the program had to be ended or a signal ended it.
  std::optional<int> quit();
  // The window is mapped and the MPRIS2 name answers (30 s each).
  bool up();
  std::optional<std::string> status();  // PlaybackStatus
  std::string title();                  // the metadata's title, "" when none
  // A property of the MPRIS2 player: a text as it is, "Metadata" as its
  // title; none when the player does not answer.
  std::optional<std::string> property(const char* name);
  bool clickAt(int x, int y, int button = 1);
  // A click at once, the pointer not resting first: for a test that
  // catches what the click sets moving.
  bool clickNow(int x, int y);
  // Moves the pointer to a point of the window (off a hovered view).
  bool moveTo(int x, int y);
  bool key(const std::string& name);
  // The window once two pictures in a row are alike (but for the snow);
  // empty when it never held still within `limit`.
  Shot settled(std::chrono::milliseconds limit = std::chrono::seconds(20));
  // A click (or a key) and then the window once it shows something new and
  // holds still: what it brought up has come. Empty when nothing changed
  // within `limit`.
  Shot clickAndSettle(int x, int y, std::chrono::milliseconds limit = std::chrono::seconds(10));
  // Clicks (x, y) until the box x0, y0, w × h shows something new that
  // holds still (a page or dialog came), up to three times on a loaded
  // machine; that picture, empty when nothing came.
  Shot clickUntilChanged(int x, int y, int x0, int y0, int w, int h);
  Shot keyAndSettle(const std::string& name,
                    std::chrono::milliseconds limit = std::chrono::seconds(10));
  bool type(const std::string& text);
  // Raises the window over the other programs' windows on the display and
  // gives it the keyboard.
  bool raise();
  // Calls a method of the MPRIS2 player ("Next", "Pause", …).
  bool mpris(const char* method);
  // Types `query` into the search field of the 1280 × 820 window and, once
  // `server` was asked for it, clicks the first quick result until the
  // player plays (the list may still be on its way); true when it plays.
  bool playFirstQuickResult(const TestServer& server, const std::string& query);
  // A second start with `args`: it hands them to the running program and
  // ends; true when it ran to its end.
  bool handOver(const std::vector<std::string>& args);
  // The window's place and size; none when xdotool cannot tell.
  std::optional<WindowBox> geometry() const;
  unsigned long window() const { return window_; }
  // The program's process id; 0 when it did not start.
  int pid() const;
  const std::string& display() const { return display_; }
  // What the program wrote to its standard error (the file program.log in
  // its home).
  std::string log() const;

 private:
  std::string display_;
  std::filesystem::path home_;
  GSubprocess* app_ = nullptr;
  GDBusConnection* session_ = nullptr;
  unsigned long window_ = 0;
  std::unique_ptr<Screen> screen_;  // made when first asked for a picture

  Screen& screen();
};

}  // namespace zevo::test
