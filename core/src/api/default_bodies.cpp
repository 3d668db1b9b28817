// Weak stand-ins for the API bodies: until a module defines a body, its call
// answers the code-1 error "не реализовано" through the normal error path,
// never a made-up value.
#include "core/src/api/bodies.h"

#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace zevo::core::api {
namespace {

template <int Id>
Result<typename ApiRow<Id>::Value> default_answer() {
  return fail(kNotImplemented);
}

// The bridge's own set-up has nothing to do here: success.
template <>
Result<void> default_answer<32>() {
  return {};
}

// The stub status of a player slot that holds nothing.
template <>
Result<PlayerStatus> default_answer<82>() {
  return PlayerStatus{};
}

}  // namespace

// The one sync row (greet) is the bridge's own and gets no stand-in.
#define ZEVO_API_WEAK_pool(id, name, R, params) \
  __attribute__((weak)) Result<R> name params { \
    return default_answer<id>();                \
  }
#define ZEVO_API_WEAK_async ZEVO_API_WEAK_pool
#define ZEVO_API_WEAK_sync(id, name, R, params)
#define ZEVO_API_WEAK_BODY(id, name, camel, mode, fallible, R, params) \
  ZEVO_API_WEAK_##mode(id, name, R, params)

ZEVO_API_TABLE(ZEVO_API_WEAK_BODY)

Result<Text> greet(Text name) {
  return "Hello, " + name + "!";
}

__attribute__((weak)) Status favorite_tracks_into(wire::HeapWriter& out) {
  auto tracks = favorite_tracks();
  if (!tracks) return std::unexpected(std::move(tracks.error()));
  wire::encode(out, *tracks);
  return {};
}

__attribute__((weak)) Status my_playlists_into(wire::HeapWriter& out) {
  auto lists = my_playlists();
  if (!lists) return std::unexpected(std::move(lists.error()));
  wire::encode(out, *lists);
  return {};
}

}  // namespace zevo::core::api
