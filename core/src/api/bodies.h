#pragma once
// The bodies of the native API functions, one per row of api_table.h, e.g.
//   Result<std::optional<std::string>> get_setting(std::string key);
//   Status set_setting(std::string key, std::string value);
// Arguments arrive owned (decoded from the wire and moved in). The bridge runs
// pool bodies on its thread pool and async bodies on its executor threads;
// either may block its thread, several bodies run at once, so every body takes
// the locks of the data it touches. A thrown exception becomes a fault report
// (code 3) for that call; an error value becomes the code-1 answer.
//
// default_bodies.cpp gives every body a weak definition that answers
// "не реализовано". A module that implements a body defines the same function
// (a strong symbol) in its own source; the strong one wins at link time.
// Defined by the bridge itself: greet. Weak but real: init_app (succeeds)
// and win_audio_stub_status (the idle status).

#include "contract/api_table.h"
#include "contract/wire.h"
#include "core/components/shared/error.h"

namespace zevo::core::api {

#define ZEVO_API_BODY_DECL(id, name, camel, mode, fallible, R, params) Result<R> name params;
ZEVO_API_TABLE(ZEVO_API_BODY_DECL)
#undef ZEVO_API_BODY_DECL

// favorite_tracks' list in its wire form, appended to `out` only when the
// whole list was read: the bridge answers the call with it, so the rows go
// straight into the reply without a list of tracks in between. The weak
// stand-in encodes favorite_tracks().
Status favorite_tracks_into(wire::HeapWriter& out);
// my_playlists' list in its wire form, appended to `out` only when it was
// read, each track decoded from the stored text and written at once: the
// records of a long playlist are never all held. The weak stand-in encodes
// my_playlists().
Status my_playlists_into(wire::HeapWriter& out);

// The error text of a body that is not built yet.
inline constexpr const char* kNotImplemented = "не реализовано";

}  // namespace zevo::core::api
