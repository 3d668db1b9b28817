// A module that, opened through GModule, holds GModule's lock (its check
// runs under it) until another thread is inside the loader running a
// constructor, then asks for the loader's lock: the preload thread at the
// moment the main thread opens the library the preload is still loading.
// It tells the test it holds the lock by writing to KIT_TEST_HOLDING_FD and
// hears of the constructor on KIT_TEST_CTOR_BEGAN_WAIT_FD.
#include <dlfcn.h>
#include <gmodule.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>

namespace {

int fd_from(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::atoi(v) : -1;
}

}  // namespace

extern "C" G_MODULE_EXPORT const gchar* g_module_check_init(GModule*) {
  const int holding = fd_from("KIT_TEST_HOLDING_FD");
  const int began = fd_from("KIT_TEST_CTOR_BEGAN_WAIT_FD");
  if (holding < 0 || began < 0) return nullptr;
  const char byte = 1;
  (void)!write(holding, &byte, 1);
  // Where the two locks are taken in one order, the other thread cannot get
  // into the loader while this one holds GModule's lock; a second is plenty
  // for it otherwise.
  pollfd p{began, POLLIN, 0};
  (void)poll(&p, 1, 1000);
  if (void* libm = dlopen("libm.so.6", RTLD_NOW | RTLD_LOCAL)) dlclose(libm);
  return nullptr;
}
