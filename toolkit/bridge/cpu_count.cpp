/*
 * Works out how many CPUs the process may use: the affinity mask first, the online count if that
 * gives nothing, then the cgroup quota as an upper limit. A quota that is absent or unreadable is
 * a nullopt and leaves the number alone.
 */
#include "toolkit/bridge/cpu_count.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <string>

namespace zevo::kit::bridge {
namespace {

std::optional<std::string> read_file(const std::string& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::optional<long long> parse_ll(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\n')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\n')) s.remove_suffix(1);
  long long v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole text must be one number: "12x" and an empty string are both refused.
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

std::optional<std::size_t> quota_cpus(long long quota, long long period) {
  if (quota <= 0 || period <= 0) return std::nullopt;
  // Rounds up: a quota of 150000 in a period of 100000 gives 2 CPUs, and 50000 gives 1.
  return static_cast<std::size_t>(std::max<long long>(1, (quota + period - 1) / period));
}

// The smallest quota on the way from the process's cgroup up to the root.
std::optional<std::size_t> cgroup_quota() {
  auto self = read_file("/proc/self/cgroup");
  if (!self) return std::nullopt;
  std::optional<std::size_t> best;
  auto take = [&](std::optional<std::size_t> n) {
    if (n && (!best || *n < *best)) best = n;
  };
  std::istringstream lines(*self);
  std::string line;
  while (std::getline(lines, line)) {
    // "0::/path" (v2) or "N:cpu,cpuacct:/path" (v1).
    auto a = line.find(':');
    // A missing first colon passes npos on as it is, since npos + 1 would wrap to 0 and search
    // from the start.
    auto b = line.find(':', a == std::string::npos ? a : a + 1);
    if (a == std::string::npos || b == std::string::npos) continue;
    std::string controllers = line.substr(a + 1, b - a - 1);
    std::string path = line.substr(b + 1);
    bool v2 = controllers.empty();
    // The added commas match whole names: "cpu,cpuacct" counts, "cpuset" does not.
    bool v1_cpu = !v2 && ("," + controllers + ",").find(",cpu,") != std::string::npos;
    if (!v2 && !v1_cpu) continue;
    // Tries "/a/b", then "/a", then "/", because a parent's quota binds its children too.
    for (std::string p = path;;) {
      if (v2) {
        if (auto t = read_file("/sys/fs/cgroup" + p + "/cpu.max")) take(cpus_from_cpu_max(*t));
      } else {
        auto q = read_file("/sys/fs/cgroup/cpu" + p + "/cpu.cfs_quota_us");
        auto per = read_file("/sys/fs/cgroup/cpu" + p + "/cpu.cfs_period_us");
        if (q && per) {
          auto qv = parse_ll(*q), pv = parse_ll(*per);
          if (qv && pv) take(quota_cpus(*qv, *pv));
        }
      }
      if (p.empty() || p == "/") break;
      auto slash = p.find_last_of('/');
      p = slash == 0 ? "/" : p.substr(0, slash);
    }
  }
  return best;
}

}  // namespace

std::optional<std::size_t> cpus_from_cpu_max(std::string_view text) {
  auto sp = text.find(' ');
  if (sp == std::string_view::npos) return std::nullopt;
  std::string_view q = text.substr(0, sp);
  // The word means no quota, while "200000 100000" gives 2.
  if (q == "max") return std::nullopt;
  auto qv = parse_ll(q), pv = parse_ll(text.substr(sp + 1));
  if (!qv || !pv) return std::nullopt;
  return quota_cpus(*qv, *pv);
}

std::size_t usable_cpu_count() {
  std::size_t n = 0;
  cpu_set_t set;
  CPU_ZERO(&set);
  // On failure n stays 0 and the online count below takes over.
  if (sched_getaffinity(0, sizeof set, &set) == 0) n = static_cast<std::size_t>(CPU_COUNT(&set));
  if (n == 0) {
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    n = online > 0 ? static_cast<std::size_t>(online) : 1;
  }
  // A quota can only lower the count: 8 CPUs with a quota of 2 give 2, and a quota of 16 leaves 8.
  if (auto quota = cgroup_quota()) n = std::min(n, *quota);
  return std::max<std::size_t>(n, 1);
}

}  // namespace zevo::kit::bridge
