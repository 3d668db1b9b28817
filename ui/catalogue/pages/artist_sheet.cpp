/*
 * Shows an artist as a sheet inside the shared catalogue frame: a header with picture, follow
 * button and source switch, then releases and a track list. Profile, follow state and releases
 * load in separate coroutines, and a later profile or follow read outdates an earlier one by its
 * number. The frame calls back for tracks and content, and hands over the track selection, which
 * the state keeps so that a source switch can clear it. A source without the artist leads to a
 * message, not to a try of the other provider.
 */
#include "ui/catalogue/pages/artist_sheet.h"

#include <exception>
#include <memory>
#include <stdexcept>
#include <vector>

#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/app_ports.h"
#include "ui/base/app_revisions.h"
#include "ui/base/i18n/translate.h"
#include "ui/catalogue/albums/album_resolver.h"
#include "ui/catalogue/pages/catalogue_rows.h"
#include "ui/catalogue/pages/catalogue_sheet_frame.h"
#include "ui/catalogue/pages/catalogue_texts.h"
#include "ui/catalogue/pages/track_album_sheet.h"
#include "ui/common/artwork/image_urls.h"
#include "ui/common/artwork/network_artwork.h"
#include "ui/common/matching/text_match.h"
#include "ui/common/painters/animated_decor_tile.h"
#include "ui/common/tracks/track_list.h"
#include "ui/common/tracks/track_list_palette.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/shell/frame/nav_scope.h"

namespace zevo::ui {
namespace {

using kit::ViewPtr;

kit::Color c(std::uint32_t v) {
  return kit::Color::fromARGB(v);
}

class ArtistSheetView : public kit::StatefulView {
 public:
  explicit ArtistSheetView(ArtistSheetInputs i) : inputs(std::move(i)) {}
  ArtistSheetInputs inputs;
  std::unique_ptr<kit::StateBase> createState() const override;
};

// Holds what the three loads have brought so far. The content callback reads these fields afresh,
// so a part still loading does not hold back the others.
class ArtistSheetState : public kit::State<ArtistSheetView> {
 public:
  void initState() override {
    sources_ = view().inputs.sources ? view().inputs.sources : &pageSources();
    // Anything but "youtube" becomes "soundcloud", so the rest of the class deals with just two
    // values.
    source_ = view().inputs.source == "youtube" ? "youtube" : "soundcloud";
    // A profile handed in by the opener is shown without a lookup. It serves the first source
    // only, as switching goes through loadInfo().
    if (view().inputs.preloaded) {
      info_ = view().inputs.preloaded;
      loading_ = false;
    } else {
      loadInfo();
    }
    loadFollow();
    auto weak = weakThis<ArtistSheetState>();
    syncSub_ = syncRevision().listen([weak] {
      if (auto s = weak.lock(); s && s->mounted()) s->loadFollow();
    });
    loadAlbums();
  }
  void dispose() override { syncSub_.cancel(); }

  // The options outlive this call, so their callbacks hold a weak pointer and give empty lists
  // once the state is gone.
  ViewPtr build(kit::BuildContext&) override {
    auto weak = weakThis<ArtistSheetState>();
    CatalogueSheetFrameOptions o;
    if (info_ && isUsableImageUrl(info_->avatar_url)) o.artwork = info_->avatar_url;
    o.tracks = [weak] {
      auto s = weak.lock();
      if (!s || !s->info_) return std::vector<core::Track>{};
      return s->info_->tracks;
    };
    o.content = [weak](kit::BuildContext& ctx, const SheetLayout& l,
                       const std::shared_ptr<TrackSelection>& selection) {
      auto s = weak.lock();
      if (!s) return kit::Children{};
      s->selection_ = selection;
      return s->content(ctx, l, selection);
    };
    return catalogueSheetFrame(std::move(o));
  }

 private:
  const std::string& name() const { return view().inputs.artistName; }
  bool signedIn() const { return sources_->signedIn && sources_->signedIn(); }

