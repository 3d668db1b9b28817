#pragma once
// What both lyrics views compute the same way: the current synced line at
// a playback position, where a tapped line seeks to, the state of a line,
// the chip labels and the entries of the options menu.

#include <optional>
#include <string>
#include <vector>

#include "contract/records.h"
#include "ui/common/records/lyrics_result.h"

namespace zevo::ui {

// The last line whose time is at most (position + lead − offset) × tempo
// (tempo clamped to 0.5..1.8), −1 before the first line, with no lines or
// when that time is not a number.
int syncedLineIndexAt(const std::vector<core::LrcLine>& lines, double position, double lead,
                      double offset, double tempo);

// time ÷ tempo (clamped) + offset, never below 0; the lead is not taken off.
double lineTimeToPosition(double time, double offset, double tempo);

enum class LyricLineState { active, past, upcoming };
// Active: the current line and every line within 40 ms of its time.
LyricLineState lyricLineState(const std::vector<core::LrcLine>& lines, int current, int index);

// A line's text as shown: "♪" for a blank line, else its "\n" parts
// trimmed, empty parts dropped (the first is the main line).
std::vector<std::string> lyricLineParts(const std::string& text);

// "+0,5 с" / "−1,0 с" (translated; decimal comma in Russian), none below
// 0.05 s; "1.05×", none within 0.001 of 1.
std::optional<std::string> lyricsOffsetLabel(double offset);
std::optional<std::string> lyricsTempoLabel(double tempo);

// The timing steps: the new value, or none when it would not change.
std::optional<double> steppedLyricsOffset(double offset, double delta);
std::optional<double> steppedLyricsTempo(double tempo, double delta);

// The options menu, in order; dividers and the header are not actions.
enum class LyricsMenuAction { earlier, later, reset, tempoSlower, tempoFaster, tempoReset, cycle };
struct LyricsMenuEntry {
  enum class Kind { header, divider, action } kind = Kind::action;
  std::optional<LyricsMenuAction> action;
  std::string icon;
  std::string label;     // translated; the header's title
  std::string trailing;  // translated where it has words
  bool enabled = true;
};
std::vector<LyricsMenuEntry> lyricsMenuEntries(const std::optional<LyricsResult>& shown,
                                               const std::string& title, double offset,
                                               double tempo, bool refreshing);

}  // namespace zevo::ui
