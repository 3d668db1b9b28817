#pragma once
// An X server of the test's own (Xvfb, 24-bit), for checks of what is on the
// screen that other tests' windows on a shared display could cover. Must be
// made before GTK opens its display; sets DISPLAY for this process.

#include <sys/types.h>

#include <string>

namespace zevo::host::test {

class PrivateDisplay {
 public:
  PrivateDisplay();
  ~PrivateDisplay();
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;

  bool ok() const { return pid_ > 0; }
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  std::string old_display_;
  pid_t pid_ = -1;
};

}  // namespace zevo::host::test
