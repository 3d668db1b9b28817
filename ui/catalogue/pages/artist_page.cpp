/*
 * Shows one artist as a scrolling list: a row with back button and source switch, a hero with
 * picture and buttons, a release carousel and the popular tracks. One coroutine brings the profile
 * with its tracks and follow state, a second the releases and a third the picture's accent, so
 * these parts fill in independently. Across their awaits the coroutines hold only a weak pointer
 * to the state. Before applying an answer, these three check that the page is mounted and the
 * answer still wanted, by a generation number or by the picture it belongs to. Rebuilds read the
 * stored fields and start no loads.
 */
#include "ui/catalogue/pages/artist_page.h"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "toolkit/theme/color.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/scrolling/scroll_controller.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/app_revisions.h"
#include "ui/base/i18n/translate.h"
#include "ui/catalogue/albums/album_resolver.h"
#include "ui/catalogue/pages/catalogue_rows.h"
#include "ui/catalogue/pages/catalogue_texts.h"
#include "ui/catalogue/pages/now_playing.h"
#include "ui/catalogue/pages/page_rows.h"
#include "ui/common/artwork/image_urls.h"
#include "ui/common/artwork/network_artwork.h"
#include "ui/common/controls/control_palette.h"
#include "ui/common/controls/shared_controls.h"
#include "ui/common/matching/text_match.h"
#include "ui/common/motion/segmented_tabs.h"
#include "ui/common/motion/staggered_entrance.h"
#include "ui/common/painters/animated_decor_tile.h"
#include "ui/common/theme_colors/cover_colors.h"
#include "ui/common/theme_colors/shared_artwork_accents.h"
#include "ui/common/tracks/track_menu.h"
#include "ui/shell/frame/app_theme_scope.h"

namespace zevo::ui {
namespace {

using kit::ViewPtr;
using namespace std::chrono_literals;

// The hero counts as near the top while the scroll offset is below this: 319 keeps its tile
// moving, 320 stops it.
constexpr double kNearTop = 320;
// Page width under which the hero stacks picture over text: 579 gives the column, 580 the
// side-by-side row.
constexpr double kCompactHero = 580;

kit::Color c(std::uint32_t v) {
  return kit::Color::fromARGB(v);
}

// Gives the upper-cased first character of the trimmed name, or "?" for a blank one. It steps by a
// UTF-8 character, not a byte: for "élan" the first character is two bytes long, and cutting after
// one would leave invalid text. The result can be longer than one character, since upper-casing
// may expand it ("ß" becomes "SS").
std::string firstLetter(const std::string& name) {
  const std::string t = trimText(name);
  if (t.empty()) return "?";
  const char* end = g_utf8_next_char(t.c_str());
  gchar* up = g_utf8_strup(t.c_str(), end - t.c_str());
  std::string out = up;
  g_free(up);
  return out;
}

class ArtistPageView : public kit::StatefulView {
 public:
  explicit ArtistPageView(ArtistPageInputs i) : inputs(std::move(i)) {}
  ArtistPageInputs inputs;
  std::unique_ptr<kit::StateBase> createState() const override;
};

class ArtistPageState : public kit::State<ArtistPageView> {
 public:
  // The order matters: the follower and the loads use sources_, and load() passes tab_ on, so both
  // are set first. Callbacks capture a weak pointer, because a strong one stored in the state's
  // own subscriptions would form a cycle and keep it alive.
  void initState() override {
    sources_ = view().inputs.sources ? view().inputs.sources : &pageSources();
    follower_ = std::make_shared<NowPlayingFollower>(*sources_);
    pageScroll_ = std::make_shared<kit::ScrollController>();
    albumScroll_ = std::make_shared<kit::ScrollController>();
    auto weak = weakThis<ArtistPageState>();
    scrollSub_ = pageScroll_->listen([weak] {
      if (auto s = weak.lock()) s->onScroll();
    });
    tab_ = artistPageProvider(view().inputs.source.value_or(""));
    follower_->attach([weak](std::function<void()> change) {
      if (auto s = weak.lock(); s && s->mounted()) s->setState(std::move(change));
    });
    // Follow state can change outside this page, so a sync or profile revision makes it read the
    // list again. Nothing is asked while signed out.
    auto follows = [weak] {
      if (auto s = weak.lock(); s && s->mounted() && s->signedIn()) s->refreshFollowState();
    };
    syncSub_ = syncRevision().listen(follows);
    profileSub_ = profileRevision().listen(follows);
    // A source given by the caller is kept even when it has no tracks; only a page opened without
    // one may fall back to the other provider.
    load(!view().inputs.source.has_value());
    loadAlbums(view().inputs.artistName);
  }