  // Wraps an action so that it runs only while the sheet is alive and mounted; the action receives
  // the state by reference and needs no check of its own.
  template <class Fn>
  Callback act(Fn fn) {
    auto weak = weakThis<ArtistSheetState>();
    return [weak, fn] {
      if (auto s = weak.lock(); s && s->mounted()) fn(*s);
    };
  }

  // --- Loading -------------------------------------------------------------

  void loadInfo() {
    const int n = ++infoGeneration_;
    setState([&] {
      loading_ = true;
      info_.reset();
      error_.clear();
    });
    kit::spawn(infoTask(weakThis<ArtistSheetState>(), sources_, name(), source_,
                        artistSheetLookupId(view().inputs, source_), n));
  }

  // Keeps the exception's text, because artistSheetFailureText() chooses the message by it. A
  // missing lookup function is thrown inside the try and so takes the same path as a failed call.
  static kit::Task<void> infoTask(std::weak_ptr<ArtistSheetState> weak, PageSources* sources,
                                  std::string name, std::string source,
                                  std::optional<std::string> id, int n) {
    std::optional<core::ArtistInfo> info;
    std::string error;
    try {
      if (!sources->artistInfo) throw std::runtime_error("no artist lookup");
      info = co_await sources->artistInfo(source, name, id);
    } catch (const std::exception& e) {
      error = e.what();
    } catch (...) {
      error = "failed";
    }
    auto s = weak.lock();
    if (!s || !s->mounted() || n != s->infoGeneration_) co_return;
    s->setState([&] {
      s->loading_ = false;
      // info is moved first, so the next line has to test the field and not the local. An empty
      // answer without an exception gets the text "failed", which leads to the general message.
      s->info_ = std::move(info);
      s->error_ = s->info_ ? std::string() : (error.empty() ? "failed" : error);
    });
  }

  // The follow state: none while it is read or when the read failed.
  static kit::Task<std::optional<bool>> readFollow(PageSources* sources, std::string name,
                                                   bool signedIn) {
    if (!signedIn) co_return false;
    try {
      if (!sources->followedArtists) co_return std::nullopt;
      auto list = co_await sources->followedArtists();
      const std::vector<std::string> names{name};
      co_return followedAmong(list, names);
    } catch (...) {
      co_return std::nullopt;
    }
  }

  // Forgets the current value and reads it again under a new number. The reset is skipped when
  // nothing is stored, which saves a rebuild.
  void loadFollow() {
    const int n = ++followGeneration_;
    if (followed_) setState([&] { followed_.reset(); });
    kit::spawn(followTask(weakThis<ArtistSheetState>(), sources_, name(), signedIn(), n));
  }

  static kit::Task<void> followTask(std::weak_ptr<ArtistSheetState> weak, PageSources* sources,
                                    std::string name, bool signedIn, int n) {
    std::optional<bool> state = co_await readFollow(sources, name, signedIn);
    auto s = weak.lock();
    if (!s || !s->mounted() || n != s->followGeneration_) co_return;
    if (state != s->followed_) s->setState([&] { s->followed_ = state; });
  }

  void toggleFollow(std::optional<std::string> avatar) {
    if (!signedIn() || !sources_->setArtistFollowed) return;
    kit::spawn(
        toggleTask(weakThis<ArtistSheetState>(), sources_, name(), source_, std::move(avatar)));
  }

  // Reads the real state before changing it, since followed_ may be empty while the button already
  // shows "follow". If that read fails nothing is sent, as the direction of the change is unknown.
  static kit::Task<void> toggleTask(std::weak_ptr<ArtistSheetState> weak, PageSources* sources,
                                    std::string name, std::string source,
                                    std::optional<std::string> avatar) {
    const std::optional<bool> current = co_await readFollow(sources, name, true);
    if (!current) co_return;
    {
      // The strong pointer lives only in this block. Held across the next await, it would keep a
      // closed sheet's state alive until the request ended.
      auto s = weak.lock();
      if (!s || !s->mounted()) co_return;
      // Outdates a follow read still running, which could otherwise overwrite the value set here
      // with the older one.
      ++s->followGeneration_;
      s->setState([&] { s->followed_ = !*current; });
    }
    try {
      co_await sources->setArtistFollowed(avatar, !*current, name, source);
      co_return;
    } catch (...) {
    }
    // After a failed change the list is read again instead of restoring a remembered value, so the
    // button ends on what the list says.
    auto s = weak.lock();
    if (s && s->mounted()) s->loadFollow();
  }

