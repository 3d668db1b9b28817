// zevo_music: the desktop host executable.
#include "host/my_application.h"
#include "host/process_setup.h"

int main(int argc, char** argv) {
  MyApplication* app = my_application_new();
  zevo::host::start_font_setup();
  zevo::host::prefer_dark_theme_from_the_start();
  zevo::host::open_display_without_gl();
  int status = g_application_run(G_APPLICATION(app), argc, argv);
  g_object_unref(app);
  return status;
}
