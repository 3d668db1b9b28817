// A library whose constructor, run with the loader's lock held, waits until
// a test writes a byte to the pipe KIT_TEST_RELEASE_FD names (20 s at most):
// another library the preload loads at that moment. Without the variable it
// loads at once.
#include <poll.h>
#include <unistd.h>

#include <cstdlib>

__attribute__((constructor)) static void wait_for_the_test() {
  const char* fd = std::getenv("KIT_TEST_RELEASE_FD");
  if (!fd) return;
  if (const char* began = std::getenv("KIT_TEST_BLOCKING_BEGAN_FD")) {
    const char byte = 1;
    (void)!write(std::atoi(began), &byte, 1);
  }
  pollfd p{std::atoi(fd), POLLIN, 0};
  (void)poll(&p, 1, 20'000);
}
