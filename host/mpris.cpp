/*
 * Publishes the player on the session bus and turns calls from desktop media controls into
 * messages for the UI. Enabling requests the bus name; the bus callback then registers both
 * objects, and GDBus answers reads from the current AppState. Changes of track or playback are
 * announced by a signal, which is dropped while no player object is registered. Losing the name
 * and tearing down both go through unregister_objects(), which leaves the state ready for a new
 * registration.
 */
#include "host/mpris.h"

#include <cstring>

#include "host/my_application.h"

namespace zevo::host {

namespace {

constexpr char kIntrospectionXml[] = R"(<node>
  <interface name="org.mpris.MediaPlayer2">
    <method name="Raise"/>
    <method name="Quit"/>
    <property name="CanQuit" type="b" access="read"/>
    <property name="CanRaise" type="b" access="read"/>
    <property name="HasTrackList" type="b" access="read"/>
    <property name="Identity" type="s" access="read"/>
    <property name="DesktopEntry" type="s" access="read"/>
    <property name="SupportedUriSchemes" type="as" access="read"/>
    <property name="SupportedMimeTypes" type="as" access="read"/>
  </interface>
  <interface name="org.mpris.MediaPlayer2.Player">
    <method name="Next"/>
    <method name="Previous"/>
    <method name="Pause"/>
    <method name="PlayPause"/>
    <method name="Stop"/>
    <method name="Play"/>
    <property name="PlaybackStatus" type="s" access="read"/>
    <property name="Rate" type="d" access="read"/>
    <property name="Metadata" type="a{sv}" access="read"/>
    <property name="Volume" type="d" access="readwrite"/>
    <property name="Position" type="x" access="read"/>
    <property name="MinimumRate" type="d" access="read"/>
    <property name="MaximumRate" type="d" access="read"/>
    <property name="CanGoNext" type="b" access="read"/>
    <property name="CanGoPrevious" type="b" access="read"/>
    <property name="CanPlay" type="b" access="read"/>
    <property name="CanPause" type="b" access="read"/>
    <property name="CanSeek" type="b" access="read"/>
    <property name="CanControl" type="b" access="read"/>
  </interface>
</node>)";

// One fixed id stands for whatever track is current, so a change of track shows in the title and
// artist, not in the id.
constexpr char kCurrentTrackId[] = "/com/quorvan/zevo_music/track/current";
constexpr char kNoTrackId[] = "/org/mpris/MediaPlayer2/TrackList/NoTrack";

AppState& state_of(gpointer app) { return my_application_state(MY_APPLICATION(app)); }

// Either text is enough: a track with a title but no artist still counts.
bool has_track(const AppState& s) { return !s.track_title.empty() || !s.track_artist.empty(); }

void send_media_action(AppState& s, const char* action) {
  send_to_ui(s, "onMediaAction", kit::EncodableValue(action));
}

void mpris_root_method_call(GDBusConnection*, const char*, const char*, const char*,
                            const char* method, GVariant*, GDBusMethodInvocation* invocation,
                            gpointer app) {
  // The user data is the application object; the state is looked up through it on each call.
  AppState& s = state_of(app);
  if (std::strcmp(method, "Raise") == 0) {
    show_and_focus_window(s);
    g_dbus_method_invocation_return_value(invocation, nullptr);
  } else if (std::strcmp(method, "Quit") == 0) {
    // The reply goes out before the quit starts, because without a UI channel the quit happens at
    // once and tears down this object and its connection.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    quit_application_after_save(s);
  } else {
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD,
                                          "Unknown method on org.mpris.MediaPlayer2");
  }
}

