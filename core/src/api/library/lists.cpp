/*
 * Turns small per-user lists into settings text and back. Edits that depend on the stored value go
 * through change_value, which reads, calls a lambda to work out the new text, and writes, all
 * under one hold of the library lock. Readers mostly take settings_get and treat a missing value
 * as empty text; stats_summary and load_cached_wave_tracks lock and read for themselves. The line
 * formats are read leniently, with a bad line skipped or a bad number taken as 0, but one
 * malformed entry discards the whole wave cache.
 */
#include "core/src/api/library/lists.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "core/components/shared/text_helpers.h"
#include "core/components/tracks/normalize_track.h"
#include "core/src/api/library/codecs.h"
#include "core/src/api/library/playlists.h"

namespace zevo::core::lists {
namespace {

// Stored counts are unsigned 32-bit; the records carry signed ones. A count
// past INT32_MAX shows as the largest one instead of turning negative.
int32_t saturated_count(uint32_t n) {
  // The limit is applied while still unsigned: 3,000,000,000 becomes 2,147,483,647, where a bare
  // cast would give -1,294,967,296.
  return static_cast<int32_t>(std::min<uint32_t>(n, std::numeric_limits<int32_t>::max()));
}

// Holds the lock, reads the key (absent as ""), lets change() make the new
// text (nullopt: write nothing) and writes it. A failed read is the result.
template <class R, class Fn>
Result<R> change_value(std::string_view key, Fn&& change) {
  auto lib = db::lock_library();
  if (!lib) return std::unexpected(std::move(lib.error()));
  auto stored = lib->read(key);
  if (!stored) return std::unexpected(std::move(stored.error()));
  // Kept apart from the answer, so change() can answer without writing. An empty string is still a
  // value and is written; only nullopt means no write.
  std::optional<std::string> next;
  R answer = change(stored->value_or(""), next);
  // A failed write takes the place of the answer, so a caller does not hear of success for a
  // change that was not stored.
  if (next)
    if (auto w = lib->write(key, *next); !w) return std::unexpected(std::move(w.error()));
  return answer;
}

// The answer type for changes with nothing to tell: change_value keeps the answer in a variable,
// which void does not allow.
struct Unit {};

// (source, id) of a track line with six fields or more, without making the
// track.
std::optional<std::pair<std::string_view, std::string_view>> line_key(std::string_view line) {
  auto f = split(line, kUnit);
  if (f.size() < 6) return std::nullopt;
  // Both views look into the line's own text and must not outlive it.
  return std::pair{f[0], f[1]};
}

std::vector<std::string> non_empty_lines(std::string_view text) {
  std::vector<std::string> out;
  for (auto l : split_lines(text))
    if (!l.empty()) out.emplace_back(l);
  return out;
}

// Nesting depth of brackets outside strings; guards the JSON reader against
// deeply nested input.
bool json_depth_within(std::string_view text, int limit) {
  // For [["a]"]] the depth peaks at 2, as the bracket inside the string is not counted. Closing
  // brackets are not matched to their openers; malformed text is left for the parser to reject.
  int depth = 0;
  bool in_string = false, escape = false;
  for (char c : text) {
    if (in_string) {
      // The character after a backslash is passed over whatever it is, so an escaped quote does
      // not end the string and an escaped backslash does not escape the quote after it.
      if (escape)
        escape = false;
      else if (c == '\\')
        escape = true;
      else if (c == '"')
        in_string = false;
      continue;
    }
    if (c == '"') in_string = true;
    else if (c == '[' || c == '{') {
      if (++depth > limit) return false;
    } else if (c == ']' || c == '}')
      --depth;
  }
  return true;
}

}  // namespace

// ---- followed artists

std::vector<FollowedArtist> decode_followed_artists(std::string_view text) {
  std::vector<FollowedArtist> out;
  for (std::string_view line : split_lines(text)) {
    if (line.empty()) continue;
    // The first separator ends the source and the second, which may be missing, ends the name. "s
    // US Ann" and "s US Ann US" both give source "s", name "Ann" and no avatar; a line with no
    // separator is dropped.
    const size_t a = line.find(kUnit);
    if (a == std::string_view::npos) continue;
    const size_t b = line.find(kUnit, a + 1);
    FollowedArtist f{std::string(line.substr(0, a)), std::string(line.substr(a + 1, b == std::string_view::npos ? b : b - a - 1)), std::nullopt};
    if (b != std::string_view::npos && b + 1 < line.size()) f.avatar = std::string(line.substr(b + 1));
    out.push_back(std::move(f));
  }
  return out;
}

std::string encode_followed_artists(const std::vector<FollowedArtist>& artists) {
  std::string out;
  for (const auto& a : artists) {
    // A separator or line break left inside a field would be read back as a boundary and shift the
    // fields after it, hence the pass through sanitize_field.
    out += sanitize_field(a.source);
    out += kUnit;
    out += sanitize_field(a.name);
    out += kUnit;
    // No avatar and an empty one are written alike and both read back as none.
    out += sanitize_field(a.avatar.value_or(""));
    out += '\n';
  }
  return out;
}

std::vector<FollowedArtist> load_followed_artists() {
  return decode_followed_artists(db::settings_get(kFollowedKey).value_or(""));
}

Status save_followed_artists(const std::vector<FollowedArtist>& artists) {
  // Replaces the whole value without looking at what is stored; follow_artist and unfollow_artist
  // are the ones that read and write under one lock.
  return db::settings_set(kFollowedKey, encode_followed_artists(artists));
}

Result<bool> follow_artist(const FollowedArtist& artist) {
  return change_value<bool>(kFollowedKey, [&](const std::string& stored, std::optional<std::string>& next) {
    auto list = decode_followed_artists(stored);
    // An artist already followed leaves `next` unset, so nothing is written and the stored avatar
    // stays even if a new one was passed. The answer is true either way: the artist is followed.
    for (const auto& f : list)
      if (f.source == artist.source && f.name == artist.name) return true;
    list.push_back(artist);
    next = encode_followed_artists(list);
    return true;
  });
}

Result<bool> unfollow_artist(std::string_view source, std::string_view name) {
  return change_value<bool>(kFollowedKey, [&](const std::string& stored, std::optional<std::string>& next) {
    auto list = decode_followed_artists(stored);
    const size_t removed =
        std::erase_if(list, [&](const FollowedArtist& f) { return f.source == source && f.name == name; });
    // Written back even when no artist matched; lines that did not decode drop out with it.
    next = encode_followed_artists(list);
    return removed > 0;
  });
}

// ---- search history

std::vector<std::string> load_search_history() { return non_empty_lines(db::settings_get(kHistoryKey).value_or("")); }

Status remember_search_query(std::string_view query) {
  // Trimmed first, then inner line breaks become spaces, because each line is one entry: "  foo LF
  // bar " is kept as "foo bar". A query with nothing left is a quiet success and does not touch
  // the store.
  std::string q = trim_unicode(query);
  for (char& c : q)
    if (c == '\n' || c == '\r') c = ' ';
  if (q.empty()) return {};
  auto r = change_value<Unit>(kHistoryKey, [&](const std::string& stored, std::optional<std::string>& next) {
    auto list = non_empty_lines(stored);
    // Searching "Rock" after "rock" leaves one entry, on top and in the new spelling. The
    // comparison folds ASCII letters only.
    std::erase_if(list, [&](const std::string& e) { return ascii_iequals(e, q); });
    list.insert(list.begin(), q);
    // With 15 entries stored, a new query makes 16 and the oldest goes; a repeated one was removed
    // first, so nothing else is lost.
    if (list.size() > kHistoryLimit) list.resize(kHistoryLimit);
    next = join(list, "\n");
    return Unit{};
  });
  if (!r) return std::unexpected(std::move(r.error()));
  return {};
}

Status forget_search_query(std::string_view query) {
  auto r = change_value<Unit>(kHistoryKey, [&](const std::string& stored, std::optional<std::string>& next) {
    auto list = non_empty_lines(stored);
    // Compared exactly, without the trimming and case folding of remember_search_query, so the
    // entry must be passed as the history lists it.
    std::erase_if(list, [&](const std::string& e) { return e == query; });
    next = join(list, "\n");
    return Unit{};
  });
  if (!r) return std::unexpected(std::move(r.error()));
  return {};
}

// ---- not interested

std::set<std::string> load_not_interested() {
  std::set<std::string> out;
  const std::string text = db::settings_get(kNotInterestedKey).value_or("");
  // A blank line may land in the set but matches nothing, since every key looked up has a colon.
  for (auto l : split_lines(text)) out.emplace(l);
  return out;
}

Status mark_not_interested(std::string_view source, std::string_view id) {
  std::string key = std::string(source) + ":";
  // Line breaks are dropped from the id, as one would split the key into two lines.
  for (char c : id)
    if (c != '\n' && c != '\r') key += c;
  auto r = change_value<Unit>(kNotInterestedKey, [&](const std::string& stored, std::optional<std::string>& next) {
    // Stored order is kept and the new key appended, so the text is stable.
    std::vector<std::string> keys;
    std::set<std::string> seen;
    // Repeats already stored are cleared on the way: marking b:2 when the text holds a:1, b:2, a:1
    // leaves a:1, b:2. A key already there keeps its place.
    for (auto l : split_lines(stored))
      if (!l.empty() && seen.emplace(l).second) keys.emplace_back(l);
    if (seen.insert(key).second) keys.push_back(key);
    next = join(keys, "\n");
    return Unit{};
  });
  if (!r) return std::unexpected(std::move(r.error()));
  return {};
}

// ---- downloads index

namespace {
// Rewrites the downloads index without the lines of (source, id), with
// `first` on top when given.
Status rewrite_downloads(std::string_view source, std::string_view id, std::optional<std::string> first) {
  auto r = change_value<Unit>(kDownloadsKey, [&](const std::string& stored, std::optional<std::string>& next) {
    std::vector<std::string> lines;
    // Put in before the old lines are copied, so a track downloaded again moves to the top with
    // its new fields while its old line is dropped below. It is moved from, which relies on
    // change_value calling the lambda once.
    if (first) lines.push_back(std::move(*first));
    for (auto l : split_lines(stored)) {
      auto k = line_key(l);
      // A line too short to have a key matches no track and is carried over unchanged.
      if (k && k->first == source && k->second == id) continue;
      lines.emplace_back(l);
    }
    next = join(lines, "\n");
    return Unit{};
  });
  if (!r) return std::unexpected(std::move(r.error()));
  return {};
}
}  // namespace

Status remember_download(const Track& track) {
  return rewrite_downloads(track.source, track.id, encode_track_line(track));
}

Status forget_download(std::string_view source, std::string_view id) {
  return rewrite_downloads(source, id, std::nullopt);
}

std::string downloads_index(const std::function<bool(const Track&)>& file_ok) {
  std::vector<std::string> kept;
  const std::string text = db::settings_get(kDownloadsKey).value_or("");
  // Keeps the stored line itself, not a new encoding of the track. file_ok sees only lines that
  // decode, and no lock is held by this function while it runs.
  for (auto l : split_lines(text))
    if (auto t = decode_track_line(l); t && file_ok(*t)) kept.emplace_back(l);
  return join(kept, "\n");
}

// ---- listens

Listens parse_listens_text(std::string_view text) {
  Listens l;
  // Lines count by position, so blank ones must not be filtered out first. "3 LF 120.5 LF Ann TAB
  // 2" gives 3 listens, 120.5 seconds and 2 plays for Ann; missing lines leave zeros.
  auto lines = split_lines(text);
  if (lines.size() > 0) l.listens = parse_u32(lines[0]).value_or(0);
  // A total stored as infinity by older versions reads as none, so the
  // summary and later totals stay finite.
  if (lines.size() > 1) {
    const double v = parse_real(lines[1]).value_or(0);
    l.seconds = std::isfinite(v) ? v : 0;
  }
  for (size_t i = 2; i < lines.size(); ++i) {
    // Split at the last tab, so a name that has a tab in it stays whole. A count that does not
    // parse becomes 0 and the artist is kept.
    const size_t tab = lines[i].rfind('\t');
    if (tab == std::string_view::npos) continue;
    l.artists.emplace_back(std::string(lines[i].substr(0, tab)), parse_u32(lines[i].substr(tab + 1)).value_or(0));
  }
  return l;
}

std::string format_listens_text(const Listens& l) {
  std::string out = std::to_string(l.listens) + "\n" + format_real(l.seconds);
  for (const auto& [name, plays] : l.artists) out += "\n" + name + "\t" + std::to_string(plays);
  return out;
}

std::vector<std::pair<std::string, uint32_t>> merged_artists(const Listens& l) {
  // Indexed by name: a listens text from another device can hold a great
  // many artist lines, and a scan per line would take quadratic time.
  std::vector<std::pair<std::string, uint32_t>> out;
  // The keys look into the names in `l`, not into `out`, whose strings move when the vector grows.
  std::unordered_map<std::string_view, size_t> at;
  for (const auto& [name, plays] : l.artists) {
    // emplace leaves an existing entry alone and hands back its index, which is how the count is
    // replaced in place: Ann 2, Bob 5, Ann 7 gives Ann 7, Bob 5.
    auto [it, added] = at.emplace(name, out.size());
    if (added)
      out.emplace_back(name, plays);
    else
      out[it->second].second = plays;
  }
  return out;
}

Status record_listen(std::string_view artist, double seconds) {
  auto r = change_value<Unit>(kListensKey, [&](const std::string& stored, std::optional<std::string>& next) {
    Listens l = parse_listens_text(stored);
    // Repeated names are merged before counting, so the play added below goes to the one entry
    // that is left.
    l.artists = merged_artists(l);
    l.listens += 1;  // wraps past the 32-bit limit
    // An infinite or overflowing amount would be stored as "inf" and stay
    // there: the total listening time would be lost for good.
    if (std::isfinite(seconds) && seconds > 0 && std::isfinite(l.seconds + seconds)) l.seconds += seconds;
    // A blank artist still adds to the listens and the seconds; only the per-artist count is
    // passed over.
    if (!trim_unicode(artist).empty()) {
      std::string name(artist);
      // Tabs and line breaks separate the stored fields, so they become spaces before the lookup;
      // the name then matches what earlier calls stored.
      for (char& c : name)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
      auto it = std::find_if(l.artists.begin(), l.artists.end(), [&](const auto& e) { return e.first == name; });
      if (it == l.artists.end())
        l.artists.emplace_back(std::move(name), 1);
      else
        it->second += 1;
    }
    next = format_listens_text(l);
    return Unit{};
  });
  if (!r) return std::unexpected(std::move(r.error()));
  return {};
}

Result<ListenTotals> stats_summary() {
  std::string text;
  {
    // Reads through the lock so that a failure is reported and not shown as zero listens. The text
    // is copied out and parsed after the lock is released.
    auto lib = db::lock_library();
    if (!lib) return std::unexpected(std::move(lib.error()));
    auto stored = lib->read(kListensKey);
    if (!stored) return std::unexpected(std::move(stored.error()));
    text = stored->value_or("");
  }
  Listens l = parse_listens_text(text);
  // A repeated name (a document from another device) counts once, with its
  // last count, as record_listen will rewrite it.
  l.artists = merged_artists(l);
  ListenTotals t;
  t.listens = saturated_count(l.listens);
  t.hours = l.seconds / 3600.0;
  uint32_t best = 0;
  // On equal counts the later artist wins: Ann 3, Bob 3 gives Bob. An artist with 0 plays still
  // qualifies, so the field stays empty only when there are no artists.
  for (const auto& [name, plays] : l.artists)
    if (!t.top_artist || plays >= best) {
      best = plays;
      t.top_artist = name;
    }
  return t;
}

std::vector<ArtistCount> top_artists(uint32_t limit) {
  Listens l = parse_listens_text(db::settings_get(kListensKey).value_or(""));
  l.artists = merged_artists(l);
  // Stable, so equal counts keep their first-seen order: Ann 3, Bob 5, Cy 3 becomes Bob, Ann, Cy.
  std::stable_sort(l.artists.begin(), l.artists.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  std::vector<ArtistCount> out;
  for (const auto& [name, plays] : l.artists) {
    if (out.size() >= limit) break;
    out.push_back({name, saturated_count(plays)});
  }
  return out;
}

// ---- cached wave

std::string encode_wave_cache(const std::vector<Track>& tracks) {
  nlohmann::json arr = nlohmann::json::array();
  for (size_t i = 0; i < tracks.size() && i < kWaveCacheLimit; ++i) {
    const Track& t = tracks[i];
    // JSON has no infinity or NaN: the library would write null, and decode_wave_cache would then
    // refuse the whole cache over it.
    const double d = std::isfinite(t.duration_sec) ? t.duration_sec : 0.0;
    arr.push_back(nlohmann::json::array(
        {t.source, t.id, t.title, t.artist, t.artwork ? nlohmann::json(*t.artwork) : nlohmann::json(nullptr), d}));
  }
  // Bytes that are not UTF-8 are replaced, as the default handler would throw on them.
  return arr.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::vector<Track> decode_wave_cache(std::string_view text, const std::set<std::string>& skip_keys) {
  // Checked before parsing; a well-formed cache is only 2 deep. The parser is told not to throw,
  // so bad JSON comes back as a discarded value.
  if (!json_depth_within(text, 4)) return {};
  auto doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_array()) return {};
  // All entries are checked before any track is made, so the typed reads in the second loop cannot
  // meet a wrong type and throw.
  for (const auto& e : doc) {
    if (!e.is_array() || e.size() != 6) return {};
    for (int i = 0; i < 4; ++i)
      if (!e[i].is_string()) return {};
    if (!e[4].is_string() && !e[4].is_null()) return {};
    if (!e[5].is_number()) return {};
  }
  std::vector<Track> out;
  for (const auto& e : doc) {
    RawTrack raw{e[0].get<std::string>(), e[1].get<std::string>(), e[2].get<std::string>(), e[3].get<std::string>(),
                 std::nullopt, std::nullopt};
    if (raw.source.empty() || raw.id.empty()) continue;
    // Built in the same "source:id" form that mark_not_interested stores.
    if (skip_keys.contains(raw.source + ":" + raw.id)) continue;
    if (e[4].is_string()) raw.artwork = e[4].get<std::string>();
    // A duration of 0, which also stands for a non-finite one at writing, is left unset.
    if (const double d = e[5].get<double>(); d > 0) raw.duration_sec = d;
    out.push_back(normalize_track(std::move(raw)));
  }
  return out;
}

std::vector<Track> load_cached_wave_tracks() {
  std::string wave, nope;
  {
    auto lib = db::lock_library();
    if (!lib) return {};
    auto w = lib->read(kWaveCacheKey);
    if (!w || !*w) return {};
    wave = std::move(**w);
    // Read under the same hold as the wave. If this read fails, the skip list is empty and the
    // wave is shown unfiltered.
    auto n = lib->read(kNotInterestedKey);
    if (n && *n) nope = std::move(**n);
  }
  std::set<std::string> skip;
  for (auto l : split_lines(nope)) skip.emplace(l);
  return decode_wave_cache(wave, skip);
}

}  // namespace zevo::core::lists
