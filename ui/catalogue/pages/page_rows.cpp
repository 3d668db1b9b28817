/*
 * Turns a list of tracks into result rows, with marks taken from the page's follower and actions
 * tied to the page's sources, navigation and menu. The marks are read while a row is built, so the
 * page has to build its rows again for a change to show. The row callbacks keep plain pointers to
 * the sources and the navigation state, which must outlive the rows.
 */
#include "ui/catalogue/pages/page_rows.h"

#include "ui/base/desktop_nav_state.h"
#include "ui/catalogue/pages/catalogue_rows.h"
#include "ui/catalogue/pages/catalogue_texts.h"
#include "ui/common/matching/text_match.h"
#include "ui/common/motion/staggered_entrance.h"

namespace zevo::ui {

kit::ViewPtr pageTrackRow(const PageTrackRows& rows, const SharedTracks& list, int i) {
  const core::Track& t = (*list)[std::size_t(i)];
  const NowPlayingMarks& m = rows.follower->marks;
  TrackResultRowOptions o;
  o.number = i + 1;
  o.track = t;
  o.isCurrent = isNowPlayingRow(m, t);
  o.isPlaying = o.isCurrent && m.playing;
  o.isLiked = m.liked(t);
  o.fallbackArtwork = rows.fallbackArtwork;
  PageSources* sources = rows.sources;
  auto follower = rows.follower;
  // The row holds the shared list and copies it only when tapped.
  o.onTap = [sources, list, i] { playFromList(*sources, *list, i); };
  o.onPlayPause = [sources, follower, list, i] {
    // Reads the marks at the moment of the tap, so a pause since the last build is taken into
    // account.
    togglePlayRow(*sources, follower->marks, *list, i);
  };
  o.onLike = [follower, t] { follower->toggleRowFavourite(t); };
  // No link for a blank artist, nor for the artist whose page is already shown.
  const bool linked = !trimText(t.artist).empty() &&
                      !(rows.shownArtist && sameArtistName(t.artist, *rows.shownArtist));
  if (linked) {
    DesktopNavState* nav = rows.nav;
    o.onArtist = [nav, t] {
      if (nav) nav->openArtist(t.artist, t);
    };
  }
  auto menu = rows.openMenu;
  o.onMore = [menu, t] {
    if (menu) menu(t);
  };
  kit::ViewPtr row = trackResultRow(std::move(o));
  if (rows.entrance) {
    // Row 0 enters at index 2 and row 11 at 13; from row 12 on there is no index and the row stays
    // plain.
    if (auto e = rowEntranceIndex(i))
      row = staggeredEntrance({.index = *e, .playUntil = rows.entranceUntil}, row);
  }
  return row;
}

// A point in time on the toolkit's clock, not a length, despite the type.
kit::Duration rowEntranceDeadline() {
  // Longer than the last row's entrance (13 steps of delay and 210 ms).
  return kit::clock().now() + std::chrono::seconds(1);
}

kit::Children pageTrackRows(const PageTrackRows& rows, const std::vector<core::Track>& list) {
  // One copy serves all rows: a list of 200 tracks is copied once here, not 200 times.
  const SharedTracks shared = std::make_shared<const std::vector<core::Track>>(list);
  kit::Children out;
  out.reserve(list.size());
  for (int i = 0; i < int(list.size()); ++i) out.push_back(pageTrackRow(rows, shared, i));
  return out;
}

}  // namespace zevo::ui
