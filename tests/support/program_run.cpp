#include "tests/support/program_run.h"

#include <chrono>
#include <thread>

#include "tests/support/main_loop.h"
#include "tests/support/private_x.h"
#include "tests/support/temp_dir.h"

namespace zevo::test {

namespace {
constexpr const char* kMprisName = "org.mpris.MediaPlayer2.RedaDarur";
}  // namespace

ProgramRun::ProgramRun(const std::string& display, const std::filesystem::path& home)
    : display_(display), home_(home) {
  app_ = spawn_private_program(ZEVO_BIN_DIR "/zevo_music", {}, display, home, home / "program.log");
  session_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
}

ProgramRun::ProgramRun(const std::string& display, const std::filesystem::path& home,
                       const std::string& bus_address)
    : display_(display), home_(home) {
  app_ = spawn_private_program(ZEVO_BIN_DIR "/zevo_music", {}, display, home, home / "program.log");
  session_ = g_dbus_connection_new_for_address_sync(
      bus_address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
}

ProgramRun::~ProgramRun() {
  quit_over_mpris(app_, kMprisName, session_);
  if (session_) g_object_unref(session_);
}

bool ProgramRun::type(const std::string& text) {
  return run_tool({"xdotool", "type", "--delay", "60", text}, display_).has_value();
}

bool ProgramRun::raise() {
  return run_tool({"xdotool", "windowraise", std::to_string(window_)}, display_).has_value();
}

bool ProgramRun::mpris(const char* method) {
  if (!session_) return false;
  GVariant* r = g_dbus_connection_call_sync(
      session_, kMprisName, "/org/mpris/MediaPlayer2", "org.mpris.MediaPlayer2.Player", method,
      nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, 3000, nullptr, nullptr);
  if (!r) return false;
  g_variant_unref(r);
  return true;
}

bool ProgramRun::up() {
  if (!app_) return false;
  const std::string pid = g_subprocess_get_identifier(app_);
  return pump_until(
             [&] {
               auto found =
                   run_tool({"xdotool", "search", "--onlyvisible", "--pid", pid}, display_);
               if (!found || found->empty()) return false;
               window_ = std::stoul(found->substr(0, found->find('\n')));
               return true;
             },
             30000) &&
         pump_until([&] { return status().has_value(); }, 30000);
}

std::optional<std::string> ProgramRun::status() {
  return mpris_player_property(session_, kMprisName, "PlaybackStatus");
}

std::string ProgramRun::title() {
  return mpris_player_property(session_, kMprisName, "Metadata").value_or("");
}

bool click_at_rest(const std::string& display, unsigned long window, int x, int y, int button) {
  if (!run_tool({"xdotool", "mousemove", "--window", std::to_string(window), std::to_string(x),
                 std::to_string(y)},
                display))
    return false;
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  return run_tool({"xdotool", "click", std::to_string(button)}, display).has_value();
}

bool ProgramRun::clickAt(int x, int y, int button) {
  return click_at_rest(display_, window_, x, y, button);
}

bool ProgramRun::key(const std::string& name) {
  return run_tool({"xdotool", "key", name}, display_).has_value();
}

std::string ProgramRun::log() const {
  try {
    return read_file(home_ / "program.log");
  } catch (...) {
    return {};
  }
}

}  // namespace zevo::test
