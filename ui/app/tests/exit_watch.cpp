// Preloaded into the program by the program end test. Its one static is
// made before any library the program opens, so exit's destructors reach it
// after theirs (the core's statics are freed by then). It notes that they
// ran in the file ZEVO_EXIT_WATCH_FILE names, and then gives a late answer,
// which the test lets go once that file is there, a moment to arrive. The
// programs it starts inherit the preload; only zevo_music is watched.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

bool isTheProgram() {
  char exe[4096];
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return false;
  const std::string path(exe, static_cast<std::size_t>(n));
  return path.ends_with("/zevo_music");
}

struct ExitWatch {
  ExitWatch() : watched(isTheProgram()) {}
  ExitWatch(const ExitWatch&) = delete;
  ExitWatch& operator=(const ExitWatch&) = delete;
  ~ExitWatch() {
    const char* file = std::getenv("ZEVO_EXIT_WATCH_FILE");
    if (!file || !*file || !watched) return;
    if (FILE* f = std::fopen(file, "w")) {
      std::fputs("exit's destructors ran\n", f);
      std::fclose(f);
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));
  }
  const bool watched;
};

ExitWatch watch;

}  // namespace