  // Runs when the page is reused with new inputs. A change of source alone reloads the profile but
  // keeps the releases, which are looked up by name only. The old accent is dropped at once, and
  // with accentSource_ cleared a colour still on its way for the old picture no longer matches.
  void didUpdateView(const ArtistPageView& old) override {
    const ArtistPageInputs& now = view().inputs;
    if (old.inputs.artistName == now.artistName && old.inputs.source == now.source) return;
    tab_ = artistPageProvider(now.source.value_or(""));
    accentSource_.reset();
    accent_.reset();
    if (old.inputs.artistName != now.artistName) {
      albums_.clear();
      loadAlbums(now.artistName);
    }
    load(!now.source.has_value());
  }

  // Cancelling stops new callbacks, but running coroutines are not cancelled; they end quietly at
  // their own checks of the weak pointer and mounted().
  void dispose() override {
    scrollSub_.cancel();
    syncSub_.cancel();
    profileSub_.cancel();
    follower_->detach();
  }

  ViewPtr build(kit::BuildContext& ctx) override {
    const CataloguePalette p = cataloguePaletteOf(ctx);
    const ControlPalette cp = controlPalette(themeContextOf(ctx));
    const double width = shellPageWidth(ctx, view().inputs.nav);
    kit::Children body{headerRow(p, cp), kit::sizedBox(std::nullopt, 16), hero(p, cp, width)};
    // The carousel takes no room until releases have arrived, so a failed or empty lookup simply
    // leaves it out.
    if (!albums_.empty()) body.push_back(albumSection(p));
    body.push_back(kit::sizedBox(std::nullopt, 20));
    trackSection(p, body);
    return lazyPageList(std::move(body), kit::EdgeInsets::only(28, 8, 28, 32), pageScroll_);
  }

  // Exposed to the page's own callbacks.
  void selectTab(const std::string& tab) {
    if (tab == tab_) return;
    setState([&] { tab_ = tab; });
    load(false);
  }

 private:
  bool signedIn() const { return sources_->signedIn && sources_->signedIn(); }

  // Moves the result into a notifier instead of calling setState, so scrolling does not rebuild
  // the page through this handler. An offset that is not finite counts as away from the top.
  void onScroll() {
    const double offset = pageScroll_->pixels();
    const bool near = std::isfinite(offset) && offset < kNearTop;
    headerVisible_.set(near);
  }

  // Prefers the provider's spelling of the name and falls back to the one the page was opened
  // with, also when the provider's is blank.
  std::string shownName() const {
    if (info_ && !trimText(info_->name).empty()) return info_->name;
    return view().inputs.artistName;
  }

  // --- Loading -------------------------------------------------------------

  void load(bool autoFallback) {
    const int n = ++loadGeneration_;
    setState([&] {
      loading_ = true;
      notFound_ = false;
    });
    kit::spawn(loadTask(weakThis<ArtistPageState>(), sources_, view().inputs.artistName, tab_,
                        autoFallback, n));
  }

