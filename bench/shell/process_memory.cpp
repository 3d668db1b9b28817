/*
 * Takes a snapshot of processes from the text files under /proc and sums up their memory. procFile
 * reads each file whole and turns a failure into an empty string, so a process that exits midway
 * yields no lines to parse instead of an error. programProcesses and processesWithEnvironment pick
 * pids out of the list from allProcesses, and memoryOf turns such pids into totals. mappingGroups
 * breaks a single process down by mapping name. Nothing is kept between calls, so a pid may be
 * gone by the time it is measured.
 */
#include "bench/shell/process_memory.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

namespace zevo::bench {

namespace {

// A file under /proc/<pid>, whole; empty when the process is gone. Read with
// read(2): libstdc++'s file streams throw when a read fails (ESRCH once the
// process has exited), and a program exiting mid-sample is ordinary here.
std::string procFile(pid_t pid, const char* name) {
  std::string out;
  const std::string path = "/proc/" + std::to_string(pid) + "/" + name;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return out;
  char buf[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      out.append(buf, std::size_t(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) out.clear();  // gone mid-read: nothing rather than a part
    break;
  }
  ::close(fd);
  return out;
}

// The colon is part of the match, so "Pss" does not pick up a "Pss_Anon:" line. strtol skips the
// padding and stops at the unit: "Rss:    1234 kB" gives 1234. A line with another key gives -1,
// which keeps a real 0 distinct.
long fieldKb(const std::string& line, const char* key) {
  const std::string k = std::string(key) + ":";
  if (line.compare(0, k.size(), k) != 0) return -1;
  return std::strtol(line.c_str() + k.size(), nullptr, 10);
}

int threadsOf(pid_t pid) {
  std::istringstream in(procFile(pid, "status"));
  for (std::string line; std::getline(in, line);) {
    if (long n = fieldKb(line, "Threads"); n >= 0) return int(n);
  }
  return 0;
}

// Parent and group from /proc/<pid>/stat; the command may hold spaces and
// parentheses, so the fields after the last ')' are read.
bool readStat(pid_t pid, ProcessInfo& info) {
  const std::string stat = procFile(pid, "stat");
  const auto open = stat.find('(');
  const auto close = stat.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return false;
  info.pid = pid;
  // For "12 (a) b) S 1 12" the name is "a) b", the parent 1 and the group 12.
  info.name = stat.substr(open + 1, close - open - 1);
  std::istringstream rest(stat.substr(close + 1));
  std::string state;
  rest >> state >> info.parent >> info.group;
  return bool(rest);
}

}  // namespace

std::vector<ProcessInfo> allProcesses() {
  std::vector<ProcessInfo> out;
  DIR* dir = opendir("/proc");
  if (!dir) return out;
  while (dirent* e = readdir(dir)) {
    char* end = nullptr;
    const long pid = std::strtol(e->d_name, &end, 10);
    ProcessInfo info;
    // Names such as "self" fail the number test, and a process that exits before its stat is read
    // is left out.
    if (end && *end == '\0' && pid > 0 && readStat(pid_t(pid), info)) out.push_back(info);
  }
  closedir(dir);
  return out;
}

std::vector<pid_t> programProcesses(pid_t root) {
  const auto all = allProcesses();
  // Stays -1 when root is already gone, which matches no listed group; root itself is still
  // returned.
  pid_t group = -1;
  for (auto& p : all)
    if (p.pid == root) group = p.group;
  std::vector<pid_t> out{root};
  // The list grows while it is walked, so grandchildren are reached too. An index is used because
  // push_back may move the elements.
  for (std::size_t i = 0; i < out.size(); ++i) {
    for (auto& p : all)
      if (p.parent == out[i] && std::find(out.begin(), out.end(), p.pid) == out.end())
        out.push_back(p.pid);
  }
  for (auto& p : all)
    if (p.group == group && std::find(out.begin(), out.end(), p.pid) == out.end())
      out.push_back(p.pid);
  return out;
}

std::vector<pid_t> processesWithEnvironment(const std::string& entry,
                                            const std::vector<std::string>& skip) {
  std::vector<pid_t> out;
  for (auto& p : allProcesses()) {
    // The kernel cuts this name to 15 characters, so a longer name in skip must be cut the same
    // way to match.
    if (std::find(skip.begin(), skip.end(), p.name) != skip.end()) continue;
    std::istringstream in(procFile(p.pid, "environ"));
    for (std::string var; std::getline(in, var, '\0');) {
      if (var == entry) {
        out.push_back(p.pid);
        break;
      }
    }
  }
  return out;
}

Memory memoryOf(const std::vector<pid_t>& pids) {
  Memory m;
  for (pid_t p : pids) {
    std::istringstream in(procFile(p, "smaps_rollup"));
    long rss = -1, pss = -1;
    for (std::string line; std::getline(in, line);) {
      if (long kb = fieldKb(line, "Rss"); kb >= 0) rss = kb;
      if (long kb = fieldKb(line, "Pss"); kb >= 0) pss = kb;
    }
    if (rss < 0) continue;  // gone, or a zombie
    ProcessInfo info;
    // The result is not checked: if the process has just exited, the name stays empty but is still
    // added, keeping one name per counted process.
    readStat(p, info);
    ++m.processes;
    m.threads += threadsOf(p);
    m.rss_kb += rss;
    m.pss_kb += std::max(pss, 0L);
    m.names.push_back(info.name);
  }
  return m;
}

std::vector<MappingGroup> mappingGroups(pid_t pid, std::size_t limit) {
  std::map<std::string, MappingGroup> groups;
  std::istringstream in(procFile(pid, "smaps"));
  MappingGroup* current = nullptr;
  for (std::string line; std::getline(in, line);) {
    // A mapping header: "start-end perms offset dev inode [path]".
    const auto dash = line.find('-');
    // A header has its first space before its first colon (the one in "08:01"), while in a field
    // line such as "Rss:   4 kB" the colon comes first.
    if (dash != std::string::npos && dash > 0 && line.find(':') > line.find(' ')) {
      std::istringstream head(line);
      std::string range, perms, offset, dev, inode, path;
      head >> range >> perms >> offset >> dev >> inode;
      std::getline(head, path);
      path.erase(0, path.find_first_not_of(' '));
      std::string name = path.empty() ? "[anon]" : path;
      if (const auto slash = name.rfind('/'); slash != std::string::npos && name[0] == '/')
        name = name.substr(slash + 1);
      // Map elements do not move on insertion, so this pointer holds while later headers add
      // groups. Files with the same name in different folders share one group.
      current = &groups[name];
      current->name = name;
      ++current->mappings;
      continue;
    }
    if (!current) continue;
    if (long kb = fieldKb(line, "Rss"); kb >= 0) current->rss_kb += kb;
    if (long kb = fieldKb(line, "Pss"); kb >= 0) current->pss_kb += kb;
  }
  std::vector<MappingGroup> out;
  for (auto& [_, g] : groups) out.push_back(g);
  std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.rss_kb > b.rss_kb; });
  if (out.size() > limit) out.resize(limit);
  return out;
}

}  // namespace zevo::bench
