// zevo_test_launcher TEST [ARGS...]: ctest starts every test through this.
// The test runs in a temporary folder of its own (TMPDIR) with a private
// HOME, XDG folders and XDG_RUNTIME_DIR inside, and with the tests' own
// fontconfig set-up and a session bus of its own that starts no service, so
// it neither reads nor writes the real user's home and draws text alike on
// every machine. When the test has ended, whatever it
// left running is ended too (the launcher is their subreaper: orphans come
// to it), and the folder goes, passed, failed, crashed or stopped at its time
// limit. A process left holding the test's output would keep ctest waiting
// for ever.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr const char* kName = "zevo_test_launcher";

volatile sig_atomic_t gSignal = 0;

void onSignal(int sig) {
  gSignal = sig;
}

// Every process below `root` (children, their children, …), from /proc.
std::set<pid_t> descendants(pid_t root) {
  std::multimap<pid_t, pid_t> children;
  if (DIR* proc = opendir("/proc")) {
    while (dirent* e = readdir(proc)) {
      char* end = nullptr;
      const long pid = std::strtol(e->d_name, &end, 10);
      if (*end || pid <= 0) continue;
      std::ifstream stat("/proc/" + std::string(e->d_name) + "/stat");
      std::string line;
      if (!std::getline(stat, line)) continue;
      // "pid (comm) state ppid …": comm may hold spaces and parentheses.
      const auto close = line.rfind(')');
      if (close == std::string::npos) continue;
      std::istringstream rest(line.substr(close + 1));
      std::string state;
      long ppid = 0;
      rest >> state >> ppid;
      children.emplace(pid_t(ppid), pid_t(pid));
    }
    closedir(proc);
  }
  std::set<pid_t> found;
  std::vector<pid_t> todo{root};
  while (!todo.empty()) {
    const pid_t p = todo.back();
    todo.pop_back();
    auto [from, to] = children.equal_range(p);
    for (auto it = from; it != to; ++it)
      if (found.insert(it->second).second) todo.push_back(it->second);
  }
  return found;
}

