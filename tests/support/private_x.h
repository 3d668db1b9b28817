#pragma once
// The real program on an X server of the test's own: an Xvfb that picks a
// free display itself (-displayfd), so parallel tests never share a pointer
// or keyboard, and short tools (xdotool) run against it.
//
//   zevo::test::PrivateX x;                       // ends with the object
//   auto out = zevo::test::run_tool({"xdotool", "search", "--pid", pid}, x.display());

#include <gio/gio.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/needs.h"

namespace zevo::test {

class PrivateX {
 public:
  // `screen` is the screen's geometry and depth, e.g. "1400x900x24". The
  // display stays empty when Xvfb did not start.
  explicit PrivateX(const std::string& screen = "1400x900x24");
  ~PrivateX();
  PrivateX(const PrivateX&) = delete;
  PrivateX& operator=(const PrivateX&) = delete;
  const std::string& display() const { return display_; }

 private:
  GSubprocess* server_ = nullptr;
  std::string display_;
};

// Runs a tool to its end on `display` (none: the inherited one); its
// standard output, or none when it could not start or failed.
std::optional<std::string> run_tool(const std::vector<std::string>& argv,
                                    const std::string& display);

// Starts `program` with `args` on `display`, in `home` with HOME, the XDG
// data, config, cache and state folders and a 0700 XDG_RUNTIME_DIR of its
// own under it, and the tests' fontconfig set-up; it ends with the test
// process, never outliving it. Null when it did not start.
// Its standard error goes to `stderr_file` when one is named (emptied first,
// so it holds this run's lines alone), else nowhere. `env` is set on top.
GSubprocess* spawn_private_program(
    const std::string& program, const std::vector<std::string>& args, const std::string& display,
    const std::filesystem::path& home,
    const std::optional<std::filesystem::path>& stderr_file = std::nullopt,
    const std::vector<std::pair<std::string, std::string>>& env = {});

// A property of the MPRIS2 player `mpris_name` on the session bus: a text
// as it is, the title of the metadata; none when the call fails.
std::optional<std::string> mpris_player_property(GDBusConnection* bus,
                                                 const std::string& mpris_name,
                                                 const char* property);

// Asks the program to quit through its MPRIS2 object `mpris_name` on the
// session bus, waits up to 10 s (the sanitizer build's time scale more) for
// it to end, then ends it, and releases `app`.
void quit_over_mpris(GSubprocess* app, const std::string& mpris_name);
// The same over `bus` (a program on a session bus of its own).
void quit_over_mpris(GSubprocess* app, const std::string& mpris_name, GDBusConnection* bus);
// The same, answering the program's exit status; none when it had to be
// ended or a signal ended it.
std::optional<int> quit_and_wait(GSubprocess* app, const std::string& mpris_name,
                                 GDBusConnection* bus);

}  // namespace zevo::test