  // Looks an artist up by name alone, without an id. An exception becomes an empty result, so for
  // the caller a failed lookup and an unknown artist are the same, and either can lead to the
  // fallback.
  static kit::Task<std::optional<core::ArtistInfo>> ask(PageSources* sources, std::string provider,
                                                        std::string name) {
    try {
      std::optional<std::string> noId;
      co_return co_await sources->artistInfo(provider, name, noId);
    } catch (...) {
      co_return std::nullopt;
    }
  }

  // Arguments are taken by value, because the coroutine goes on after load() has returned and
  // references to its temporaries would dangle.
  static kit::Task<void> loadTask(std::weak_ptr<ArtistPageState> weak, PageSources* sources,
                                  std::string name, std::string provider, bool autoFallback,
                                  int n) {
    std::optional<core::ArtistInfo> info = co_await ask(sources, provider, name);
    if (autoFallback && (!info || info->tracks.empty())) {
      const std::string other = provider == "soundcloud" ? "youtube" : "soundcloud";
      std::optional<core::ArtistInfo> second = co_await ask(sources, other, name);
      // The second answer wins if it has tracks, or if the first provider found nobody. With a
      // profile without tracks from both, the first stays; with no profile from the first and an
      // empty one from the second, the second is shown. The provider changes along with it, so the
      // switch in the header shows who answered.
      if (second && (!second->tracks.empty() || !info)) {
        info = std::move(second);
        provider = other;
      }
    }
    // The follow list is read before anything is applied, so profile and follow button change in
    // one step. If reading fails the artist counts as not followed and the profile still appears.
    bool followed = false;
    if (sources->signedIn && sources->signedIn() && sources->followedArtists) {
      try {
        auto list = co_await sources->followedArtists();
        // Both spellings are compared, since the followed entry may carry the provider's name or
        // the one the page was opened with.
        followed = followedAmong(list, {info ? info->name : name, name});
      } catch (...) {
        followed = false;
      }
    }
    auto s = weak.lock();
    // Only the latest load of the artist still shown applies.
    if (!s || !s->mounted() || s->view().inputs.artistName != name || n != s->loadGeneration_)
      co_return;
    s->setState([&] {
      s->tab_ = provider;
      s->info_ = info;
      s->followed_ = followed;
      s->loading_ = false;
      s->notFound_ = !info;
    });
    // Called after setState has finished, because updateAccent may call setState itself.
    s->updateAccent(info ? info->avatar_url : std::nullopt);
    // With no releases so far, they are asked for again under the provider's name when it differs
    // by more than case or outer spaces: "ABC" for "abc" asks nothing new, "ABC Band" does.
    // albums_ is also empty while the first lookup still runs; the new one then gets a higher
    // number and the first answer is dropped.
    if (info && s->albums_.empty()) {
      const std::string answered = trimText(info->name);
      if (!answered.empty() && lowerText(answered) != lowerText(trimText(name)))
        s->loadAlbums(answered);
    }
  }

  // The accent of the artist's picture: the cached colour at once, else
  // asked; only the answer for the picture still shown applies.
  void updateAccent(const std::optional<std::string>& avatar) {
    // Set before the task starts, since accentTask compares its picture with this field when the
    // colour arrives. An uncached picture also clears the previous accent, and the hero uses the
    // theme's primary meanwhile.
    accentSource_ = avatar;
    const std::optional<Color> known = cachedArtworkAccent(avatar);
    if (known != accent_) setState([&] { accent_ = known; });
    if (known || !isUsableImageUrl(avatar)) return;
    kit::spawn(accentTask(weakThis<ArtistPageState>(), *avatar));
  }

  static kit::Task<void> accentTask(std::weak_ptr<ArtistPageState> weak, std::string avatar) {
    std::optional<Color> colour;
    try {
      colour = co_await artworkAccentColor(avatar);
    } catch (...) {
      co_return;
    }
    auto s = weak.lock();
    if (!s || !s->mounted() || s->accentSource_ != avatar || colour == s->accent_) co_return;
    s->setState([&] { s->accent_ = colour; });
  }

