/*
 * Turns raw LRCLIB items into ranked lyrics for one query. Each candidate runs through a chain of
 * gates: words present, part tags, title, artist, then its times against the wanted duration; a
 * failed gate skips it. The survivors get a score from title, artist, a bonus for timed lines and
 * a duration fit, less a penalty for version tags that differ. The order of the steps matters,
 * because the duration step can throw away timed lines or demand a stronger title and artist
 * match, both worked out before it. Sorting comes before the duplicate filter, so the best item of
 * each key stays.
 */
#include "core/components/lyrics/score.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "core/components/lyrics/compare.h"
#include "core/components/lyrics/lrc.h"
#include "core/components/lyrics/numbers.h"
#include "core/components/lyrics/text.h"

namespace zevo::core::lyrics {

namespace {

// Text of white space alone counts as absent, the same as no value.
bool has_text(const std::optional<std::string>& s) {
  return s && !trim(*s).empty();
}

// The results are compared as whole lists, so a query for two parts is not met by a candidate that
// has just one of them.
std::vector<std::string> part_tags(const TagSet& tags) {
  std::vector<std::string> out;
  for (const auto& t : tags)
    if (t.starts_with("part:")) out.push_back(t);
  return out;
}

// Calls f at least once, even for empty text, and a trailing newline yields one more empty row.
// Callers that count rows must therefore skip blank ones themselves.
template <class F>
void for_each_row(std::string_view text, F&& f) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find('\n', start);
    f(text.substr(start, at == std::string_view::npos ? at : at - start));
    if (at == std::string_view::npos) return;
    start = at + 1;
  }
}

// Rounds to hundredths of a second: 10.01 with factor 1.25 is 12.5125 and becomes 12.51.
void stretch(std::vector<LrcLine>& lines, double factor) {
  for (auto& l : lines) l.time_sec = round_half_away(l.time_sec * factor * 100) / 100;
}

// Uses the first 96 letters and digits, counted as characters and not bytes. Two timed lines with
// the plain text "Hi, you" give "true:2:hiyou", so case and punctuation do not tell texts apart,
// but a different line count does.
std::string duplicate_key(bool has_lines, std::size_t count, std::string_view plain) {
  std::string letters;
  std::size_t taken = 0;
  for (std::size_t i = 0; i < plain.size() && taken < 96;) {
    auto ch = utf8_at(plain, i);
    if (is_alphanumeric(ch.cp)) {
      letters.append(plain.substr(i, ch.len));
      ++taken;
    }
    i += ch.len;
  }
  return std::string(has_lines ? "true" : "false") + ":" + std::to_string(count) + ":" +
         to_lower(letters);
}

}  // namespace

namespace {

// artist_similarity with the parts of a worked out once per call.
double artist_similarity_parts(std::string_view a, const std::vector<std::string>& pa, std::string_view b) {
  // Only b is cleaned as a channel name; a is compared as it stands.
  const std::string cb = clean_channel_name(b);
  double best = title_similarity(a, cb);
  const auto pb = artist_name_parts(cb);
  // An equal part gives 0.98, just below the 1.0 of equal whole names.
  for (const auto& x : pa)
    for (const auto& y : pb) best = std::max(best, 0.98 * title_similarity(x, y));
  return best;
}

}  // namespace

// Splits a on each call; the scoring loop goes to artist_similarity_parts directly with parts it
// has split beforehand.
double artist_similarity(std::string_view a, std::string_view b) {
  return artist_similarity_parts(a, artist_name_parts(a), b);
}