  // Called once from initState. Releases depend on the name alone, so a source switch leaves them,
  // and no number is needed to tell lookups apart. A failed lookup leaves the row out.
  void loadAlbums() {
    const std::string trimmed = trimText(name());
    if (trimmed.empty() || !sources_->loadArtistAlbums) return;
    kit::spawn(albumsTask(weakThis<ArtistSheetState>(), sources_, trimmed));
  }

  static kit::Task<void> albumsTask(std::weak_ptr<ArtistSheetState> weak, PageSources* sources,
                                    std::string name) {
    std::vector<ArtistAlbum> albums;
    try {
      albums = co_await sources->loadArtistAlbums(name);
    } catch (...) {
      co_return;
    }
    auto s = weak.lock();
    if (s && s->mounted()) s->setState([&] { s->releases_ = std::move(albums); });
  }

  // The selection refers to tracks about to be replaced, so it is cleared first. source_ must be
  // set before loadInfo(), which passes it to the lookup and to the choice of id.
  void switchSource(int index) {
    if (selection_) selection_->clear();
    source_ = index == 1 ? "youtube" : "soundcloud";
    loadInfo();
    loadFollow();
  }

  void play(bool shuffle) {
    if (!info_ || info_->tracks.empty()) return;
    CataloguePlayer* p = sources_->player ? sources_->player() : nullptr;
    if (p) kit::spawn(p->playQueue(info_->tracks, 0, shuffle));
  }

  // Inside the desktop shell the album opens as a tab; elsewhere it is pushed as a page, provided
  // the navigator is ready. The page builder may run later, so it captures copies of the album and
  // the sources pointer, not the state.
  void openAlbumCard(const ArtistAlbum& a) {
    if (!mounted()) return;
    if (DesktopNavState* nav = desktopNavOf(context())) {
      nav->openAlbum(a, a.source + ":" + a.id + "|" + a.key, trackFromSearchHit(a));
      return;
    }
    NavigatorPort* n = appPorts().navigator;
    if (!n || !n->ready()) return;
    PageSources* sources = view().inputs.sources;
    n->pushPage([a, sources] {
      return trackAlbumSheet({.track = trackFromSearchHit(a), .release = a, .sources = sources});
    });
  }

  // --- Views ------------------------------------------------------------------

  kit::Children content(kit::BuildContext& ctx, const SheetLayout& l,
                        const std::shared_ptr<TrackSelection>& selection) {
    const CataloguePalette p = cataloguePaletteOf(ctx);
    kit::Children out{header(ctx, p, l)};
    if (!releases_.empty()) {
      out.push_back(kit::sizedBox(std::nullopt, 22));
      out.push_back(releasesRow(p));
    }
    out.push_back(kit::sizedBox(std::nullopt, 20));
    if (loading_) {
      out.push_back(centredSpinner(p));
    } else if (info_) {
      TrackListOptions o;
      o.tracks = info_->tracks;
      o.selection = selection;
      o.viewWidth = l.contentWidth;
      // Taps give an index into the list as drawn. The callback keeps this copy, so index 3 still
      // plays the fourth row shown even if info_ has changed since.
      const std::vector<core::Track> tracks = info_->tracks;
      o.onTap = [weak = weakThis<ArtistSheetState>(), tracks](int i) {
        auto s = weak.lock();
        CataloguePlayer* player = s && s->sources_->player ? s->sources_->player() : nullptr;
        if (player) kit::spawn(player->playQueue(tracks, i, false));
      };
      out.push_back(trackListView(o, trackListPalette(themeContextOf(ctx))));
    } else {
      out.push_back(kit::padding(
          kit::EdgeInsets::symmetric(12, 24),
          centredText(i18n::translate(artistSheetFailureText(error_)),
                      pageText(15, 600, p.onSurfaceVariant), {.align = kit::TextAlign::center})));
    }
    return out;
  }

