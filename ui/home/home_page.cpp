/*
 * Builds the home tab's scrolling column and turns clicks on its cards into work for the HomeModel
 * or the navigation state. A change in the model or the signed-in user calls setState, and build()
 * then assembles the blocks again from the model's current fields, leaving out a row whose data is
 * empty; favourites get a hint section instead. Rows receive snapshots of that data, while their
 * callbacks go through `this` to the live model. Scrolling flows the other way: the controller's
 * listener reports the offset to the model. Work that a click starts on the model runs as a task
 * in the state's own scope.
 */
#include "ui/home/home_page.h"

#include <ctime>

#include "toolkit/async/clock.h"
#include "toolkit/async/timer.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/desktop_nav_state.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/artwork/layout_pieces.h"
#include "ui/common/motion/staggered_entrance.h"
#include "ui/common/tracks/quick_track_menu.h"
#include "ui/common/tracks/track_menu.h"
#include "ui/home/home_cards.h"
#include "ui/home/home_section.h"
#include "ui/home/mix_route_page.h"
#include "ui/home/my_wave_card.h"
#include "ui/home/pull_refresh.h"
#include "ui/home/wave_settings_sheet.h"
#include "ui/library/library_tiles.h"
#include "ui/library/tiles_layout.h"
#include "ui/shell/banner/width_switch.h"

namespace zevo::ui {
namespace {

using kit::ViewPtr;

// The shared table's "Все" is the privacy choice "Everyone"; the link to
// every favourite says "All".
std::string favouritesLinkText() {
  return std::string(i18n::pickByLanguage("Все", "All"));
}

// Limits the cards drawn in a track row, not what plays: a tap still hands the model the full list
// behind the row.
constexpr std::size_t kRowTracks = 12;
constexpr double kPageCacheExtent = 1200, kRowCacheExtent = 720;

// The smaller of `n` and the list's size bounds the copy, so a list of 5 with `n` = 12 gives all 5
// and an empty list gives an empty result.
std::vector<Track> firstOf(const std::vector<Track>& list, std::size_t n) {
  return {list.begin(), list.begin() + std::min(n, list.size())};
}

class HomePageState : public kit::State<HomePage> {
 public:
  // The model is created first because the listeners below refer to it, and started last so that a
  // change it reports while starting already finds the page listening.
  void initState() override {
    model_ = std::make_unique<HomeModel>(view().deps->model);
    modelSub_ = model_->listen([this] { setState(); });
    if (auto* user = view().deps->currentUser) userSub_ = user->listen([this] { setState(); });
    controller_ = std::make_shared<kit::ScrollController>();
    scrollSub_ = controller_->listen([this] {
      // The listener can run while the controller has no position to read; such calls are dropped
      // instead of reporting an offset.
      if (controller_->hasPixels()) model_->onScroll(controller_->pixels());
    });
    refresh_ = std::make_unique<PullRefresh>([this] { return model_->pullToRefresh(); });
    // Rows built again when scrolled back into view show at once.
    entranceUntil_ = kit::clock().now() + std::chrono::seconds(1);
    // The timer holds only a weak reference. By the time it fires the state may be gone or
    // unmounted, and both are checked before setState.
    auto weak = weakThis<HomePageState>();
    warmTimer_ = kit::Timer::once(kit::Duration(0), [weak] {
      if (auto s = weak.lock(); s && s->mounted()) s->setState([&] { s->warm_ = true; });
    });
    model_->start();
  }
  // The listeners are cancelled before the model stops, so nothing stop() might report can reach
  // setState on a page being torn down. The model itself is kept until the state is destroyed,
  // because the hero card holds pointers into it.
  void dispose() override {
    warmTimer_.cancel();
    refresh_.reset();
    scrollSub_.cancel();
    modelSub_.cancel();
    userSub_.cancel();
    model_->stop();
  }

