#pragma once
// Set-up of the host process in main(), before the application runs and
// before any other thread exists (it changes the environment). Main thread.
namespace zevo::host {

// Opens the default display with GDK's OpenGL probe off, unless the user set
// GDK_GL themselves; quiet when there is no display (the application reports
// that when it starts).
void open_display_without_gl();

// Makes GTK's dark theme preference the default of its setting, so that
// the settings GTK makes when the display opens parse the dark variant first.
// Before open_display_without_gl().
void prefer_dark_theme_from_the_start();

// Starts fontconfig's set-up in the background (main thread's font map).
void start_font_setup();

}  // namespace zevo::host
