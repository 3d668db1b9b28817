// Launch to first frame and resident memory 5 s after start, for zevo_music
// against Strawberry and Rhythmbox in the same run. Each launch gets a fresh
// Xvfb (-displayfd); each program has a private session bus
// (dbus-run-session) and private HOME and XDG folders, both kept across that
// program's runs, so only the first (unmeasured, warming) launch is a first
// start. The bus is a desktop session's: the services a launch has it start
// (the desktop portal, the permission store, the secrets service) are still
// running for the next launch, as on a desktop where they run from login or
// from the first program on; a fresh bus every launch would time a new
// session's cold services each time. Once, after the rounds, each of our
// builds launches on a fresh bus, printed for information and not judged.
// Audio goes to ALSA's null PCM and the accessibility bus is off for all
// three alike.
//
// All three are timed the same way, from exec on the X server: "window" is
// the first top-level MapNotify, "frame" the first time that window shows
// drawn content (see x_watch.h). Ours also logs its first frame (" · кадр"),
// which appears before the window maps: the view draws its first frame
// off-screen and shows the window after it.
// Memory: Rss and Pss summed over the program's process tree from
// /proc/<pid>/smaps_rollup, 5 s after exec.
//
// The programs launch in turns (A B A B ...), 9 rounds unless --runs asks
// for more (7 at least), after one warming round; every figure is reported
// as min / median / max beside the machine's load, and each goal is judged
// on a median, so one slow launch cannot decide it. A launch that showed no
// window or frame, or ended early, counts as infinitely slow and large.
//
// Usage: bench_shell_startup [--runs N] [--maps] [--sign-in] [--also LABEL=PATH ...]
//                            [zevo|strawberry|rhythmbox ...]
// --also adds another build of zevo_music to the same turns (a before/after).
// --sign-in gives our builds a configured service (the fake maker's service
// on 127.0.0.1) and no stored session, so their first frame is the sign-in
// page; the run checks that the page asked the service for its sign-in
// methods.
// Goals: ours first frame < 160 ms (with --sign-in: <= 250 ms) and <= 0.35x
// Strawberry's time to its window (the median of the round-by-round ratio);
// ours RSS <= 80 MB. Exit status 2 when a goal is missed.
#include <fcntl.h>
#include <fmt/format.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench/shell/process_memory.h"
#include "bench/shell/x_watch.h"
#include "bench/support/rounds.h"
#include "tests/support/fake_account.h"
#include "tests/support/fake_service.h"
#include "tests/support/fake_user_data.h"

namespace {

namespace fs = std::filesystem;
using zevo::bench::XWatch;
using Clock = std::chrono::steady_clock;
constexpr auto kSample = std::chrono::seconds(5);
constexpr double kFrameGoalMs = 160, kSignInFrameGoalMs = 250;
constexpr double kNone = std::numeric_limits<double>::infinity();

double msBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

struct Bus;

struct Program {
  std::string key;
  std::string path;
  fs::path home;                 // private HOME, kept across this program's runs
  std::vector<std::string> env;  // more of its environment
  bool ours = false;             // a build of zevo_music
  std::shared_ptr<Bus> bus;      // its session bus, from its first launch on
};

struct Run {
  std::optional<double> window_ms, frame_ms, logged_ms;
  zevo::bench::Memory memory;    // the program and its own helpers
  zevo::bench::Memory services;  // what the session bus started for it
  int width = 0, height = 0;
  bool exited_early = false;
  std::string fontDir;  // ours: the folder its log says the app fonts came from
};

// A child in its own process group, so ending it ends what it started.
struct Child {
  pid_t pid = -1;
  int out = -1;  // its stdout and stderr, or -1

