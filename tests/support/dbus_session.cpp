/*
 * Runs a private dbus-daemon and the helper processes of a test. start_bus_daemon prepares a
 * folder, a configuration and an environment, forks the daemon and reads its address from a pipe;
 * stop_bus_daemon ends its process group. DbusSession ties these to an object's lifetime: the
 * constructor starts the daemon and then publishes its address in the environment, spawn adds
 * helpers that inherit it, and the destructor undoes this in reverse.
 */
#include "tests/support/dbus_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace zevo::test {

namespace fs = std::filesystem;

namespace {

// `argv` must hold at least the program name. The child inherits the current environment, and so
// the bus address set by DbusSession; a negative `stdout_fd` leaves it the parent's standard
// output.
pid_t spawn_process(const std::vector<std::string>& argv, int stdout_fd) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (stdout_fd >= 0) posix_spawn_file_actions_adddup2(&fa, stdout_fd, STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&fa, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  // posix_spawnp returns the error number itself, so the message is made from `rc` and not from
  // errno.
  if (rc != 0) throw std::runtime_error("can't start " + argv[0] + ": " + std::strerror(rc));
  return pid;
}

// The session bus configuration: no <servicedir> and no standard session
// service folders, so the daemon activates nothing.
std::string bus_config(const fs::path& dir) {
  return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
         " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
         "<busconfig><type>session</type><listen>unix:dir=" +
         dir.string() +
         "</listen><auth>EXTERNAL</auth>"
         "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
         "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
}

// Used while building an error message, so an unreadable log gives an empty text instead of
// replacing the error being reported.
std::string read_log(const fs::path& p) {
  try {
    return read_file(p);
  } catch (...) {
    return {};
  }
}

}  // namespace