std::string commandOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  std::string cmd((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (char& c : cmd)
    if (c == '\0') c = ' ';
  while (!cmd.empty() && cmd.back() == ' ') cmd.pop_back();
  return cmd.empty() ? "?" : cmd;
}

void reapAll() {
  while (waitpid(-1, nullptr, WNOHANG) > 0) {
  }
}

// Ends what the test left: SIGTERM first, SIGKILL for what is still there
// after two seconds. Says what it ended, so a test that leaks can be found.
void endLeftovers() {
  std::set<pid_t> left = descendants(getpid());
  if (left.empty()) return;
  for (pid_t p : left) {
    std::fprintf(stderr, "%s: ending %d (%s), left running by the test\n", kName, int(p),
                 commandOf(p).c_str());
    kill(p, SIGTERM);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!left.empty() && std::chrono::steady_clock::now() < deadline) {
    reapAll();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    left = descendants(getpid());
  }
  // Anything still there (or started meanwhile) goes at once.
  for (int round = 0; round < 50 && !(left = descendants(getpid())).empty(); ++round) {
    for (pid_t p : left) kill(p, SIGKILL);
    reapAll();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  reapAll();
}

// The mount points at or below `dir` (a FUSE folder a service of the test
// mounted there), deepest first.
std::vector<std::string> mountsUnder(const std::string& dir) {
  std::vector<std::string> found;
  std::ifstream in("/proc/self/mountinfo");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string id, parent, devno, root, point;
    fields >> id >> parent >> devno >> root >> point;
    // Octal escapes for spaces and the like: such a path is not ours.
    if (point == dir || point.rfind(dir + "/", 0) == 0) found.push_back(point);
  }
  std::sort(found.rbegin(), found.rend());
  return found;
}

void unmountUnder(const std::string& dir) {
  for (const std::string& point : mountsUnder(dir)) {
    std::fprintf(stderr, "%s: %s was left mounted by the test\n", kName, point.c_str());
    if (umount2(point.c_str(), MNT_DETACH) == 0) continue;
    for (const char* tool : {"fusermount3", "fusermount"}) {
      const pid_t p = fork();
      if (p == 0) {
        execlp(tool, tool, "-u", "-z", point.c_str(), static_cast<char*>(nullptr));
        _exit(127);
      }
      int status = 0;
      if (p > 0 && waitpid(p, &status, 0) == p && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        break;
    }
  }
}

// Removes `name` in `parent` with all it holds, never crossing into another
// file system (a mount left behind) and making folders the test locked
// (mode 0500 and the like) writable first.
bool removeTree(int parent, const char* name, dev_t device) {
  struct stat st;
  if (fstatat(parent, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
  if (!S_ISDIR(st.st_mode)) return unlinkat(parent, name, 0) == 0;
  if (st.st_dev != device) return false;
  int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 && errno == EACCES && fchmodat(parent, name, S_IRWXU, 0) == 0)
    fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  if ((st.st_mode & S_IRWXU) != S_IRWXU) fchmod(fd, S_IRWXU);
  bool ok = true;
  if (DIR* d = fdopendir(fd)) {
    std::vector<std::string> names;
    while (dirent* e = readdir(d))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
        names.push_back(e->d_name);
    for (const std::string& n : names) ok = removeTree(dirfd(d), n.c_str(), device) && ok;
    closedir(d);
  } else {
    close(fd);
    return false;
  }
  return unlinkat(parent, name, AT_REMOVEDIR) == 0 && ok;
}

bool makeDir(const std::string& path) {
  return mkdir(path.c_str(), S_IRWXU) == 0 || errno == EEXIST;
}

// A session bus of the test's own, in its folder and with its environment,
// that starts no service (no service folders): the bus a runner such as
// dbus-run-session offers starts the desktop's services with the real home.
// Its pid (own process group) and address; no address when it did not start.
std::pair<pid_t, std::string> startBus(const std::string& dir, const std::string& runtime) {
  const std::string config = dir + "/bus.conf";
  {
    std::ofstream out(config);
    out << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig><type>session</type><listen>unix:dir="
        << runtime
        << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
           "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
           "<allow own=\"*\"/></policy></busconfig>\n";
  }
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return {-1, {}};
  const std::string arg = "--config-file=" + config;
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(fds[1], STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execlp("dbus-daemon", "dbus-daemon", arg.c_str(), "--nofork", "--nopidfile",
           "--print-address=1", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string address;
  char c;
  while (pid > 0 && read(fds[0], &c, 1) == 1 && c != '\n') address += c;
  close(fds[0]);
  return {pid, address};
}

// The folder's keeper for when the launcher cannot clean up: at its time
// limit ctest stops the launcher and the whole tree below it with SIGKILL. A
// process outside that tree (forked twice before the launcher becomes a
// subreaper, so init adopts it) waits for the launcher to go, then removes
// what is left. It holds none of the test's output, which would keep ctest
// waiting.
void keepFolder(const std::string& dir) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  const pid_t p = fork();
  if (p == 0) {
    setsid();
    if (fork() != 0) _exit(0);
    const int null = open("/dev/null", O_RDWR);
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(null, fd);
    for (int fd = 3; fd < 1024; ++fd)
      if (fd != fds[0]) close(fd);
    if (chdir("/") != 0) _exit(1);
    // Only the launcher holds the other end (close-on-exec): the end of the
    // file is its end, however it came.
    char c;
    while (read(fds[0], &c, 1) < 0 && errno == EINTR) {
    }
    // What the stop left running may still be going for a moment.
    for (int round = 0; round < 50; ++round) {
      struct stat st;
      if (stat(dir.c_str(), &st) != 0) break;
      if (char* real = realpath(dir.c_str(), nullptr)) {
        unmountUnder(real);
        std::free(real);
      }
      if (removeTree(AT_FDCWD, dir.c_str(), st.st_dev)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    _exit(0);
  }
  close(fds[0]);
  if (p > 0) waitpid(p, nullptr, 0);
  // fds[1] stays open for the launcher's whole life.
}

#if defined(__SANITIZE_ADDRESS__)
// In the ASan/UBSan build every process of the test (the test, the program a
// program test starts, and what they start) writes its report to a file
// here instead of its standard error: the program's error output goes to a
// log in its home, and its exit status is nobody's business, so a report of
// it would go unseen. The launcher prints what it finds and fails the test.
void reportToFiles(const std::string& folder) {
  const std::string option = "log_path=" + folder + "/report";
  for (const char* var : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    const char* was = std::getenv(var);
    setenv(var, (was && *was ? std::string(was) + ":" + option : option).c_str(), 1);
  }
}

// Prints every report in `folder` (report.PID); how many there were.
int printReports(const std::string& folder) {
  int count = 0;
  DIR* d = opendir(folder.c_str());
  if (!d) return 0;
  while (dirent* e = readdir(d)) {
    if (std::strncmp(e->d_name, "report.", 7) != 0) continue;
    std::ifstream in(folder + "/" + e->d_name);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::fprintf(stderr, "%s: a sanitizer report of process %s:\n%s\n", kName, e->d_name + 7,
                 text.c_str());
    ++count;
  }
  closedir(d);
  return count;
}
#endif

// yt-dlp, the providers' last resort, is the machine's program, not the
// project's (scripts/install-deps brings none): a test that runs the
// program's providers would run whatever the machine has, and answer
// otherwise on a machine without it. Every test finds this stand-in first
// on its PATH, and it refuses at once; a test that needs yt-dlp brings its
// own (in the bin/ folder the core looks in before PATH).
bool standInForTools(const std::string& dir) {
  const std::string bin = dir + "/tools";
  if (!makeDir(bin)) return false;
  const std::string path = bin + "/yt-dlp";
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0700);
  if (fd < 0) return false;
  const std::string script =
      "#!/bin/sh\n"
      "echo \"yt-dlp: a test runs the one it brings, never the machine's\" >&2\n"
      "exit 1\n";
  const bool written = write(fd, script.data(), script.size()) == ssize_t(script.size());
  close(fd);
  if (!written) return false;
  const char* was = std::getenv("PATH");
  const std::string rest = was && *was ? was : "/usr/local/bin:/usr/bin:/bin";
  setenv("PATH", (bin + ":" + rest).c_str(), 1);
  return true;
}

// Ends the bus and what it started (its process group).
void stopBus(pid_t pid) {
  if (pid <= 0) return;
  kill(-pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s TEST [ARGS...]\n", kName);
    return 2;
  }
  const char* base = std::getenv("TMPDIR");
  std::string dir = std::string(base && *base ? base : "/tmp") + "/zevo-test-XXXXXX";
  if (!mkdtemp(dir.data())) {
    std::fprintf(stderr, "%s: cannot make a folder in %s: %s\n", kName, base ? base : "/tmp",
                 std::strerror(errno));
    return 2;
  }
  const std::string home = dir + "/home", run = dir + "/run";
  const std::vector<std::pair<const char*, std::string>> vars{
      {"TMPDIR", dir},
      {"HOME", home},
      {"XDG_CONFIG_HOME", home + "/.config"},
      {"XDG_DATA_HOME", home + "/.local/share"},
      {"XDG_STATE_HOME", home + "/.local/state"},
      {"XDG_CACHE_HOME", home + "/.cache"},
      {"XDG_RUNTIME_DIR", run},
      {"FONTCONFIG_FILE", ZEVO_TEST_FONTCONFIG_FILE},
  };
  for (const std::string& d : {home, home + "/.config", home + "/.local", home + "/.local/share",
                               home + "/.local/state", home + "/.cache", run})
    makeDir(d);
  for (const auto& [name, value] : vars) setenv(name, value.c_str(), 1);
  if (!standInForTools(dir))
    std::fprintf(stderr, "%s: no stand-in tools in %s: %s\n", kName, dir.c_str(),
                 std::strerror(errno));
#if defined(__SANITIZE_ADDRESS__)
  const std::string reports = dir + "/sanitizer-reports";
  makeDir(reports);
  reportToFiles(reports);
#endif

  keepFolder(dir);
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  const auto [bus, address] = startBus(dir, run);
  if (!address.empty()) {
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    unsetenv("DBUS_STARTER_ADDRESS");
    unsetenv("DBUS_STARTER_BUS_TYPE");
  } else {
    std::fprintf(stderr, "%s: no session bus of the test's own (dbus-daemon did not start)\n",
                 kName);
  }
  // Ctrl-C or ctest's stop reaches the test, and the clean-up still runs.
  struct sigaction sa {};
  sa.sa_handler = onSignal;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(sig, &sa, nullptr);

  const pid_t child = fork();
  if (child < 0) {
    std::fprintf(stderr, "%s: fork: %s\n", kName, std::strerror(errno));
    return 2;
  }
  if (child == 0) {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(sig, &dfl, nullptr);
    execvp(argv[1], argv + 1);
    std::fprintf(stderr, "%s: cannot start %s: %s\n", kName, argv[1], std::strerror(errno));
    _exit(127);
  }
  int status = 0;
  for (;;) {
    int st = 0;
    const pid_t r = waitpid(-1, &st, 0);
    if (r == child) {
      status = st;
      break;
    }
    if (r < 0 && errno == EINTR && gSignal) {
      kill(child, gSignal);
      gSignal = 0;
    } else if (r < 0 && errno != EINTR) {
      break;
    }
    // Else an orphan of the test ended and was reaped, as init would.
  }
  stopBus(bus);
  endLeftovers();
#if defined(__SANITIZE_ADDRESS__)
  const int reported = printReports(reports);
#else
  const int reported = 0;
#endif
  // The mount table names folders by their real path.
  if (char* real = realpath(dir.c_str(), nullptr)) {
    unmountUnder(real);
    std::free(real);
  }
  struct stat st;
  if (stat(dir.c_str(), &st) == 0 && !removeTree(AT_FDCWD, dir.c_str(), st.st_dev))
    std::fprintf(stderr, "%s: could not remove all of %s\n", kName, dir.c_str());
  if (WIFSIGNALED(status)) {
    std::fprintf(stderr, "%s: the test ended by signal %d (%s)\n", kName, WTERMSIG(status),
                 strsignal(WTERMSIG(status)));
    return 128 + WTERMSIG(status);
  }
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 1;
  if (reported > 0 && code == 0) {
    std::fprintf(stderr, "%s: the test passed, but %d sanitizer report%s came from its processes\n",
                 kName, reported, reported == 1 ? "" : "s");
    return 1;
  }
  return code;
}