  // Each optional row is added only when its data exists, so the number of blocks varies from
  // build to build. A block and its height estimate are pushed together and share an index.
  ViewPtr build(kit::BuildContext& ctx) override {
    const HomePalette p = homePaletteOf(ctx);
    const HomeModel& m = *model_;
    const double t = carouselTextScale(kit::mediaOf(ctx).textScale);
    // A titled carousel: its header line, the 5 px under it and the row.
    auto section = [t](double rowHeight, bool subtitle) {
      // Estimates the height of a row in the list. The mix row at text scale 1 gives 27 + 5 + (256
      // + 6) = 294; the friends' row, with its subtitle, gives 27 + 17 + 5 + (146 + 6) = 201.
      return 27 + (subtitle ? 17 : 0) + 5 + carouselHeight(rowHeight, t);
    };
    // Shared pointers, because the list's builder and estimate callbacks are called after build()
    // has returned and its locals are gone.
    auto blocks = std::make_shared<std::vector<ViewPtr>>();
    auto estimates = std::make_shared<std::vector<double>>();
    int index = 0;
    auto add = [&](ViewPtr v, double gapBefore, double estimate) {
      if (blocks->empty()) gapBefore = 0;
      // The index counts the blocks actually shown, so a row left out makes no hole in the
      // entrance sequence.
      v = staggeredEntrance({.index = index++, .playUntil = entranceUntil_}, std::move(v));
      if (gapBefore > 0) v = kit::padding(kit::EdgeInsets::only(0, gapBefore, 0, 0), v);
      blocks->push_back(std::move(v));
      // The gap is padding inside the block, so it belongs to the estimate: the mix row at scale 1
      // counts as 22 + 294 = 316.
      estimates->push_back(gapBefore + estimate);
    };
    add(greeting(p), 0, 20);
    add(hero(p), 22, 170);
    // quickGridShown sees the same favourites, mixes and playlists that gridFor later passes to
    // quickTiles, which keeps the decision and the tiles in step.
    if (quickGridShown(!m.favourites.empty(), m.mixes, *m.playlists)) {
      add(quickGrid(p), 16, 126);
    }
    if (!m.mixes.empty()) add(mixRow(p), 22, section(256, false));
    if (!m.artistPicks.empty()) add(artistRow(p), 22, section(196, false));
    if (!m.sharedWaveFriends.empty()) add(friendRow(p), 22, section(146, true));
    if (m.favourites.empty()) {
      add(homeEmptySection(
              i18n::translate("Любимое"), i18n::translate("Жми ♥ в плеере — трек появится здесь."),
              favouritesLinkText(), [this] { selectFavourites(); }, p),
          22, 100);
    } else {
      add(trackRow(i18n::translate("Любимое"), m.favourites, false, true, p), 22,
          section(226, false));
    }
    if (!m.trending.empty())
      add(trackRow(i18n::translate("Сейчас в тренде"), m.trending, false, false, p), 22,
          section(226, false));
    if (!m.wavePreview.empty())
      add(trackRow(i18n::translate("Для тебя"), m.wavePreview, true, false, p), 22,
          section(226, false));
    kit::ScrollOptions so;
    so.controller = controller_;
    so.overscroll = refresh_->handoff();
    // The first frame builds only what is in view; the margins off screen
    // are built the frame after, before anyone can scroll to them.
    kit::MeasuredListOptions lo;
    lo.padding = kit::EdgeInsets::only(28, 8, 28, 32);
    lo.cacheExtent = warm_ ? kPageCacheExtent : 0;
    lo.estimate = [estimates](int i, double) { return (*estimates)[std::size_t(i)]; };
    const int count = int(blocks->size());
    ViewPtr list = kit::measuredListView(
        count, [blocks](kit::BuildContext&, int i) { return (*blocks)[std::size_t(i)]; },
        std::move(lo), so);
    // The refresh indicator is a sibling of the list, pinned to the top edge, so it does not
    // scroll away with the blocks.
    return kit::keyed(kit::Key("home_page"),
                      kit::stack({kit::fill(list),
                                  kit::positioned({.left = 0, .top = 0, .right = 0},
                                                  refresh_->indicator(p.primary, p.surfaceHigh))},
                                 kit::Alignment::topLeft(), kit::StackFit::expand));
  }

  HomeModel& model() { return *model_; }

 private:
  ViewPtr greeting(const HomePalette& p) {
    const auto& deps = *view().deps;
    std::optional<std::string> name;
    // The name is used only when a user notifier exists, it holds a user and the model counts as
    // signed in. Otherwise the line is just the time-of-day greeting.
    if (deps.currentUser && deps.currentUser->value() && model_->signedIn())
      name = greetingName(deps.currentUser->value()->object);
    const int hour = deps.localHour ? deps.localHour() : currentLocalHour();
    kit::TextStyle t;
    t.size = 15;
    t.weight = 600;
    t.color = p.onSurfaceVariant;
    return kit::keyed(kit::Key("home_greeting"),
                      kit::text(greetingLine(i18n::translate(timeOfDayGreeting(hour)), name), t,
                                {.maxLines = 1}));
  }

