// zevo_music: the desktop host executable.
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "host/app_icons.h"
#include "host/my_application.h"
#include "host/process_end.h"
#include "host/process_setup.h"
#include "toolkit/engine/ui_library.h"
#include "toolkit/plugins/gtk_theme/gtk_theme.h"

int main(int argc, char** argv) {
  // glibc gives each of our ~40 threads an arena of its own (up to eight per
  // core), each keeping what it freed: four arenas hold about 1.3 MB less at
  // start-up, and small allocations still come from each thread's own cache.
  mallopt(M_ARENA_MAX, 4);
  // Blocks from 256 KB (a large answer's text, a decoded list) always get
  // pages of their own, given back when freed. glibc otherwise raises the
  // bound to the largest block freed so far, and later such blocks came
  // from the arenas, where their holes stayed resident: with 20,000
  // favourites one start took 5 MB more than the next (91-97 MB; with the
  // bound fixed 91.2-91.5 MB).
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
  // Before any thread starts: the threads below touch only types registered here.
  zevo::host::register_start_up_thread_types();
  MyApplication* app = my_application_new();
  zevo::host::prefer_dark_theme_from_the_start();
  // The only writes to the environment, before any thread runs: a setenv
  // that adds a name moves the array, and a getenv on another thread
  // (fontconfig's, GLib's, libcurl's) then reads freed memory.
  zevo::host::open_display_without_gl();
  // The view draws the whole window; GTK's theme waits for GTK's own dialogs.
  // On a desktop GTK's first theme parse starts GVfs's threads: from here on
  // the environment is not written.
  zevo::kit::start_on_blank_gtk_theme();
  zevo::host::start_font_setup();
  zevo::host::start_desktop_portal();
  zevo::host::start_loading_window_icons(zevo::host::window_icon_file());
  zevo::host::open_x_cursor_library();
  // The UI library and the core it opens lie beside the executable; they load
  // while the application registers and makes its window, and the UI starts
  // loading its first frame's fonts as soon as it is loaded. Not before this
  // point: opening the display and the stand-in theme both open modules
  // through GModule, whose lock the preload holds while a library loads, so
  // they would wait for all of it. A test run may name another core.
  if (auto ui = zevo::kit::default_ui_library_path(); !ui.empty()) {
    std::vector<std::filesystem::path> libs{ui};
    if (!std::getenv("ZEVO_CORE_PATH")) libs.push_back(ui.parent_path() / "libzevo_core.so");
    zevo::kit::preload_libraries(std::move(libs));
  }
  int status = g_application_run(G_APPLICATION(app), argc, argv);
  // A second launch only handed its command line to the running program. It
  // ends without exit's destructors: they would free the text libraries'
  // data under the threads its preload started for a window it never makes.
  GApplication* application = G_APPLICATION(app);
  if (g_application_get_is_registered(application) && g_application_get_is_remote(application)) {
    std::fflush(nullptr);
    _exit(status);
  }
  zevo::kit::wait_for_preloads(std::chrono::seconds(10));
  g_object_unref(app);
  // Everything is saved by now (the UI answered the quit, or its time ran
  // out): the core stops taking work and the process ends without exit's
  // destructors, which a body still answering would race.
  zevo::host::end_process(status);
}
