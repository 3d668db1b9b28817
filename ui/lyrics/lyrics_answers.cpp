/*
 * Turns the raw answers of the lyrics services into cleaned text, timed lines or scored
 * candidates. An LRCLIB item is parsed, scaled to the track's length and scored on title, artist,
 * version and length, and what passes lands in the lookup's candidate list, with the ids read so
 * far guarding against repeats. The other readers stand alone: they strip notices, page furniture
 * and markup, and return nothing when too little text is left. A JSON value of the wrong type
 * throws std::invalid_argument in the strict readers, so one odd item ends that read instead of
 * being half used.
 */
#include "ui/lyrics/lyrics_answers.h"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "ui/common/matching/text_match.h"
#include "ui/common/matching/text_regex.h"
#include "ui/lyrics/lrc_parser.h"
#include "ui/lyrics/lyrics_values.h"
#include "ui/service/outside_hosts.h"

namespace zevo::ui {
namespace {

using nlohmann::json;

// Empty pieces are kept: "a", an empty line and "b" give three pieces, and an empty string gives
// one empty piece. joinLines therefore restores text split at '\n' exactly, blank lines between
// verses included.
std::vector<std::string> splitAt(const std::string& s, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    const size_t i = s.find(sep, start);
    out.push_back(s.substr(start, i == std::string::npos ? std::string::npos : i - start));
    if (i == std::string::npos) return out;
    start = i + 1;
  }
}

// "\r\n" and a lone '\r' each become one '\n', so "a\r\nb\rc" splits into three lines with no
// blank one between.
std::string unixLines(std::string s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r') {
      out += '\n';
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::string joinLines(const std::vector<std::string>& lines) {
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) out += '\n';
    out += lines[i];
  }
  return out;
}

