// A library whose constructor opens a module through GModule while the
// loader's lock is held, as libsoup's does; slow, so that another thread can
// meet it there. It tells a test it has begun by writing to the file
// descriptor KIT_TEST_CTOR_BEGAN_FD, when the test names one.
#include <gmodule.h>
#include <unistd.h>

#include <cstdlib>

__attribute__((constructor)) static void open_a_module_while_loading() {
  if (const char* fd = std::getenv("KIT_TEST_CTOR_BEGAN_FD")) {
    const char byte = 1;
    (void)!write(std::atoi(fd), &byte, 1);
  }
  usleep(150'000);
  if (GModule* self = g_module_open(nullptr, G_MODULE_BIND_LOCAL)) g_module_close(self);
}
