// Outside answers through every reader of the provider: the document and the
// general tree (which must agree on the rows), list rows, stream formats,
// replay markers and the visitor id search.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unordered_set>

#include "core/components/provider-youtube/bounded_json.h"
#include "core/components/provider-youtube/innertube.h"
#include "core/components/provider-youtube/json_doc.h"
#include "core/components/provider-youtube/stream_format.h"
#include "core/components/provider-youtube/youtube_provider.h"
#include "core/components/provider-youtube/yt_json.h"

using namespace zevo::core;
using namespace zevo::core::youtube;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  (void)extract_visitor_id(text);
  auto doc = JsonDoc::parse(text);
  auto general = parse_bounded_json(text);
  std::vector<ProviderTrack> from_doc, from_general;
  std::unordered_set<std::string> seen_doc, seen_general;
  if (doc) {
    parse_yt_item((*doc)->root(), from_doc, seen_doc);
    (void)find_json_key((*doc)->root(), "continuationCommand");
  }
  if (general) {
    parse_yt_item(*general, from_general, seen_general);
    (void)replay_markers(*general);
    if (auto formats = direct_audio_formats(*general)) (void)choose_audio_format(*formats, 128000);
  }
  // Where both trees take the text (nlohmann refuses invalid UTF-8 and lone
  // surrogates, the document keeps them), they must read the same rows.
  if (doc && general && from_doc != from_general) std::abort();
  return 0;
}