  // Lets a plain callback start a model task without waiting for it; the task belongs to scope_.
  void run(kit::Task<void> t) { scope_.spawn(std::move(t)); }
  // Rows follow the page's own rule: no off-screen cards on the first frame, the full margin once
  // warm_ is set.
  double rowCacheExtent() const { return warm_ ? kRowCacheExtent : 0; }

  ViewPtr hero(const HomePalette& p) {
    HomeModel& m = *model_;
    MyWaveCardArgs a;
    a.playingNow = m.isPlaying && m.hasCurrentTrack;
    a.wavePlaying = m.isPlaying && m.playerWaveMode && m.hasCurrentTrack;
    // Loading counts as busy only while there is no preview to show. A reload behind an existing
    // preview leaves the card usable.
    a.busy = m.waveStarting || (m.waveLoading && m.wavePreview.empty());
    // There is a wave if the player is on a track in wave mode, or if a preview is ready to start
    // from.
    a.hasWave = (m.playerWaveMode && m.hasCurrentTrack) || !m.wavePreview.empty();
    if (m.waveError) a.errorText = i18n::translate(*m.waveError);
    // Pointers into the model, not copies: the card reads the live values, so the model must
    // outlive it.
    a.heroInView = &m.heroInView;
    a.scrollOffset = &m.scrollOffset;
    a.wave = &m.waveSvc();
    a.onMain = [this] { run(model_->toggleMyWave()); };
    a.onShuffle = [this] { run(model_->shuffleWave()); };
    a.onClearMood = [this] { run(model_->clearWaveMood()); };
    a.onClearCharacter = [this] { run(model_->clearWaveCharacter()); };
    a.onSettings = [this] {
      WaveSettingsDeps d;
      d.wave = &model_->waveSvc();
      d.player = view().deps->model.player;
      d.notice = view().deps->model.notice;
      // The callback given to the sheet loads the wave preview again, so the page's preview row
      // can follow the changed settings.
      run(openWaveSettings(context(), d, [this] { run(model_->loadWavePreview(true)); }));
    };
    return kit::keyed(kit::Key("home_hero"), myWaveCard(std::move(a), p));
  }

  // A handler supplied by the owner takes precedence; without one the mix page is opened through
  // openMixPage, which also receives a null `nav` outside the shell.
  void openMix(const Mix& mix) {
    if (view().deps->openMix) {
      view().deps->openMix(mix);
    } else {
      openMixPage(view().nav, mix, view().deps->mixDeps);
    }
  }
  void playMix(const Mix& mix) { run(model_->builder().playDailyMix(mix)); }
  // Outside the shell there is no navigation state, and the click does nothing.
  void selectFavourites() {
    if (view().nav) view().nav->select(DesktopNavTab::favorites);
  }

  // Three columns and six tiles from 760 px, else two and four.
  ViewPtr quickGrid(const HomePalette& p) {
    // Both layouts are built up front. 760 and 759 are sample widths on either side of the
    // breakpoint, giving homeTileLayout one wide and one narrow case.
    return kit::keyed(kit::Key("home_quick_grid"),
                      widthSwitch(760, gridFor(760, p), gridFor(759, p)));
  }