void mpris_player_method_call(GDBusConnection*, const char*, const char*, const char*,
                              const char* method, GVariant*, GDBusMethodInvocation* invocation,
                              gpointer app) {
  AppState& s = state_of(app);
  if (std::strcmp(method, "Next") == 0) {
    send_media_action(s, "next");
  } else if (std::strcmp(method, "Previous") == 0) {
    send_media_action(s, "previous");
  } else if (std::strcmp(method, "Pause") == 0) {
    // The UI is sent a toggle, so Pause is passed on only while playing, and Play only while not
    // playing. Without the test, a Pause sent to a paused player would start it.
    if (s.playing) send_media_action(s, "playPause");
  } else if (std::strcmp(method, "PlayPause") == 0) {
    send_media_action(s, "playPause");
  } else if (std::strcmp(method, "Stop") == 0) {
    send_media_action(s, "stop");
  } else if (std::strcmp(method, "Play") == 0) {
    if (!s.playing) send_media_action(s, "playPause");
  } else {
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD,
                                          "Unknown method on org.mpris.MediaPlayer2.Player");
    // The error above already answered the invocation, and each invocation may be answered once,
    // so the common reply below must be skipped.
    return;
  }
  // The caller gets its reply as soon as the action is handed on; it does not wait for the UI to
  // carry it out.
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

GVariant* root_get_property_cb(GDBusConnection*, const char*, const char*, const char*,
                               const char* property, GError** error, gpointer app) {
  return mpris_root_get_property(state_of(app), property, error);
}

GVariant* player_get_property_cb(GDBusConnection*, const char*, const char*, const char*,
                                 const char* property, GError** error, gpointer app) {
  return mpris_player_get_property(state_of(app), property, error);
}

gboolean player_set_property_cb(GDBusConnection*, const char*, const char*, const char*,
                                const char* property, GVariant* value, GError** error,
                                gpointer app) {
  return mpris_player_set_property(state_of(app), property, value, error);
}

// There is no setter here because the XML declares every root property read-only.
const GDBusInterfaceVTable kMprisRootVTable = {mpris_root_method_call, root_get_property_cb,
                                               nullptr, {}};
const GDBusInterfaceVTable kMprisPlayerVTable = {mpris_player_method_call, player_get_property_cb,
                                                 player_set_property_cb, {}};

// May be called at any time and repeatedly: ids of 0 and a null connection are skipped, and all
// three are reset at the end. The connection is released last because unregistering needs it.
void unregister_objects(AppState& s) {
  if (s.mpris_connection) {
    if (s.mpris_root_id) g_dbus_connection_unregister_object(s.mpris_connection, s.mpris_root_id);
    if (s.mpris_player_id) {
      g_dbus_connection_unregister_object(s.mpris_connection, s.mpris_player_id);
    }
  }
  s.mpris_root_id = 0;
  s.mpris_player_id = 0;
  g_clear_object(&s.mpris_connection);
}

// Returns the registration id, or 0 on failure, which the rest of the code reads as "not
// registered". The node info must be parsed before this is called. The registration holds a
// reference to the application, dropped when the object is unregistered, so a callback cannot
// outlive the state it uses.
guint register_interface(GDBusConnection* connection, AppState& s, const char* name,
                         const GDBusInterfaceVTable* vtable) {
  GDBusInterfaceInfo* info = g_dbus_node_info_lookup_interface(s.mpris_node_info, name);
  GError* error = nullptr;
  guint id = g_dbus_connection_register_object(connection, kMprisObjectPath, info, vtable,
                                               g_object_ref(s.app), g_object_unref, &error);
  if (!id) {
    g_warning("Failed to register %s: %s", name, error ? error->message : "unknown error");
    g_clear_error(&error);
  }
  return id;
}

void on_mpris_bus_acquired(GDBusConnection* connection, const char*, gpointer app) {
  AppState& s = state_of(app);
  // The bus answers asynchronously, so the UI may have disabled the service, or a quit may have
  // begun, since the name was requested.
  if (!s.mpris_enabled || s.quitting) return;
  if (!s.mpris_node_info) {
    GError* error = nullptr;
    // Parsed on first use and kept in the state, so that enabling the service again reuses it.
    s.mpris_node_info = g_dbus_node_info_new_for_xml(kIntrospectionXml, &error);
    if (!s.mpris_node_info) {
      g_warning("Failed to parse MPRIS2 introspection XML: %s",
                error && error->message ? error->message : "unknown error");
      g_clear_error(&error);
      return;
    }
  }
  // A previous registration (same connection after a re-enable) goes first.
  unregister_objects(s);
  s.mpris_root_id = register_interface(connection, s, kMprisRootInterface, &kMprisRootVTable);
  s.mpris_player_id =
      register_interface(connection, s, kMprisPlayerInterface, &kMprisPlayerVTable);
  // Stored after unregister_objects(), which would otherwise have cleared it, and before the
  // signal below, which is not sent without a connection.
  s.mpris_connection = G_DBUS_CONNECTION(g_object_ref(connection));
  emit_mpris_properties_changed(s);
}

