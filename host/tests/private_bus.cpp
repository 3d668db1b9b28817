#include "host/tests/private_bus.h"

#include <glib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace zevo::host::test {

PrivateBus::PrivateBus() {
  std::string config = "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                       "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">"
                       "<busconfig><type>session</type><listen>unix:dir=" +
                       dir_.path().string() +
                       "</listen><policy context=\"default\"><allow send_destination=\"*\" "
                       "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/>"
                       "</policy></busconfig>";
  zevo::test::write_file(dir_ / "session.conf", config);
  std::string conf_arg = "--config-file=" + (dir_ / "session.conf").string();
  const char* argv[] = {"dbus-daemon", conf_arg.c_str(), "--nofork", "--print-address=1", nullptr};
  gint out_fd = -1;
  GError* error = nullptr;
  GPid pid = 0;
  if (!g_spawn_async_with_pipes(nullptr, const_cast<char**>(argv), nullptr,
                                G_SPAWN_SEARCH_PATH, nullptr, nullptr, &pid, nullptr, &out_fd,
                                nullptr, &error)) {
    std::string why = error ? error->message : "unknown";
    g_clear_error(&error);
    throw std::runtime_error("cannot start dbus-daemon: " + why);
  }
  pid_ = pid;
  char buf[512];
  std::string line;
  while (line.find('\n') == std::string::npos) {
    ssize_t n = read(out_fd, buf, sizeof buf);
    if (n <= 0) break;
    line.append(buf, static_cast<size_t>(n));
  }
  close(out_fd);
  if (auto nl = line.find('\n'); nl != std::string::npos) line.resize(nl);
  if (line.empty()) throw std::runtime_error("dbus-daemon printed no address");
  address_ = line;
  g_setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), TRUE);
}

PrivateBus::~PrivateBus() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

}  // namespace zevo::host::test