  void stop(std::chrono::milliseconds grace) {
    if (pid <= 0) return;
    kill(-pid, SIGTERM);
    const auto end = Clock::now() + grace;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (Clock::now() > end) {
        kill(-pid, SIGKILL);
        waitpid(pid, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(-pid, SIGKILL);  // helpers it left behind in its group
    if (out >= 0) close(out);
    pid = -1;
    out = -1;
  }
};

// Starts argv with `env`; its stdout and stderr come back on a pipe, and
// `extraFd` (if >= 0) stays open in the child under the same number.
Child spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            int extraFd = -1) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return {};
  std::vector<char*> args, envp;
  for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    dup2(pipeFds[1], 1);
    dup2(pipeFds[1], 2);
    if (extraFd >= 0) fcntl(extraFd, F_SETFD, 0);
    int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    execvpe(args[0], args.data(), envp.data());
    _exit(127);
  }
  close(pipeFds[1]);
  if (pid < 0) {
    close(pipeFds[0]);
    return {};
  }
  setpgid(pid, pid);
  fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
  return Child{pid, pipeFds[0]};
}

// Reads one line from `fd` within `timeout`, or nothing.
std::optional<std::string> readLine(int fd, std::chrono::milliseconds timeout) {
  std::string line;
  const auto end = Clock::now() + timeout;
  while (Clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    poll(&p, 1, 50);
    char c;
    while (read(fd, &c, 1) == 1) {
      if (c == '\n') return line;
      line += c;
    }
  }
  return std::nullopt;
}

std::optional<std::string> findProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) {
    if (access(name.c_str(), X_OK) == 0) return name;
    return std::nullopt;
  }
  for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
    const std::string p = std::string(dir) + "/" + name;
    if (access(p.c_str(), X_OK) == 0) return p;
  }
  return std::nullopt;
}

// A private session bus; what it starts for its clients lives as long as it.
// The address comes on a pipe of its own: the daemon's own messages (as
// root, a failed fd limit) would come first on its output.
struct Bus {
  Child daemon;
  std::string address;
  bool ok = false;

  Bus(const fs::path& home, const std::vector<std::string>& baseEnv) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    const std::string fd = std::to_string(fds[1]);
    std::vector<std::string> env = baseEnv;
    env.push_back("HOME=" + home.string());
    daemon = spawn({"/bin/sh", "-c",
                    "exec dbus-run-session -- /bin/sh -c 'echo \"$DBUS_SESSION_BUS_ADDRESS\" >&" +
                        fd + "; exec sleep 3600 " + fd + ">&-' >/dev/null 2>&1"},
                   env, fds[1]);
    close(fds[1]);
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    auto line = readLine(fds[0], std::chrono::seconds(10));
    close(fds[0]);
    if (!line || !line->starts_with("unix:")) return;
    address = *line;
    ok = true;
  }
  // Its services leave by themselves once it is gone; the documents portal
  // unmounts its folder in HOME as it does, so HOME is removed after them.
  ~Bus() {
    daemon.stop(std::chrono::milliseconds(2000));
    if (!ok) return;
    const auto end = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < end &&
           !zevo::bench::processesWithEnvironment("DBUS_STARTER_ADDRESS=" + address, {}).empty())
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
};

// One launch's X server.
struct Display {
  Child xvfb;
  std::string name;
  bool ok = false;

  explicit Display(const std::vector<std::string>& baseEnv) {
    int fds[2];
    if (pipe(fds) != 0) return;
    xvfb = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1920x1080x24",
                  "-nolisten", "tcp", "-noreset"},
                 baseEnv, fds[1]);
    close(fds[1]);
    auto number = readLine(fds[0], std::chrono::seconds(10));
    close(fds[0]);
    if (!number || number->empty()) return;
    name = ":" + *number;
    ok = true;
  }
  ~Display() { xvfb.stop(std::chrono::milliseconds(2000)); }
};

const std::vector<std::string> kBaseEnv = {"PATH=/usr/local/bin:/usr/bin:/bin"};

