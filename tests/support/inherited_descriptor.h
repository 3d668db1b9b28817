#pragma once
// For tests of the programs we start: a descriptor of ours that exec would
// pass on, and the lines of what such a program wrote down.
#include <fcntl.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

namespace zevo::test {

// A descriptor of ours left open across exec (as libraries' sockets and
// files are) at a number no child picks for itself; closed on destruction.
struct InheritableDescriptor {
  InheritableDescriptor() {
    const int fd = ::open("/dev/null", O_RDONLY);
    number = ::fcntl(fd, F_DUPFD, 200);
    ::close(fd);
  }
  ~InheritableDescriptor() { ::close(number); }
  InheritableDescriptor(const InheritableDescriptor&) = delete;
  InheritableDescriptor& operator=(const InheritableDescriptor&) = delete;
  int number = -1;
};

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

}  // namespace zevo::test
