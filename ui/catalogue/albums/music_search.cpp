/*
 * Sends requests to YouTube Music, iTunes and Deezer and reads their answers into JSON, album
 * candidates or albums. The URL and body builders feed getJson and musicApiRequest, which both
 * send through sendOnce, where a thrown failure becomes none and can be tried again.
 * musicApiRequest first needs visitorData(), whose value is shared through visitor_ and dropped
 * when the service refuses it. Song searches yield candidates, and fetchCandidateAlbum turns one
 * of them into an album, falling back from one catalogue to the other.
 */
#include "ui/catalogue/albums/music_search.h"

#include <glib.h>

#include "toolkit/async/combinators.h"
#include "toolkit/json/bounded_json.h"
#include "ui/catalogue/readers/music_json.h"
#include "ui/common/matching/text_match.h"
#include "ui/common/matching/text_regex.h"
#include "ui/service/outside_hosts.h"

namespace zevo::ui {
namespace {

// A 2xx body as a JSON object: valid UTF-8, within the size and depth
// limits; anything else is none.
std::optional<Json> objectFromBody(const std::string& body) {
  if (!g_utf8_validate_len(body.data(), body.size(), nullptr)) return std::nullopt;
  auto parsed =
      kit::parse_bounded_json(body, MusicSearch::kMaxAnswerBytes, kit::kMaxOutsideJsonDepth);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  return std::move(*parsed);
}

// Everything but unreserved characters is escaped, so a value cannot break the query: "AC/DC & co"
// becomes "AC%2FDC%20%26%20co". GLib allocates the result, hence the copy and the g_free.
std::string escapeComponent(const std::string& s) {
  gchar* e = g_uri_escape_string(s.c_str(), nullptr, FALSE);
  std::string out(e);
  g_free(e);
  return out;
}

Json clientContext(const std::string& visitor) {
  return Json{{"client",
               {{"clientName", "WEB_REMIX"},
                {"clientVersion", MusicSearch::kClientVersion},
                {"hl", "ru"},
                {"gl", "RU"},
                {"visitorData", visitor}}}};
}

// The visitor value and client version also go into the body through clientContext; change them in
// both places together.
kit::net::Headers musicHeaders(const std::string& visitor, const std::string& base) {
  return {{"X-Goog-Visitor-Id", visitor},
          {"X-YouTube-Client-Version", MusicSearch::kClientVersion},
          {"Origin", base},
          {"Referer", base + "/"}};
}

}  // namespace

// Pairs keep their order, and an empty value still gives "key=".
std::string encodeQuery(const std::vector<std::pair<std::string, std::string>>& params) {
  std::string q;
  for (const auto& [k, v] : params) {
    if (!q.empty()) q += "&";
    q += escapeComponent(k) + "=" + escapeComponent(v);
  }
  return q;
}

std::string itunesSongSearchUrl(const std::string& query, const std::string& country) {
  return outsideBase(OutsideSite::itunes) + "/search?" +
         encodeQuery({{"media", "music"},
                      {"entity", "song"},
                      {"country", country},
                      {"limit", "15"},
                      {"term", query}});
}

std::string itunesLookupUrl(int64_t id, const std::optional<std::string>& country) {
  std::vector<std::pair<std::string, std::string>> params = {
      {"id", std::to_string(id)}, {"entity", "song"}, {"limit", "200"}};
  // Without a country the parameter is left out altogether, not sent empty.
  if (country) params.emplace_back("country", *country);
  return outsideBase(OutsideSite::itunes) + "/lookup?" + encodeQuery(params);
}

std::string itunesAlbumSearchUrl(const std::string& name) {
  return outsideBase(OutsideSite::itunes) + "/search?" +
         encodeQuery({{"term", trimText(name)}, {"entity", "album"}, {"limit", "30"}});
}

std::string deezerSongSearchUrl(const std::string& query) {
  return outsideBase(OutsideSite::deezer) + "/search?" +
         encodeQuery({{"limit", "15"}, {"q", query}});
}

std::string deezerAlbumUrl(int64_t id) {
  return outsideBase(OutsideSite::deezer) + "/album/" + std::to_string(id);
}

std::string deezerArtistSearchUrl(const std::string& name) {
  return outsideBase(OutsideSite::deezer) + "/search/artist?" +
         encodeQuery({{"q", trimText(name)}, {"limit", "10"}});
}

std::string deezerArtistAlbumsUrl(int64_t id) {
  return outsideBase(OutsideSite::deezer) + "/artist/" + std::to_string(id) + "/albums?" +
         encodeQuery({{"limit", "50"}});
}

// The body builders leave out "context"; musicApiRequest adds it to each payload.
Json musicNextBody(const std::string& videoId) {
  return Json{{"videoId", videoId}, {"isAudioOnly", true}};
}

Json musicSearchBody(const std::string& query, const std::string& params) {
  return Json{{"query", query}, {"params", params}};
}

Json musicBrowseBody(const std::string& browseId) {
  return Json{{"browseId", browseId}};
}

MusicSearch::MusicSearch(OutsideHttp& http, CatalogueNative& native)
    : http_(http), native_(native), conversion_(native) {}

std::string MusicSearch::musicBase() const {
  return outsideBase(OutsideSite::youtubeMusic);
}

// Returns the kept value while it is under 6 hours old (21,600,000 ms), otherwise reads the page
// anew and keeps the longest matching string. Failures end in none, never in an exception.
kit::Task<std::optional<std::string>> MusicSearch::visitorData() {
  // A clock reading earlier than readAtMs counts as expired too; otherwise the negative age would
  // pass the first test.
  if (visitor_ && monotonicMs() - visitor_->readAtMs < kVisitorLifetimeMs &&
      monotonicMs() >= visitor_->readAtMs)
    co_return visitor_->data;
  try {
    OutsideRequest r;
    r.url = musicBase() + "/sw.js_data";
    r.timeout = kVisitorPageLimit;
    r.maxBodyBytes = size_t(2) << 20;
    OutsideResponse answer = co_await http_.send(std::move(r));
    // A refused page leaves visitor_ untouched; if it is expired, the age test rejects it again
    // next time.
    if (answer.status < 200 || answer.status > 299) co_return std::nullopt;
    // Bad bytes are replaced instead of failing the page, so the pattern runs over valid UTF-8.
    gchar* fixed = g_utf8_make_valid(answer.body.data(), static_cast<gssize>(answer.body.size()));
    const std::string text(fixed);
    g_free(fixed);
    static const TextRegex quoted(R"re("(Cg[A-Za-z0-9%_-]{10,})")re");
    std::string best;
    // The page may hold several quoted strings that begin with Cg and have at least ten more
    // characters. The longest wins, and on a tie the first one stays.
    for (const auto& m : quoted.findAll(text)) {
      const std::string_view v = m.groups[1].value_or("");
      if (v.size() > best.size()) best = std::string(v);
    }
    if (best.empty()) {
      visitor_.reset();
      co_return std::nullopt;
    }
    visitor_ = Visitor{best, monotonicMs()};
    co_return best;
  } catch (...) {
    visitor_.reset();
    co_return std::nullopt;
  }
}

// Tries at most twice. With a page read of 2.5 s and a request of 3.2 s in each attempt, the time
// limits add up to 11.4 s, so callers in a hurry need a limit of their own.
kit::Task<std::optional<OrderedJson>> MusicSearch::musicApiRequest(std::string endpoint,
                                                                   Json body) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    // Asked for inside the loop so that the second attempt gets a fresh value after a 400 or 403
    // dropped the first.
    auto visitor = co_await visitorData();
    if (!visitor) {
      visitor_.reset();
      continue;
    }
    // Setting a string key on an array or a plain value would throw, so a body that is no object
    // becomes an empty one.
    Json payload = body.is_object() ? body : Json::object();
    payload["context"] = clientContext(*visitor);
    const std::string base = musicBase();
    OutsideRequest r;
    r.method = "POST";
    r.url = base + "/youtubei/v1/" + endpoint + "?prettyPrint=false";
    // Invalid UTF-8 in a title is written as the replacement character; the default handler would
    // throw here.
    r.body = payload.dump(-1, ' ', false, Json::error_handler_t::replace);
    r.contentType = "application/json";
    r.headers = musicHeaders(*visitor, base);
    r.timeout = kMusicApiLimit;
    r.maxBodyBytes = kMaxAnswerBytes;
    auto answer = co_await sendOnce(std::move(r));
    if (!answer) continue;  // transport failure or time limit: the second attempt, else none
    const int status = answer->status;
    // A 2xx answer is final: if its body cannot be read, the result is none without a second
    // attempt.
    if (status >= 200 && status <= 299) co_return parseMusicAnswer(answer->body, kMaxAnswerBytes);
    if (status == 400 || status == 403) visitor_.reset();
    // 400 and 403 go round again with a new visitor value, 429 and 5xx with the kept one. Another
    // status, such as 404, ends at once.
    if (!(status == 400 || status == 403 || status == 429 || status >= 500)) co_return std::nullopt;
  }
  co_return std::nullopt;
}