std::vector<std::string> programEnv(const Program& p, const Display& d, const Bus& bus,
                                    const fs::path& alsa) {
  const fs::path h = p.home;
  std::vector<std::string> env = {
      "PATH=/usr/local/bin:/usr/bin:/bin",
      "HOME=" + h.string(),
      "XDG_CONFIG_HOME=" + (h / ".config").string(),
      "XDG_DATA_HOME=" + (h / ".local/share").string(),
      "XDG_CACHE_HOME=" + (h / ".cache").string(),
      "XDG_STATE_HOME=" + (h / ".local/state").string(),
      "XDG_RUNTIME_DIR=" + (h / "runtime").string(),
      "DISPLAY=" + d.name,
      "DBUS_SESSION_BUS_ADDRESS=" + bus.address,
      "ALSA_CONFIG_PATH=" + alsa.string(),
      "LANG=C.UTF-8",
      "NO_AT_BRIDGE=1",
      "GDK_BACKEND=x11",
      "QT_QPA_PLATFORM=xcb",
  };
  env.insert(env.end(), p.env.begin(), p.env.end());
  return env;
}

Run measure(const Program& p, const Bus& bus, const fs::path& alsa, bool printMaps) {
  Run run;
  Display display(kBaseEnv);
  if (!display.ok || !bus.ok) {
    std::fprintf(stderr, "%s: no Xvfb or session bus\n", p.key.c_str());
    return run;
  }
  XWatch watch(display.name);
  if (!watch.ok()) {
    std::fprintf(stderr, "%s: cannot open %s\n", p.key.c_str(), display.name.c_str());
    return run;
  }
  const auto t0 = Clock::now();
  Child app = spawn({p.path}, programEnv(p, display, bus, alsa));
  std::string log;
  while (Clock::now() - t0 < kSample) {
    pollfd fds[2] = {{watch.fd(), POLLIN, 0}, {app.out, POLLIN, 0}};
    poll(fds, 2, 5);
    watch.pump();
    char buf[4096];
    ssize_t n;
    while (app.out >= 0 && (n = read(app.out, buf, sizeof buf)) > 0) {
      log.append(buf, size_t(n));
      if (!run.logged_ms && log.find(" · кадр ") != std::string::npos)
        run.logged_ms = msBetween(t0, Clock::now());
    }
    if (!run.exited_early && waitpid(app.pid, nullptr, WNOHANG) == app.pid) {
      run.exited_early = true;
      app.pid = -1;
      break;
    }
  }
  if (const auto at = log.find("[app] fonts: "); at != std::string::npos) {
    const auto from = at + std::string_view("[app] fonts: ").size();
    run.fontDir = log.substr(from, log.find('\n', from) - from);
  }
  if (watch.mapped()) run.window_ms = msBetween(t0, *watch.mapped());
  if (watch.painted()) run.frame_ms = msBetween(t0, *watch.painted());
  run.width = watch.width();
  run.height = watch.height();
  if (!run.exited_early) {
    const auto own = zevo::bench::programProcesses(app.pid);
    run.memory = zevo::bench::memoryOf(own);
    std::vector<pid_t> services;
    // Activated services are told the bus as their starter's address.
    for (const char* var : {"DBUS_SESSION_BUS_ADDRESS=", "DBUS_STARTER_ADDRESS="}) {
      for (pid_t pid : zevo::bench::processesWithEnvironment(
               var + bus.address, {"dbus-run-sessio", "dbus-daemon", "sh", "sleep"})) {
        if (std::find(own.begin(), own.end(), pid) == own.end() &&
            std::find(services.begin(), services.end(), pid) == services.end())
          services.push_back(pid);
      }
    }
    run.services = zevo::bench::memoryOf(services);
    if (printMaps) {
      auto list = [](const zevo::bench::Memory& m) {
        std::string s;
        for (auto& n : m.names) s += (s.empty() ? "" : ", ") + n;
        return s.empty() ? std::string("none") : s;
      };
      std::printf("  %s processes: %s; bus services: %s (%.1f MB)\n", p.key.c_str(),
                  list(run.memory).c_str(), list(run.services).c_str(),
                  run.services.rss_kb / 1024.0);
      std::printf("  mappings of %s (pid %d), Rss/Pss kB:\n", p.key.c_str(), app.pid);
      for (auto& g : zevo::bench::mappingGroups(app.pid, 40))
        std::printf("    %8ld %8ld  %3d× %s\n", g.rss_kb, g.pss_kb, g.mappings, g.name.c_str());
    }
  } else {
    std::fprintf(stderr, "%s ended before the sample; its output:\n%s\n", p.key.c_str(),
                 log.substr(log.size() > 4000 ? log.size() - 4000 : 0).c_str());
  }
  app.stop(std::chrono::milliseconds(3000));
  return run;
}