std::string rtrim(std::string s) {
  while (!s.empty() &&
         (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
    s.pop_back();
  return s;
}

bool hasTag(const std::vector<std::string>& tags, const std::string& t) {
  return std::find(tags.begin(), tags.end(), t) != tags.end();
}

// A string member: "" when absent or null; throws when of another type.
std::string strictString(const json& o, const char* key) {
  auto it = o.find(key);
  if (it == o.end() || it->is_null()) return {};
  if (!it->is_string())
    throw std::invalid_argument(std::string("lyrics item: \"") + key + "\" is not text");
  return trimText(it->get<std::string>());
}

// Same contract as strictString: absent or null gives none, so a missing number stays distinct
// from 0, and another type throws.
std::optional<double> strictNumber(const json& o, const char* key) {
  auto it = o.find(key);
  if (it == o.end() || it->is_null()) return std::nullopt;
  if (!it->is_number())
    throw std::invalid_argument(std::string("lyrics item: \"") + key + "\" is not a number");
  return it->get<double>();
}

std::string appendCodePoint(gunichar c) {
  // g_unichar_to_utf8 writes at most six bytes and no terminator, hence the explicit length below.
  char buf[8];
  const int n = g_unichar_to_utf8(c, buf);
  return std::string(buf, size_t(n));
}

}  // namespace

// Both lengths are in seconds. A length that is unknown, zero or negative on either side gives 0,
// so missing data neither helps nor hurts a candidate.
double durationFitBonus(std::optional<double> d, CatalogSpeedHint hint, double D) {
  if (!(D > 0) || !d || !(*d > 0)) return 0;
  const double r = D / *d;
  // This has to come before the plain gap steps. A sped-up track of 150 s against an entry of 200
  // s has r = 0.75 and earns 0.14, where its 50 s gap would otherwise cost 0.5.
  if ((hint == CatalogSpeedHint::spedUp && r >= 0.48 && r <= 0.97) ||
      (hint == CatalogSpeedHint::slowed && r >= 1.03 && r <= 2.1))
    return 0.14;
  const double e = std::abs(D - *d);
  if (e <= 3) return 0.22;
  if (e <= 8) return 0.14;
  // The gap is judged unevenly: a 200 s track against a 170 s entry gets 0, but a 170 s track
  // against a 200 s entry gets -0.25.
  if (D > *d && D - *d <= 40 && hint != CatalogSpeedHint::slowed) return 0;
  if (e <= 20) return -0.1;
  if (e <= 45) return -0.25;
  return -0.5;
}

// None is a hard refusal, given when the identity names parts and the candidate's set of parts
// differs. Otherwise the result is a sum to subtract from the score, 0 when the versions agree.
std::optional<double> versionMismatchPenalty(const std::vector<std::string>& identityTags,
                                             const std::string& candidateTitle) {
  const std::vector<std::string> tags = versionTags(candidateTitle);
  auto parts = [](const std::vector<std::string>& ts) {
    std::vector<std::string> p;
    for (const auto& t : ts)
      if (t.rfind("part:", 0) == 0) p.push_back(t);
    // Sorted, so that the order in which a title names its parts does not matter to the
    // comparison.
    std::sort(p.begin(), p.end());
    std::string joined;
    for (size_t i = 0; i < p.size(); ++i) joined += (i ? "," : "") + p[i];
    return std::pair(p.empty(), joined);
  };
  const auto [iEmpty, iJoined] = parts(identityTags);
  const auto [cEmpty, cJoined] = parts(tags);
  if (!iEmpty && iJoined != cJoined) return std::nullopt;
  // A part named only by the candidate costs 0.55, just under the 0.6 at which
  // scoreLyricsCandidate refuses. Such a candidate survives only if no tag below differs as well.
  double p = (iEmpty && !cEmpty) ? 0.55 : 0;
  // A tag missing from the candidate costs less than an extra one. One difference is tolerated,
  // but a live track against an acoustic entry adds 0.3 + 0.45 = 0.75 and is refused.
  for (const char* t : {"remix", "vip", "acoustic", "live"}) {
    const bool mine = hasTag(identityTags, t), theirs = hasTag(tags, t);
    if (mine && !theirs) p += 0.3;
    if (theirs && !mine) p += 0.45;
  }
  return p;
}

std::optional<double> scoreLyricsCandidate(const std::string& artist,
                                           std::optional<double> duration, const std::string& title,
                                           bool synced, bool instrumental,
                                           const TrackIdentity& identity, double trackDuration) {
  // The second pair of cleanings is weighted 0.96, so it can lift a title the first pair compares
  // badly but cannot beat an equal similarity there.
  const double t = std::max(
      titleSimilarity(cleanTitle(title), identity.title),
      0.96 * titleSimilarity(cleanTitleForMatch(title), cleanTitleForMatch(identity.title)));
  if (t < 0.62) return std::nullopt;
  // Without an identity artist the artist check is skipped and a stays 0, so those candidates
  // forgo the 0.35 share.
  double a = 0;
  if (!identity.artist.empty()) {
    a = identity.artistScore(artist);
    if (!identity.artistMatches(artist, a)) return std::nullopt;
  }
  const std::optional<double> p = versionMismatchPenalty(identity.tags, title);
  if (!p || *p >= 0.6) return std::nullopt;
  // With perfect title and artist, no penalty, a length within 3 s and timed lines this gives 0.65
  // + 0.35 + 0.22 + 0.35 = 1.57. The sum is not clamped, so it may pass 1 or drop below 0.
  double s =
      0.65 * t + 0.35 * a - *p + durationFitBonus(duration, identity.speedHint, trackDuration);
  if (synced)
    s += 0.35;
  else if (instrumental)
    s += 0.25;
  return s;
}

void LrclibLookup::readItem(const json& item, bool exact) {
  if (!item.is_object()) return;
  // The id is recorded before the rest is read, so an item refused further down, or one that
  // throws, is not tried again when the same id returns. Items without an id are not checked for
  // repeats.
  if (auto id = strictNumber(item, "id")) {
    const long long n = static_cast<long long>(*id);
    if (!seen.insert(n).second) return;
  }
  std::string title = strictString(item, "trackName");
  std::string artist = strictString(item, "artistName");
  const std::optional<double> duration = strictNumber(item, "duration");
  auto inst = item.find("instrumental");
  const bool instrumental = inst != item.end() && inst->is_boolean() && inst->get<bool>();
  const std::string synced = strictString(item, "syncedLyrics");
  const std::string plain = strictString(item, "plainLyrics");
  if (!instrumental && synced.empty() && plain.empty()) return;
  const double D = track.duration_sec;
  std::optional<LyricsResult> result;
  if (!synced.empty()) {
    // Timed text is preferred. A track length of 0 or less is passed on as unknown, and text that
    // does not parse leaves result unset, so that the fallback below can use the other members.
    if (auto parsed = parseLrc(synced, D > 0 ? std::optional(D) : std::nullopt);
        parsed && !parsed->isEmpty()) {
      result = *parsed;
      if (!plain.empty()) result->plain = plain;
      if (duration) result->duration = duration;
      result->source = "lrclib";
    }
  }
  // The instrumental flag goes before plain text here, so a flagged item loses any plain text it
  // carries.
  if (!result) {
    if (instrumental)
      result = LyricsResult{"", {}, true, duration, std::string("lrclib"), false, false};
    else if (!plain.empty())
      result = LyricsResult{plain, {}, false, duration, std::string("lrclib"), false, false};
    else
      return;
  }
  if (result->isEmpty()) return;
  LyricsResult scaled = scaleLyricsToDuration(*result, track);
  if (scaled.isEmpty()) return;
  // Read after scaling, so the bonus for timed lines goes only to a candidate that still has them.
  const bool hasLines = !scaled.synced.empty();
  // An exact answer is not dropped when the scorer refuses it. Missing names are filled from the
  // identity, and a refusal falls back to 1.05 with timed lines or 0.8 without; the added 0.08
  // makes these 1.13 and 0.88 and puts an exact answer ahead of an equal search result.
  if (exact) {
    if (title.empty()) title = identity.title;
    if (artist.empty()) artist = identity.artist;
    auto s =
        scoreLyricsCandidate(artist, duration, title, hasLines, scaled.instrumental, identity, D);
    candidates.push_back({"lrclib", std::move(scaled), s.value_or(hasLines ? 1.05 : 0.8) + 0.08});
    return;
  }
  auto s =
      scoreLyricsCandidate(artist, duration, title, hasLines, scaled.instrumental, identity, D);
  if (!s) return;
  candidates.push_back({"lrclib", std::move(scaled), *s});
}

std::optional<std::string> cleanMusixmatchBody(const std::string& input) {
  const std::string text = unixLines(input);
  // Either mark means the body may be only an excerpt. It is looked for in the whole text first,
  // because the loop below stops at the notice and drops it.
  const bool preview = text.find("NOT for Commercial use") != std::string::npos ||
                       text.find("*******") != std::string::npos;
  static const TextRegex tracking(R"(^\(\d{8,}\)$)");
  std::vector<std::string> kept;
  for (const auto& line : splitAt(text, '\n')) {
    const std::string t = trimText(line);
    // Everything from the notice on is dropped, not just its own line.
    if (t.find("NOT for Commercial use") != std::string::npos || t.rfind("*******", 0) == 0) break;
    // Removes a line that is nothing but a bracketed number of eight or more digits; "(1999)"
    // stays, as it could be sung.
    if (tracking.matches(t)) continue;
    kept.push_back(rtrim(line));
  }
  while (!kept.empty() && trimText(kept.front()).empty()) kept.erase(kept.begin());
  while (!kept.empty() && trimText(kept.back()).empty()) kept.pop_back();
  const auto nonBlank =
      std::count_if(kept.begin(), kept.end(), [](const auto& l) { return !trimText(l).empty(); });
  // A marked body is kept only with at least 12 non-blank lines; an unmarked one has just the
  // length test below to pass.
  if (preview && nonBlank < 12) return std::nullopt;
  std::string out = trimText(joinLines(kept));
  // Counted in code points, not bytes, so the limit of 20 is the same for Cyrillic and Latin text.
  if (g_utf8_strlen(out.c_str(), gssize(out.size())) < 20) return std::nullopt;
  return out;
}

// The hint is judged whatever the status is, so a 200 with "captcha" in its hint is a refusal too.
bool isMusixmatchRefusal(int status, const std::optional<std::string>& hint) {
  if (status == 401 || status == 402 || status == 403 || status == 429) return true;
  const std::string h = lowerText(hint.value_or(""));
  return h.find("captcha") != std::string::npos || h.find("unauthorized") != std::string::npos;
}

// Depth-first, and the first match wins. A node's own browseEndpoint is tried before its children,
// and object members are visited in key order, not in the order of the answer.
std::optional<std::string> findYtmLyricsBrowseId(const json& node) {
  if (node.is_object()) {
    auto be = node.find("browseEndpoint");
    if (be != node.end() && be->is_object()) {
      auto id = be->find("browseId");
      if (id != be->end() && id->is_string() && id->get<std::string>().rfind("MPLY", 0) == 0)
        return id->get<std::string>();
    }
    for (const auto& v : node)
      if (auto found = findYtmLyricsBrowseId(v)) return found;
  } else if (node.is_array()) {
    for (const auto& v : node)
      if (auto found = findYtmLyricsBrowseId(v)) return found;
  }
  return std::nullopt;
}

namespace {

// Gathers timed lines and plain descriptions in one walk and goes on below a match, so several
// shelves can add to the same lists. The caller chooses between them.
void walkYtm(const json& node, std::vector<core::LrcLine>& lines,
             std::vector<std::string>& plains) {
  if (node.is_object()) {
    auto timed = node.find("timedLyricsData");
    if (timed != node.end() && timed->is_array()) {
      for (const auto& item : *timed) {
        if (!item.is_object()) continue;
        auto cue = item.find("cueRange");
        if (cue == item.end() || !cue->is_object()) continue;
        auto lyric = item.find("lyricLine");
        std::string text;
        if (lyric != item.end() && !lyric->is_null()) {
          if (!lyric->is_string()) throw std::invalid_argument("ytm: lyricLine is not text");
          text = trimText(lyric->get<std::string>());
        }
        auto st = cue->find("startTimeMilliseconds");
        if (st == cue->end()) continue;
        std::optional<double> start;
        if (st->is_number()) {
          start = st->get<double>();
        } else {
          // The time may come as text: "12340" becomes 12.34 s. The whole string must be one
          // finite number, so "12s" or an empty string skips the line. g_ascii_strtod reads it the
          // same way in any locale.
          const std::string s = st->is_string() ? st->get<std::string>() : st->dump();
          char* end = nullptr;
          const double v = g_ascii_strtod(s.c_str(), &end);
          if (end && end != s.c_str() && *end == '\0' && std::isfinite(v)) start = v;
        }
        if (!start || *start < 0) continue;
        lines.push_back({std::round(*start) / 1000.0, text});
      }
    }
    auto shelf = node.find("musicDescriptionShelfRenderer");
    if (shelf != node.end() && shelf->is_object()) {
      auto desc = shelf->find("description");
      if (desc != shelf->end() && desc->is_object()) {
        auto runs = desc->find("runs");
        if (runs != desc->end() && runs->is_array()) {
          std::string all;
          // Runs are joined with nothing between them, so line breaks must already be in their
          // text.
          for (const auto& r : *runs)
            if (r.is_object())
              if (auto t = r.find("text"); t != r.end() && t->is_string())
                all += t->get<std::string>();
          all = trimText(all);
          if (!all.empty()) plains.push_back(all);
        }
      }
    }
    for (const auto& v : node) walkYtm(v, lines, plains);
  } else if (node.is_array()) {
    for (const auto& v : node) walkYtm(v, lines, plains);
  }
}

}  // namespace

std::optional<LyricsResult> ytmLyricsFromBrowse(const json& answer) {
  std::vector<core::LrcLine> lines;
  std::vector<std::string> plains;
  walkYtm(answer, lines, plains);
  if (!lines.empty()) {
    lines = normalizeSyncedLines(std::move(lines));
    std::vector<std::string> texts;
    for (const auto& l : lines)
      if (std::string t = trimText(l.text); !t.empty()) texts.push_back(t);
    // Timed lines that are all blank are not an answer, and the plain description gets its turn.
    // Blank lines stay out of the plain text but are not filtered from the timed ones.
    if (!texts.empty())
      return LyricsResult{joinLines(texts),   lines, false, std::nullopt,
                          std::string("ytm"), false, true};
  }
  if (!plains.empty()) {
    std::vector<std::string> ls = splitAt(unixLines(plains.front()), '\n');
    // Peels blank lines and source credits off the end only, stopping at the first other line; a
    // similar line inside the lyrics stays.
    while (!ls.empty()) {
      const std::string t = lowerText(trimText(ls.back()));
      if (t.empty() || t.rfind("source:", 0) == 0 || t.rfind("источник:", 0) == 0)
        ls.pop_back();
      else
        break;
    }
    std::string text = trimText(joinLines(ls));
    if (g_utf8_strlen(text.c_str(), gssize(text.size())) >= 20)
      return LyricsResult{text, {}, false, std::nullopt, std::string("ytm"), false, false};
  }
  return std::nullopt;
}

// Accepts hits grouped in sections as well as a flat list, and appends both, so one song can
// appear twice in the result.
std::vector<json> geniusSongHits(const json& answer) {
  std::vector<json> out;
  if (!answer.is_object()) return out;
  auto response = answer.find("response");
  if (response == answer.end() || !response->is_object()) return out;
  auto sections = response->find("sections");
  if (sections != response->end() && sections->is_array()) {
    for (const auto& sec : *sections) {
      if (!sec.is_object()) continue;
      std::string type;
      if (auto t = sec.find("type"); t != sec.end() && !t->is_null()) {
        if (!t->is_string()) throw std::invalid_argument("genius: section type is not text");
        type = lowerText(t->get<std::string>());
      }
      // A section with no type, or a null one, is still read. A hit inside it is stricter: a type
      // that is present must be the string "song".
      if (!type.empty() && type != "song" && type != "top_hit") continue;
      auto hits = sec.find("hits");
      if (hits == sec.end() || !hits->is_array()) continue;
      for (const auto& hit : *hits) {
        if (!hit.is_object()) continue;
        if (auto t = hit.find("type");
            t != hit.end() && !(t->is_string() && t->get<std::string>() == "song"))
          continue;
        if (auto r = hit.find("result"); r != hit.end() && r->is_object()) out.push_back(*r);
      }
    }
  }
  auto hits = response->find("hits");
  if (hits != response->end() && hits->is_array())
    for (const auto& hit : *hits)
      if (hit.is_object())
        if (auto r = hit.find("result"); r != hit.end() && r->is_object()) out.push_back(*r);
  return out;
}

bool isGeniusSongUrl(const std::string& url) {
  auto parts = parseUrlParts(url);
  if (!parts || parts->scheme != "https") return false;
  auto base = parseUrlParts(outsideBase(OutsideSite::genius));
  const std::string domain = base ? base->host : "genius.com";
  // Matches the configured site's domain, or its exact host; genius.com stands in when the
  // configured base does not parse. The scheme must be https whatever the base uses.
  return hostBelongsTo(parts->host, domain) || (base && base->host == parts->host);
}

bool isGeniusTranslationArtist(const std::string& name) {
  const std::string n = lowerText(trimText(name));
  if (n.empty()) return false;
  // Entries must be in lower case, since they are looked up in the lowered name. A match anywhere
  // in the name counts.
  static const char* const accounts[] = {"genius english translations",
                                         "genius romanizations",
                                         "genius translations",
                                         "genius russian translations",
                                         "genius tr",
                                         "genius brasil",
                                         "genius france",
                                         "genius deutschland",
                                         "genius italia",
                                         "genius polska",
                                         "genius japan",
                                         "genius korea",
                                         "genius türkçe",
                                         "genius espana",
                                         "genius español"};
  for (const char* a : accounts)
    if (n.find(a) != std::string::npos) return true;
  // Catches languages outside the list, such as "Genius Dutch Translations".
  if (n.rfind("genius ", 0) == 0)
    return n.find("translation") != std::string::npos ||
           n.find("romanization") != std::string::npos;
  return false;
}

std::string decodeHtmlEntities(const std::string& text) {
  static const TextRegex ref(R"(&(#x[0-9a-fA-F]+|#\d+|[a-zA-Z]+);)");
  std::string out;
  size_t pos = 0;
  for (const auto& m : ref.findAll(text)) {
    // Decoded text is never scanned again, so "&amp;lt;" becomes "&lt;" and not "<".
    out.append(text, pos, m.begin - pos);
    const std::string name(*m.groups[1]);
    std::optional<std::string> rep;
    static const std::pair<const char*, const char*> names[] = {
        {"amp", "&"},   {"quot", "\""}, {"ldquo", "\""}, {"rdquo", "\""}, {"apos", "'"},
        {"rsquo", "'"}, {"lsquo", "'"}, {"lt", "<"},     {"gt", ">"},     {"nbsp", " "},
        {"ndash", "–"}, {"mdash", "—"}, {"hellip", "…"}};
    if (name[0] == '#') {
      const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
      const std::string digits = name.substr(hex ? 2 : 1);
      // The cap keeps std::stoul from throwing: eight hex digits reach at most 0xFFFFFFFF. Longer
      // references stay as written, even when padded with zeros.
      if (digits.size() <= 8) {
        const unsigned long v = std::stoul(digits, nullptr, hex ? 16 : 10);
        // Surrogates are no characters: they stay as written, so the
        // output is always valid UTF-8.
        if (v >= 1 && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF))
          rep = appendCodePoint(gunichar(v));
      }
    } else {
      for (const auto& [n, r] : names)
        if (name == n) rep = r;
    }
    out += rep ? *rep : text.substr(m.begin, m.end - m.begin);
    pos = m.end;
  }
  out.append(text, pos, std::string::npos);
  return out;
}

