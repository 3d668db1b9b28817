#pragma once
// The MPRIS2 service on the session bus: name "org.mpris.MediaPlayer2.RedaDarur",
// object "/org/mpris/MediaPlayer2" with the root and player interfaces. It
// exists only while the UI has it enabled ("registerHotkeys").

#include "host/app_state.h"

namespace zevo::host {

inline constexpr const char kMprisBusName[] = "org.mpris.MediaPlayer2.RedaDarur";
inline constexpr const char kMprisObjectPath[] = "/org/mpris/MediaPlayer2";
inline constexpr const char kMprisRootInterface[] = "org.mpris.MediaPlayer2";
inline constexpr const char kMprisPlayerInterface[] = "org.mpris.MediaPlayer2.Player";

void register_mpris(AppState& s, bool enabled);
// PropertiesChanged with PlaybackStatus and Metadata; only while the player
// object is registered.
void emit_mpris_properties_changed(AppState& s);
// "Playing", "Paused" or "Stopped".
const char* mpris_playback_status(const AppState& s);
// A new floating a{sv}.
GVariant* build_mpris_metadata_floating(const AppState& s);
// Unregisters the objects, releases the connection and the name.
void teardown_mpris(AppState& s);

// The property handlers, exposed so the error paths that GDBus itself guards
// (unknown or read-only properties) can be checked directly.
GVariant* mpris_root_get_property(AppState& s, const char* property, GError** error);
GVariant* mpris_player_get_property(AppState& s, const char* property, GError** error);
gboolean mpris_player_set_property(AppState& s, const char* property, GVariant* value,
                                   GError** error);

}  // namespace zevo::host