  // Sizes the avatar from the sheet: 360 by 700 gives radius 72 and a side of 144. The person icon
  // lies under the picture and remains visible when there is no usable address.
  ViewPtr header(kit::BuildContext& ctx, const CataloguePalette& p, const SheetLayout& l) {
    const double radius = artistSheetAvatarRadius(l.width, l.height);
    const double side = radius * 2;
    kit::BoxDecoration ring;
    ring.shape = kit::BoxShape::circle;
    ring.color = c(p.primaryContainer);
    ring.boxShadow = {kit::BoxShadow{c(p.primary).withOpacity(0.35), {0, 0}, 26, 0}};
    kit::Children avatar{kit::decorated(
        ring, kit::sizedBox(side, side,
                            kit::center(kit::icon(
                                "person", {.size = radius, .color = c(p.onPrimaryContainer)}))))};
    if (info_ && isUsableImageUrl(info_->avatar_url))
      avatar.push_back(
          kit::fill(kit::clipRRect(kit::BorderRadius::circular(radius),
                                   networkArtwork(*info_->avatar_url, {.size = side}))));
    const std::string shown = info_ ? info_->name : name();
    kit::Children col{kit::center(kit::sizedBox(side, side, kit::stack(std::move(avatar)))),
                      kit::sizedBox(std::nullopt, 14),
                      centredText(shown, pageText(l.compact ? 24 : 28, 900, p.onSurface),
                                  {.align = kit::TextAlign::center, .maxLines = 2})};
    if (info_ && info_->subtitle && !info_->subtitle->empty()) {
      col.push_back(kit::sizedBox(std::nullopt, 4));
      col.push_back(centredText(
          i18n::translate("Исполнитель") + " · " + formatFollowerCount(*info_->subtitle) + " " +
              i18n::translate("подписчиков"),
          pageText(14, 500, p.onSurfaceVariant), {.align = kit::TextAlign::center, .maxLines = 1}));
    }
    if (signedIn()) {
      // An unknown follow state is drawn as not followed. That does not decide what a tap does,
      // because toggleTask() reads the list first.
      const bool followed = followed_.value_or(false);
      std::optional<std::string> avatarUrl = info_ ? info_->avatar_url : std::nullopt;
      col.push_back(kit::sizedBox(std::nullopt, 12));
      col.push_back(kit::center(pillButton(
          p, followed ? PillStyle::outlined : PillStyle::filled, followed ? "check" : "add",
          i18n::translate(followed ? "Вы подписаны" : "Подписаться"),
          act([avatarUrl](ArtistSheetState& s) { s.toggleFollow(avatarUrl); }))));
    }
    col.push_back(kit::sizedBox(std::nullopt, 14));
    col.push_back(kit::center(sourceSwitch(
        p, source_ == "youtube" ? 1 : 0, "YouTube Music",
        [weak = weakThis<ArtistSheetState>()](int i) {
          if (auto s = weak.lock(); s && s->mounted()) s->switchSource(i);
        },
        l.compact ? 220 : 260)));
    // Unlike the follow button, this row depends on the tracks and vanishes while a profile loads.
    if (info_ && !info_->tracks.empty()) {
      col.push_back(kit::sizedBox(std::nullopt, 14));
      col.push_back(kit::row(
          {kit::expanded(pillButton(p, PillStyle::filled, "play_arrow", i18n::translate("Слушать"),
                                    act([](ArtistSheetState& s) { s.play(false); }), true)),
           kit::sizedBox(l.compact ? 8 : 10, std::nullopt),
           kit::expanded(pillButton(p, PillStyle::tonal, "shuffle", i18n::translate("Перемешать"),
                                    act([](ArtistSheetState& s) { s.play(true); }), true))}));
    }
    AnimatedDecorTileOptions tile;
    tile.intensity = 1.05;
    tile.amplitude = 1.08;
    tile.centre = 0.56;
    tile.spacing = 0.14;
    tile.theme = decorThemeOf(themeContextOf(ctx));
    return kit::clipRRect(kit::BorderRadius::circular(28),
                          kit::stack({kit::fill(animatedDecorTile(tile)),
                                      kit::padding(kit::EdgeInsets::symmetric(18, 22),
                                                   stackedColumn(std::move(col)))},
                                     kit::Alignment::topLeft(), kit::StackFit::loose));
  }

