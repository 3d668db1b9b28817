// A library whose constructor opens a module through GModule while the
// loader's lock is held, as libsoup's does; slow, so that another thread can
// meet it there.
#include <gmodule.h>
#include <unistd.h>

__attribute__((constructor)) static void open_a_module_while_loading() {
  usleep(150'000);
  if (GModule* self = g_module_open(nullptr, G_MODULE_BIND_LOCAL)) g_module_close(self);
}