kit::Task<std::optional<OutsideResponse>> MusicSearch::sendOnce(OutsideRequest request) {
  try {
    co_return co_await http_.send(std::move(request));
  } catch (...) {
    co_return std::nullopt;
  }
}

// Retries after a transport failure, a 429 or a 5xx, so two limits of 3.5 s can add up to 7 s. A
// 403 ends it, as there is no visitor value to renew here.
kit::Task<std::optional<Json>> MusicSearch::getJson(std::string url) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    OutsideRequest r;
    r.url = url;
    r.timeout = kCatalogueLimit;
    r.maxBodyBytes = kMaxAnswerBytes;
    auto answer = co_await sendOnce(std::move(r));
    if (!answer) continue;
    const int status = answer->status;
    if (status >= 200 && status <= 299) co_return objectFromBody(answer->body);
    if (!(status == 429 || status >= 500)) co_return std::nullopt;
  }
  co_return std::nullopt;
}

kit::Task<std::vector<AlbumCandidate>> MusicSearch::searchItunesSongs(std::string query,
                                                                      std::string country,
                                                                      bool strict,
                                                                      const TrackIdentity& identity,
                                                                      Track asked) {
  const TrackIdentity id = identity;  // copied: the caller's frame may end first
  const std::string url = itunesSongSearchUrl(query, country);
  auto answer = co_await getJson(url);
  if (!answer) co_return std::vector<AlbumCandidate>{};
  // A length of 0 or less means unknown and is passed as none, so that it is not taken for a real
  // length.
  std::optional<double> duration;
  if (asked.duration_sec > 0) duration = asked.duration_sec;
  co_return parseItunesSongSearch(*answer, country, id, asked.title, duration, strict);
}

