#pragma once
// Set-up of the host process in main(), before the application runs and
// before any other thread that reads the environment exists (it changes the
// environment). Main thread.
#include <functional>

namespace zevo::host {

class PlainBus;

// Registers, with their classes, the GObject types that the threads main()
// starts before the first frame touch (the icons, the preload and its text
// styles), so that none registers one while the main thread's class_init
// waits for it. First thing in main(), before any of those threads.
void register_start_up_thread_types();

// Opens the default display with GDK's OpenGL probe off, unless the user set
// GDK_GL themselves; quiet when there is no display (the application reports
// that when it starts).
void open_display_without_gl();

// Has libX11 open libXcursor, which it does the first time a bitmap is made
// (GDK makes one for the window icon's mask when the window is realized).
// After open_display_without_gl() and before the libraries are preloaded:
// the library open would wait for the preload to let go of the loader.
void open_x_cursor_library();

// Makes GTK's dark theme preference the default of its setting, so that
// the settings GTK makes when the display opens parse the dark variant first.
// Before open_display_without_gl().
void prefer_dark_theme_from_the_start();

// Starts fontconfig's set-up in the background (main thread's font map).
void start_font_setup();

// Asks `bus` to start the desktop portal unless a session manager owns its
// name (as GtkApplication's start-up does, which then waits for the portal);
// returns once the bus answered. Any thread; failures are ignored.
void ask_for_desktop_portal(PlainBus& bus);

// ask_for_desktop_portal() on the session bus, on a thread of its own that
// touches no GObject type and reads no environment; `done` runs on that
// thread when it has finished. Before the application runs; a no-op without
// a session bus that a plain socket reaches (GTK then asks itself).
void start_desktop_portal(std::function<void()> done = {});

}  // namespace zevo::host
