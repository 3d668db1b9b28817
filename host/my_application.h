#pragma once
// The host application: a single-instance GtkApplication that handles
// command lines, builds the undecorated main window with the engine's view,
// and connects the UI to the desktop (window channel, tray, MPRIS2).

#include <gtk/gtk.h>

#include "toolkit/engine/engine_project.h"

namespace zevo::host {
struct AppState;
}

G_BEGIN_DECLS

G_DECLARE_FINAL_TYPE(MyApplication, my_application, MY, APPLICATION, GtkApplication)

// Sets the program and application names and creates the application with
// the id "com.quorvan.zevo_music", handling command lines.
MyApplication* my_application_new();

G_END_DECLS

// Runs `entry` as the UI instead of opening libzevo_ui.so (a UI linked into
// the same program). Call before the application is run.
void my_application_set_ui_entry(MyApplication* self, zevo::kit::UiEntryPoint entry);

// The application's state; valid until the object is finalized.
zevo::host::AppState& my_application_state(MyApplication* self);