kit::Task<std::vector<AlbumCandidate>> MusicSearch::searchDeezerSongs(std::string query,
                                                                      bool strict,
                                                                      const TrackIdentity& identity,
                                                                      Track asked) {
  // The frame stores only the reference, so the copy has to be made before the first co_await.
  const TrackIdentity id = identity;
  const std::string url = deezerSongSearchUrl(query);
  auto answer = co_await getJson(url);
  if (!answer) co_return std::vector<AlbumCandidate>{};
  std::optional<double> duration;
  if (asked.duration_sec > 0) duration = asked.duration_sec;
  co_return parseDeezerSongSearch(*answer, id, asked.title, duration, strict);
}

kit::Task<std::optional<CatalogAlbum>> MusicSearch::fetchItunesAlbum(AlbumCandidate candidate) {
  if (!candidate.itunesId) co_return std::nullopt;
  const std::string url = itunesLookupUrl(*candidate.itunesId, candidate.country);
  auto answer = co_await getJson(url);
  if (!answer) co_return std::nullopt;
  co_return parseItunesAlbumLookup(*candidate.itunesId, *answer);
}

kit::Task<std::optional<CatalogAlbum>> MusicSearch::fetchDeezerAlbum(AlbumCandidate candidate) {
  if (!candidate.deezerId) co_return std::nullopt;
  const std::string url = deezerAlbumUrl(*candidate.deezerId);
  auto answer = co_await getJson(url);
  if (!answer) co_return std::nullopt;
  co_return parseDeezerAlbum(*candidate.deezerId, *answer);
}

// The second catalogue is asked only when the first gives no album. A candidate without that
// catalogue's id costs no request, as the fetch returns none at once.
kit::Task<std::optional<CatalogAlbum>> MusicSearch::fetchCandidateAlbum(AlbumCandidate candidate,
                                                                        bool cyrillic) {
  // Deezer goes first when there is no iTunes id, or for a Cyrillic search whose candidate has a
  // Deezer id and a country other than "RU". With both ids, "US" starts at Deezer and "RU" at
  // iTunes; a missing country counts as not "RU".
  const bool deezerFirst =
      !candidate.itunesId ||
      (cyrillic && candidate.country != std::optional<std::string>("RU") && candidate.deezerId);
  if (deezerFirst) {
    if (auto a = co_await fetchDeezerAlbum(candidate); a) co_return a;
    co_return co_await fetchItunesAlbum(candidate);
  }
  if (auto a = co_await fetchItunesAlbum(candidate); a) co_return a;
  co_return co_await fetchDeezerAlbum(candidate);
}

kit::Task<std::vector<Track>> MusicSearch::quickProviderSearch(std::string query,
                                                               std::string provider) {
  // A failure, the 2.6 s limit and a search without hits all look the same to the caller: an empty
  // list.
  try {
    co_return co_await kit::timeout(native_.searchProvider(std::move(provider), std::move(query)),
                                    kProviderSearchLimit);
  } catch (...) {
    co_return std::vector<Track>{};
  }
}

}  // namespace zevo::ui
