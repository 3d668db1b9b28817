/*
 * Pure calculations behind synced lyrics: playback position to line and back, the look state and
 * text parts of a line, the next offset or tempo, and the labels and menu made from them. Nothing
 * here keeps state; callers pass the offset and tempo in and store what the step functions return.
 * syncedLineIndexAt and lineTimeToPosition apply the same mapping in opposite directions, though
 * only the first counts the lead. The line lookup is a binary search, so lines must be sorted by
 * time.
 */
#include "ui/lyrics/lyrics_timing_rules.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "ui/base/i18n/translate.h"
#include "ui/common/helpers/shared_functions.h"
#include "ui/common/matching/text_match.h"

namespace zevo::ui {
namespace {

using i18n::translate;

double clampTempo(double t) {
  // std::clamp would hand NaN back unchanged, so non-finite values are caught first; infinity also
  // becomes 1.0, not 1.8.
  return std::isfinite(t) ? std::clamp(t, 0.5, 1.8) : 1.0;
}

// One decimal, with a comma in Russian.
std::string oneDecimal(double v) {
  std::string s = fmt::format("{:.1f}", v);
  if (i18n::uiLanguage().value() == "ru")
    for (char& c : s)
      if (c == '.') c = ',';
  return s;
}

}  // namespace

int syncedLineIndexAt(const std::vector<core::LrcLine>& lines, double position, double lead,
                      double offset, double tempo) {
  if (lines.empty()) return -1;
  const double t = lyricsEffectiveTime(position, lead, offset, tempo);
  // When the loop ends, lo is the number of lines with a time at most t. For times 1, 4, 4, 9 and
  // t = 4 it ends at 3, so the result is 2, the later of the two equal lines.
  int lo = 0, hi = int(lines.size()) - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    // Every comparison with NaN is false, which alone would lead to the last line; the extra test
    // moves left each time and ends at -1.
    if (lines[size_t(mid)].time_sec > t || std::isnan(t))
      hi = mid - 1;
    else
      lo = mid + 1;
  }
  return lo - 1;
}

double lineTimeToPosition(double time, double offset, double tempo) {
  // Time 30 at tempo 1.5 with offset 2 gives 30 / 1.5 + 2 = 22.
  const double p = time / clampTempo(tempo) + offset;
  return p < 0 || !std::isfinite(p) ? 0 : p;
}

LyricLineState lyricLineState(const std::vector<core::LrcLine>& lines, int current, int index) {
  if (current >= 0) {
    // A current index past the end gets minus infinity as its time, so no line with a finite time
    // counts as near it.
    const double ct = current < int(lines.size()) ? lines[size_t(current)].time_sec : -INFINITY;
    const bool near = index >= 0 && index < int(lines.size()) &&
                      std::abs(lines[size_t(index)].time_sec - ct) <= 0.04;
    // Nearness is tested before the index order, so an earlier line with the same time stays
    // active instead of turning past.
    if (index == current || near) return LyricLineState::active;
    if (index < current) return LyricLineState::past;
  }
  return LyricLineState::upcoming;
}

std::vector<std::string> lyricLineParts(const std::string& text) {
  const std::string t = trimText(text);
  if (t.empty()) return {"♪"};
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t nl = t.find('\n', start);
    std::string p = trimText(std::string_view(t).substr(
        start, nl == std::string::npos ? std::string::npos : nl - start));
    if (!p.empty()) parts.push_back(std::move(p));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return parts;
}

std::optional<std::string> lyricsOffsetLabel(double offset) {
  // The negated comparison also gives no label for NaN.
  if (!(std::abs(offset) >= 0.05)) return std::nullopt;
  const std::string v = std::string(offset > 0 ? "+" : "\u2212") + oneDecimal(std::abs(offset));
  return i18n::fillPlaceholder(translate("{v} с"), "v", v);
}

std::optional<std::string> lyricsTempoLabel(double tempo) {
  if (!(std::abs(tempo - 1) >= 0.001)) return std::nullopt;
  return fmt::format("{:.2f}×", normalizeLyricsTempo(tempo));
}

std::optional<double> steppedLyricsOffset(double offset, double delta) {
  // Clamps first, then rounds to the nearest half second: 0.3 + 0.5 = 0.8 becomes round(1.6) / 2 =
  // 1. At 10 a further +0.5 clamps back to 10, and the empty result tells the caller there is
  // nothing to store.
  const double v = std::round(std::clamp(offset + delta, -10.0, 10.0) * 2) / 2;
  if (std::abs(v - offset) < 1e-6) return std::nullopt;
  return v;
}

std::optional<double> steppedLyricsTempo(double tempo, double delta) {
  const double v = normalizeLyricsTempo(tempo + delta);
  if (std::abs(v - tempo) < 1e-6) return std::nullopt;
  return v;
}

std::vector<LyricsMenuEntry> lyricsMenuEntries(const std::optional<LyricsResult>& shown,
                                               const std::string& title, double offset,
                                               double tempo, bool refreshing) {
  using K = LyricsMenuEntry::Kind;
  using A = LyricsMenuAction;
  // Without synced lines the menu is just the header, one divider and the cycle entry.
  const bool synced = shown && !shown->synced.empty();
  std::vector<LyricsMenuEntry> out;
  out.push_back({K::header, std::nullopt, "", title, "", false});
  out.push_back({K::divider, std::nullopt, "", "", "", false});
  if (synced) {
    out.push_back({K::action, A::earlier, "fast_rewind", translate("Раньше на 0,5 с"),
                   translate("−0,5 с"), offset > -10});
    out.push_back({K::action, A::later, "fast_forward", translate("Позже на 0,5 с"),
                   translate("+0,5 с"), offset < 10});
    if (std::abs(offset) >= 0.05)
      out.push_back({K::action, A::reset, "restart_alt", translate("Сбросить сдвиг"),
                     i18n::fillPlaceholder(translate("{v} с"), "v", oneDecimal(0)), true});
    out.push_back({K::divider, std::nullopt, "", "", "", false});
    // The limits sit slightly inside 0.5 and 1.8, so a tempo that rounding left a hair off its
    // limit still disables the step.
    out.push_back({K::action, A::tempoSlower, "slow_motion_video",
                   translate("Темп текста медленнее"), "−0.05×", tempo > 0.500001});
    out.push_back({K::action, A::tempoFaster, "speed", translate("Темп текста быстрее"), "+0.05×",
                   tempo < 1.799999});
    if (std::abs(tempo - 1) >= 0.001)
      out.push_back({K::action, A::tempoReset, "restart_alt", translate("Сбросить темп текста"),
                     "1.00×", true});
    out.push_back({K::divider, std::nullopt, "", "", "", false});
  }
  out.push_back({K::action, A::cycle, "refresh", translate("Другой текст"), "", !refreshing});
  return out;
}

}  // namespace zevo::ui
