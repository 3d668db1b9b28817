/*
 * Collects lyrics for a track from several public sources, scores them against the track's
 * identity and ranks them into a list the user can step through. fetchLyricsFromProviders leads:
 * it tries the disk cache, then the remembered candidate list, then LRCLIB, Musixmatch and, for
 * YouTube tracks, YouTube Music, and turns to NetEase and Genius when those are not good enough or
 * another variant is wanted. Each fetch function gives candidates or nothing, and a provider's
 * failure does not end the search. The Musixmatch token and its pause are shared by all calls
 * through one static state without a lock.
 */
#include "ui/lyrics/lyrics_sources.h"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "toolkit/async/combinators.h"
#include "toolkit/json/bounded_json.h"
#include "ui/catalogue/albums/music_search.h"
#include "ui/catalogue/readers/music_json.h"
#include "ui/common/helpers/track_match_key.h"
#include "ui/common/matching/text_match.h"
#include "ui/lyrics/lrc_parser.h"
#include "ui/lyrics/lyrics_answers.h"
#include "ui/lyrics/lyrics_disk_cache.h"
#include "ui/lyrics/lyrics_values.h"
#include "ui/service/outside_hosts.h"
#include "ui/service/outside_http.h"

namespace zevo::ui {
namespace {

using nlohmann::json;
using Params = std::vector<std::pair<std::string, std::string>>;

// In minutes: a refusal pauses Musixmatch for 15, a token is kept for 30, and a complete candidate
// list is reused for 10.
constexpr std::int64_t kMusixmatchPauseMs = 900'000;
constexpr std::int64_t kMusixmatchTokenMs = 1'800'000;
constexpr std::int64_t kCandidatesFreshMs = 600'000;
constexpr const char* kYtmClientVersion = "1.20250115.01.00";

std::string url(OutsideSite site, const std::string& path, const Params& params = {}) {
  std::string u = outsideBase(site) + path;
  // A path that already has a query is continued with "&", so parameters may be given in both
  // places.
  if (!params.empty()) u += (path.find('?') == std::string::npos ? "?" : "&") + encodeQuery(params);
  return u;
}

std::string wholeSeconds(double d) {
  return std::to_string(static_cast<long long>(std::llround(d)));
}

// Sources may give 0 for a length they do not know; zero and negative values therefore count as
// unknown.
std::optional<double> positive(std::optional<double> v) {
  return v && *v > 0 ? v : std::nullopt;
}

std::string queryText(const TrackIdentity& id) {
  return id.artist.empty() ? id.title : id.artist + " " + id.title;
}

// A 200 answer's body as JSON (bounded); none otherwise.
std::optional<json> jsonOf(const OutsideResponse& r) {
  if (r.status != 200) return std::nullopt;
  auto parsed = kit::parse_bounded_json(r.body);
  if (!parsed) return std::nullopt;
  return std::move(*parsed);
}

std::string replaceInvalid(std::string s) {
  // Valid text comes back as it is. Otherwise GLib allocates a repaired copy, which is copied into
  // the string before it is freed.
  if (g_utf8_validate(s.data(), gssize(s.size()), nullptr)) return s;
  gchar* v = g_utf8_make_valid(s.data(), gssize(s.size()));
  std::string out = v;
  g_free(v);
  return out;
}

// Follows the keys down through nested objects and gives null at the first missing key or
// non-object, so callers need no check per level. The pointer leads into j and is valid only as
// long as j is.
const json* at(const json& j, std::initializer_list<const char*> path) {
  const json* cur = &j;
  for (const char* k : path) {
    if (!cur->is_object()) return nullptr;
    auto it = cur->find(k);
    if (it == cur->end()) return nullptr;
    cur = &*it;
  }
  return cur;
}

// A missing value, one that is not a string and a blank one all give an empty string, so callers
// test for empty alone.
std::string textAt(const json& j, std::initializer_list<const char*> path) {
  const json* v = at(j, path);
  return v && v->is_string() ? trimText(v->get<std::string>()) : std::string();
}

// A number written as a string counts as absent.
std::optional<double> numberAt(const json& j, std::initializer_list<const char*> path) {
  const json* v = at(j, path);
  if (!v || !v->is_number()) return std::nullopt;
  return v->get<double>();
}

// What all Musixmatch calls share: the token with its expiry, the end of a pause, and the callers
// waiting while one of them requests a token.
struct MusixmatchState {
  std::optional<std::string> token;
  std::int64_t expiresMs = 0;
  std::int64_t pausedUntilMs = 0;
  std::optional<kit::Future<std::optional<std::string>>> inFlight;
  std::vector<kit::Completer<std::optional<std::string>>> waiters;
  bool requesting = false;
};

MusixmatchState& mxm() {
  static MusixmatchState s;
  return s;
}

void pauseMusixmatch() {
  // The token goes too, so the first call after the pause asks for a new one.
  mxm().token.reset();
  mxm().pausedUntilMs = lyricsNowMs() + kMusixmatchPauseMs;
}

kit::net::Headers mxmHeaders() {
  return {{"Cookie", "x-mxm-token-guid=undefined"}, {"Accept", "application/json"}};
}

// One Musixmatch request: the status and the answer's JSON (null when it
// is none), or none after a refusal, which pauses Musixmatch.
struct MxmAnswer {
  int status = 0;
  json doc;
};
// Errors of the transport, timeouts among them, pass through to the caller; both callers catch
// them.
kit::Task<std::optional<MxmAnswer>> musixmatchGet(std::string path, Params params,
                                                  kit::Duration timeout) {
  OutsideRequest req;
  req.url = url(OutsideSite::musixmatch, path, params);
  req.headers = mxmHeaders();
  req.timeout = timeout;
  OutsideResponse r = co_await outsideHttp().send(std::move(req));
  // Parsed whatever the HTTP status is, because the body's own header can carry a status and a
  // hint that tell of a refusal.
  auto parsed = kit::parse_bounded_json(r.body);
  MxmAnswer a{r.status, parsed ? *parsed : json()};
  // An answer without that header counts as status 0 with an empty hint.
  const int headerStatus = int(numberAt(a.doc, {"message", "header", "status_code"}).value_or(0));
  const std::string hint = textAt(a.doc, {"message", "header", "hint"});
  if (isMusixmatchRefusal(r.status, std::nullopt) || isMusixmatchRefusal(headerStatus, hint)) {
    pauseMusixmatch();
    co_return std::nullopt;
  }
  co_return a;
}

// Must not throw: musixmatchUserToken clears its `requesting` flag after awaiting this, and an
// exception there would leave the flag set and the waiters waiting forever.
kit::Task<std::optional<std::string>> requestMusixmatchToken() {
  try {
    Params p{{"app_id", "web-desktop-app-v1.0"}, {"format", "json"}};
    std::optional<MxmAnswer> answer =
        co_await musixmatchGet("/ws/1.1/token.get", std::move(p), std::chrono::seconds(4));
    if (!answer) co_return std::nullopt;
    const int status = answer->status;
    const json& doc = answer->doc;
    // An odd status or shape gives no token but also no pause, so the next caller tries again at
    // once.
    if (status != 200 || !doc.is_object() || !at(doc, {"message"}) ||
        !at(doc, {"message"})->is_object())
      co_return std::nullopt;
    const std::string token = textAt(doc, {"message", "body", "user_token"});
    // An empty token, or one whose text contains "upgrade", is handled as a refusal: Musixmatch is
    // paused and nothing is stored.
    if (token.empty() || lowerText(token).find("upgrade") != std::string::npos) {
      pauseMusixmatch();
      co_return std::nullopt;
    }
    mxm().token = token;
    mxm().expiresMs = lyricsNowMs() + kMusixmatchTokenMs;
    co_return token;
  } catch (...) {
    co_return std::nullopt;
  }
}

// Tells whether to stop asking: at least one candidate must have synced lines and a score of min
// or more. Plain text never suffices, however high its score.
bool hasGoodSynced(const std::vector<LyricsCandidate>& cs, double min) {
  return std::any_of(cs.begin(), cs.end(),
                     [&](const auto& c) { return !c.result.synced.empty() && c.score >= min; });
}

// "s", "i" or "p".
char kindOf(const LyricsResult& r) {
  // Synced lines decide first, so a result that has them is 's' even when it is marked
  // instrumental.
  return !r.synced.empty() ? 's' : r.instrumental ? 'i' : 'p';
}

// A short fingerprint of the text's opening, used to recognise the same lyrics in two candidates.
// It takes the first six lines and passes them through alnumKey; results that differ only further
// down count as equal.
std::string signatureOf(const LyricsResult& r) {
  if (r.instrumental) return "instrumental";
  std::string joined;
  if (!r.synced.empty()) {
    for (size_t i = 0; i < r.synced.size() && i < 6; ++i)
      joined += (i ? " " : "") + r.synced[i].text;
  } else {
    size_t start = 0;
    // Takes up to six lines and stops early at the last one: "a\nb" gives "a b".
    for (int n = 0; n < 6; ++n) {
      const size_t nl = r.plain.find('\n', start);
      joined += (n ? " " : "") +
                r.plain.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
      if (nl == std::string::npos) break;
      start = nl + 1;
    }
  }
  std::string key = alnumKey(joined);
  // The first 96 characters (not bytes).
  const char* p = key.c_str();
  // Steps over whole UTF-8 characters, so the cut never falls inside one: 96 Cyrillic letters keep
  // 192 bytes.
  for (int i = 0; i < 96 && *p; ++i) p = g_utf8_next_char(p);
  return key.substr(0, size_t(p - key.c_str()));
}

// Breaks ties in the ranking between candidates of the same kind and score; an unlisted source
// comes last.
int priorityOf(const std::string& source) {
  if (source == "lrclib") return 5;
  if (source == "musixmatch") return 4;
  if (source == "ytm") return 3;
  if (source == "netease") return 2;
  if (source == "genius") return 1;
  return 0;
}

std::string nameOf(const std::string& source) {
  return lyricsSourceName(source).value_or(source);
}

// Turns an exception into the fallback, so one failing provider does not end the whole search when
// its result is awaited.
template <class T>
kit::Task<T> quietly(kit::Task<T> task, T fallback) {
  try {
    co_return co_await std::move(task);
  } catch (...) {
    co_return fallback;
  }
}

}  // namespace

std::string lrclibUserAgent() {
  const char* service = std::getenv("ZEVO_SERVICE_URL");
  // An unset variable, a blank one and one made only of slashes all end in the short form without
  // brackets.
  std::string s = service ? trimText(service) : std::string();
  while (!s.empty() && s.back() == '/') s.pop_back();
  return s.empty() ? "RedaDarur/1.4" : "RedaDarur/1.4 (" + s + ")";
}

// LRCLIB's own client: it names the app, as LRCLIB asks (the browser
// client serves the other sites). Made at first use.
static OutsideHttp& lrclibHttp() {
  // The user agent is read once, at this first use; a later change of the environment has no
  // effect.
  static OutsideHttp http(lrclibUserAgent());
  return http;
}

void resetMusixmatchState() {
  // Drops the token and the pause together, so the next call requests a token right away.
  mxm() = MusixmatchState{};
}

// Gives the shared token, or none while Musixmatch is paused or when the request fails. At most
// one token request runs at a time; callers that arrive meanwhile share its outcome.
kit::Task<std::optional<std::string>> musixmatchUserToken() {
  MusixmatchState& s = mxm();
  const std::int64_t now = lyricsNowMs();
  // Checked before the token, so a pause holds back every caller.
  if (now < s.pausedUntilMs) co_return std::nullopt;
  if (s.token && now < s.expiresMs) co_return s.token;
  // This caller joins the request already under way, and gets none if that one fails.
  if (s.requesting) {
    kit::Completer<std::optional<std::string>> mine;
    s.waiters.push_back(mine);
    co_return co_await mine.future();
  }
  s.requesting = true;
  std::optional<std::string> token = co_await requestMusixmatchToken();
  // Cleared before the waiters are completed, so one that asks again starts a request instead of
  // queueing for a finished one.
  s.requesting = false;
  // The list is emptied before the loop, so a caller that queues during it joins a new list and
  // does not alter the one being walked.
  for (auto& w : std::exchange(s.waiters, {})) w.complete(token);
  co_return token;
}

// Asks for an exact match first, then searches from narrow to broad and stops once a synced
// candidate is good enough. At most five requests run one after another, each with a 4 s timeout,
// so the worst case takes about 20 s.
kit::Task<std::vector<LyricsCandidate>> fetchLrclibCandidates(core::Track track,
                                                              TrackIdentity identity) {
  LrclibLookup lookup{track, identity, {}, {}};
  // Captures nothing and takes its arguments by value, so the coroutine keeps what it needs across
  // the await. Errors and answers other than 200 both become none.
  auto send = [](std::string path, Params params) -> kit::Task<std::optional<json>> {
    OutsideRequest req;
    req.url = url(OutsideSite::lrclib, path, params);
    req.headers = {{"Accept", "application/json"}};
    req.timeout = std::chrono::seconds(4);
    try {
      OutsideResponse r = co_await lrclibHttp().send(std::move(req));
      co_return jsonOf(r);
    } catch (...) {
      co_return std::nullopt;
    }
  };
  // The exact lookup includes the length, so it needs a known one. It is skipped when the title
  // hints at a changed speed, as the length may then differ from the catalogue's.
  if (!identity.artist.empty() && track.duration_sec > 0 &&
      identity.speedHint == CatalogSpeedHint::none) {
    Params p{{"track_name", identity.title},
             {"artist_name", identity.artist},
             {"duration", wholeSeconds(track.duration_sec)}};
    if (auto item = co_await send("/api/get", std::move(p)); item && item->is_object()) {
      // An item that cannot be read is skipped; the searches below still run.
      try {
        lookup.readItem(*item, true);
      } catch (...) {
      }
    }
  }
  // The exact match must score 1.0 to end the search here, while the searches below stop at 0.9.
  if (hasGoodSynced(lookup.candidates, 1.0)) co_return lookup.candidates;
  std::vector<Params> queries;
  if (!identity.artist.empty()) {
    queries.push_back({{"track_name", identity.title}, {"artist_name", identity.artist}});
    // The cleaned title is searched only if it differs from the original by more than case, which
    // saves a repeated request.
    const std::string cleaned = cleanTitleForMatch(identity.title);
    if (!cleaned.empty() && lowerText(cleaned) != lowerText(identity.title))
      queries.push_back({{"track_name", cleaned}, {"artist_name", identity.artist}});
    // The folded spelling is likewise added only when it changes the title or the artist.
    const std::string t = foldYo(identity.title), a = foldYo(identity.artist);
    if (t != identity.title || a != identity.artist)
      queries.push_back({{"track_name", t}, {"artist_name", a}});
  }
  // The free-text query comes last, as the broadest one; without an artist it is the only one.
  queries.push_back({{"q", queryText(identity)}});
  for (auto& q : queries) {
    auto list = co_await send("/api/search", std::move(q));
    if (list && list->is_array()) {
      int n = 0;
      for (const auto& item : *list) {
        // Reads the first 15 hits of a search and leaves the rest.
        if (n++ >= 15) break;
        try {
          lookup.readItem(item, false);
        } catch (...) {
        }
      }
    }
    // Candidates gather over all queries, so the check covers earlier finds too.
    if (hasGoodSynced(lookup.candidates, 0.9)) break;
  }
  co_return lookup.candidates;
}

// Gets track data, subtitles and plain text in one macro request, then builds a single result from
// the best of them. Any failure gives none, and a refusal has by then paused Musixmatch for later
// calls too.
kit::Task<std::optional<LyricsCandidate>> fetchMusixmatchCandidate(core::Track track,
                                                                   TrackIdentity identity) {
  if (identity.title.empty()) co_return std::nullopt;
  try {
    std::optional<std::string> token = co_await musixmatchUserToken();
    if (!token) co_return std::nullopt;
    Params p{{"format", "json"},
             {"namespace", "lyrics_richsynched"},
             {"subtitle_format", "lrc"},
             {"app_id", "web-desktop-app-v1.0"},
             {"q_track", identity.title}};
    if (!identity.artist.empty()) p.push_back({"q_artist", identity.artist});
    p.push_back({"usertoken", *token});
    // Sends the length with an allowed deviation of 40 to guide the match, except for a title with
    // a speed hint, whose length may not be the catalogue's.
    if (track.duration_sec > 0 && identity.speedHint == CatalogSpeedHint::none) {
      p.push_back({"f_subtitle_length", wholeSeconds(track.duration_sec)});
      p.push_back({"f_subtitle_length_max_deviation", "40"});
    }
    std::optional<MxmAnswer> answer = co_await musixmatchGet("/ws/1.1/macro.subtitles.get",
                                                             std::move(p), std::chrono::seconds(5));
    if (!answer || answer->status != 200) co_return std::nullopt;
    const json& doc = answer->doc;
    const json* calls = at(doc, {"message", "body", "macro_calls"});
    if (!calls || !calls->is_object()) co_return std::nullopt;
    // The wanted names are the starting values and stay for the scoring wherever the matcher gives
    // none.
    std::string title = identity.title, artist = identity.artist, subtitle, body;
    std::optional<double> trackLength, subtitleLength;
    bool instrumental = false;
    if (auto it = calls->find("matcher.track.get"); it != calls->end()) {
      const std::string t = textAt(*it, {"message", "body", "track", "track_name"});
      const std::string a = textAt(*it, {"message", "body", "track", "artist_name"});
      if (!t.empty()) title = t;
      if (!a.empty()) artist = a;
      trackLength = positive(numberAt(*it, {"message", "body", "track", "track_length"}));
      instrumental = numberAt(*it, {"message", "body", "track", "instrumental"}).value_or(0) == 1;
    }
    if (auto it = calls->find("track.subtitles.get"); it != calls->end()) {
      const json* list = at(*it, {"message", "body", "subtitle_list"});
      if (list && list->is_array() && !list->empty()) {
        subtitle = textAt((*list)[0], {"subtitle", "subtitle_body"});
        subtitleLength = positive(numberAt((*list)[0], {"subtitle", "subtitle_length"}));
      }
    }
    // Either the matcher or this call may mark the track instrumental; a 0 here does not undo the
    // matcher's 1.
    if (auto it = calls->find("track.lyrics.get"); it != calls->end()) {
      if (numberAt(*it, {"message", "body", "lyrics", "instrumental"}).value_or(0) == 1)
        instrumental = true;
      body = cleanMusixmatchBody(textAt(*it, {"message", "body", "lyrics", "lyrics_body"}))
                 .value_or("");
    }
    const double D = track.duration_sec;
    std::optional<LyricsResult> result;
    if (!subtitle.empty()) {
      // The track's length is passed on only when known, so the parser never sees 0 as a real
      // length.
      if (auto lrc = parseLrc(subtitle, D > 0 ? std::optional(D) : std::nullopt);
          lrc && !lrc->isEmpty()) {
        result = *lrc;
        result->source = "musixmatch";
        // The separate lyrics text replaces the plain text that the parser made from the
        // subtitles.
        if (!body.empty()) result->plain = body;
        // The subtitle's own length fits its timings best, then the track's; with neither, the
        // parser's value stays.
        if (subtitleLength)
          result->duration = subtitleLength;
        else if (trackLength)
          result->duration = trackLength;
      }
    }
    // Reached without usable subtitles. The instrumental mark goes before the plain text, so a
    // marked track gives no words from the body.
    if (!result && instrumental)
      result = LyricsResult{"", {}, true, trackLength, std::string("musixmatch"), false, false};
    else if (!result && !body.empty())
      result = LyricsResult{body, {}, false, trackLength, std::string("musixmatch"), false, false};
    if (!result) co_return std::nullopt;
    LyricsResult scaled = scaleLyricsToDuration(*result, track);
    if (scaled.isEmpty()) co_return std::nullopt;
    // Scored with the lengths Musixmatch gave, not the scaled ones, so a wrong recording still
    // shows by its length. No score means no match, and the candidate is dropped.
    auto score = scoreLyricsCandidate(artist, subtitleLength ? subtitleLength : trackLength, title,
                                      !scaled.synced.empty(), scaled.instrumental, identity, D);
    if (!score) co_return std::nullopt;
    co_return LyricsCandidate{"musixmatch", std::move(scaled), *score};
  } catch (...) {
    co_return std::nullopt;
  }
}

// Works by the video's id, so it applies to YouTube tracks alone. The first request yields the id
// of the lyrics page, the second fetches that page.
kit::Task<std::optional<LyricsCandidate>> fetchYoutubeMusicCandidate(core::Track track) {
  if (track.source != "youtube" || !isYoutubeVideoId(track.id)) co_return std::nullopt;
  try {
    const std::string base = outsideBase(OutsideSite::youtubeMusic);
    const json client = {{"clientName", "WEB_REMIX"},
                         {"clientVersion", kYtmClientVersion},
                         {"hl", "en"},
                         {"gl", "US"}};
    // Borrows base from the enclosing coroutine, which awaits each call in place, so the reference
    // outlives the request.
    auto post = [&](std::string path, json body) -> kit::Task<std::optional<json>> {
      OutsideRequest req;
      req.method = "POST";
      req.url = base + path;
      req.body = body.dump();
      req.contentType = "application/json";
      req.headers = {{"Origin", base},
                     {"Referer", base + "/"},
                     {"X-YouTube-Client-Name", "67"},
                     {"X-YouTube-Client-Version", kYtmClientVersion}};
      req.timeout = std::chrono::seconds(4);
      OutsideResponse r = co_await outsideHttp().send(std::move(req));
      co_return jsonOf(r);
    };
    json nextBody = {
        {"context", {{"client", client}}}, {"videoId", trimText(track.id)}, {"isAudioOnly", true}};
    auto next = co_await post("/youtubei/v1/next?prettyPrint=false", std::move(nextBody));
    if (!next) co_return std::nullopt;
    auto browseId = findYtmLyricsBrowseId(*next);
    if (!browseId) co_return std::nullopt;
    json browseBody = {{"context", {{"client", client}}}, {"browseId", *browseId}};
    auto page = co_await post("/youtubei/v1/browse?prettyPrint=false", std::move(browseBody));
    if (!page || !page->is_object()) co_return std::nullopt;
    auto result = ytmLyricsFromBrowse(*page);
    if (!result || result->isEmpty()) co_return std::nullopt;
    // The id names the exact video, so there is nothing to match and the scores are fixed. 1.32
    // clears the 0.85 that fetchLyricsFromProviders asks of synced lyrics; plain text at 0.92 does
    // not end the search.
    const double score = result->synced.empty() ? 0.92 : 1.32;
    co_return LyricsCandidate{"ytm", std::move(*result), score};
  } catch (...) {
    co_return std::nullopt;
  }
}

// Searches by text, picks the best-scoring of the first 8 songs and then fetches the lyrics of
// that one alone. If its lyrics turn out unusable, the next best is not tried.
kit::Task<std::optional<LyricsCandidate>> fetchNeteaseCandidate(core::Track track,
                                                                TrackIdentity identity) {
  if (identity.title.empty()) co_return std::nullopt;
  try {
    const std::string base = outsideBase(OutsideSite::netease);
    kit::net::Headers headers{
        {"Referer", base + "/"}, {"Origin", base}, {"Accept", "application/json"}};
    OutsideRequest search;
    search.method = "POST";
    search.url = base + "/api/search/get";
    search.body =
        encodeQuery({{"s", queryText(identity)}, {"type", "1"}, {"offset", "0"}, {"limit", "8"}});
    search.contentType = "application/x-www-form-urlencoded; charset=utf-8";
    search.headers = headers;
    search.timeout = std::chrono::seconds(5);
    OutsideResponse sr = co_await outsideHttp().send(std::move(search));
    // Repaired before parsing, so a stray invalid byte does not cost the whole answer.
    sr.body = replaceInvalid(std::move(sr.body));
    auto doc = jsonOf(sr);
    if (!doc) co_return std::nullopt;
    const json* songs = at(*doc, {"result", "songs"});
    if (!songs || !songs->is_array() || songs->empty()) co_return std::nullopt;
    double best = -999;
    std::optional<long long> bestId;
    std::optional<double> bestDuration;
    int n = 0;
    for (const auto& song : *songs) {
      if (n++ >= 8) break;
      if (!song.is_object()) continue;
      auto id = numberAt(song, {"id"});
      const std::string name = textAt(song, {"name"});
      if (!id || name.empty()) continue;
      std::string artists;
      if (const json* list = at(song, {"artists"}); list && list->is_array())
        for (const auto& a : *list)
          if (a.is_object())
            if (std::string an = textAt(a, {"name"}); !an.empty())
              artists += (artists.empty() ? "" : ", ") + an;
      // This length is in milliseconds: 213000 becomes 213 s. Zero or less counts as unknown.
      std::optional<double> d = numberAt(song, {"duration"});
      d = d && *d > 0 ? std::optional(*d / 1000) : std::nullopt;
      // Nothing is known about the lyrics yet, so the song is scored as not synced; the bonus for
      // synced lines is added at the end.
      auto s = scoreLyricsCandidate(artists, d, name, false, false, identity, track.duration_sec);
      // Strictly greater, so of equal scores the earlier hit stays.
      if (s && *s > best) {
        best = *s;
        bestId = static_cast<long long>(*id);
        bestDuration = d;
      }
    }
    if (!bestId) co_return std::nullopt;
    OutsideRequest lyric;
    lyric.url = url(OutsideSite::netease, "/api/song/lyric",
                    {{"id", std::to_string(*bestId)}, {"lv", "1"}, {"kv", "1"}, {"tv", "-1"}});
    lyric.headers = headers;
    lyric.timeout = std::chrono::seconds(5);
    OutsideResponse lr = co_await outsideHttp().send(std::move(lyric));
    lr.body = replaceInvalid(std::move(lr.body));
    auto ld = jsonOf(lr);
    if (!ld || !ld->is_object()) co_return std::nullopt;
    auto isTrue = [&](const char* k) {
      const json* v = at(*ld, {k});
      return v && v->is_boolean() && v->get<bool>();
    };
    if (isTrue("uncollected")) co_return std::nullopt;
    const std::string lrc = textAt(*ld, {"lrc", "lyric"});
    // Two flags and a set phrase in the text itself (Chinese for "pure music, please enjoy") mark
    // an instrumental. This comes before the check for empty lyrics, because an instrumental may
    // have none. The score rises by 0.18, so 0.75 becomes 0.93.
    if (isTrue("pureMusic") || isTrue("nolyric") || lrc.find("纯音乐，请欣赏") != std::string::npos)
      co_return LyricsCandidate{
          "netease", LyricsResult{"", {}, true, bestDuration, std::string("netease")}, best + 0.18};
    if (lrc.empty()) co_return std::nullopt;
    const double D = track.duration_sec;
    auto parsed = parseLrc(lrc, D > 0 ? std::optional(D) : std::nullopt);
    if (!parsed || parsed->isEmpty()) co_return std::nullopt;
    // Counts the lines that are not blank, from the synced lines or else from the plain text split
    // at newlines. Two such lines are too few to count as lyrics, three pass.
    int lines = 0;
    if (!parsed->synced.empty()) {
      for (const auto& l : parsed->synced)
        if (!trimText(l.text).empty()) ++lines;
    } else {
      for (const auto& l : [&] {
             std::vector<std::string> v;
             size_t st = 0;
             while (true) {
               size_t nl = parsed->plain.find('\n', st);
               v.push_back(
                   parsed->plain.substr(st, nl == std::string::npos ? std::string::npos : nl - st));
               if (nl == std::string::npos) break;
               st = nl + 1;
             }
             return v;
           }())
        if (!trimText(l).empty()) ++lines;
    }
    if (lines < 3) co_return std::nullopt;
    LyricsResult r = *parsed;
    r.source = "netease";
    if (bestDuration) r.duration = bestDuration;
    LyricsResult scaled = scaleLyricsToDuration(r, track);
    if (scaled.isEmpty()) co_return std::nullopt;
    // Synced lines earn 0.3 on top of the match: 0.7 becomes 1.0, while plain text stays at 0.7.
    const double score = best + (scaled.synced.empty() ? 0 : 0.3);
    co_return LyricsCandidate{"netease", std::move(scaled), score};
  } catch (...) {
    co_return std::nullopt;
  }
}

// Finds the song page by search, then extracts the text from its HTML. The result is plain text
// without a length or timings, so it needs no scaling and ranks below any synced candidate.
kit::Task<std::optional<LyricsCandidate>> fetchGeniusCandidate(core::Track track,
                                                               TrackIdentity identity) {
  if (identity.title.empty()) co_return std::nullopt;
  try {
    auto search = [&](const char* path) -> kit::Task<std::vector<json>> {
      OutsideRequest req;
      req.url = url(OutsideSite::genius, path, {{"q", queryText(identity)}});
      req.headers = {{"Accept", "application/json"}};
      req.timeout = std::chrono::seconds(5);
      OutsideResponse r = co_await outsideHttp().send(std::move(req));
      auto doc = jsonOf(r);
      if (!doc) co_return std::vector<json>{};
      co_return geniusSongHits(*doc);
    };
    std::vector<json> hits = co_await search("/api/search/song");
    // The wider search runs only when the song search finds nothing.
    if (hits.empty()) hits = co_await search("/api/search/multi");
    if (hits.empty()) co_return std::nullopt;
    double best = -999;
    std::string bestUrl;
    int n = 0;
    for (const auto& hit : hits) {
      if (n++ >= 10) break;
      const std::string u = textAt(hit, {"url"});
      // The chosen link is requested as it stands below, so anything that is not a song page is
      // left out here.
      if (!isGeniusSongUrl(u)) continue;
      std::string title = textAt(hit, {"title"});
      if (title.empty()) title = textAt(hit, {"title_with_featured"});
      const std::string primary = textAt(hit, {"primary_artist", "name"});
      std::string artist = textAt(hit, {"artist_names"});
      if (artist.empty()) artist = primary;
      // Pages credited to translation accounts hold the words in another language, so they are
      // skipped, as are hits without a title.
      if (title.empty() || isGeniusTranslationArtist(primary) || isGeniusTranslationArtist(artist))
        continue;
      // The search hits are scored without a length, so the match rests on title and artist.
      auto s = scoreLyricsCandidate(artist.empty() ? primary : artist, std::nullopt, title, false,
                                    false, identity, track.duration_sec);
      if (s && *s > best) {
        best = *s;
        bestUrl = u;
      }
    }
    if (bestUrl.empty()) co_return std::nullopt;
    OutsideRequest page;
    page.url = bestUrl;
    page.headers = {{"Accept", "text/html,application/xhtml+xml"}};
    page.timeout = std::chrono::seconds(6);
    // Allows up to 4 MiB (4 << 20 = 4194304 bytes) for the page.
    page.maxBodyBytes = std::size_t(4) << 20;
    OutsideResponse r = co_await outsideHttp().send(std::move(page));
    if (r.status != 200) co_return std::nullopt;
    auto text = extractGeniusLyrics(replaceInvalid(std::move(r.body)));
    if (!text) co_return std::nullopt;
    co_return LyricsCandidate{
        "genius", LyricsResult{*text, {}, false, std::nullopt, std::string("genius")}, best};
  } catch (...) {
    co_return std::nullopt;
  }
}

// Orders candidates for stepping through: synced before the rest, then by score, then by source,
// with repeats removed and each source's best ahead of its further ones.
std::vector<LyricsCandidate> rankLyricsCandidates(std::vector<LyricsCandidate> cs) {
  if (cs.empty()) return cs;
  std::stable_sort(cs.begin(), cs.end(), [](const LyricsCandidate& a, const LyricsCandidate& b) {
    const bool as = !a.result.synced.empty(), bs = !b.result.synced.empty();
    // Outranks the score: a synced candidate with 0.5 still goes before plain text with 1.3.
    if (as != bs) return as;
    if (a.score != b.score) return a.score > b.score;
    return priorityOf(a.source) > priorityOf(b.source);
  });
  std::vector<std::string> seen, sources;
  std::vector<LyricsCandidate> primary, secondary;
  for (auto& c : cs) {
    // The source is part of the key, so repeats are removed within a source, while the same text
    // from two sources stays twice. The sort came first, so the better copy is the one kept.
    const std::string key = c.source + "|" + kindOf(c.result) + "|" + signatureOf(c.result);
    if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
    seen.push_back(key);
    // With A and B from LRCLIB and C from Musixmatch, sorted A, B, C, the result is A, C, B: the
    // next variant comes from another source before a second one from the same.
    if (std::find(sources.begin(), sources.end(), c.source) == sources.end()) {
      sources.push_back(c.source);
      primary.push_back(std::move(c));
    } else {
      secondary.push_back(std::move(c));
    }
  }
  for (auto& c : secondary) primary.push_back(std::move(c));
  return primary;
}

// Puts the lyrics on screen at index 0, so that variant 1 is the first alternative to them. They
// are recognised by kind and opening text, whichever source they came from.
std::vector<LyricsCandidate> putCurrentLyricsFirst(std::vector<LyricsCandidate> ranked,
                                                   const OptLyrics& current) {
  if (!current || current->result.isEmpty()) return ranked;
  const char kind = kindOf(current->result);
  const std::string sig = signatureOf(current->result);
  for (size_t i = 0; i < ranked.size(); ++i) {
    if (kindOf(ranked[i].result) == kind && signatureOf(ranked[i].result) == sig) {
      if (i > 0)
        std::rotate(ranked.begin(), ranked.begin() + long(i), ranked.begin() + long(i) + 1);
      return ranked;
    }
  }
  // Not among the candidates, so they are added. The source comes from the result, then the label,
  // then "lrclib", in lower case like the other source keys.
  std::string source = current->result.source.value_or(current->label.value_or("lrclib"));
  source = lowerText(trimText(source));
  if (source.empty()) source = "lrclib";
  // Placed by position; the list is not sorted again, and 99 merely keeps the score above the
  // others.
  ranked.insert(ranked.begin(), LyricsCandidate{source, current->result, 99});
  return ranked;
}

// Variant 0 asks for the best lyrics, a higher one for an alternative from the ranked list.
// `current` is what the user sees now and keeps its place at the front of that list.
kit::Task<OptLyrics> fetchLyricsFromProviders(core::Track track, int variant, OptLyrics current,
                                              bool refresh) {
  if (variant < 0) variant = 0;
  if (trimText(track.title).empty() && trimText(track.artist).empty()) co_return std::nullopt;
  const std::string key = trackMatchKey(track);
  // The disk holds one result per track, so it can answer only variant 0, and a refresh passes it
  // by.
  if (!refresh && variant == 0) {
    if (auto hit = co_await lyricsDiskCacheGet(key); hit && !hit->isEmpty()) {
      LyricsResult r = scaleLyricsToDuration(*hit, track);
      if (!r.isEmpty()) {
        auto name = lyricsSourceName(r.source).value_or("LRCLIB");
        co_return LyricsAnswer{std::move(r), name};
      }
    }
  }
  // A complete list from the last 10 minutes answers without any request. Variants wrap around:
  // with 3 candidates, variant 4 gives index 1.
  if (auto list = lyricsCandidateList(key); list && list->complete &&
                                            lyricsNowMs() - list->timeMs <= kCandidatesFreshMs &&
                                            !list->candidates.empty()) {
    const LyricsCandidate& c = list->candidates[size_t(variant) % list->candidates.size()];
    LyricsResult scaled = scaleLyricsToDuration(c.result, track);
    // If scaling leaves nothing, the unscaled lyrics are shown rather than none.
    LyricsResult shown = scaled.isEmpty() ? c.result : scaled;
    auto name = lyricsSourceName(c.result.source ? c.result.source : std::optional(c.source))
                    .value_or(c.source);
    co_return LyricsAnswer{std::move(shown), name};
  }
  TrackIdentity identity = parseTrackIdentity(track.title, track.artist);
  if (identity.title.empty()) co_return std::nullopt;
  // The caller did not say what is on screen, so the front of the remembered list stands in for it
  // and an alternative still differs from it.
  if (!current && variant >= 1)
    if (auto list = lyricsCandidateList(key); list && !list->candidates.empty())
      current =
          LyricsAnswer{list->candidates.front().result, nameOf(list->candidates.front().source)};

  std::vector<LyricsCandidate> none;
  // These are started before the first await, so they overlap and the wait is about that of the
  // slowest, not the sum.
  auto lrclib = kit::start(quietly(fetchLrclibCandidates(track, identity), none));
  auto musixmatch = kit::start(
      quietly(fetchMusixmatchCandidate(track, identity), std::optional<LyricsCandidate>{}));
  std::optional<kit::Future<std::optional<LyricsCandidate>>> ytm;
  if (track.source == "youtube")
    ytm = kit::start(quietly(fetchYoutubeMusicCandidate(track), std::optional<LyricsCandidate>{}));
  // Joined in a fixed order, not in the order of arrival, so the stable sort gives the same
  // ranking for the same answers.
  std::vector<LyricsCandidate> joined = co_await std::move(lrclib);
  if (auto m = co_await std::move(musixmatch); m) joined.push_back(std::move(*m));
  if (ytm)
    if (auto y = co_await std::move(*ytm); y) joined.push_back(std::move(*y));

  // Ranks a copy, since `joined` is still needed if the search goes on.
  std::vector<LyricsCandidate> ranked = rankLyricsCandidates(joined);
  if (variant == 0 && !ranked.empty()) {
    const LyricsCandidate& best = ranked.front();
    // Good enough to skip the remaining sources: synced from 0.85, instrumental from 0.9. Plain
    // text always goes on, because a later source may have synced lines.
    if ((!best.result.synced.empty() && best.score >= 0.85) ||
        (best.result.instrumental && best.score >= 0.9)) {
      LyricsAnswer a{best.result, lyricsSourceName(best.source).value_or("LRCLIB")};
      // Stored as incomplete, so the check for a ready list above does not use it, and a later
      // request for a variant still asks NetEase and Genius.
      rememberLyricsCandidates(key, ranked, false);
      co_await lyricsDiskCachePut(key, best.result);
      co_return a;
    }
  }
  auto netease =
      kit::start(quietly(fetchNeteaseCandidate(track, identity), std::optional<LyricsCandidate>{}));
  auto genius =
      kit::start(quietly(fetchGeniusCandidate(track, identity), std::optional<LyricsCandidate>{}));
  if (auto n = co_await std::move(netease); n) joined.push_back(std::move(*n));
  if (auto g = co_await std::move(genius); g) joined.push_back(std::move(*g));
  // Ranked afresh over all sources, then the current lyrics go in front; the other way round the
  // sort could move them.
  ranked = putCurrentLyricsFirst(rankLyricsCandidates(std::move(joined)), current);
  rememberLyricsCandidates(key, ranked, true);
  if (ranked.empty()) co_return std::nullopt;
  // An alternative is returned without being written to disk, so the cache keeps the result chosen
  // for variant 0.
  if (variant > 0) {
    const LyricsCandidate& c = ranked[size_t(variant) % ranked.size()];
    co_return LyricsAnswer{c.result, nameOf(c.source)};
  }
  const LyricsCandidate& best = ranked.front();
  LyricsAnswer a{best.result, lyricsSourceName(best.source).value_or("LRCLIB")};
  co_await lyricsDiskCachePut(key, best.result);
  co_return a;
}

}  // namespace zevo::ui
