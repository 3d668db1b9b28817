// Fuzz target over the import's readers of outside bytes: pasted texts and
// links, Spotify embed pages, Yandex Music answers, and the matching rules
// on arbitrary titles. Any input gives a value or an error, never a fault.
#include <cstdint>
#include <string_view>

#include "core/components/import/import_link.h"
#include "core/components/import/import_readers.h"
#include "core/components/import/match_text.h"

using namespace zevo::core;
using namespace zevo::core::import;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  if (auto link = extract_import_link(in)) {
    (void)classify_import_link(*link);
    (void)youtube_list_id(*link);
    (void)spotify_kind_and_id(*link);
    (void)yandex_segments(*link);
  }
  (void)url_path_segments(in);
  (void)read_spotify_page(in, 200);
  (void)read_spotify_page(in, 404);
  (void)read_yandex_result(in);
  const std::string_view half = in.substr(0, in.size() / 2);
  Track t{"youtube", "x", std::string(half), std::string(in.substr(half.size())), std::nullopt, 100, ""};
  (void)score_import_candidate(t, in, half, 100);
  (void)split_artist_names(in);
  (void)transliterate_cyrillic(in);
  return 0;
}
