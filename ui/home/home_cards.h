#pragma once
// The home page's cards: the quick-access tile, the track, mix and artist
// cards, the collage cover of a mix and the hint that stands in for an
// empty favourites row. Each card only shows its hover state and calls the
// actions the page hands it.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/async/task.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/account/profile_data/user_summary.h"
#include "ui/home/home_rules.h"
#include "ui/shell/frame/home_palette.h"
#include "ui/wave/wave_builder.h"

namespace zevo::ui {

using HomeAction = std::function<void()>;

// Which pictures a mix cover shows: the tracks' distinct artworks (up to
// 4), else the mix's own covers, else its tracks'; loadable ones only.
std::vector<std::string> mixCoverUrls(const Mix& mix, const std::vector<Track>& tracks);
// The gradient with the mix's icon (no address), the first picture alone
// (one to three) or a 2 × 2 grid with 1.5 px gaps (four).
kit::ViewPtr mixCover(const Mix& mix, const std::vector<Track>& tracks, double size, double radius,
                      const HomePalette& p);

struct QuickAccessItem {
  std::string title;
  kit::ViewPtr visual;  // 58 × 58
  HomeAction onOpen, onPlay;
};
kit::ViewPtr quickAccessTile(const QuickAccessItem& item, const HomePalette& p);
// A playlist tile's picture: its artwork, else a gradient with a queue icon.
kit::ViewPtr playlistTileVisual(const std::optional<std::string>& url, const HomePalette& p);

struct HomeTrackCardArgs {
  Track track;
  bool isCurrent = false, isPlaying = false;
  // onMenu: the pop-up at the pointer (a secondary click); onMore: the
  // three-dots button's track menu sheet (onMenu when empty).
  HomeAction onTap, onPlayPause, onMenu, onMore;
};
kit::ViewPtr homeTrackCard(const HomeTrackCardArgs& a, const HomePalette& p);

kit::ViewPtr homeMixCard(const Mix& mix, HomeAction onOpen, HomeAction onPlay,
                         const HomePalette& p);

kit::ViewPtr homeArtistCard(const ArtistPick& pick, const std::optional<std::string>& avatarUrl,
                            HomeAction onOpen, HomeAction onPlay, const HomePalette& p);

// Looks an artist's avatar up by name; none when there is none.
using ArtistAvatarLookup =
    std::function<kit::Task<std::optional<std::string>>(std::string name)>;
// The artist card with the pick's avatar, else one looked up by the name
// (no lookup without `lookup` or for a blank name). A late answer is taken
// only while the card still shows that name; a new pick with the same name
// and avatar keeps what was found.
kit::ViewPtr homeArtistCardLooking(ArtistPick pick, ArtistAvatarLookup lookup, HomeAction onOpen,
                                   HomeAction onPlay, const HomePalette& p);

// A friend of the "Общая волна" row: avatar in a gradient rim with a wave
// badge (play while hovered), the name and "@" username.
kit::ViewPtr sharedWaveFriendCard(const UserSummary& friendCard, HomeAction onTap,
                                  const HomePalette& p);

// The title row with its "Все" link over a card holding the hint.
kit::ViewPtr homeEmptySection(const std::string& title, const std::string& hint,
                              const std::string& actionLabel, HomeAction onAction,
                              const HomePalette& p);

// The button that shows play or pause on a round accent disc.
kit::ViewPtr roundPlayButton(double size, bool pause, HomeAction onTap, const HomePalette& p);

}  // namespace zevo::ui
