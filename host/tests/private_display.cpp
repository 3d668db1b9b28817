/*
 * Forks Xvfb, learns its display number through a pipe and exports it in DISPLAY; the destructor
 * stops the server. A failed start leaves pid_ at -1 and DISPLAY as it was.
 */
#include "host/tests/private_display.h"

#include <glib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace zevo::host::test {

PrivateDisplay::PrivateDisplay() {
  if (const char* d = g_getenv("DISPLAY")) old_display_ = d;
  int fds[2];
  if (pipe(fds) != 0) return;
  std::string fd_arg = std::to_string(fds[1]);
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd_arg.c_str(), "-screen", "0", "1920x1080x24",
           "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  // With the parent's write end closed, an Xvfb that ends before reporting gives end of file, so
  // the read loop below stops with an empty number.
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return;
  }
  std::string number;
  char c;
  // Xvfb writes the display number and a newline once it accepts clients.
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return;
  }
  pid_ = pid;
  name_ = ":" + number;
  g_setenv("DISPLAY", name_.c_str(), TRUE);
}

PrivateDisplay::~PrivateDisplay() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
  if (!old_display_.empty()) g_setenv("DISPLAY", old_display_.c_str(), TRUE);
}

}  // namespace zevo::host::test
