// A program the sanitizer-report tests start under a test's shell: with
// "leak" it loses a block and ends with status 0 as far as its own code
// goes, as a program under test that leaks at its exit would; with "quarks"
// it makes GLib's quark table move past its first block, as a program with
// a file chooser does.
#include <glib.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void* volatile gKept = nullptr;

__attribute__((noinline)) void lose() {
  for (int i = 0; i < 4; ++i) gKept = std::malloc(4096);
  gKept = nullptr;
}

// The lost pointers may still stand in a dead frame below this one.
__attribute__((noinline)) void scrub() {
  volatile char buf[16384];
  std::memset(const_cast<char*>(buf), 0, sizeof buf);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "leak") == 0) {
    lose();
    scrub();
  }
  if (argc > 1 && std::strcmp(argv[1], "quarks") == 0)
    for (int i = 0; i < 3000; ++i) g_quark_from_string(("probe-" + std::to_string(i)).c_str());
  return 0;
}
