#pragma once
// Pieces both lyrics views draw: their colours, a line's content in its
// state, the message with the refresh button, the small spinner, the chips
// and options button, the menu's look and the large layout's faded edges.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/lyrics/lyrics_timing_rules.h"

namespace zevo::ui {

// `surface` is the panel surface of the theme without glass, the colour the
// large layout's edges fade into.
struct LyricsColors {
  kit::Color text, secondaryText, primary, tertiary, surface, container, containerHighest, outline;
};
LyricsColors lyricsColorsOf(kit::BuildContext& ctx);

// How lines are drawn in one layout.
struct LineLook {
  kit::Color text;
  double size = 18;
  double hovered = 0.9, past = 0.32, upcoming = 0.52;
  int singleWeight = 700, activeWeight = 800;
  double singleSpacing = -0.2, singleHeight = 1.26;
  double firstSpacing = 0, firstHeight = 1.24;
};
LineLook panelLineLook(bool large, const LyricsColors& c);
// The texts of a line in its state: the main part, then each further part
// (drawn kLyricPartGap below the one before).
struct LineText {
  std::string text;
  kit::TextStyle style;
};
inline constexpr double kLyricPartGap = 3;
std::vector<LineText> lyricLineTexts(const LineLook& look, LyricLineState state,
                                     const std::vector<std::string>& parts, bool hovered);
kit::ViewPtr lyricLineContent(const LineLook& look, LyricLineState state,
                              const std::vector<std::string>& parts, bool hovered);
// The height lyricLineContent takes at `width`, measured without a view.
double lyricLineContentHeight(const LineLook& look, LyricLineState state,
                              const std::vector<std::string>& parts, double width);

// A ring of `size` px with a gap, the indeterminate progress sign.
kit::ViewPtr lyricsSpinner(double size, double stroke, kit::Color color);

struct LyricsMessage {
  std::string text;
  std::string icon;  // above the text in the large layout; "" none
  bool large = false;
  bool instrumental = false;
  std::function<void()> refresh;  // the "Обновить текст" button; none without
  bool refreshing = false;
};
kit::ViewPtr lyricsMessage(const LyricsMessage& m, const LyricsColors& c);

enum class LyricsControlsSize { panel, player };
struct LyricsControlsModel {
  bool emphasised = false, refreshing = false;
  std::optional<std::string> offsetLabel, tempoLabel;
  std::function<void()> onResetOffset, onResetTempo;
  std::function<void(kit::BuildContext&)> onOpenMenu;
  std::function<void(bool)> onHover;
  std::string buttonKey;
};
kit::ViewPtr lyricsControls(const LyricsControlsModel& m, const LyricsColors& c,
                            LyricsControlsSize size);

// Which view's options menu: the side panel's (a dot before the title,
// rows of 40 with 17 px icons, in the player panels' tint and card shape)
// or the player tab's (a lyrics icon, rows of 42 with 18 px icons, the
// highest container over the surface with a faint outline).
enum class LyricsMenuStyle { panel, player };
struct LyricsMenuLook {
  LyricsMenuStyle style = LyricsMenuStyle::panel;
  bool synced = false;       // the panel's dot
  bool speedScaled = false;  // the player tab's speed icon after the title
};
// The options menu's entries as menu rows: the header (title at most two
// lines), icons (a disabled one at 35 %), labels and their values at the
// row's end; a chosen entry calls `perform`.
std::vector<kit::MenuItem> lyricsMenuItems(const std::vector<LyricsMenuEntry>& entries,
                                           const LyricsMenuLook& look, const LyricsColors& c,
                                           std::function<void(LyricsMenuAction)> perform);
kit::MenuOptions lyricsMenuOptions(kit::BuildContext& ctx, LyricsMenuStyle style);

// `child` under a 38 px strip at the top and a 48 px strip at the bottom
// that fade from `surface` to transparent.
kit::ViewPtr lyricsEdgeFade(kit::ViewPtr child, kit::Color surface);

}  // namespace zevo::ui
