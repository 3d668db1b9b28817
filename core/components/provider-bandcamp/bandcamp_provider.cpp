/*
 * Searches Bandcamp and turns its track pages into track details and stream addresses. Search
 * posts JSON and passes the answer to parse_search_answer, which drops rows whose address
 * allowed_url refuses. Track details and streams both go through fetch_page, which applies the
 * same check, downloads the page and hands it to parse_track_page. Nothing is cached between
 * calls, so asking for details and then for the stream downloads the page twice.
 */
#include "core/components/provider-bandcamp/bandcamp_provider.h"

#include <fmt/core.h>

#include <cstdlib>

#include "core/components/provider-soundcloud/outside_text.h"
#include "core/components/shared/base_url.h"
#include "core/components/shared/http_client.h"

namespace zevo::core::bandcamp {

using nlohmann::json;

namespace {

constexpr const char* kBrowserAgent =
    "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 "
    "Safari/537.36";
constexpr std::chrono::milliseconds kTimeout{15'000};

ProviderError bad_url() {
  return ProviderError::not_found("bad bandcamp url");
}
// Gives network failures one shape: "HTTP 503" is displayed as "network error: Bandcamp: HTTP
// 503".
ProviderError bc_network(std::string_view what) {
  return ProviderError::network(fmt::format("Bandcamp: {}", what));
}

bool allowed_url(std::string_view url, const BandcampEndpoints& e) {
  if (url.size() > 2048) return false;
  if (e.site_base != BandcampEndpoints::defaults().site_base && url.starts_with(e.site_base + "/"))
    return true;
  if (!url.starts_with("https://")) return false;
  auto host = outside::http_url_host(url);
  return host && outside::host_is(*host, "bandcamp.com");
}

}  // namespace

BandcampEndpoints BandcampEndpoints::defaults() {
  return {"https://bandcamp.com", "https://f4.bcbits.com"};
}

// The defaults are passed as fallbacks, so each of the two settings can be overridden alone.
BandcampEndpoints BandcampEndpoints::from_environment() {
  auto e = defaults();
  e.site_base = base_url_from_env("ZEVO_BANDCAMP_URL", e.site_base);
  e.image_base = base_url_from_env("ZEVO_BANDCAMP_IMAGE_URL", e.image_base);
  return e;
}

// Fails only when the track data is absent, unreadable or lists no track; other missing fields
// just stay unset. page_url is stored unchecked as both id and permalink, so the caller must have
// passed it through allowed_url.
std::expected<BandcampPage, std::string> parse_track_page(std::string_view html,
                                                          std::string_view page_url,
                                                          const BandcampEndpoints& endpoints) {
  // The value is captured up to the next double quote. Quotes inside the JSON are written as
  // &quot;, so unescaping has to come after the match; done earlier, it would cut the capture at
  // the first key.
  static const outside::Regex kTralbum(R"(data-tralbum\s*=\s*"([^"]*)\")");
  auto attr = kTralbum.find_first(html, 1);
  if (!attr) return std::unexpected(std::string("the page has no track data"));
  auto data = outside::parse_json(outside::html_unescape(*attr));
  if (!data || !data->is_object())
    return std::unexpected(std::string("the track data is not readable"));
  const json* info = outside::member(*data, "trackinfo");
  // The empty test must stand before the [0] access. Only the first entry is read, even when the
  // page lists several.
  if (!info || !info->is_array() || info->empty() || !(*info)[0].is_object())
    return std::unexpected(std::string("the page lists no track"));
  const json& first = (*info)[0];
  BandcampPage page;
  ProviderTrack& t = page.track;
  t.provider_id = "bandcamp";
  t.external_id = std::string(page_url);
  t.permalink_url = std::string(page_url);
  t.title = outside::text_of(first, "title");
  if (t.title.empty()) {
    if (const json* cur = outside::member(*data, "current"))
      t.title = outside::text_of(*cur, "title");
  }
  // The track's own artist wins over the page-wide one.
  if (auto artist = outside::text_of(first, "artist"); !artist.empty()) {
    t.artist = artist;
  } else if (auto a = outside::text_of(*data, "artist"); !a.empty()) {
    t.artist = a;
  }
  if (auto album = outside::text_of(*data, "album_title"); !album.empty()) t.album = album;
  if (auto art = outside::id_of(*data, "art_id"))
    t.artwork_url = fmt::format("{}/img/a{}_10.jpg", endpoints.image_base, *art);
  // A zero or negative duration is left unset, so callers see it as unknown.
  if (auto d = outside::number_of(first, "duration"); d && *d > 0) t.duration_sec = *d;
  if (const json* file = outside::member(first, "file")) {
    std::string mp3 = outside::text_of(*file, "mp3-128");
    // A scheme-relative address gets its scheme before the check below, which therefore judges the
    // final address. A refused address leaves stream_url unset, and stream_source then reports
    // that there is no free stream.
    if (mp3.starts_with("//")) mp3 = "https:" + mp3;
    if (outside::outside_address_allowed(mp3, endpoints.site_base)) page.stream_url = mp3;
  }
  return page;
}

// An answer without "auto" or a "results" array gives an empty list, not an error, so it looks the
// same as a search with no hits.
std::vector<ProviderTrack> parse_search_answer(const json& answer,
                                               const BandcampEndpoints& endpoints) {
  std::vector<ProviderTrack> out;
  const json* autocomplete = outside::member(answer, "auto");
  const json* results = autocomplete ? outside::member(*autocomplete, "results") : nullptr;
  if (!results || !results->is_array()) return out;
  for (const auto& r : *results) {
    if (outside::text_of(r, "type") != "t") continue;
    std::string url = outside::text_of(r, "item_url_path");
    // Uses the same check as fetch_page, so each id returned here is accepted later by a provider
    // with the same endpoints.
    if (!allowed_url(url, endpoints)) continue;
    ProviderTrack t;
    t.provider_id = "bandcamp";
    t.external_id = url;
    t.permalink_url = url;
    t.title = outside::text_of(r, "name");
    if (auto a = outside::text_of(r, "band_name"); !a.empty()) t.artist = a;
    if (auto al = outside::text_of(r, "album_name"); !al.empty()) t.album = al;
    // Artwork that is not https is dropped, but the row stays.
    if (auto img = outside::text_of(r, "img"); img.starts_with("https://")) t.artwork_url = img;
    out.push_back(std::move(t));
  }
  return out;
}

BandcampProvider::BandcampProvider(BandcampEndpoints endpoints)
    : endpoints_(std::move(endpoints)) {}

bool BandcampProvider::is_track_url(std::string_view url) const {
  return allowed_url(url, endpoints_);
}

ProviderResult<std::vector<ProviderTrack>> BandcampProvider::search(std::string_view query) {
  HttpRequest req;
  req.method = "POST";
  req.url = endpoints_.site_base + "/api/bcsearch_public_api/1/autocomplete_elastic";
  req.headers.add("Content-Type", "application/json");
  req.headers.add("User-Agent", kBrowserAgent);
  // With the replace handler, invalid UTF-8 in the query becomes replacement characters; the
  // default handler would make dump throw.
  req.body = json{
      {"search_text", std::string(query)},
      {"search_filter", "t"},
      {"full_page", false},
      {"fan_id",
       nullptr}}.dump(-1, ' ', false, json::error_handler_t::replace);
  req.total_timeout = kTimeout;
  req.max_body_bytes = outside::kMaxJsonBytes;
  auto res = http_client().send(req);
  if (!res) return std::unexpected(bc_network(res.error().text));
  if (res->status < 200 || res->status > 299)
    return std::unexpected(bc_network(fmt::format("HTTP {}", res->status)));
  auto parsed = outside::parse_json(res->body);
  if (!parsed) return std::unexpected(bc_network(parsed.error()));
  return parse_search_answer(*parsed, endpoints_);
}

// The address is checked before any request is made. A 404 and a page without usable track data
// both count as not found, while transport failures and other statuses outside 200 to 299 count as
// network errors.
ProviderResult<BandcampPage> BandcampProvider::fetch_page(std::string_view url) {
  if (!allowed_url(url, endpoints_)) return std::unexpected(bad_url());
  HttpRequest req;
  req.url = std::string(url);
  req.headers.add("User-Agent", kBrowserAgent);
  req.total_timeout = kTimeout;
  req.max_body_bytes = outside::kMaxPageBytes;
  auto res = http_client().send(req);
  if (!res) return std::unexpected(bc_network(res.error().text));
  if (res->status == 404)
    return std::unexpected(ProviderError::not_found(fmt::format("Bandcamp: no page {}", url)));
  if (res->status < 200 || res->status > 299)
    return std::unexpected(bc_network(fmt::format("HTTP {}", res->status)));
  auto page = parse_track_page(res->body, url, endpoints_);
  if (!page)
    return std::unexpected(ProviderError::not_found(fmt::format("Bandcamp: {}", page.error())));
  return std::move(*page);
}

ProviderResult<ProviderTrack> BandcampProvider::track_details(std::string_view id) {
  auto page = fetch_page(id);
  if (!page) return std::unexpected(page.error());
  return std::move(page->track);
}

// Reads the page afresh on each call, so the returned address is the one the page names now. The
// audio itself is not requested here.
ProviderResult<ResolvedStream> BandcampProvider::stream_source(std::string_view id) {
  auto page = fetch_page(id);
  if (!page) return std::unexpected(page.error());
  if (!page->stream_url)
    return std::unexpected(ProviderError::not_found("Bandcamp: the track has no free stream"));
  ResolvedStream s;
  s.kind = ResolvedStream::Kind::Ranged;
  s.url = *page->stream_url;
  s.content_type = "audio/mpeg";
  return s;
}

}  // namespace zevo::core::bandcamp

namespace zevo::core {

// The path is ignored. Endpoints come from the constructor's default argument, so the environment
// is consulted for each provider built.
ProviderPtr make_bandcamp_provider(const std::filesystem::path&) {
  return std::make_shared<bandcamp::BandcampProvider>();
}

}  // namespace zevo::core
