#pragma once
// CoverTile: the wide card of one prominent item (the search page's best
// artist and best track): its artwork or an icon, a bold title over a
// subtitle, an optional "Ещё" button and a round play button (a chevron
// without one), over the decorative backdrop tinted by the artwork. While
// its item plays the button shows pause and a halo pulses around it on the
// shared animation clock; the card ticks only while it is active, shown and
// allowed to animate. TrackCoverTile binds a card to one track and to the
// player. Main thread only.

#include <functional>
#include <optional>
#include <string>

#include "contract/track.h"
#include "toolkit/async/task.h"
#include "toolkit/ui/foundation/color.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

struct DecorTileEnv;

struct CoverTileOptions {
  std::string title;
  std::string subtitle;  // left out when empty
  std::optional<std::string> artwork;
  bool circular = false;  // an artist
  std::string icon = "music_note";
  bool active = false;  // its item is the one playing
  std::function<void()> onTap, onLongPress, onSecondaryTap;
  std::function<void()> onMore;  // none: no "Ещё" button
  std::function<void()> onPlay;  // none: a chevron instead of the button
  std::optional<std::string> playTooltip;
  // The clock, animation quality and test binding; the program's when null.
  DecorTileEnv* env = nullptr;
  // The artwork's accent colour; artworkAccentColor when empty.
  std::function<kit::Task<std::optional<kit::Color>>(std::string)> accentOf;
};

struct CoverTileSizes {
  double artwork, radius, gap, title, subtitle, play;
  bool operator==(const CoverTileSizes&) const = default;
};
// Wide from 560 px of width on.
CoverTileSizes coverTileSizes(double width);

kit::ViewPtr coverTile(CoverTileOptions options);

// The card of one track: its title, artist and artwork; tap and play start
// it alone, pause it while it plays, resume it while it is paused; a long
// press, a secondary click and "Ещё" open its track menu.
kit::ViewPtr trackCoverTile(core::Track track);

}  // namespace zevo::ui