// A file just written (by the linker, or copied into place as the fonts
// are) sits in the page cache in large folios, and a mapping of it then
// counts whole folios as resident: the same libzevo_ui.so reads 1.5 MB more
// RSS just after a build than once read back from disk, and a fresh copy of
// the icon font 1.4 MB more. Our builds' program and libraries leave the page
// cache before the warming launch, and the font folder its log names after
// it, so every build is measured as read from disk, however recently it was
// linked or its fonts unpacked.
void readBack(const fs::path& file) {
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  // Dirty pages are not dropped: written out first.
  fdatasync(fd);
  posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  close(fd);
}

void readBackFromDisk(const fs::path& program) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(program.parent_path(), ec)) {
    const std::string name = entry.path().filename().string();
    if (entry.path() == program || (name.starts_with("lib") && name.ends_with(".so")))
      readBack(entry.path());
  }
}

void readBackFolder(const fs::path& dir) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec))
    if (entry.is_regular_file(ec)) readBack(entry.path());
}

// A private HOME with the XDG folders inside, each 0700.
void makeHome(const fs::path& home) {
  for (const char* sub : {"", ".config", ".local/share", ".cache", ".local/state", "runtime"}) {
    fs::create_directories(home / sub);
    chmod((home / sub).c_str(), 0700);
  }
}

double median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

struct Summary {
  double window_ms = -1, frame_ms = -1, logged_ms = -1, rss_mb = -1, pss_mb = -1, services_mb = -1;
  int processes = 0, threads = 0;
};

Summary summarize(const std::vector<Run>& runs) {
  std::vector<double> w, f, l, r, s, b;
  Summary out;
  for (auto& run : runs) {
    if (run.window_ms) w.push_back(*run.window_ms);
    if (run.frame_ms) f.push_back(*run.frame_ms);
    if (run.logged_ms) l.push_back(*run.logged_ms);
    if (run.memory.processes > 0) {
      r.push_back(run.memory.rss_kb / 1024.0);
      s.push_back(run.memory.pss_kb / 1024.0);
      b.push_back(run.services.rss_kb / 1024.0);
      out.processes = run.memory.processes;
      out.threads = run.memory.threads;
    }
  }
  out.window_ms = median(w);
  out.frame_ms = median(f);
  out.logged_ms = median(l);
  out.rss_mb = median(r);
  out.pss_mb = median(s);
  out.services_mb = median(b);
  return out;
}

