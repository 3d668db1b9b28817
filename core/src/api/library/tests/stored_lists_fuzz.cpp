// Every reader of stored list texts and sync documents on arbitrary bytes:
// none may crash, what the writers make of their answer reads back the
// same, and a merge never makes a document its import refuses.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/src/api/library/codecs.h"
#include "core/src/api/library/lists.h"
#include "core/src/api/library/sync_documents.h"

using namespace zevo::core;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  auto playlists = lists::decode_playlists(text);
  const std::string encoded = lists::encode_playlists(playlists);
  if (lists::encode_playlists(lists::decode_playlists(encoded)) != encoded) std::abort();

  for (auto line : lists::split_lines(text))
    if (auto t = lists::decode_track_line(line)) {
      auto again = lists::decode_track_line(lists::encode_track_line(*t));
      if (!again || again->key() != lists::sanitize_field(t->source) + ":" + lists::sanitize_field(t->id)) std::abort();
    }

  auto followed = lists::decode_followed_artists(text);
  if (lists::decode_followed_artists(lists::encode_followed_artists(followed)).size() != followed.size()) std::abort();

  auto listens = lists::parse_listens_text(text);
  (void)lists::format_listens_text(listens);
  (void)lists::decode_wave_cache(text, {});

  // Merges are pure: split the input in two as local and remote. What a
  // merge makes always imports.
  const std::string_view local = text.substr(0, size / 2), remote = text.substr(size / 2);
  for (const char* kind : {"favorites", "followed", "nope", "history", "stats", "playlists", "banner"})
    if (lists::document_fault(kind, lists::sync_merge(kind, local, remote))) std::abort();
  return 0;
}
