/*
 * Asks LRCLIB for lyrics to a title and returns the candidates ranked. fetch_lrclib turns the
 * title and artist into a query, then hands it to a Search, which lives for one call and gathers
 * records from the requests sent so far. After an answer that counts, the whole collection is
 * scored again, so a later request can change which candidate leads. A failed request does not end
 * the lookup, but it marks the outcome as incomplete. The HTTP client is shared by the process,
 * while the API address is read anew for each lookup.
 */
#include "core/components/lyrics/lrclib.h"

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <set>

#include "core/components/lyrics/compare.h"
#include "core/components/lyrics/normalize.h"
#include "core/components/lyrics/numbers.h"
#include "core/components/lyrics/records.h"
#include "core/components/lyrics/score.h"
#include "core/components/lyrics/text.h"

namespace zevo::core::lyrics {

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Applies to one request, not to the lookup: an exact request and five searches in a row can block
// the caller for about 60 s.
constexpr std::chrono::milliseconds kRequestLimit{10'000};
// Lowest score at which a synced leader from a search ends the lookup: 2.8 stops, 2.7 goes on to
// the next search. The exact request needs no such score.
constexpr double kEarlyStopScore = 2.8;
// LRCLIB answers are a few hundred KB at most; a larger body is refused
// rather than held in memory.
constexpr std::uint64_t kMaxAnswerBytes = 16ull << 20;

// A variable that is set but empty counts as unset and gives the fallback.
std::string env_or(const char* name, std::string_view fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::string(v) : std::string(fallback);
}

// Lets callers append a path with exactly one slash: "host//" becomes "host", then "host/api".
std::string without_trailing_slashes(std::string s) {
  while (!s.empty() && s.back() == '/') s.pop_back();
  return s;
}

// Identifies a parameter set so that a repeated one is not sent. It is not escaped and never goes
// into a URL; form_encode does that.
std::string signature(const Pairs& pairs) {
  std::string out;
  for (const auto& [k, v] : pairs) {
    if (!out.empty()) out += '&';
    out += k;
    out += '=';
    out += v;
  }
  return out;
}

std::vector<Lyrics> lyrics_of(std::vector<ScoredLyrics> ranked) {
  std::vector<Lyrics> out;
  out.reserve(ranked.size());
  for (auto& r : ranked) out.push_back(std::move(r.lyrics));
  return out;
}

// The working state of one call.
class Search {
 public:
  // The endpoint is held by reference and must outlive the Search; the query is taken over.
  Search(const LrclibEndpoint& ep, LyricsQuery query, std::optional<double> duration)
      : ep_(ep), query_(std::move(query)), duration_(duration) {}

  enum class Answer { Counted, Failed };

  // Sends one request; on an answer that counts, the decoded records are
  // appended to the candidates.
  Answer send(std::string_view endpoint, const Pairs& pairs, bool exact_match) {
    HttpRequest req;
    req.url = ep_.api_base + std::string(endpoint) + "?" + form_encode(pairs);
    req.max_body_bytes = kMaxAnswerBytes;
    if (!ep_.http->user_agent.empty()) req.headers.add("User-Agent", ep_.http->user_agent);
    auto resp = ep_.http->client.send(req);
    if (!resp) return failed(error_from_http(resp.error()));
    // For the exact request a 404 is a valid answer meaning no such track, so it does not make the
    // outcome incomplete. From a search it is a failure like other statuses outside 200 to 299.
    if (exact_match && resp->status == 404) return counted();
    if (resp->status < 200 || resp->status > 299)
      return failed(error_from_string("LRCLIB: HTTP " + http_status_text(resp->status)));
    if (exact_match) {
      // The body is decoded in full before anything is appended, so an answer that fails to decode
      // leaves the candidates as they were.
      auto record = decode_record(resp->body);
      if (!record) return failed(decoding_error(req.url));
      candidates_.push_back(std::move(*record));
    } else {
      auto records = decode_records(resp->body);
      if (!records) return failed(decoding_error(req.url));
      for (auto& r : *records) candidates_.push_back(std::move(r));
    }
    return counted();
  }

  std::vector<ScoredLyrics> ranked() const {
    return score_lyrics_candidates(candidates_, query_, duration_);
  }

  // Candidates win over failures: what was found is returned even if some requests failed, with
  // complete set to false. An empty list is a success once at least one request was answered. The
  // stored error is moved out, so call this last.
  Result<LrclibOutcome> finish() {
    auto r = ranked();
    if (!r.empty()) return LrclibOutcome{lyrics_of(std::move(r)), !any_failed_};
    if (answered_) return LrclibOutcome{{}, !any_failed_};
    if (last_failure_) return fail(std::move(*last_failure_));
    return fail("LRCLIB lookup failed");
  }

  LrclibOutcome done(std::vector<ScoredLyrics> r) {
    return {lyrics_of(std::move(r)), !any_failed_};
  }

 private:
  static BoxedError decoding_error(const std::string& url) {
    return error_from_string("error decoding response body for url (" + url + ")");
  }
  Answer counted() {
    answered_ = true;
    return Answer::Counted;
  }
  // Only the latest error is kept, but any_failed_ is never reset, so a later success does not
  // make the outcome complete again.
  Answer failed(BoxedError e) {
    last_failure_ = std::move(e);
    any_failed_ = true;
    return Answer::Failed;
  }

  const LrclibEndpoint& ep_;
  LyricsQuery query_;
  std::optional<double> duration_;
  std::vector<Record> candidates_;
  std::optional<BoxedError> last_failure_;
  bool answered_ = false;
  bool any_failed_ = false;
};

}  // namespace

std::string lrclib_api_base() {
  return without_trailing_slashes(env_or(kLrclibUrlEnv, kLrclibDefaultUrl)) + "/api";
}

std::string lrclib_user_agent() {
  const std::string service = without_trailing_slashes(env_or(kServiceUrlEnv, ""));
  return service.empty() ? "RedaDarur/1.4" : "RedaDarur/1.4 (" + service + ")";
}

std::string form_encode(const Pairs& pairs) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const auto& [k, v] : pairs) {
    if (!out.empty()) out += '&';
    for (int part = 0; part < 2; ++part) {
      // The bytes must be unsigned: a negative char would give c >> 4 a negative index into kHex.
      // UTF-8 is escaped byte by byte, so "é a" becomes "%C3%A9+a".
      for (unsigned char c : part == 0 ? k : v) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '*' || c == '-' || c == '.' || c == '_') {
          out += static_cast<char>(c);
        } else if (c == ' ') {
          out += '+';
        } else {
          out += '%';
          out += kHex[c >> 4];
          out += kHex[c & 15];
        }
      }
      if (part == 0) out += '=';
    }
  }
  return out;
}