  ViewPtr releasesRow(const CataloguePalette& p) {
    kit::Children cards;
    for (const ArtistAlbum& a : releases_) {
      // Each card's action owns a copy of its release, so it does not depend on releases_ staying
      // unchanged.
      cards.push_back(albumCard(a, act([a](ArtistSheetState& s) { s.openAlbumCard(a); })));
      cards.push_back(kit::sizedBox(12, std::nullopt));
    }
    return stackedColumn(
        {kit::text(i18n::translate("Альбомы"), pageText(20, 800, p.onSurface), {.maxLines = 1}),
         kit::sizedBox(std::nullopt, 10),
         kit::sizedBox(
             std::nullopt, kAlbumCardWidth + 62,
             kit::scrollView(
                 kit::row(std::move(cards), {.crossAxisAlignment = kit::CrossAxisAlignment::start,
                                             .mainAxisSize = kit::MainAxisSize::min}),
                 {.axis = kit::Axis::horizontal}))});
  }

  PageSources* sources_ = nullptr;
  std::string source_ = "soundcloud";
  std::optional<core::ArtistInfo> info_;
  std::string error_;
  bool loading_ = true;
  // Empty while the list is being read or after a failed read; false is a definite answer.
  std::optional<bool> followed_;
  std::vector<ArtistAlbum> releases_;
  int infoGeneration_ = 0, followGeneration_ = 0;
  // The selection from the latest content call, null before the first one, which is why
  // switchSource() tests it.
  std::shared_ptr<TrackSelection> selection_;
  kit::Subscription syncSub_;
};

std::unique_ptr<kit::StateBase> ArtistSheetView::createState() const {
  return std::make_unique<ArtistSheetState>();
}

}  // namespace

// Prepares a sheet for a track's artist. No artist id is set here, so the lookup goes by name.
ArtistSheetInputs artistSheetInputsFor(const core::Track& track) {
  ArtistSheetInputs in;
  in.artistName = track.artist;
  in.source = track.source == "youtube" ? "youtube" : "soundcloud";
  return in;
}

// An id means something only to the provider that issued it. With id "42" from "youtube", a lookup
// on "soundcloud" goes by name, and switching to "youtube" uses "42". A missing or empty id also
// gives none.
std::optional<std::string> artistSheetLookupId(const ArtistSheetInputs& inputs,
                                               const std::string& source) {
  if (!inputs.artistId || inputs.artistId->empty() || inputs.artistIdSource != source)
    return std::nullopt;
  return inputs.artistId;
}

// Height is tested first, so a low sheet gets the small picture however wide it is: 600 by 480
// gives 44. At 360 by 700 the result is 72; at 320 by 700 or 360 by 600 it is 58.
double artistSheetAvatarRadius(double width, double height) {
  if (height < 500) return 44;
  if (height >= 640 && width >= 340) return 72;
  return 58;
}

// Chooses between "try another source" and a general failure. "404 Not Found" matches through the
// lower-cased text; "NotFound" has no space and needs its own, case-sensitive test. The returned
// text is still untranslated, and the caller passes it to translate().
std::string artistSheetFailureText(const std::string& error) {
  if (lowerText(error).find("not found") != std::string::npos ||
      error.find("NotFound") != std::string::npos)
    return "Здесь такого автора нет — попробуй другой источник";
  return "Не удалось загрузить профиль";
}

kit::ViewPtr artistSheet(ArtistSheetInputs inputs) {
  return std::make_shared<ArtistSheetView>(std::move(inputs));
}

}  // namespace zevo::ui