  // Turns each QuickTile, which is only a kind and an index, into a title, a picture and two
  // actions. The index points into m.mixes or *m.playlists, so quickTiles must be given those same
  // lists.
  ViewPtr gridFor(double width, const HomePalette& p) {
    const HomeModel& m = *model_;
    const HomeTileLayout layout = homeTileLayout(width);
    const std::vector<QuickTile> tiles =
        quickTiles(!m.favourites.empty(), m.mixes, *m.playlists, layout.maxItems);
    if (tiles.empty()) return kit::sizedBox(0, 0);
    std::vector<QuickAccessItem> items;
    for (const auto& s : tiles) {
      QuickAccessItem it;
      switch (s.kind) {
        case QuickTile::Kind::favourites:
          it.title = i18n::translate("Любимое");
          it.visual = favouritesTileIcon(TilesLayout::shared(), 22);
          it.onOpen = [this] { selectFavourites(); };
          it.onPlay = [this] { run(model_->playList(model_->favourites, 0, false)); };
          break;
        case QuickTile::Kind::mix: {
          // Copied into the callbacks, since the model may replace its mixes before the tile is
          // clicked and the index would then name another mix.
          const Mix mix = m.mixes[s.index];
          it.title = mix.title;
          it.visual = mixCover(mix, mix.tracks, 58, 0, p);
          it.onOpen = [this, mix] { openMix(mix); };
          it.onPlay = [this, mix] { playMix(mix); };
          break;
        }
        case QuickTile::Kind::playlist: {
          const core::Playlist& pl = (*m.playlists)[s.index];
          it.title = pl.name;
          std::optional<std::string> custom;
          // The user's own cover is looked up first; playlistTileImage falls back to the first
          // track's artwork when it is missing or not loadable.
          if (auto cover = TilesLayout::shared().coverFor(pl.id)) custom = coverImageUrl(*cover);
          it.visual = playlistTileVisual(playlistTileImage(pl, custom), p);
          // The id is captured by value because `pl` is a reference into a list the model can
          // replace. An empty playlist uses this same action for play, as it has nothing to play.
          auto open = [this, id = pl.id] {
            if (view().nav) view().nav->openLibraryCollection(id);
          };
          it.onOpen = open;
          if (pl.tracks.empty())
            it.onPlay = open;
          else
            // The shared list, not a copy of its tracks in each tile.
            it.onPlay = [this, lists = m.playlists, i = s.index] {
              run(model_->playList((*lists)[i].tracks, 0, false));
            };
          break;
        }
      }
      items.push_back(std::move(it));
    }
    return homeTileGrid(layout.columns, int(items.size()),
                        [items, p](int i) { return quickAccessTile(items[std::size_t(i)], p); });
  }

  ViewPtr mixRow(const HomePalette& p) {
    HomeSectionArgs a;
    a.title = i18n::translate("Собрано для тебя");
    a.cacheExtent = rowCacheExtent();
    a.rowHeight = 256;
    a.itemWidth = 180;
    a.gap = 16;
    a.itemCount = int(model_->mixes.size());
    // The builder runs later, so it keeps its own copy; the item count set above and the indexes
    // it receives match this list even if the model's changes.
    const std::vector<Mix> mixes = model_->mixes;
    a.itemBuilder = [this, mixes, p](int i) {
      const Mix mix = mixes[std::size_t(i)];
      return homeMixCard(
          mix, [this, mix] { openMix(mix); }, [this, mix] { playMix(mix); }, p);
    };
    return kit::keyed(kit::Key("home_mixes"), homeSection(std::move(a), p));
  }

  ViewPtr artistRow(const HomePalette& p) {
    HomeSectionArgs a;
    a.title = i18n::translate("Артисты для тебя");
    a.cacheExtent = rowCacheExtent();
    a.rowHeight = 196;
    a.itemWidth = 132;
    a.gap = 16;
    const std::vector<ArtistPick> picks = model_->artistPicks;
    a.itemCount = int(picks.size());
    a.itemBuilder = [this, picks, p](int i) {
      const ArtistPick pick = picks[std::size_t(i)];
      // The resolver comes from the page's dependencies and may be empty, in which case no avatar
      // is looked up.
      return homeArtistCardLooking(
          pick, view().deps->resolveArtistAvatar,
          [this, pick] {
            if (!view().nav) return;
            // The seed is a Track carrying nothing but the pick's source and name. A pick without
            // a source opens the artist with no seed.
            std::optional<Track> seed;
            if (pick.source) {
              Track t;
              t.source = *pick.source;
              t.artist = pick.name;
              seed = t;
            }
            view().nav->openArtist(pick.name, seed);
          },
          [this, pick] { run(model_->builder().startArtistWave(pick.name, pick.source)); }, p);
    };
    return kit::keyed(kit::Key("home_artists"), homeSection(std::move(a), p));
  }