std::string cell(double v, const char* fmt = "%.0f") {
  if (v < 0) return "-";
  char buf[32];
  std::snprintf(buf, sizeof buf, fmt, v);
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 9;
  bool maps = false, signIn = false;
  std::vector<std::string> wanted;
  std::vector<std::pair<std::string, std::string>> also;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--also") && i + 1 < argc) {
      const std::string pair = argv[++i];
      const auto eq = pair.find('=');
      if (eq == std::string::npos || eq == 0) {
        std::fprintf(stderr, "--also wants LABEL=PATH\n");
        return 1;
      }
      also.emplace_back(pair.substr(0, eq), pair.substr(eq + 1));
    } else if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) {
      runs = std::max(7, std::atoi(argv[++i]));
    } else if (!std::strcmp(argv[i], "--maps")) {
      maps = true;
    } else if (!std::strcmp(argv[i], "--sign-in")) {
      signIn = true;
    } else {
      wanted.push_back(argv[i]);
    }
  }
  signal(SIGPIPE, SIG_IGN);

  char tmpl[] = "/tmp/zevo-shell-bench-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const fs::path dir(tmpl);
  const fs::path alsa = dir / "asound.conf";
  std::ofstream(alsa) << "pcm.!default { type null }\n";

  // The sign-in page's service: accounts, but no session for our builds.
  std::unique_ptr<zevo::test::FakeService> service;
  std::unique_ptr<zevo::test::FakeUserData> userData;
  std::unique_ptr<zevo::test::FakeAccount> accounts;
  std::vector<std::string> ourEnv;
  if (signIn) {
    service = std::make_unique<zevo::test::FakeService>();
    userData = std::make_unique<zevo::test::FakeUserData>(*service);
    accounts = std::make_unique<zevo::test::FakeAccount>(*service, *userData);
    accounts->add_account("anna", "secret-pass", 7, "anna@example.org");
    ourEnv.push_back("ZEVO_SERVICE_URL=" + service->base_url());
    std::printf("zevo builds: service %s, no session (first frame: the sign-in page)\n",
                service->base_url().c_str());
  }

  std::vector<std::pair<std::string, std::string>> candidates = {
      {"zevo", ZEVO_BIN_DIR "/zevo_music"},
      {"strawberry", "strawberry"},
      {"rhythmbox", "rhythmbox"}};
  std::vector<Program> programs;
  for (auto& [key, name] : candidates) {
    if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), key) == wanted.end()) continue;
    auto path = findProgram(name);
    if (!path) {
      std::printf("%-11s not installed (scripts/install-deps --bench)\n", key.c_str());
      continue;
    }
    Program p{key, *path, dir / key, key == "zevo" ? ourEnv : std::vector<std::string>{},
              key == "zevo"};
    makeHome(p.home);
    programs.push_back(p);
  }
  for (auto& [key, name] : also) {
    auto path = findProgram(name);
    if (!path) {
      std::printf("%-11s not found at %s\n", key.c_str(), name.c_str());
      continue;
    }
    Program p{key, *path, dir / key, ourEnv, true};
    makeHome(p.home);
    programs.push_back(p);
  }

  for (const auto& p : programs)
    if (p.ours) readBackFromDisk(p.path);

  // One unmeasured warming round, then the programs in turns.
  std::vector<std::vector<Run>> results(programs.size());
  std::vector<int> launches(programs.size(), 0);
  std::vector<zevo::bench::Command> commands;
  for (std::size_t i = 0; i < programs.size(); ++i) {
    commands.push_back(
        {programs[i].key, [&, i] {
           const int launch = launches[i]++;  // 0: the warming launch
           Program& p = programs[i];
           if (!p.bus) p.bus = std::make_shared<Bus>(p.home, kBaseEnv);
           Run r = measure(p, *p.bus, alsa, maps && launch == runs);
           if (launch == 0 && p.ours && !r.fontDir.empty()) readBackFolder(r.fontDir);
           if (launch > 0) {
             std::printf(
                 "  %-11s run %d: window %s ms, frame %s ms, logged frame %s ms, "
                 "RSS %s MB, PSS %s MB (%d×%d)\n",
                 programs[i].key.c_str(), launch, cell(r.window_ms.value_or(-1)).c_str(),
                 cell(r.frame_ms.value_or(-1)).c_str(), cell(r.logged_ms.value_or(-1)).c_str(),
                 cell(r.memory.rss_kb / 1024.0, "%.1f").c_str(),
                 cell(r.memory.pss_kb / 1024.0, "%.1f").c_str(), r.width, r.height);
             std::fflush(stdout);
             results[i].push_back(r);
           }
           const bool sampled = r.memory.processes > 0;
           return zevo::bench::Sample{{"window ms", r.window_ms.value_or(kNone)},
                                      {"frame ms", r.frame_ms.value_or(kNone)},
                                      {"RSS MB", sampled ? r.memory.rss_kb / 1024.0 : kNone}};
         }});
  }
  const zevo::bench::Rounds rounds(std::move(commands), {.rounds = runs, .warmup = 1});

  std::printf(
      "\nmedians of %d runs, ms from exec. window: first top-level MapNotify; frame: first\n"
      "drawn content in it; logged frame: zevo's \" · кадр\" line read. Rss/Pss 5 s after exec\n"
      "over the program's processes; bus svc: what its session bus started for it.\n",
      rounds.rounds());
  std::printf("%-11s %9s %9s %12s %9s %9s %6s %8s %13s\n", "program", "window", "frame",
              "logged frame", "RSS MB", "PSS MB", "procs", "threads", "bus svc RSS");
  for (std::size_t i = 0; i < programs.size(); ++i) {
    Summary s = summarize(results[i]);
    std::printf("%-11s %9s %9s %12s %9s %9s %6d %8d %13s\n", programs[i].key.c_str(),
                cell(s.window_ms).c_str(), cell(s.frame_ms).c_str(), cell(s.logged_ms).c_str(),
                cell(s.rss_mb, "%.1f").c_str(), cell(s.pss_mb, "%.1f").c_str(), s.processes,
                s.threads, cell(s.services_mb, "%.1f").c_str());
  }
  std::printf("\n");
  rounds.print();

  // For information: the launch a new desktop session's first program
  // makes, its bus's services starting with it (HOME is warm).
  for (auto& p : programs) {
    p.bus.reset();
    if (!p.ours) continue;
    const Bus fresh(p.home, kBaseEnv);
    const Run r = measure(p, fresh, alsa, false);
    std::printf("%-11s on a fresh bus, once (not judged): window %s ms, frame %s ms\n",
                p.key.c_str(), cell(r.window_ms.value_or(-1)).c_str(),
                cell(r.frame_ms.value_or(-1)).c_str());
  }

  auto has = [&](const char* key) {
    return std::any_of(programs.begin(), programs.end(),
                       [&](const Program& p) { return p.key == key; });
  };
  bool ok = true;
  if (has("zevo")) {
    const zevo::bench::Spread frame = rounds.spread("zevo", "frame ms");
    const double goal = signIn ? kSignInFrameGoalMs : kFrameGoalMs;
    ok = zevo::bench::judge(
             fmt::format("zevo first frame on screen{} {} {:.0f} ms (median {:.0f} ms)",
                         signIn ? " (sign-in page)" : "", signIn ? "<=" : "<", goal, frame.median),
             signIn ? frame.median <= goal : frame.median < goal) &&
         ok;
    const double rss = rounds.spread("zevo", "RSS MB").median;
    ok = zevo::bench::judge(fmt::format("zevo RSS <= 80 MB (median {:.1f} MB)", rss), rss <= 80) &&
         ok;
    if (has("strawberry")) {
      // Round by round: the two launches of a round ran under the same load.
      const auto& ours = rounds.figures("zevo", "frame ms");
      const auto& theirs = rounds.figures("strawberry", "window ms");
      std::vector<double> ratios;
      for (std::size_t k = 0; k < ours.size(); ++k) ratios.push_back(ours[k] / theirs[k]);
      const zevo::bench::Spread r = zevo::bench::spreadOf(ratios);
      std::printf("%-50s %-10s %10.2f %10.2f %10.2f\n", "ratio zevo frame / strawberry window", "x",
                  r.min, r.median, r.max);
      ok = zevo::bench::judge(
               fmt::format("zevo first frame / Strawberry window <= 0.35x (median {:.2f}x)",
                           r.median),
               r.median <= 0.35) &&
           ok;
    }
  }
  if (signIn) {
    // Every measured and warming launch of ours builds the sign-in page.
    const std::size_t asked = service->requests_to("GET", "/api/auth/methods").size();
    std::printf("sign-in page asked for its methods: %zu times\n", asked);
    ok = ok && asked > 0;
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
  return ok ? 0 : 2;
}
