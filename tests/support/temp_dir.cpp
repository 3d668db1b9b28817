#include "tests/support/temp_dir.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <stdexcept>
#include <system_error>

namespace zevo::test {

namespace {

// Suites that share one core per process keep their folders in objects that
// are never destroyed (the core's threads may still use them at exit). The
// folders still go: whatever is left when the creating process exits is
// removed then. A forked child that exits normally removes nothing of its
// parent's.
struct LiveDirs {
  std::mutex mu;
  std::map<std::filesystem::path, pid_t> paths;  // folder → the process that made it
};

LiveDirs& liveDirs() {
  static LiveDirs* dirs = [] {
    auto* d = new LiveDirs;
    std::atexit([] {
      LiveDirs& live = liveDirs();
      std::lock_guard lock(live.mu);
      for (const auto& [path, owner] : live.paths) {
        if (owner != ::getpid()) continue;
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
      }
    });
    return d;
  }();
  return *dirs;
}

}  // namespace

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/zevo-test-XXXXXX";
  if (!::mkdtemp(tmpl.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp");
  path_ = tmpl;
  LiveDirs& live = liveDirs();
  std::lock_guard lock(live.mu);
  live.paths[path_] = ::getpid();
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
  LiveDirs& live = liveDirs();
  std::lock_guard lock(live.mu);
  live.paths.erase(path_);
}

EnvGuard::EnvGuard(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
  if (const char* v = std::getenv(name_.c_str())) old_ = v;
  if (value)
    ::setenv(name_.c_str(), value->c_str(), 1);
  else
    ::unsetenv(name_.c_str());
}

EnvGuard::~EnvGuard() {
  if (old_)
    ::setenv(name_.c_str(), old_->c_str(), 1);
  else
    ::unsetenv(name_.c_str());
}

std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + p.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const std::filesystem::path& p, std::string_view data) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + p.string());
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  if (!out) throw std::runtime_error("short write to " + p.string());
}

}  // namespace zevo::test