// Collects the text of each lyrics container, turns markup into line breaks, then filters the
// lines. Divs are counted by hand because a pattern alone cannot find the end of nested ones.
std::optional<std::string> extractGeniusLyrics(const std::string& html) {
  static const TextRegex container(R"(<div\b[^>]*data-lyrics-container\s*=\s*"true"[^>]*>)",
                                   TextRegex::caseless);
  static const TextRegex divTag(R"(<(/?)div\b([^>]*)>)", TextRegex::caseless);
  static const TextRegex br(R"(<br\s*/?>)", TextRegex::caseless);
  static const TextRegex closing(R"(</(p|div|li|h[1-6])>)", TextRegex::caseless);
  static const TextRegex anyTag(R"(<[^>]+>)");
  static const TextRegex contributors(R"(^\d+\s+Contributors\b)", TextRegex::caseless);
  static const TextRegex embed(R"(\d*Embed$)");
  std::vector<std::string> blocks;
  size_t from = 0;
  while (auto c = container.find(html, from)) {
    size_t pos = c->end;
    // depth starts at 1 for the container's own div and reaches 0 at its end. excluded is the
    // nesting inside a part marked as not selectable; text is copied only while it is 0.
    // "A<div>B</div>C</div>" yields "AB", a line break and "C".
    int depth = 1, excluded = 0;
    std::string block;
    bool closed = false;
    while (auto tag = divTag.find(html, pos)) {
      if (excluded == 0) block.append(html, pos, tag->begin - pos);
      const bool isClose = !tag->groups[1]->empty();
      if (isClose) {
        if (excluded > 0)
          --excluded;
        else if (depth >= 2)
          block += '\n';
        // depth also moves inside an excluded part; otherwise the closing tags there would end the
        // container too early.
        --depth;
      } else {
        const std::string attrs = lowerText(*tag->groups[2]);
        if (excluded > 0)
          ++excluded;
        else if (attrs.find("data-exclude-from-selection=\"true\"") != std::string::npos ||
                 attrs.find("data-exclude-from-selection='true'") != std::string::npos)
          excluded = 1;
        ++depth;
      }
      pos = tag->end;
      if (depth == 0) {
        closed = true;
        break;
      }
    }
    // The page ended inside the container: the remaining text is still used, unless it belongs to
    // an excluded part.
    if (!closed && excluded == 0) block.append(html, pos, std::string::npos);
    // The order matters. Breaks become newlines before the other tags are stripped, and references
    // are decoded last, so "&lt;i&gt;" stays as the text "<i>" instead of vanishing as a tag.
    std::string b = br.replaceAll(block, "\n");
    b = closing.replaceAll(b, "\n");
    b = anyTag.replaceAll(b, "");
    if (b.find('&') != std::string::npos) b = decodeHtmlEntities(b);
    b = trimText(b);
    if (!b.empty()) blocks.push_back(b);
    // Needed to end the loop: from has not moved, so the next search would find this same
    // container again.
    if (!closed) break;
    from = pos;
  }
  if (blocks.empty()) return std::nullopt;
  std::vector<std::string> out;
  // Counts the kept non-blank lines. The header filters apply only while it is below 3, so a later
  // lyric line that reads "translations" survives.
  int k = 0;
  for (std::string line : splitAt(unixLines(joinLines(blocks)), '\n')) {
    // These two bytes are the UTF-8 no-break space; it is replaced before trimming and before the
    // comparisons with fixed phrases.
    for (size_t i; (i = line.find("\xC2\xA0")) != std::string::npos;) line.replace(i, 2, " ");
    line = trimText(line);
    if (line.empty()) {
      // A run of blank lines shrinks to one, and none is put before the first text.
      if (!out.empty() && !out.back().empty()) out.push_back("");
      continue;
    }
    const std::string low = lowerText(line);
    if (k < 3 && (contributors.find(line) || low == "translations" || low == "read more" ||
                  (low.size() >= 7 && low.compare(low.size() - 7, 7, " lyrics") == 0)))
      continue;
    if (low == "you might also like" || low == "see live" ||
        low.rfind("get tickets as low as", 0) == 0)
      continue;
    // Page text can be glued to the last word: "goodbye12Embed" becomes "goodbye", and a line of
    // only "Embed" disappears.
    line = trimText(embed.replaceFirst(line, ""));
    if (line.empty()) continue;
    out.push_back(line);
    ++k;
  }
  while (!out.empty() && out.back().empty()) out.pop_back();
  // Fewer than 3 or more than 180 text lines is not accepted as a song's lyrics; blank lines do
  // not count.
  if (k < 3 || k > 180) return std::nullopt;
  std::string text = trimText(joinLines(out));
  if (g_utf8_strlen(text.c_str(), gssize(text.size())) < 20) return std::nullopt;
  return text;
}

}  // namespace zevo::ui