void stop_child(pid_t pid) {
  // kill() takes 0 and negative numbers as process groups, and -1 as every process it may signal,
  // so these must not get through.
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  for (;;) {
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    // A result of 0 means the child still runs. An error other than EINTR, such as ECHILD, means
    // there is nothing left to wait for.
    if (r == pid || (r < 0 && errno != EINTR)) return;
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  kill(pid, SIGKILL);
  // SIGKILL can't be caught, so this wait may block; it is repeated only when a signal interrupts
  // it.
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

BusDaemon start_bus_daemon(const fs::path& dir) {
  const fs::path home = dir / "home", runtime = dir / "run";
  for (const fs::path& d :
       {home / ".config", home / ".local/share", home / ".local/state", home / ".cache", runtime})
    fs::create_directories(d);
  // The runtime folder must belong to its owner alone; replacing the mode sets exactly that,
  // whatever the umask left.
  fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
  write_file(dir / "bus.conf", bus_config(dir));

  // Everything the child needs is made before the fork: between fork and
  // exec a threaded process may only make plain system calls.
  std::vector<std::string> env;
  const std::vector<std::pair<std::string, fs::path>> own{{"HOME", home},
                                                          {"XDG_CONFIG_HOME", home / ".config"},
                                                          {"XDG_DATA_HOME", home / ".local/share"},
                                                          {"XDG_STATE_HOME", home / ".local/state"},
                                                          {"XDG_CACHE_HOME", home / ".cache"},
                                                          {"XDG_RUNTIME_DIR", runtime}};
  for (char** e = environ; *e; ++e) {
    const std::string_view kv(*e);
    bool replaced = false;
    // The "=" is part of the match, so HOME replaces "HOME=/x" but leaves a variable such as
    // "HOMEPAGE=y" alone. Dropping the inherited entries keeps each of these names from appearing
    // twice.
    for (const auto& [name, value] : own) replaced = replaced || kv.starts_with(name + "=");
    if (!replaced) env.emplace_back(kv);
  }
  for (const auto& [name, value] : own) env.push_back(name + "=" + value.string());
  // These pointers refer into the strings of `env`, which must not change from here until the
  // exec.
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string config = "--config-file=" + (dir / "bus.conf").string();
  const char* argv[] = {"dbus-daemon", config.c_str(),      "--nofork",
                        "--nopidfile", "--print-address=1", nullptr};
  const std::string log_path = (dir / "bus.log").string();
  // The descriptors close on exec, while the copies dup2 makes on 0, 1 and 2 stay open, so the
  // daemon does not inherit the originals.
  const int log = ::open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int devnull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  const pid_t parent = getpid();
  int fds[2];
  if (log < 0 || devnull < 0 || pipe2(fds, O_CLOEXEC) != 0) {
    if (log >= 0) ::close(log);
    if (devnull >= 0) ::close(devnull);
    throw std::runtime_error(std::string("dbus-daemon: ") + std::strerror(errno));
  }
  const pid_t pid = fork();
  if (pid == 0) {
    // Its own group, so whatever it starts can be ended with it; and it goes
    // when the test does, even one that was killed.
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent died before prctl took effect, its death signal would never come; a changed
    // parent pid shows that case.
    if (getppid() != parent) _exit(127);
    dup2(devnull, STDIN_FILENO);
    dup2(fds[1], STDOUT_FILENO);
    dup2(log, STDERR_FILENO);
    execvpe(argv[0], const_cast<char**>(argv), envp.data());
    // Reached only when exec fails. _exit skips the exit handlers and stream flushing that belong
    // to the parent's copy of the program.
    _exit(127);
  }
  ::close(fds[1]);
  ::close(log);
  ::close(devnull);
  if (pid < 0) {
    ::close(fds[0]);
    throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  }
  setpgid(pid, pid);  // either side may run first
  std::string out;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The address may arrive in pieces, so reading goes on until a full line, the deadline or the
  // end of the pipe.
  while (out.find('\n') == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{fds[0], POLLIN, 0};
    // A timeout or an interrupted poll goes back to the deadline test above.
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buf[512];
    ssize_t n = read(fds[0], buf, sizeof buf);
    // A read of 0 means the daemon's side is closed, usually because it exited. That shows up here
    // because the parent closed its own write end after the fork.
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fds[0]);
  const size_t nl = out.find('\n');
  // An empty first line counts as no address. The daemon is stopped before the log is read, so no
  // process is left behind by the throw.
  if (nl == std::string::npos || nl == 0) {
    stop_bus_daemon(pid);
    throw std::runtime_error("dbus-daemon gave no address: " + read_log(dir / "bus.log"));
  }
  return {pid, out.substr(0, nl)};
}

void stop_bus_daemon(pid_t pid) {
  // Negating 0 would signal the test's own process group.
  if (pid <= 0) return;
  // The negative pid signals the whole group; stop_child then waits for the daemon itself and
  // reaps it.
  kill(-pid, SIGTERM);
  stop_child(pid);
  // What it started has a second to go, then goes at once.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  // Signal 0 sends nothing and only asks whether the group still has a member, so the wait ends as
  // soon as the last one is gone.
  while (kill(-pid, 0) == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  kill(-pid, SIGKILL);
}

// The variable is set only once the daemon has given its address, so a failed start leaves the
// environment untouched.
DbusSession::DbusSession() {
  BusDaemon daemon = start_bus_daemon(dir_.path());
  pid_ = daemon.pid;
  address_ = std::move(daemon.address);
  env_ = std::make_unique<EnvGuard>("DBUS_SESSION_BUS_ADDRESS", address_);
}

// The pid is kept so that the destructor can end the helper.
pid_t DbusSession::spawn(const std::vector<std::string>& argv) {
  pid_t pid = spawn_process(argv, -1);
  helpers_.push_back(pid);
  return pid;
}

// Helpers end newest first, while the bus they use still runs, and the old variable comes back
// last. The temp folder is the first member and so is destroyed after this body, when the daemon
// no longer uses it.
DbusSession::~DbusSession() {
  for (auto it = helpers_.rbegin(); it != helpers_.rend(); ++it) stop_child(*it);
  stop_bus_daemon(pid_);
  env_.reset();
}

}  // namespace zevo::test