std::vector<ScoredLyrics> score_lyrics_candidates(std::vector<Record> candidates,
                                                  const LyricsQuery& query,
                                                  std::optional<double> duration) {
  // Zero, negative and NaN durations all fail this test and are treated as unknown.
  const bool duration_usable = duration && *duration > 0;
  const double wanted = duration_usable ? *duration : 0.0;
  double factor = 0;
  bool slowed_window = false, sped_window = false;
  if (query.speed_percent && *query.speed_percent > 0) {
    // A speed of 80 percent gives 1.25, inside the slowed window; 125 percent gives 0.8, inside
    // the sped-up one. Factors between 0.97 and 1.03 belong to neither.
    factor = 100.0 / *query.speed_percent;
    slowed_window = factor >= 1.03 && factor <= 2.1;
    sped_window = factor >= 0.48 && factor <= 0.97;
  }
  const auto query_parts = part_tags(query.tags);
  const std::string query_stripped = strip_dash_suffix(query.title);

  const auto artist_parts = artist_name_parts(query.artist);
  const auto alt_artist_parts = artist_name_parts(query.alt_artist);

  // Wanted artist parts, in order, without repeats.
  std::vector<std::string> wanted_parts;
  for (const auto& a : query.artists)
    for (auto& p : artist_name_parts(a))
      if (std::find(wanted_parts.begin(), wanted_parts.end(), p) == wanted_parts.end())
        wanted_parts.push_back(std::move(p));

  std::vector<ScoredLyrics> items;
  for (auto& c : candidates) {
    // Only an instrumental item may come without words.
    if (!c.instrumental && !has_text(c.plainLyrics) && !has_text(c.syncedLyrics)) continue;

    const TagSet tags = title_tags(c.trackName, std::nullopt).tags;
    const auto cand_parts = part_tags(tags);
    double penalty = 0;
    // A wanted part must match exactly, while a part nobody asked for only costs 0.55.
    if (!query_parts.empty()) {
      if (cand_parts != query_parts) continue;
    } else if (!cand_parts.empty()) {
      penalty = 0.55;
    }
    // An unwanted version costs more than a missing one. A live candidate for a remix query pays
    // both, 0.45 + 0.3 = 0.75.
    for (std::string_view w : {"remix", "vip", "acoustic", "live"}) {
      const bool in_cand = tags.contains(std::string(w));
      const bool in_query = query.tags.contains(std::string(w));
      if (in_cand && !in_query) penalty += 0.45;
      if (in_query && !in_cand) penalty += 0.3;
    }

    // The title is compared twice, with its version words kept and with the dash suffix stripped.
    // The stripped form pays half the penalty here: a perfect match with an unwanted live tag
    // gives 1 - 0.225 = 0.775. The full penalty is still taken from the final score.
    const double s1 = title_similarity(clean_title(c.trackName, true), query.title);
    const double s2 =
        title_similarity(strip_dash_suffix(c.trackName), query_stripped) - 0.5 * penalty;
    const double title = std::isnan(s2) ? s1 : std::max(s1, s2);
    // Without an artist to confirm the match, the title alone has to reach 0.9.
    if (title < 0.65 || (query.artist.empty() && title < 0.9)) continue;

    // Neutral value that stays when the query names no artist at all.
    double artist = 0.5;
    if (!query.artist.empty() || !query.artists.empty()) {
      const std::string ca = clean_channel_name(c.artistName);
      const auto cand_artist_parts = artist_name_parts(ca);
      artist = title_similarity(query.artist, ca);
      if (!query.alt_artist.empty())
        artist = std::max(artist, title_similarity(query.alt_artist, ca));
      if (!wanted_parts.empty() && !cand_artist_parts.empty()) {
        for (const auto& w : wanted_parts)
          for (const auto& p : cand_artist_parts)
            artist = std::max(artist, 0.98 * title_similarity(w, p));
        // Name order does not matter: the same two names reversed give 1.0. If just one of two
        // names is equal, the loop above has already given at least 0.98.
        if (wanted_parts.size() >= 2 && cand_artist_parts.size() >= 2) {
          std::size_t matched = 0;
          for (const auto& w : wanted_parts)
            if (std::any_of(cand_artist_parts.begin(), cand_artist_parts.end(),
                            [&](const std::string& p) { return title_similarity(w, p) >= 0.88; }))
              ++matched;
          if (matched == wanted_parts.size() && matched == cand_artist_parts.size())
            artist = 1.0;
          else if (matched > 0)
            artist = std::max(artist, 0.85);
        }
      }
      if (!query.artist.empty()) {
        // With artist_from_title set, the names are compared afresh, because artist may have been
        // raised by alt_artist or artists. A weak match can still be saved by alt_artist, unless
        // that is a noise name.
        if (query.artist_from_title) {
          if (artist_similarity_parts(query.artist, artist_parts, c.artistName) < 0.65) {
            if (query.alt_artist.empty() || is_noise_name(query.alt_artist)) continue;
            if (artist_similarity_parts(query.alt_artist, alt_artist_parts, c.artistName) < 0.55) continue;
          }
        } else if (artist < 0.55) {
          continue;
        }
      }
    }

    std::vector<LrcLine> lines;
    if (c.syncedLyrics) {
      // The wanted duration goes before the candidate's own when deciding whether the track lasts
      // an hour or more.
      const double reference = duration_usable ? wanted : c.duration.value_or(0.0);
      const bool hour_flag = (duration_usable || c.duration.has_value()) && reference >= 3600;
      lines = parse_synced_lyrics(*c.syncedLyrics, hour_flag);
    }

    // The words are settled before any step can clear the lines, so a candidate whose times are
    // rejected still keeps its text.
    std::string plain;
    if (has_text(c.plainLyrics)) {
      plain = std::string(trim(*c.plainLyrics));
    } else {
      for (const auto& l : lines) {
        if (l.text.empty()) continue;
        if (!plain.empty()) plain += '\n';
        plain += l.text;
      }
    }

    if (!lines.empty()) {
      // Guards against timed lyrics that cover only a fraction of the words. Rows wholly in
      // brackets, such as "[Chorus]", do not count. With 20 real rows the bound is 9, so 8 timed
      // rows are dropped and 10 are kept.
      std::size_t real_rows = 0;
      for_each_row(plain, [&](std::string_view row) {
        const std::string_view t = trim(row);
        if (!t.empty() && !(t.starts_with('[') && t.ends_with(']'))) ++real_rows;
      });
      if (real_rows >= 8) {
        std::size_t sub_lines = 0;
        for (const auto& l : lines)
          for_each_row(l.text, [&](std::string_view row) {
            if (!trim(row).empty()) ++sub_lines;
          });
        if (static_cast<double>(real_rows) * 0.45 > static_cast<double>(sub_lines)) lines.clear();
      }
    }

    double fit = 0;
    bool strict = false;
    if (duration_usable) {
      const bool cand_usable = c.duration && *c.duration > 0;
      const double cd = cand_usable ? *c.duration : 0.0;
      if (!lines.empty() && cand_usable) {
        // A slowed upload of 250 s against a 200 s candidate gives 1.25, so a line at 60 s moves
        // to 75 s.
        const double ratio = wanted / cd;
        if ((query.tempo == TempoTag::Slowed && ratio >= 1.03 && ratio <= 2.1) ||
            (query.tempo == TempoTag::SpedUp && ratio >= 0.48 && ratio <= 0.97)) {
          stretch(lines, ratio);
          fit = 0.28;
        } else {
          const double diff = wanted - cd;
          if (std::abs(diff) <= 8) {
            // Falls evenly from 0.35 at equal lengths to 0 at 8 s apart; 4 s gives 0.175.
            fit = 0.35 * (1 - std::abs(diff) / 8);
          } else if (diff > 8 && diff <= 40 && query.tempo != TempoTag::Slowed) {
            // An upload longer by 8 to 40 s keeps its times at a lower fit: 24 s gives 0.06. One
            // shorter by more than 8 s has no such allowance.
            fit = 0.12 * (1 - (diff - 8) / 32);
          } else {
            lines.clear();
            strict = true;
          }
        }
      } else if (!lines.empty()) {
        // The candidate has no usable duration here, so the stretch factor comes from the stated
        // speed instead of a ratio.
        if (query.speed_percent && ((query.tempo == TempoTag::Slowed && slowed_window) ||
                                    (query.tempo == TempoTag::SpedUp && sped_window))) {
          stretch(lines, factor);
          fit = 0.25;
        } else {
          // The last line stands in for the missing duration: if it is at 180 s, wanted lengths
          // from 177 to 255 s are accepted.
          const double last = lines.back().time_sec;
          if (last > wanted + 3 || wanted > last + 75) {
            lines.clear();
            strict = true;
          }
        }
      } else if (cand_usable) {
        // With no times to misplace, a gap of 8 to 40 s costs only the fit.
        const double d = std::abs(wanted - cd);
        if (d <= 8)
          fit = 0.2 * (1 - d / 8);
        else if (d > 40 && query.tempo == TempoTag::Normal)
          strict = true;
      }
    }
    // A duration that contradicts the candidate is forgiven only for a strong title and, where an
    // artist is given, a strong artist.
    if (strict && (title < 0.9 || (!query.artist.empty() && artist < 0.75))) continue;

    // Timed text that passed has_text may still parse to no lines, so emptiness is tested again.
    if (!c.instrumental && trim(plain).empty() && lines.empty()) continue;

    const double bonus = lines.empty() ? 0.0 : 1.1;
    const double score = fit + ((title + artist) + bonus) - penalty;
    // Passing each gate barely is not enough: title 0.65 and artist 0.55 without timed lines or
    // fit add up to 1.2.
    if (score < 1.25) continue;

    // Must be built before plain and lines are moved into the item.
    std::string key = duplicate_key(!lines.empty(), lines.size(), plain);
    items.push_back(
        {Lyrics{std::move(plain), std::move(lines), c.instrumental}, std::move(key), score});
  }

  // Stable, so candidates with equal scores keep their incoming order.
  std::stable_sort(items.begin(), items.end(),
                   [](const ScoredLyrics& a, const ScoredLyrics& b) { return a.score > b.score; });
  std::vector<ScoredLyrics> out;
  out.reserve(items.size());
  std::unordered_set<std::string> seen;
  for (auto& item : items)
    if (seen.insert(item.key).second) out.push_back(std::move(item));
  return out;
}

}  // namespace zevo::core::lyrics