  // A blank name or a missing loader asks nothing and leaves the number unchanged, so a lookup
  // already running may still apply.
  void loadAlbums(const std::string& name) {
    const std::string trimmed = trimText(name);
    if (trimmed.empty() || !sources_->loadArtistAlbums) return;
    kit::spawn(albumsTask(weakThis<ArtistPageState>(), sources_, trimmed, ++albumGeneration_));
  }

  static kit::Task<void> albumsTask(std::weak_ptr<ArtistPageState> weak, PageSources* sources,
                                    std::string name, int n) {
    std::vector<ArtistAlbum> albums;
    try {
      albums = co_await sources->loadArtistAlbums(name);
    } catch (...) {
      // On failure the releases on screen stay as they are.
      co_return;
    }
    auto s = weak.lock();
    if (!s || !s->mounted() || n != s->albumGeneration_) co_return;
    s->setState([&] { s->albums_ = std::move(albums); });
  }

  // Rereads the follow list without touching the profile. The names are copied now, so the
  // comparison uses those shown when the refresh began. A failed read keeps the current state, and
  // an unchanged answer causes no rebuild.
  void refreshFollowState() {
    kit::spawn(refreshFollowTask(weakThis<ArtistPageState>(), sources_, shownName(),
                                 view().inputs.artistName));
  }

  static kit::Task<void> refreshFollowTask(std::weak_ptr<ArtistPageState> weak,
                                           PageSources* sources, std::string shown,
                                           std::string asked) {
    bool followed = false;
    try {
      auto list = co_await sources->followedArtists();
      followed = followedAmong(list, {shown, asked});
    } catch (...) {
      co_return;
    }
    auto s = weak.lock();
    if (!s || !s->mounted() || followed == s->followed_) co_return;
    s->setState([&] { s->followed_ = followed; });
  }

  // Flips the button at once and sends the change afterwards. The old value travels with the task,
  // which puts it back if the call throws. The provider sent is tab_, which after a fallback is
  // the one that answered.
  void toggleFollow() {
    if (!signedIn() || !sources_->setArtistFollowed) return;
    const bool was = followed_;
    setState([&] { followed_ = !was; });
    std::optional<std::string> avatar = info_ ? info_->avatar_url : std::nullopt;
    kit::spawn(
        followTask(weakThis<ArtistPageState>(), sources_, avatar, !was, shownName(), tab_, was));
  }

  static kit::Task<void> followTask(std::weak_ptr<ArtistPageState> weak, PageSources* sources,
                                    std::optional<std::string> avatar, bool follow,
                                    std::string name, std::string provider, bool was) {
    try {
      co_await sources->setArtistFollowed(avatar, follow, name, provider);
      co_return;
    } catch (...) {
    }
    auto s = weak.lock();
    if (s && s->mounted()) s->setState([&] { s->followed_ = was; });
  }

  // Before the carousel has been laid out there is no extent to compute a target from, so the tap
  // is ignored.
  void scrollAlbums(double delta) {
    if (!albumScroll_->hasContentDimensions()) return;
    albumScroll_->animateTo(
        carouselTarget(albumScroll_->pixels(), delta, albumScroll_->maxScrollExtent()), 260ms);
  }

  // Queues the whole track list from its first entry. Without tracks or without a player the tap
  // has no effect.
  void play(bool shuffle) {
    if (!info_ || info_->tracks.empty()) return;
    CataloguePlayer* p = sources_->player ? sources_->player() : nullptr;
    if (p) kit::spawn(p->playQueue(info_->tracks, 0, shuffle));
  }

  // --- Views ------------------------------------------------------------------

  ViewPtr headerRow(const CataloguePalette& p, const ControlPalette& cp) {
    DesktopNavState* nav = view().inputs.nav;
    auto weak = weakThis<ArtistPageState>();
    return kit::row({backButtonBar(cp,
                                   [nav] {
                                     if (nav) nav->goBack();
                                   }),
                     kit::spacer(),
                     sourceSwitch(p, tab_ == "youtube" ? 1 : 0, "YouTube", [weak](int i) {
                       if (auto s = weak.lock(); s && s->mounted())
                         s->selectTab(i == 1 ? "youtube" : "soundcloud");
                     })});
  }

