// Preloaded into the program by a test: each write to the environment is
// noted, with the number of the process's threads at that moment, in the
// file ZEVO_ENV_WATCH_FILE names ("setenv GDK_GL threads 1"). Removing a
// name that is not there changes nothing and is noted as "absent".
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int threads() {
  DIR* d = ::opendir("/proc/self/task");
  if (!d) return -1;
  int n = 0;
  while (const dirent* e = ::readdir(d))
    if (e->d_name[0] != '.') ++n;
  ::closedir(d);
  return n;
}

void note(const char* what, const char* name, bool absent = false) {
  const char* file = ::getenv("ZEVO_ENV_WATCH_FILE");
  if (!file) return;
  const size_t len = name ? std::strcspn(name, "=") : 0;
  char line[320];
  const int n = std::snprintf(line, sizeof line, "%s %.*s threads %d%s\n", what,
                              static_cast<int>(len < 256 ? len : 256), name ? name : "", threads(),
                              absent ? " absent" : "");
  const int fd = ::open(file, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  if (n > 0 && ::write(fd, line, static_cast<size_t>(n)) < 0) {
  }
  ::close(fd);
}

template <class F>
F next(const char* symbol) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, symbol));
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int setenv(const char* name, const char* value,
                                                             int overwrite) {
  note("setenv", name);
  static const auto real = next<int (*)(const char*, const char*, int)>("setenv");
  return real(name, value, overwrite);
}

extern "C" __attribute__((visibility("default"))) int unsetenv(const char* name) {
  note("unsetenv", name, !::getenv(name));
  static const auto real = next<int (*)(const char*)>("unsetenv");
  return real(name);
}

extern "C" __attribute__((visibility("default"))) int putenv(char* string) {
  note("putenv", string);
  static const auto real = next<int (*)(char*)>("putenv");
  return real(string);
}

extern "C" __attribute__((visibility("default"))) int clearenv() {
  note("clearenv", nullptr);
  static const auto real = next<int (*)()>("clearenv");
  return real();
}
