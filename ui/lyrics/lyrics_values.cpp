/*
 * Turns lyrics data into what the views can use: a readable source name, a result made from the
 * engine's record, and synced lines fitted to the playing length. Fitting tries a speed factor
 * named in the title or artist, then the ratio of the two lengths, and last a plain comparison
 * that keeps or drops the lines. The arguments are left untouched and new values returned. The
 * aligned and speedScaled flags mark fitted times.
 */
#include "ui/lyrics/lyrics_values.h"

#include <cmath>

#include "ui/base/i18n/translate.h"
#include "ui/common/matching/text_match.h"

namespace zevo::ui {

std::optional<std::string> lyricsSourceName(const std::optional<std::string>& id) {
  if (!id) return std::nullopt;
  const std::string trimmed = trimText(*id);
  if (trimmed.empty()) return std::nullopt;
  // Only the lookup uses the lower-case form; an unknown id is returned with its own capitals.
  const std::string low = lowerText(trimmed);
  struct Name {
    const char* id;
    const char* name;
  };
  static const Name names[] = {
      {"lrclib", "LRCLIB"},        {"musixmatch", "Musixmatch"}, {"mxm", "Musixmatch"},
      {"ytm", "YouTube Music"},    {"youtube", "YouTube Music"}, {"youtube music", "YouTube Music"},
      {"netease", "NetEase"},      {"163", "NetEase"},           {"genius", "Genius"},
      {"lyricsovh", "lyrics.ovh"}, {"lyrics.ovh", "lyrics.ovh"}, {"api.lyrics.ovh", "lyrics.ovh"},
  };
  for (const Name& n : names)
    if (low == n.id) return std::string(n.name);
  if (low == "local" || low == "lrc") return i18n::translate("Файл .lrc");
  if (low == "none") return std::nullopt;
  return trimmed;
}

LyricsResult lyricsFromEngine(const core::Lyrics& lyrics) {
  LyricsResult r;
  r.plain = lyrics.plain;
  r.synced = normalizeSyncedLines(lyrics.synced);
  r.instrumental = lyrics.instrumental;
  r.source = "lrclib";
  r.aligned = true;
  return r;
}

LyricsResult scaleLyricsToDuration(const LyricsResult& r, const core::Track& track,
                                   std::optional<double> played) {
  // Scaling an already fitted result would apply the factor a second time.
  if (r.synced.empty() || r.speedScaled || r.aligned) return r;
  const std::string words = track.title + " " + track.artist;
  const CatalogSpeedHint hint = detectSpeedVariant(words);
  const std::optional<double> factor = parseSpeedFactor(words);
  const double D = played && *played > 0 ? *played : track.duration_sec;
  const bool own = r.duration && *r.duration > 0;
  const double last = r.synced.back().time_sec;
  // Without a stated duration the last line's time stands in for the length. It usually falls
  // short of the real end, hence the extra margins further down.
  const double L = own ? *r.duration : last;
  const bool spedUp = hint == CatalogSpeedHint::spedUp, slowed = hint == CatalogSpeedHint::slowed;
  if (!own && factor && *factor > 0) {
    // g multiplies line times: a factor of 1.25 gives 0.8, so a line at 100 s moves to 80 s. The
    // ranges also reject a factor that contradicts the hint, such as 1.25 on a slowed track.
    const double g = 1 / *factor;
    if ((spedUp && g >= 0.48 && g <= 0.97) || (slowed && g >= 1.03 && g <= 2.1)) {
      LyricsResult out = r;
      out.synced = scaleLrcLines(r.synced, g);
      out.duration = D > 0 ? std::optional(D) : L > 0 ? std::optional(L * g) : std::nullopt;
      out.speedScaled = true;
      out.aligned = true;
      return out;
    }
  }
  if (!(D > 0) || !(L > 0)) return r;
  const double ratio = D / L;
  const bool sped = spedUp && ratio >= 0.48 && ratio <= 0.97;
  const bool slow = slowed && ratio >= 1.03 && ratio <= 2.1;
  // A length taken from the last line needs clearer proof. With last = 200 and D = 160 the ratio
  // is 0.8 and 200 exceeds 163.2, so the lines are scaled.
  if ((sped || slow) && (own || (sped && last > 1.02 * D) || (slow && D > 1.12 * last))) {
    LyricsResult out = r;
    out.synced = scaleLrcLines(r.synced, ratio);
    out.duration = D;
    out.speedScaled = true;
    out.aligned = true;
    return out;
  }
  const double diff = D - L;
  LyricsResult out = r;
  if (diff != 0 && std::abs(diff) > 8) {
    // With L = 200, a D of 230 keeps the lines, while 180 or 250 drops them.
    if (D <= L || diff > 40 || slowed) {
      out.synced.clear();
      // The words are rebuilt from the lines only when there is no plain text, so dropping the
      // times does not lose them.
      if (trimText(r.plain).empty()) {
        std::string plain;
        for (const auto& l : r.synced) {
          std::string t = trimText(l.text);
          if (t.empty()) continue;
          if (!plain.empty()) plain += '\n';
          plain += t;
        }
        out.plain = std::move(plain);
      }
      out.speedScaled = false;
      out.aligned = false;
      return out;
    }
  }
  // The times are unchanged, yet the flag makes later calls leave them alone even for another
  // duration.
  out.aligned = true;
  return out;
}

}  // namespace zevo::ui