  // Builds the top card for the given page width. The initial is sized from the avatar: 168 gives
  // a 67.2 letter, the compact 112 gives 44.8.
  ViewPtr hero(const CataloguePalette& p, const ControlPalette& cp, double width) {
    const bool compact = width < kCompactHero;
    const double avatarSize = compact ? 112 : 168;
    kit::BoxDecoration ring;
    ring.shape = kit::BoxShape::circle;
    ring.color = c(p.primaryContainer);
    ring.boxShadow = {kit::BoxShadow{c(p.primary).withOpacity(0.35), {0, 0}, 28, 0}};
    // The initial is the bottom layer and the picture is stacked over it only when its address is
    // usable, so an artist without one still has a filled circle.
    kit::Children avatarLayers{kit::decorated(
        ring, kit::sizedBox(
                  avatarSize, avatarSize,
                  kit::center(kit::text(firstLetter(shownName()),
                                        pageText(avatarSize * 0.4, 800, p.onPrimaryContainer)))))};
    if (info_ && isUsableImageUrl(info_->avatar_url))
      avatarLayers.push_back(
          kit::fill(kit::clipRRect(kit::BorderRadius::circular(avatarSize / 2),
                                   networkArtwork(*info_->avatar_url, {.size = avatarSize}))));
    ViewPtr avatar = kit::sizedBox(avatarSize, avatarSize, kit::stack(std::move(avatarLayers)));

    kit::Children texts{
        kit::text(i18n::translate("Исполнитель"), pageText(12, 800, p.primary),
                  {.maxLines = 1, .upperCase = true}),
        kit::sizedBox(std::nullopt, 6),
        kit::text(shownName(), pageText(compact ? 30 : 44, 900, p.onSurface), {.maxLines = 2})};
    if (info_ && info_->subtitle && !info_->subtitle->empty()) {
      texts.push_back(kit::sizedBox(std::nullopt, 4));
      texts.push_back(
          kit::text(formatFollowerCount(*info_->subtitle) + " " + i18n::translate("подписчиков"),
                    pageText(14, 500, p.onSurfaceVariant), {.maxLines = 1}));
    }
    // Without tracks, as during the first load, the play button is told so and shuffle gets an
    // empty callback.
    const bool hasTracks = info_ && !info_->tracks.empty();
    auto weak = weakThis<ArtistPageState>();
    kit::Children controls{playRoundButton(cp, hasTracks,
                                           [weak] {
                                             if (auto s = weak.lock(); s && s->mounted())
                                               s->play(false);
                                           }),
                           pillButton(p, PillStyle::tonal, "shuffle", i18n::translate("Перемешать"),
                                      hasTracks ? Callback([weak] {
                                        if (auto s = weak.lock(); s && s->mounted()) s->play(true);
                                      })
                                                : Callback{})};
    // Following needs an account, so the button is left out when signed out.
    if (signedIn()) {
      controls.push_back(pillButton(p, followed_ ? PillStyle::outlined : PillStyle::filled,
                                    followed_ ? "how_to_reg" : "person_add",
                                    i18n::translate(followed_ ? "Вы подписаны" : "Подписаться"),
                                    [weak] {
                                      if (auto s = weak.lock(); s && s->mounted())
                                        s->toggleFollow();
                                    }));
    }
    texts.push_back(kit::sizedBox(std::nullopt, 14));
    texts.push_back(kit::wrap(std::move(controls), {.spacing = 12, .runSpacing = 10}));
    ViewPtr textColumn = stackedColumn(std::move(texts), kit::CrossAxisAlignment::start);
    ViewPtr content =
        compact ? stackedColumn({avatar, kit::sizedBox(std::nullopt, 18), textColumn},
                                kit::CrossAxisAlignment::start)
                : kit::row({avatar, kit::sizedBox(28, std::nullopt), kit::expanded(textColumn)});
    // The tint of the artist's picture (the theme's primary until it is
    // known) under the decorative tile, which moves only while the hero is
    // near the top.
    kit::BoxDecoration bg;
    kit::LinearGradient g;
    g.begin = kit::Alignment::topLeft();
    g.end = kit::Alignment::bottomRight();
    const std::uint32_t tint = readableAccent(accent_ ? accent_->argb : p.primary, 0.32, 0.16);
    g.colors = {c(tint), c(p.card)};
    bg.gradient = g;
    AnimatedDecorTileOptions tile;
    if (accent_) tile.baseColour = c(accent_->argb);
    tile.glowColour = c(tint);
    // The tile gets a pointer to the notifier, which lets onScroll switch its motion without a
    // rebuild. The notifier is a member of this state, so the state has to outlive the tile's use
    // of it.
    tile.enabled = &headerVisible_;
    tile.theme = decorThemeOf(themeContextOf(context()));
    return kit::clipRRect(
        kit::BorderRadius::circular(28),
        kit::decorated(bg, kit::stack({kit::fill(animatedDecorTile(tile)),
                                       kit::padding(compact ? 20 : 28, content)},
                                      kit::Alignment::topLeft(), kit::StackFit::loose)));
  }

