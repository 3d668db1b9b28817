// Outside answers through every reader of the provider: simdjson's document
// and the general tree (which must agree on the rows and on what the key
// searches find), list rows, stream formats, replay markers and the visitor
// id search.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unordered_set>

#include "core/components/provider-youtube/answer_doc.h"
#include "core/components/provider-youtube/bounded_json.h"
#include "core/components/provider-youtube/innertube.h"
#include "core/components/provider-youtube/stream_format.h"
#include "core/components/provider-youtube/youtube_provider.h"
#include "core/components/provider-youtube/yt_json.h"

using namespace zevo::core;
using namespace zevo::core::youtube;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  (void)extract_visitor_id(text);
  auto doc = AnswerDoc::parse(text);
  auto general = parse_bounded_json(text);
  std::vector<ProviderTrack> from_doc, from_general;
  std::unordered_set<std::string> seen_doc, seen_general;
  if (doc) parse_yt_item((*doc)->root(), from_doc, seen_doc);
  if (general) {
    parse_yt_item(*general, from_general, seen_general);
    (void)replay_markers(*general);
    if (auto formats = direct_audio_formats(*general)) (void)choose_audio_format(*formats, 128000);
  }
  // Where both trees take the text (simdjson also refuses numbers beyond a
  // double and content inside the deepest container the general tree
  // allows), they must read the same.
  if (doc && general) {
    if (from_doc != from_general) std::abort();
    for (const char* key : {"continuationCommand", "thumbnails", "header"}) {
      const nlohmann::json* want = find_json_key(*general, key);
      AnswerValue got = find_json_key((*doc)->root(), key);
      if ((want != nullptr) != static_cast<bool>(got)) std::abort();
      if (want &&
          (yt_text(*want) != yt_text(got) || last_thumbnail_url(*want) != last_thumbnail_url(got)))
        std::abort();
    }
  }
  return 0;
}