// GDBus calls this when the name passes to another owner, and also when it could not be had in the
// first place or there is no bus connection.
void on_mpris_name_lost(GDBusConnection*, const char*, gpointer app) {
  AppState& s = state_of(app);
  unregister_objects(s);
  // Give the request up as well, so that enabling the service again asks for
  // the name anew and registers the objects again. The old request is
  // released from an idle: not from inside its own callback.
  if (guint old_id = s.mpris_owner_id) {
    // Cleared before the idle runs, so that register_mpris() can ask for the name again meanwhile
    // and teardown_mpris() does not release the same id a second time.
    s.mpris_owner_id = 0;
    g_idle_add(
        [](gpointer id) -> gboolean {
          g_bus_unown_name(GPOINTER_TO_UINT(id));
          return G_SOURCE_REMOVE;
        },
        GUINT_TO_POINTER(old_id));
  }
}

GVariant* string_array(std::initializer_list<const char*> items) {
  // The explicit type lets an empty list build a valid empty array; with no items the type could
  // not be inferred.
  GVariantBuilder b;
  g_variant_builder_init(&b, G_VARIANT_TYPE("as"));
  for (const char* item : items) g_variant_builder_add(&b, "s", item);
  return g_variant_builder_end(&b);
}

}  // namespace

const char* mpris_playback_status(const AppState& s) {
  // Playing wins even when no track texts are known. Otherwise a title "A" with playing false
  // gives "Paused", and two empty texts give "Stopped".
  if (s.playing) return "Playing";
  return has_track(s) ? "Paused" : "Stopped";
}

GVariant* build_mpris_metadata_floating(const AppState& s) {
  GVariantBuilder b;
  g_variant_builder_init(&b, G_VARIANT_TYPE("a{sv}"));
  // The track id is present even without a track, when the standard NoTrack path stands in for it.
  g_variant_builder_add(&b, "{sv}", "mpris:trackid",
                        g_variant_new_object_path(has_track(s) ? kCurrentTrackId : kNoTrackId));
  // D-Bus strings must be valid UTF-8, so a text that is not is left out instead of being sent.
  // Checking with the explicit size also rejects an embedded NUL, so a text that passes is
  // complete when read through c_str().
  if (!s.track_title.empty() && g_utf8_validate(s.track_title.data(), s.track_title.size(), nullptr)) {
    g_variant_builder_add(&b, "{sv}", "xesam:title", g_variant_new_string(s.track_title.c_str()));
  }
  if (!s.track_artist.empty() &&
      g_utf8_validate(s.track_artist.data(), s.track_artist.size(), nullptr)) {
    // The artist property is a list of strings, so the single text is sent as an array of one.
    const char* artists[] = {s.track_artist.c_str(), nullptr};
    g_variant_builder_add(&b, "{sv}", "xesam:artist", g_variant_new_strv(artists, 1));
  }
  return g_variant_builder_end(&b);
}

// Returns a floating value, or null with the error set when the name is unknown; GDBus needs one
// or the other.
GVariant* mpris_root_get_property(AppState&, const char* p, GError** error) {
  if (!std::strcmp(p, "CanQuit") || !std::strcmp(p, "CanRaise")) return g_variant_new_boolean(TRUE);
  if (!std::strcmp(p, "HasTrackList")) return g_variant_new_boolean(FALSE);
  if (!std::strcmp(p, "Identity")) return g_variant_new_string(kDisplayName);
  if (!std::strcmp(p, "DesktopEntry")) return g_variant_new_string(kAppId);
  if (!std::strcmp(p, "SupportedUriSchemes")) return string_array({"redadarur"});
  if (!std::strcmp(p, "SupportedMimeTypes")) return string_array({});
  g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "Unknown property %s", p);
  return nullptr;
}