  // Builds the heading with its count, two arrows and the cards. The arrow helper captures by
  // reference because it runs only inside this call; the tap callbacks it creates outlive the call
  // and so copy what they need.
  ViewPtr albumSection(const CataloguePalette& p) {
    auto weak = weakThis<ArtistPageState>();
    kit::BoxDecoration pill;
    pill.color = c(p.secondaryContainer);
    pill.borderRadius = kit::BorderRadius::circular(10);
    auto arrow = [&](const char* icon, const char* tip, double delta) {
      return kit::tooltip(
          i18n::translate(tip),
          tappableArea(
              [weak, delta] {
                if (auto s = weak.lock(); s && s->mounted()) s->scrollAlbums(delta);
              },
              kit::sizedBox(36, 36,
                            kit::center(kit::icon(icon, {.size = 22, .color = c(p.onSurface)})))));
    };
    kit::Children cards;
    DesktopNavState* nav = view().inputs.nav;
    for (const ArtistAlbum& a : albums_) {
      // The album is copied into the callback, since albums_ may be replaced while the card is
      // still on screen.
      cards.push_back(albumCard(a, [nav, a] {
        if (nav) nav->openAlbum(a, albumCatalogId(a), trackFromSearchHit(a));
      }));
      cards.push_back(kit::sizedBox(14, std::nullopt));
    }
    return stackedColumn(
        {kit::sizedBox(std::nullopt, 26),
         kit::row({kit::text(i18n::translate("Альбомы"), pageText(22, 800, p.onSurface),
                             {.maxLines = 1}),
                   kit::sizedBox(10, std::nullopt),
                   kit::decorated(
                       pill, kit::padding(kit::EdgeInsets::symmetric(8, 2),
                                          kit::text(std::to_string(albums_.size()),
                                                    pageText(12, 700, p.onSecondaryContainer)))),
                   kit::spacer(), arrow("chevron_left", "Назад", -340),
                   arrow("chevron_right", "Вперёд", 340)}),
         kit::sizedBox(std::nullopt, 12),
         kit::sizedBox(
             std::nullopt, kAlbumCardWidth + 62,
             kit::scrollView(
                 kit::row(std::move(cards), {.crossAxisAlignment = kit::CrossAxisAlignment::start,
                                             .mainAxisSize = kit::MainAxisSize::min}),
                 {.axis = kit::Axis::horizontal, .controller = albumScroll_}))});
  }

 public:
  // Joins source, id and key into one string: source "youtube", id "42" and key "k" give
  // "youtube:42|k". The artist sheet composes the same form when it opens an album tab, so both
  // must change together.
  static std::string albumCatalogId(const ArtistAlbum& a) {
    return a.source + ":" + a.id + "|" + a.key;
  }

