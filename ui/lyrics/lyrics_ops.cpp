/*
 * Works on lyrics already fetched: it turns tagged plain text into synced lines, refits timing to
 * the real length of the playing file and steps through variants. Refitted and newly chosen texts
 * go back into the memory cache through rememberLyrics, so the views read them from the same place
 * as fetched ones. nextLyricsVariant fetches first, then clears the timing corrections, then
 * refits.
 */
#include "ui/lyrics/lyrics_ops.h"

#include <cmath>

#include "ui/common/helpers/track_match_key.h"
#include "ui/common/matching/text_match.h"
#include "ui/common/matching/text_regex.h"
#include "ui/lyrics/lrc_parser.h"
#include "ui/lyrics/lyrics_timing.h"
#include "ui/lyrics/lyrics_values.h"

namespace zevo::ui {

LyricsResult promoteTimedPlain(const LyricsResult& r, const core::Track& track) {
  if (!r.synced.empty()) return r;
  static const TextRegex timeTag(R"(\[\d{1,3}[:.]\d{2})");
  // A quick test for a tag such as "[01:23" or "[1.05" before the full parse; the parse may still
  // find no lines, and then the input comes back as it was.
  if (!timeTag.find(r.plain)) return r;
  auto parsed =
      parseLrc(r.plain, track.duration_sec > 0 ? std::optional(track.duration_sec) : std::nullopt);
  if (!parsed || parsed->synced.empty()) return r;
  LyricsResult out = r;
  out.synced = parsed->synced;
  return out;
}

bool rescaleLyricsForDuration(const core::Track& track, double realDuration) {
  // Written as a negated comparison so that NaN is turned away along with short durations.
  if (!(realDuration > 10)) return false;
  // A 200 s track playing for 202.5 s is left alone; one playing for 240 s goes on. Without a
  // nominal duration this test is passed over.
  if (track.duration_sec > 0 && std::abs(track.duration_sec - realDuration) <= 3) return false;
  const std::string key = trackMatchKey(track);
  auto entry = lyricsMemoryEntry(key);
  if (!entry || !entry->answer) return false;
  const LyricsResult& cached = entry->answer->result;
  // The speedScaled mark keeps lyrics that were already refitted from being stretched a second
  // time.
  if (cached.synced.empty() || cached.speedScaled) return false;
  if (detectSpeedVariant(track.title + " " + track.artist) == CatalogSpeedHint::none) return false;
  LyricsResult unaligned = cached;
  unaligned.aligned = false;
  LyricsResult scaled = scaleLyricsToDuration(unaligned, track, realDuration);
  if (scaled == cached || !scaled.speedScaled) return false;
  // Label and variant are kept, so the next variant step counts on from the same place. Storing
  // also renews the entry's age.
  rememberLyrics(key, LyricsAnswer{std::move(scaled), entry->answer->label}, entry->variant);
  bumpLyricsRevision();
  return true;
}

kit::Task<OptLyrics> nextLyricsVariant(core::Track track, std::optional<double> realDuration) {
  const std::string key = trackMatchKey(track);
  auto entry = lyricsMemoryEntry(key);
  const OptLyrics current = entry ? entry->answer : OptLyrics{};
  const int shown = entry ? entry->variant : 0;
  const std::optional<int> n = lyricsCandidateCount(track);
  if (n && *n < 2 && current) co_return current;
  // With three candidates, shown variant 2 leads to (2 + 1) % 3 = 0. Without a usable list the
  // steps run 1, 2, 0.
  int index = (n && *n >= 2) ? (shown + 1) % *n : (shown + 1) % 3;
  OptLyrics result = co_await fetchLyrics(track, index, true);
  // The fetch may have stored a list of another size: index 2 with two candidates becomes 0, and
  // the entry is then stored again under 0.
  if (auto now = lyricsCandidateCount(track); now && *now > 0) index %= *now;
  if (result) {
    auto after = lyricsMemoryEntry(key);
    if (!after || after->variant != index) rememberLyrics(key, result, index);
  }
  const bool changed = result && (!current || !(result->result == current->result) ||
                                  result->label != current->label);
  if (changed) {
    // Offset and tempo were set against the previous text's timing. The tolerance avoids saving a
    // value that is already neutral.
    if (std::abs(lyricsOffsetFor(key)) >= 1e-6) co_await setLyricsOffset(key, 0);
    if (std::abs(lyricsTempoFor(key) - 1.0) >= 1e-6) co_await setLyricsTempo(key, 1.0);
    if (realDuration && *realDuration > 10) rescaleLyricsForDuration(track, *realDuration);
  }
  // The cache is read again because the refit above may have replaced the fetched text.
  if (OptLyrics fresh = cachedLyrics(track)) co_return fresh;
  if (result) co_return result;
  co_return current;
}

}  // namespace zevo::ui
