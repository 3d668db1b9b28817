#pragma once
// The Bandcamp provider: track search through the site's public search API,
// track pages read for their embedded track data ("data-tralbum"), the
// free MP3 stream those pages name, and download through the default path.
// A track's id is its page URL.
//
// Outside addresses, settings with the real default and an environment
// override (read once):
//   ZEVO_BANDCAMP_URL        https://bandcamp.com      search API
//   ZEVO_BANDCAMP_IMAGE_URL  https://f4.bcbits.com     artwork by art id
// Track pages are accepted only on https bandcamp.com or its subdomains (or
// under ZEVO_BANDCAMP_URL when it is overridden), so a track id cannot send
// the core to another host.
//
// Threads: stateless apart from fixed settings; every call blocks.

#include <expected>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/components/shared/provider.h"

namespace zevo::core::bandcamp {

struct BandcampEndpoints {
  std::string site_base;
  std::string image_base;

  static BandcampEndpoints defaults();
  static BandcampEndpoints from_environment();
};

// What a track page says of its track.
struct BandcampPage {
  ProviderTrack track;
  std::optional<std::string> stream_url;  // the "mp3-128" file, when the page offers one
};

// Reads the embedded track data of a track page; fails with a text when the
// page holds none or it is not readable.
std::expected<BandcampPage, std::string> parse_track_page(std::string_view html,
                                                          std::string_view page_url,
                                                          const BandcampEndpoints& endpoints);
// The track rows ("type" "t") of a search answer.
std::vector<ProviderTrack> parse_search_answer(const nlohmann::json& answer,
                                               const BandcampEndpoints& endpoints);

class BandcampProvider final : public Provider {
 public:
  explicit BandcampProvider(BandcampEndpoints endpoints = BandcampEndpoints::from_environment());

  std::string id() const override { return "bandcamp"; }
  std::string display_name() const override { return "Bandcamp"; }
  ProviderResult<std::vector<ProviderTrack>> search(std::string_view query) override;
  ProviderResult<ProviderTrack> track_details(std::string_view id) override;
  ProviderResult<ResolvedStream> stream_source(std::string_view id) override;

  // True for a track page address this provider fetches.
  bool is_track_url(std::string_view url) const;

 private:
  ProviderResult<BandcampPage> fetch_page(std::string_view url);
  BandcampEndpoints endpoints_;
};

}  // namespace zevo::core::bandcamp
