/*
 * Runs an external program within a time limit, handing its standard output to a callback piece by
 * piece and keeping the start of its standard error. run_tool spawns the child, polls both pipes
 * on the calling thread until they close, then reaps the child; a timeout, a refused piece or a
 * failed poll leads to killing the process group instead. run_tool_collect is the same run with a
 * callback that gathers the output. A non-zero exit code is not an error here: it comes back in
 * ToolRun.
 */
#include "core/components/shared/tool_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <thread>

#include <fmt/core.h>

extern char** environ;

namespace zevo::core {

namespace {

constexpr size_t kMaxErrBytes = 64u << 10;

// Sole owner of one descriptor, with -1 for none. A move leaves -1 behind, so the number is closed
// once; a second close could hit a descriptor another thread has just opened.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(Fd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
  Fd& operator=(Fd&& o) noexcept {
    if (this != &o) {
      reset();
      fd_ = std::exchange(o.fd_, -1);
    }
    return *this;
  }
  int get() const { return fd_; }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

bool make_pipe(Fd& r, Fd& w) {
  int fds[2];
  // Close-on-exec keeps the pipe ends out of programs started elsewhere in the process; a copied
  // write end would hold back the end of file.
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  r = Fd(fds[0]);
  w = Fd(fds[1]);
  return true;
}

// A child ended by a signal has no exit code and gives -1.
int exit_code_of(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

int wait_blocking(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return exit_code_of(status);
}

// Waits for the child until `deadline`; absent when it is still running then.
std::optional<int> wait_until(pid_t pid, std::chrono::steady_clock::time_point deadline) {
  // The pauses grow 1, 2, 4, 8, 16 and then stay at 20 ms. waitpid comes before the clock check,
  // so a child that has already ended is reaped even when the deadline has passed.
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    int status = 0;
    pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) return exit_code_of(status);
    if (r < 0 && errno != EINTR) return -1;
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(20));
  }
}

}  // namespace

std::expected<ToolRun, std::string> run_tool(const std::filesystem::path& program,
                                             const std::vector<std::string>& args,
                                             const std::function<bool(std::string_view)>& on_out,
                                             std::chrono::milliseconds limit) {
  Fd out_r, out_w, err_r, err_w;
  if (!make_pipe(out_r, out_w) || !make_pipe(err_r, err_w))
    return std::unexpected(fmt::format("pipe: {}", std::strerror(errno)));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out_w.get(), 1);
  posix_spawn_file_actions_adddup2(&actions, err_w.get(), 2);
  // Only those three: a tool that runs on (or a stream it was given) would
  // otherwise keep the stream proxy's connections open past their end.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  // Ignored signals and the signal mask pass to a spawned program, so SIGPIPE is put back to its
  // default and the mask is emptied.
  sigaddset(&defaults, SIGPIPE);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &none);
  // Its own process group, so a kill also reaches what the tool started.
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

  std::string prog = program.string();
  std::vector<std::string> storage;
  storage.reserve(args.size() + 1);
  storage.push_back(prog);
  for (const auto& a : args) storage.push_back(a);
  std::vector<char*> argv;
  // Pointers are taken once storage is complete, since growth could move the strings.
  for (auto& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  // posix_spawn returns the error number itself, so rc rather than errno goes into the message.
  int rc = ::posix_spawn(&pid, prog.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return std::unexpected(fmt::format("cannot start {}: {}", prog, std::strerror(rc)));
  // The parent's copies of the write ends must go, or the reads below would not see end of file
  // when the child ends.
  out_w.reset();
  err_w.reset();

  ToolRun run;
  auto deadline = std::chrono::steady_clock::now() + limit;
  bool out_open = true, err_open = true, timed_out = false, broken = false;
  int poll_errno = 0;
  char buf[1 << 16];
  while (out_open || err_open) {
    // Rounds down, so less than a millisecond left already counts as timed out.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timed_out = true;
      break;
    }
    pollfd fds[2];
    int n = 0;
    if (out_open) fds[n++] = {out_r.get(), POLLIN, 0};
    if (err_open) fds[n++] = {err_r.get(), POLLIN, 0};
    int pr = ::poll(fds, n, static_cast<int>(std::min<int64_t>(left.count(), 1000)));
    if (pr < 0) {
      if (errno == EINTR) continue;
      poll_errno = errno;
      broken = true;  // cannot watch the pipes: stop the tool rather than wait blind
      break;
    }
    for (int k = 0; k < n && pr > 0; ++k) {
      if (!(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t got = ::read(fds[k].fd, buf, sizeof buf);
      if (got < 0 && errno == EINTR) continue;
      bool is_out = fds[k].fd == out_r.get();
      // Zero is end of file; a read error also counts as the end of that pipe.
      if (got <= 0) {
        (is_out ? out_open : err_open) = false;
        continue;
      }
      if (is_out) {
        if (!run.stopped && !on_out({buf, static_cast<size_t>(got)})) {
          run.stopped = true;
          out_open = err_open = false;
        }
      } else if (run.err.size() < kMaxErrBytes) {
        // Past the cap the bytes are still read but thrown away, so that the tool does not block
        // on a full pipe.
        run.err.append(buf, std::min(static_cast<size_t>(got), kMaxErrBytes - run.err.size()));
      }
    }
  }
  if (!timed_out && !run.stopped && !broken) {
    // Both pipes closed; a tool that lingers after closing them still counts
    // against the limit.
    if (auto code = wait_until(pid, deadline)) {
      run.exit_code = *code;
      return run;
    }
    timed_out = true;
  }
  ::kill(-pid, SIGKILL);
  // SIGKILL cannot be caught or ignored, which is why this wait has no limit; it also reaps the
  // child, so no zombie stays.
  run.exit_code = wait_blocking(pid);
  if (timed_out)
    return std::unexpected(
        fmt::format("{} ran longer than {:g} s", program.filename().string(), limit.count() / 1000.0));
  if (broken) return std::unexpected(fmt::format("{}: cannot read its output: {}", prog, std::strerror(poll_errno)));
  return run;
}

std::expected<std::pair<ToolRun, std::string>, std::string> run_tool_collect(
    const std::filesystem::path& program, const std::vector<std::string>& args, std::chrono::milliseconds limit,
    size_t max_out) {
  std::string out;
  auto run = run_tool(
      program, args,
      [&](std::string_view piece) {
        // The piece is added before the size is tested, so out can end up longer than max_out:
        // with 10 allowed, pieces of 8 and 8 give 16 and stop the run, which the caller sees in
        // stopped.
        out.append(piece);
        return out.size() <= max_out;
      },
      limit);
  if (!run) return std::unexpected(run.error());
  return std::make_pair(std::move(*run), std::move(out));
}

}  // namespace zevo::core