 private:
  // The tracks section's items, one per row.
  void trackSection(const CataloguePalette& p, kit::Children& out) {
    // Loading is tested before info_, because during a reload info_ still holds the previous
    // answer. Clearing the deadline here lets the next tracks play their entrance again.
    if (loading_) {
      entranceUntil_.reset();
      out.push_back(centredSpinner(p));
      return;
    }
    if (!info_) {
      out.push_back(emptyState(p, "music_off", i18n::translate("Артист не найден")));
      return;
    }
    const std::string asked = view().inputs.artistName;
    DesktopNavState* nav = view().inputs.nav;
    if (info_->tracks.empty()) {
      out.push_back(stackedColumn(
          {emptyState(p, "music_off", i18n::translate("Треков этого артиста не нашлось")),
           kit::center(pillButton(p, PillStyle::tonal, "search",
                                  i18n::translate("Искать") + " «" + asked + "»", [nav, asked] {
                                    if (!nav) return;
                                    // The query is set first, so it is in place when the search
                                    // tab becomes the selected one.
                                    nav->setSearchQuery(asked);
                                    nav->select(DesktopNavTab::search);
                                  }))}));
      return;
    }
    kit::Children rows{kit::text(i18n::translate("Популярные треки"),
                                 pageText(22, 800, p.onSurface), {.maxLines = 1}),
                       kit::sizedBox(std::nullopt, 10), trackListHeader(p),
                       kit::sizedBox(std::nullopt, 4)};
    PageTrackRows context;
    context.sources = sources_;
    context.follower = follower_;
    context.nav = nav;
    context.shownArtist = shownName();
    // The deadline is taken once per load. Later rebuilds, such as after a follow tap, reuse it; a
    // fresh one each time would start the entrance again.
    if (!entranceUntil_) entranceUntil_ = rowEntranceDeadline();
    context.entranceUntil = entranceUntil_;
    auto weak = weakThis<ArtistPageState>();
    context.openMenu = [weak](const core::Track& t) {
      if (auto s = weak.lock(); s && s->mounted()) showTrackMenu(s->context(), {.track = t});
    };
    // Heading and column titles form a single list item, and each track row after them is an item
    // of its own, so the page's list can handle rows one by one.
    out.push_back(stackedColumn(std::move(rows)));
    for (ViewPtr& row : pageTrackRows(context, info_->tracks)) out.push_back(std::move(row));
  }

  // Not owned. Running coroutines keep this raw pointer too, so the object has to outlive them as
  // well as the page.
  PageSources* sources_ = nullptr;
  std::shared_ptr<NowPlayingFollower> follower_;
  std::string tab_ = "soundcloud";
  std::optional<core::ArtistInfo> info_;
  std::vector<ArtistAlbum> albums_;
  // Numbers of the newest lookups. A task compares the number it was given with the field and
  // drops its answer if they differ; the two count separately, so a source switch does not discard
  // releases on their way.
  int albumGeneration_ = 0, loadGeneration_ = 0;
  bool loading_ = true, notFound_ = false, followed_ = false;
  std::optional<std::string> accentSource_;
  std::optional<Color> accent_;
  std::shared_ptr<kit::ScrollController> pageScroll_, albumScroll_;
  // Starts true because the page opens at its top, before any scroll event.
  kit::ValueNotifier<bool> headerVisible_{true};
  std::optional<kit::Duration> entranceUntil_;  // while the shown tracks enter
  kit::Subscription scrollSub_, syncSub_, profileSub_;
};

std::unique_ptr<kit::StateBase> ArtistPageView::createState() const {
  return std::make_unique<ArtistPageState>();
}

}  // namespace

kit::ViewPtr artistPage(ArtistPageInputs inputs) {
  return std::make_shared<ArtistPageView>(std::move(inputs));
}

}  // namespace zevo::ui