  ViewPtr friendRow(const HomePalette& p) {
    HomeSectionArgs a;
    a.title = i18n::translate("Общая волна");
    a.cacheExtent = rowCacheExtent();
    a.subtitle = i18n::translate("Музыка из ваших с другом вкусов");
    a.rowHeight = 146;
    a.itemWidth = 124;
    a.gap = 14;
    const std::vector<UserSummary> friends = model_->sharedWaveFriends;
    a.itemCount = int(friends.size());
    a.itemBuilder = [this, friends, p](int i) {
      const UserSummary f = friends[std::size_t(i)];
      // Worked out once per card from the username and id, then captured, so the click needs only
      // the handle and the name.
      const std::string handle = profileHandleOf(f.username, f.id);
      return sharedWaveFriendCard(
          f,
          [this, handle, name = f.name] { run(model_->builder().startSharedWave(handle, name)); },
          p);
    };
    return kit::keyed(kit::Key("home_friends"), homeSection(std::move(a), p));
  }

  // Serves favourites, trending and the wave preview. `wave` is passed on to playList with each
  // tap, and `favouritesLink` adds the header action leading to the favourites tab.
  ViewPtr trackRow(const std::string& title, const SharedTrackList& list, bool wave,
                   bool favouritesLink, const HomePalette& p) {
    HomeSectionArgs a;
    a.title = title;
    a.cacheExtent = rowCacheExtent();
    a.rowHeight = 226;
    a.itemWidth = 158;
    a.gap = 16;
    // Shared, not copied: every card's actions hold the row's whole list.
    auto shown = std::make_shared<const std::vector<Track>>(firstOf(list, kRowTracks));
    auto all = list.pointer() ? list.pointer() : std::make_shared<const std::vector<Track>>();
    a.itemCount = int(shown->size());
    if (favouritesLink) {
      a.actionLabel = favouritesLinkText();
      a.onAction = [this] { selectFavourites(); };
    }
    // Snapshots for this build. A change of track or play state reaches the cards through the
    // model's notification, which builds the row again.
    const auto url = model_->currentTrackUrl;
    const bool playing = model_->isPlaying;
    a.itemBuilder = [this, shown, all, wave, url, playing, p](int i) {
      HomeTrackCardArgs c;
      c.track = (*shown)[std::size_t(i)];
      // The current track is recognised by its url, so a track that is in several rows is marked
      // in each of them.
      c.isCurrent = url && *url == c.track.url;
      c.isPlaying = c.isCurrent && playing;
      c.onTap = [this, all, i, wave] { run(model_->playList(*all, i, wave)); };
      // On the current card the button pauses or resumes; on any other it does the same as a tap
      // and starts the list there.
      if (c.isCurrent)
        c.onPlayPause = [this] { run(model_->pauseOrResume()); };
      else
        c.onPlayPause = c.onTap;
      const Track t = c.track;
      // The quick menu opens where the pointer went down on the card.
      auto pointer = std::make_shared<kit::Offset>();
      auto play = c.onTap;
      // Reads the position when the menu is requested, not when the card is built; the pointer
      // handler below writes to the same shared offset.
      c.onMenu = [this, t, pointer, play] {
        QuickTrackMenuRequest r;
        r.kind = QuickTrackMenuKind::homeCard;
        r.track = t;
        r.at = *pointer;
        r.onPlay = play;
        r.alive = weakThis<HomePageState>();
        showQuickTrackMenu(context(), std::move(r));
      };
      c.onMore = [this, t] {
        TrackMenuRequest r;
        r.track = t;
        showTrackMenu(context(), std::move(r));
      };
      kit::PointerHandlers h;
      h.onDown = [pointer](const kit::PointerEvent& e) { *pointer = e.position; };
      return kit::listener(std::move(h), homeTrackCard(c, p), kit::HitBehavior::translucent);
    };
    return homeSection(std::move(a), p);
  }

  std::unique_ptr<HomeModel> model_;
  std::unique_ptr<PullRefresh> refresh_;
  std::shared_ptr<kit::ScrollController> controller_;
  kit::Subscription modelSub_, userSub_, scrollSub_;
  // Declared after model_ and so destroyed before it; the tasks spawned here call into the model.
  kit::TaskScope scope_;
  kit::Timer warmTimer_;
  bool warm_ = false;  // the off-screen margins are built
  std::optional<kit::Duration> entranceUntil_;
};

}  // namespace

std::unique_ptr<kit::StateBase> HomePage::createState() const {
  return std::make_unique<HomePageState>();
}

// The fallback when the dependencies give no hour of their own. localtime_r writes into the local
// struct instead of the static buffer that localtime shares between callers.
int currentLocalHour() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_hour;
}

}  // namespace zevo::ui
