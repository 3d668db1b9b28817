#pragma once
// GTK's own theme, parsed only once GTK is about to draw something itself.
// Everything in the window is the view's drawing, so the process starts on
// an empty stand-in theme (parsing the real one costs 20-40 ms of start-up)
// and loads the real one before the first surface GTK draws: the file
// chooser, the tray's fallback icon and its menu. The state is kept on GTK's
// settings object, so the host and the UI library, each with its own copy of
// this code, agree on it. GTK main thread only.

namespace zevo::kit {

// Makes GTK's settings now, on the stand-in theme. Call once the display is
// open and before anything else makes GTK's settings (a widget, a settings
// read); without a display it does nothing. The environment is not written:
// a GTK_THEME of the user's own outranks every setting, so with one GTK
// parses the user's theme at once and nothing is deferred.
void start_on_blank_gtk_theme();

// Loads the real theme (the theme settings, with the preferred variant)
// unless it is in place already.
void ensure_gtk_theme();

// Whether the stand-in theme is still in place.
bool gtk_theme_deferred();

}  // namespace zevo::kit