GVariant* mpris_player_get_property(AppState& s, const char* p, GError** error) {
  if (!std::strcmp(p, "PlaybackStatus")) return g_variant_new_string(mpris_playback_status(s));
  if (!std::strcmp(p, "Metadata")) return build_mpris_metadata_floating(s);
  // Minimum and maximum equal to the rate itself tell clients that no other speed can be chosen.
  if (!std::strcmp(p, "Rate") || !std::strcmp(p, "Volume") || !std::strcmp(p, "MinimumRate") ||
      !std::strcmp(p, "MaximumRate")) {
    return g_variant_new_double(1.0);
  }
  // AppState holds no playback position, so a constant 0 is given, together with CanSeek false.
  if (!std::strcmp(p, "Position")) return g_variant_new_int64(0);
  if (!std::strcmp(p, "CanSeek")) return g_variant_new_boolean(FALSE);
  for (const char* yes : {"CanGoNext", "CanGoPrevious", "CanPlay", "CanPause", "CanControl"}) {
    if (!std::strcmp(p, yes)) return g_variant_new_boolean(TRUE);
  }
  g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "Unknown property %s", p);
  return nullptr;
}

gboolean mpris_player_set_property(AppState&, const char* p, GVariant*, GError** error) {
  // Returning TRUE makes a client's write succeed instead of giving it an error; reading the
  // volume still gives 1.0.
  if (!std::strcmp(p, "Volume")) return TRUE;  // accepted and ignored
  g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_PROPERTY_READ_ONLY, "Property %s is read-only", p);
  return FALSE;
}

void emit_mpris_properties_changed(AppState& s) {
  // Between enabling and the bus callback nothing is registered yet, so changes in that time are
  // dropped here; on_mpris_bus_acquired() then announces the state as it stands.
  if (!s.mpris_enabled || !s.mpris_connection || !s.mpris_player_id) return;
  GVariantBuilder changed;
  g_variant_builder_init(&changed, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&changed, "{sv}", "PlaybackStatus",
                        g_variant_new_string(mpris_playback_status(s)));
  g_variant_builder_add(&changed, "{sv}", "Metadata", build_mpris_metadata_floating(s));
  GError* error = nullptr;
  // The null destination broadcasts the signal. Building its arguments uses up the changed
  // builder, and the null for the last array gives an empty list of invalidated properties, since
  // the new values are sent along.
  if (!g_dbus_connection_emit_signal(
          s.mpris_connection, nullptr, kMprisObjectPath, "org.freedesktop.DBus.Properties",
          "PropertiesChanged",
          g_variant_new("(sa{sv}as)", kMprisPlayerInterface, &changed, nullptr), &error)) {
    g_warning("Failed to emit MPRIS2 PropertiesChanged: %s",
              error && error->message ? error->message : "unknown error");
    g_clear_error(&error);
  }
}

void register_mpris(AppState& s, bool enabled) {
  // Set before anything else, because both the bus callback and the signal test it.
  s.mpris_enabled = enabled;
  if (enabled) {
    // An id that is already held means the name was requested before, so enabling twice only
    // announces the current state.
    if (s.mpris_owner_id) {
      emit_mpris_properties_changed(s);
      return;
    }
    // The call returns at once and the result arrives in the callbacks. Registering in the
    // bus-acquired callback puts the objects in place before the name is requested, so a client
    // that sees the name finds them. The request holds its own reference to the application.
    s.mpris_owner_id = g_bus_own_name(G_BUS_TYPE_SESSION, kMprisBusName, G_BUS_NAME_OWNER_FLAGS_NONE,
                                      on_mpris_bus_acquired, nullptr, on_mpris_name_lost,
                                      g_object_ref(s.app), g_object_unref);
    return;
  }
  teardown_mpris(s);
}

// Does nothing when already done, as it is reached from quitting, window destruction, shutdown and
// dispose. The parsed node info stays for a later enable.
void teardown_mpris(AppState& s) {
  unregister_objects(s);
  if (s.mpris_owner_id) {
    g_bus_unown_name(s.mpris_owner_id);
    s.mpris_owner_id = 0;
  }
}

}  // namespace zevo::host
