#pragma once
// Resident memory of a group of processes, read from /proc/<pid>/smaps_rollup
// (kernel 4.14+). Same user only.
#include <sys/types.h>

#include <string>
#include <vector>

namespace zevo::bench {

struct ProcessInfo {
  pid_t pid = 0, parent = 0, group = 0;
  std::string name;  // /proc/<pid>/comm
};
std::vector<ProcessInfo> allProcesses();

// `root`, its descendants, and whatever else is in its process group: a
// helper that double-forked has init as its parent but keeps the group.
std::vector<pid_t> programProcesses(pid_t root);
// Processes whose environment holds `entry` ("NAME=value") exactly, other
// than those named in `skip`: what a private session bus started is found
// by the bus address it was given.
std::vector<pid_t> processesWithEnvironment(const std::string& entry,
                                            const std::vector<std::string>& skip);

struct Memory {
  long rss_kb = 0;
  long pss_kb = 0;
  int processes = 0;
  int threads = 0;
  std::vector<std::string> names;  // one per process
};
Memory memoryOf(const std::vector<pid_t>& pids);

// One line per mapping group ("[heap]", a library's file name, "[anon]",
// "[stack]" …) with its Rss and Pss, largest first; `limit` lines at most.
struct MappingGroup {
  std::string name;
  long rss_kb = 0;
  long pss_kb = 0;
  int mappings = 0;
};
std::vector<MappingGroup> mappingGroups(pid_t pid, std::size_t limit);

}  // namespace zevo::bench
