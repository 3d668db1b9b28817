/*
 * Works out artist and title from a player's title and artist field, where the latter may be just
 * a channel name. Tags and tempo are read from the untouched title first, because cleaning may
 * remove the words they come from. The title is then split at a spaced separator, next at a long
 * dash without spaces, and last at a plain hyphen; the first split that holds decides. If none
 * does, the whole title is kept and the cleaned channel name becomes the artist.
 */
#include "core/components/lyrics/normalize.h"

#include <span>

#include "core/components/lyrics/compare.h"
#include "core/components/lyrics/text.h"
#include "core/components/lyrics/version.h"

namespace zevo::core::lyrics {

namespace {

// Compared with the last word before a dash after lower-casing and yo_to_e, so new entries must be
// written in that folded form. One-letter entries matter only after another word, as in "The
// G-Unit", since a side with a single letter is already refused.
constexpr std::string_view kCompoundPrefixes[] = {
    "lo",   "hi",  "sci", "non", "anti", "pre", "post", "re",    "co",     "ex",         "de", "un",
    "self", "all", "one", "two", "sub",  "mid", "hip",  "k",     "j",      "g",          "x",  "e",
    "по",   "из",  "во",  "ко",  "не",   "пол", "экс",  "санкт", "ростов", "комсомольск"};
// Compared with the first word after the dash, in the same folded form: "как-то" stays one word
// because of "то".
constexpr std::string_view kCompoundEndings[] = {
    "с",   "fi",  "up",  "in", "on", "by", "pop",  "hop",  "out",   "off",
    "ray", "men", "man", "то", "ка", "де", "либо", "таки", "нибудь"};

bool ascii_digits_only(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Words separated by white space.
std::vector<std::string_view> space_words(std::string_view s) {
  std::vector<std::string_view> words;
  std::size_t start = std::string_view::npos;
  // Steps by whole code points, so white space of several bytes also separates words. A start of
  // npos means that no word is open.
  for (std::size_t i = 0; i < s.size();) {
    auto ch = utf8_at(s, i);
    if (is_white_space(ch.cp)) {
      if (start != std::string_view::npos) words.push_back(s.substr(start, i - start));
      start = std::string_view::npos;
    } else if (start == std::string_view::npos) {
      start = i;
    }
    i += ch.len;
  }
  if (start != std::string_view::npos) words.push_back(s.substr(start));
  return words;
}

bool starts_with_white_space(std::string_view s) {
  return !s.empty() && is_white_space(utf8_at(s, 0).cp);
}

// Drops a leading track number: "01. Song", "#3) Song", "07 - Song".
std::string_view strip_track_number(std::string_view title) {
  std::string_view u = trim_start(title);
  if (u.empty()) return title;
  if (u.starts_with('#')) {
    u.remove_prefix(1);
    if (u.empty()) return title;
  }
  std::size_t digits = 0;
  while (digits < u.size() && u[digits] >= '0' && u[digits] <= '9') ++digits;
  // Three digits or more are taken as part of the name, so "1999 - Song" stays whole. Each refusal
  // returns the title exactly as given, leading space included.
  if (digits != 1 && digits != 2) return title;
  std::string_view rest = u.substr(digits);
  // The white space after the mark is required, so "1.5 Song" is not cut. At least two letters or
  // digits must remain: "01. X" stays as it is.
  if ((rest.starts_with(')') || rest.starts_with('.')) && starts_with_white_space(rest.substr(1))) {
    const std::string_view r = trim_start(rest.substr(1));
    return alnum_count(r) >= 2 ? r : title;
  }
  // A number followed only by a space is kept, as in "99 Songs"; a dash with white space on both
  // sides must follow.
  if (starts_with_white_space(rest)) {
    const std::string_view r = trim_start(rest);
    for (std::string_view dash : {"-", "\u2013", "\u2014"}) {
      if (!r.starts_with(dash) || !starts_with_white_space(r.substr(dash.size()))) continue;
      const std::string_view r2 = trim_start(r.substr(dash.size()));
      return alnum_count(r2) >= 2 ? r2 : title;
    }
  }
  return title;
}

constexpr std::string_view kAroundPrefix[] = {"-", "\u2013", "\u2014", "|", "/", ":", " "};

// Repeats until a pass removes nothing, because one removal can expose another mark: "- | Song"
// becomes "| Song", then "Song". Entries must not be empty, or the loop would never end.
std::string_view strip_both(std::string_view s, std::span<const std::string_view> chars) {
  for (bool again = true; again && !s.empty();) {
    again = false;
    for (auto c : chars) {
      if (s.starts_with(c)) {
        s.remove_prefix(c.size());
        again = true;
      }
      if (s.ends_with(c)) {
        s.remove_suffix(c.size());
        again = true;
      }
    }
  }
  return s;
}

}  // namespace

bool dash_split_plausible(std::string_view left, std::string_view right) {
  const std::string_view l = trim(left);
  const std::string_view r = trim(right);
  if (alnum_count(l) < 2 || alnum_count(r) < 2) return false;
  // A side made only of digits belongs to the name: "Area-51" is not split.
  if (ascii_digits_only(l) || ascii_digits_only(r)) return false;
  // The word lists are views into these two strings, which must therefore stay alive as named
  // locals.
  const std::string ll = yo_to_e(to_lower(l));
  const std::string lr = yo_to_e(to_lower(r));
  const auto lw = space_words(ll);
  const auto rw = space_words(lr);
  if (!lw.empty() && in(kCompoundPrefixes, lw.back())) return false;
  if (!rw.empty() && in(kCompoundEndings, rw.front())) return false;
  return true;
}

LyricsQuery lyrics_query_variants(std::string_view title,
                                  const std::optional<std::string>& artist) {
  LyricsQuery q;
  TitleTags traits = title_tags(title, artist);
  q.tags = std::move(traits.tags);
  q.speed_percent = traits.speed_percent;
  q.tempo = traits.tempo;

  const std::string channel = clean_channel_name(artist ? std::string_view(*artist) : "");
  const std::string alt = clean_title(channel, true);
  const std::string_view t = strip_track_number(title);

  // Fills the query from a split. The artist is listed both as written and cleaned, and the two
  // may be equal; a channel name that is not noise follows as a further variant.
  auto title_split = [&](std::string left, std::string right, std::string_view raw, bool hyphen) {
    q.artist = std::move(left);
    q.title = std::move(right);
    q.alt_artist = alt;
    q.artists = {std::string(raw), q.artist};
    if (!hyphen && !channel.empty() && !is_noise_name(channel)) q.artists.push_back(channel);
    q.artist_from_title = true;
  };

  // Separators are tried in this order, not by position: "A | B - C" splits at " - ". Only the
  // first occurrence of each counts, and a refused one passes on to the next separator.
  for (std::string_view sep : {" - ", " \u2013 ", " \u2014 ", " | "}) {
    const std::size_t at = t.find(sep);
    if (at == std::string_view::npos) continue;
    const std::string_view after = t.substr(at + sep.size());
    if (is_version_suffix(after)) continue;
    std::string left = clean_title(t.substr(0, at), true);
    std::string right = clean_title(after, true);
    if (left.empty() || right.empty()) continue;
    title_split(std::move(left), std::move(right), t.substr(0, at), false);
    return q;
  }

  // Without spaces a dash may belong to a word, so this split must also pass dash_split_plausible.
  auto bare = [&](std::string_view dash, bool hyphen) {
    const std::size_t at = t.find(dash);
    if (at == std::string_view::npos) return false;
    const std::string_view before = t.substr(0, at);
    const std::string_view after = t.substr(at + dash.size());
    if (is_version_suffix(after) || !dash_split_plausible(before, after)) return false;
    std::string left = clean_title(before, true);
    std::string right = clean_title(after, true);
    if (left.empty() || right.empty()) return false;
    title_split(std::move(left), std::move(right), before, hyphen);
    return true;
  };
  if (bare("\u2014", false) || bare("\u2013", false)) return q;
  // A hyphen is the weakest sign of a split, so it is tried only when the channel name is no use
  // as an artist.
  if (is_noise_name(channel) && bare("-", true)) return q;

  q.title = clean_title(t, true);
  if (!alt.empty()) {
    // Drops a leading channel name: "Artist: Song" from "Artist" becomes "Song". The next
    // character must not be alphanumeric, so "Art" does not cut "Artist", and a title that is only
    // the name is kept.
    const LoweredText lt = lowercase_with_offsets(q.title);
    const std::string la = to_lower(alt);
    if (lt.text.size() > la.size() && lt.text.starts_with(la) &&
        !is_alphanumeric(utf8_at(lt.text, la.size()).cp) &&
        !trim(std::string_view(lt.text).substr(la.size())).empty()) {
      // Lower-casing can change the byte length, so the cut is mapped back to the original title.
      const std::size_t orig = lt.original_offset(la.size());
      if (orig != std::string_view::npos) {
        const std::string_view p =
            strip_both(trim(std::string_view(q.title).substr(orig)), kAroundPrefix);
        // p is a view into q.title, so the new string is built before the assignment replaces that
        // text.
        if (!p.empty()) q.title = std::string(p);
      }
    }
  }
  q.artist = alt;
  if (!channel.empty()) q.artists.push_back(channel);
  if (!alt.empty()) q.artists.push_back(alt);
  q.alt_artist = alt;
  q.artist_from_title = false;
  return q;
}

std::pair<std::string, std::string> normalize_title_artist(
    std::string_view title, const std::optional<std::string>& artist) {
  LyricsQuery q = lyrics_query_variants(title, artist);
  return {std::move(q.artist), std::move(q.title)};
}

}  // namespace zevo::core::lyrics