Result<std::shared_ptr<const LyricsHttp>> make_lyrics_http() {
  try {
    HttpLimits limits = HttpLimits::standard();
    limits.read = std::chrono::milliseconds{0};
    limits.total = kRequestLimit;
    return std::make_shared<const LyricsHttp>(
        LyricsHttp{HttpClient("lyrics http client", limits), lrclib_user_agent()});
  } catch (const std::exception&) {
  }
  // Second try with default limits; the empty user agent makes Search::send leave the header out.
  // Only this attempt's error reaches the caller.
  try {
    return std::make_shared<const LyricsHttp>(
        LyricsHttp{HttpClient("lyrics http client", HttpLimits{}), {}});
  } catch (const std::exception& e) {
    return fail(std::string(e.what()));
  }
}

Result<std::shared_ptr<const LyricsHttp>> lyrics_http_client() {
  static std::mutex mu;
  static std::shared_ptr<const LyricsHttp> client;  // guarded by mu; set once
  std::lock_guard lock(mu);
  // A failed build leaves client null, so the next call tries again instead of repeating a stored
  // error.
  if (!client) {
    auto made = make_lyrics_http();
    if (!made) return fail(std::move(made.error()));
    client = std::move(*made);
  }
  return client;
}

Result<LrclibOutcome> fetch_lrclib(std::string_view title, const std::optional<std::string>& artist,
                                   std::optional<double> duration_sec, unsigned variant) {
  auto http = lyrics_http_client();
  if (!http) return fail(std::move(http.error()));
  return fetch_lrclib(LrclibEndpoint{lrclib_api_base(), std::move(*http)}, title, artist,
                      duration_sec, variant);
}

Result<LrclibOutcome> fetch_lrclib(const LrclibEndpoint& endpoint, std::string_view title,
                                   const std::optional<std::string>& artist,
                                   std::optional<double> duration_sec, unsigned variant) {
  LyricsQuery query = lyrics_query_variants(title, artist);
  // Without a title nothing is sent, and the empty outcome counts as complete.
  if (query.title.empty()) return LrclibOutcome{};
  // Copied because the query is moved into the Search below.
  const std::string primary_title = query.title;
  const std::string primary_artist = query.artist;
  const TempoTag tempo = query.tempo;
  Search search(endpoint, std::move(query), duration_sec);

  // The exact request identifies a track by its length as well, so it needs an artist, a positive
  // duration and a normal tempo. The duration goes out in whole seconds: 200.5 is sent as 201.
  if (!primary_artist.empty() && tempo == TempoTag::Normal && duration_sec && *duration_sec > 0) {
    const Pairs exact = {{"track_name", primary_title},
                         {"artist_name", primary_artist},
                         {"duration", std::to_string(whole_seconds(*duration_sec))}};
    if (search.send("/get", exact, true) == Search::Answer::Counted) {
      auto ranked = search.ranked();
      // Only variant 0 may stop early, and only with synced lyrics in the lead; other variants
      // send all the distinct requests.
      if (variant == 0 && !ranked.empty() && !ranked.front().lyrics.synced.empty())
        return search.done(std::move(ranked));
    }
  }

  // Ordered from narrow to broad, since an early stop skips the rest. Without an artist the first
  // set is left out, and trimming removes the space that would otherwise lead q.
  std::vector<Pairs> sets;
  if (!primary_artist.empty())
    sets.push_back({{"track_name", primary_title}, {"artist_name", primary_artist}});
  const std::string q1(trim(primary_artist + " " + primary_title));
  sets.push_back({{"q", q1}});
  if (const std::string folded = yo_to_e(q1); folded != q1) sets.push_back({{"q", folded}});
  if (const std::string stripped = strip_dash_suffix(primary_title);
      !stripped.empty() && stripped != primary_title)
    sets.push_back({{"q", std::string(trim(primary_artist + " " + stripped))}});
  sets.push_back({{"track_name", primary_title}});

  std::set<std::string> sent;
  for (const auto& set : sets) {
    if (!sent.insert(signature(set)).second) continue;
    if (search.send("/search", set, false) != Search::Answer::Counted) continue;
    auto ranked = search.ranked();
    if (variant == 0 && !ranked.empty() && !ranked.front().lyrics.synced.empty() &&
        ranked.front().score >= kEarlyStopScore)
      return search.done(std::move(ranked));
  }
  return search.finish();
}

}  // namespace zevo::core::lyrics
