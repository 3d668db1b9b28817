/*
 * Shows an album as a page with a header, playback and save buttons and a track list, or a loading
 * or not-found view in its place. The view carries the inputs, while its state owns an AlbumLoader
 * for the data and a NowPlayingFollower that is handed to the track rows. Both report changes
 * through one update function that calls setState, and build then picks the view from the loader's
 * fields. User actions go back to the loader, the player or the navigation state, and the buttons
 * and links reach the page through weak pointers.
 */
#include "ui/catalogue/pages/album_page.h"

#include <memory>
#include <vector>

#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/catalogue/pages/album_loader.h"
#include "ui/catalogue/pages/catalogue_rows.h"
#include "ui/catalogue/pages/catalogue_texts.h"
#include "ui/catalogue/pages/now_playing.h"
#include "ui/catalogue/pages/page_rows.h"
#include "ui/common/controls/control_palette.h"
#include "ui/common/controls/shared_controls.h"
#include "ui/common/matching/text_match.h"
#include "ui/common/motion/staggered_entrance.h"
#include "ui/common/tracks/track_menu.h"
#include "ui/shell/frame/app_theme_scope.h"

namespace zevo::ui {
namespace {

using kit::ViewPtr;

// From this width up the header puts a 168 cover beside the texts; below it, a 128 cover sits
// above them.
constexpr double kWideHeader = 600;

kit::Color c(std::uint32_t v) {
  return kit::Color::fromARGB(v);
}

class AlbumPageView : public kit::StatefulView {
 public:
  explicit AlbumPageView(AlbumPageInputs i) : inputs(std::move(i)) {}
  AlbumPageInputs inputs;
  std::unique_ptr<kit::StateBase> createState() const override;
};

// The loader and the follower live as long as this state, so loaded data survives rebuilds and new
// inputs.
class AlbumPageState : public kit::State<AlbumPageView> {
 public:
  void initState() override {
    // Inputs may bring their own sources; otherwise the shared ones are used.
    sources_ = view().inputs.sources ? view().inputs.sources : &pageSources();
    follower_ = std::make_shared<NowPlayingFollower>(*sources_);
    loader_ = std::make_shared<AlbumLoader>(*sources_);
    auto weak = weakThis<AlbumPageState>();
    // Holds the state weakly and checks that it is mounted, because answers can arrive after the
    // page has gone.
    auto update = [weak](std::function<void()> change) {
      if (auto s = weak.lock(); s && s->mounted()) s->setState(std::move(change));
    };
    follower_->attach(update);
    loader_->attach(update);
    // Must follow attach: start applies a cached album through the update function, and without
    // one the change would be lost and the page would stay on its spinner.
    loader_->start(request());
  }

  // Safe to call for any change of inputs, since the loader ignores a request with the same
  // release and track identity.
  void didUpdateView(const AlbumPageView&) override { loader_->change(request()); }

  void dispose() override {
    // After this, the follower and the loader no longer hold the update function, and the loader
    // drops answers still on their way.
    follower_->detach();
    loader_->detach();
  }

  ViewPtr build(kit::BuildContext& ctx) override {
    const CataloguePalette p = cataloguePaletteOf(ctx);
    const ControlPalette cp = controlPalette(themeContextOf(ctx));
    const double width = shellPageWidth(ctx, view().inputs.nav);
    DesktopNavState* nav = view().inputs.nav;
    kit::Children body{kit::align(kit::Alignment::centerLeft(), backButtonBar(cp,
                                                                              [nav] {
                                                                                if (nav)
                                                                                  nav->goBack();
                                                                              })),
                       kit::sizedBox(std::nullopt, 18)};
    // Loading is tested before the album, because an unforced load leaves the previous album in
    // place until the new answer arrives.
    if (loader_->loading) {
      entranceUntil_.reset();
      body.push_back(loadingHeader(p, width));
      body.push_back(centredSpinner(p));
    } else if (!loader_->album) {
      entranceUntil_.reset();
      body.push_back(notFound(p));
    } else {
      // Set once per shown album, so rebuilds caused by saving or playback keep the same deadline.
      // The other two branches clear it, and the next album gets its own entrance.
      if (!entranceUntil_) entranceUntil_ = rowEntranceDeadline();
      body.push_back(albumHeader(p, cp, width));
      body.push_back(kit::sizedBox(std::nullopt, 24));
      trackRows(p, body);
    }
    return lazyPageList(std::move(body), kit::EdgeInsets::only(28, 8, 28, 32));
  }

 private:
  const core::Track& pageTrack() const { return view().inputs.track; }

  AlbumRequest request() const { return {view().inputs.track, view().inputs.release}; }

  // --- Actions ------------------------------------------------------------------

  void openArtist(const std::string& name, const std::string& source) {
    const std::string n = trimText(name);
    DesktopNavState* nav = view().inputs.nav;
    if (n.empty() || !nav) return;
    core::Track seed;
    // The loading and not-found views pass an empty source, as no album is known there, and the
    // page track's source then stands in.
    seed.source = source.empty() ? pageTrack().source : source;
    nav->openArtist(n, seed);
  }

  void searchTrack() {
    DesktopNavState* nav = view().inputs.nav;
    if (!nav) return;
    const std::string q = albumSearchText(pageTrack());
    // With no usable text the search tab still opens, with its current query untouched.
    if (!q.empty()) nav->setSearchQuery(q);
    nav->select(DesktopNavTab::search);
  }

  void play(bool shuffle, int index = 0) {
    const AlbumAnswer& album = loader_->album;
    if (!album || album->tracks.empty()) return;
    // Both the player accessor and the player itself may be absent; the press then does nothing.
    CataloguePlayer* p = sources_->player ? sources_->player() : nullptr;
    if (p) kit::spawn(p->playQueue(album->tracks, index, shuffle));
  }

  void saveOrOpen() {
    DesktopNavState* nav = view().inputs.nav;
    // Captures nav and not the state, because the loader may hand this callback to a notice whose
    // button is pressed after the page has closed. nav has to live that long.
    loader_->saveOrOpen([nav](const std::string& id) {
      if (nav) nav->openLibraryCollection(id);
    });
  }

  // --- Views ------------------------------------------------------------------------

  ViewPtr headerFrame(double width, ViewPtr cover, kit::Children texts) {
    // The same threshold picks the cover size in both headers, so layout and size switch together.
    const bool wide = width >= kWideHeader;
    ViewPtr column = stackedColumn(std::move(texts), kit::CrossAxisAlignment::start);
    if (!wide)
      return stackedColumn({cover, kit::sizedBox(std::nullopt, 18), column},
                           kit::CrossAxisAlignment::start);
    // The expanded column takes the width left beside the cover, and the end alignment lines its
    // last row up with the cover's bottom edge.
    return kit::row({cover, kit::sizedBox(26, std::nullopt), kit::expanded(column)},
                    {.crossAxisAlignment = kit::CrossAxisAlignment::end});
  }

  ViewPtr eyebrow(const CataloguePalette& p, const std::string& text) {
    kit::TextStyle s = pageText(12, 800, p.primary);
    s.letterSpacing = 1;
    return kit::text(text, s, {.maxLines = 1});
  }

  ViewPtr loadingHeader(const CataloguePalette& p, double width) {
    const double size = width >= kWideHeader ? 168 : 128;
    // Kind and year are not known yet, so the general album label without a year stands in.
    kit::Children texts{eyebrow(p, albumEyebrow("album", std::nullopt)),
                        kit::sizedBox(std::nullopt, 8)};
    // A release brings its title, which can be shown before the tracks arrive; for a plain track a
    // 220 by 30 bar holds the place.
    const std::optional<ArtistAlbum>& release = view().inputs.release;
    if (release) {
      texts.push_back(kit::text(release->title, pageText(34, 900, p.onSurface), {.maxLines = 2}));
    } else {
      kit::BoxDecoration bar;
      bar.color = c(p.placeholder);
      bar.borderRadius = kit::BorderRadius::circular(8);
      texts.push_back(kit::sizedBox(220, 30, kit::decorated(bar)));
    }
    const std::string artist = trimText(pageTrack().artist);
    if (!artist.empty()) {
      auto weak = weakThis<AlbumPageState>();
      texts.push_back(kit::sizedBox(std::nullopt, 10));
      texts.push_back(artistNameLink(artist, [weak, artist] {
        if (auto s = weak.lock(); s && s->mounted()) s->openArtist(artist, "");
      }));
    }
    return headerFrame(width, coverSquare(p, pageTrack().artwork, size, 18), std::move(texts));
  }

  ViewPtr albumHeader(const CataloguePalette& p, const ControlPalette& cp, double width) {
    // Valid only while an album is present, which build checks first. The reference points into
    // the loader, so the callbacks below capture copies of the artist and source instead.
    const AlbumInfo& a = *loader_->album;
    const double size = width >= kWideHeader ? 168 : 128;
    const std::string meta = albumMetaText(a.tracks);
    auto weak = weakThis<AlbumPageState>();
    kit::Children line;
    const std::string artist = trimText(a.artist);
    if (!artist.empty()) {
      const std::string source = a.source;
      line.push_back(artistNameLink(artist, [weak, artist, source] {
        if (auto s = weak.lock(); s && s->mounted()) s->openArtist(artist, source);
      }));
      // The dot is added only together with an artist, so the line never starts with a separator.
      line.push_back(kit::text("·", pageText(15, 500, p.onSurfaceVariant)));
    }
    line.push_back(kit::text(meta, pageText(15, 500, p.onSurfaceVariant), {.maxLines = 1}));
    const bool hasTracks = !a.tracks.empty();
    // Turns a member function into a button callback that does nothing once the page is gone.
    auto act = [weak](void (AlbumPageState::*fn)()) -> Callback {
      return [weak, fn] {
        if (auto s = weak.lock(); s && s->mounted()) ((*s).*fn)();
      };
    };
    ViewPtr saveButton;
    // Saving is tested first, and its button has no action, so it cannot start a second save.
    if (loader_->saving) {
      saveButton =
          pillButton(p, PillStyle::tonal, "hourglass_top", i18n::translate("Сохраняю…"), nullptr);
    } else if (loader_->savedPlaylist) {
      // An album without tracks gets an empty callback here and in the save button below, matching
      // the loader, which refuses to save one.
      saveButton = pillButton(p, PillStyle::filled, "check",
                              i18n::translate("Сохранено") + " · " + i18n::translate("Открыть"),
                              hasTracks ? act(&AlbumPageState::saveOrOpen) : Callback{});
    } else {
      saveButton =
          pillButton(p, PillStyle::tonal, "playlist_add", i18n::translate("Сохранить как плейлист"),
                     hasTracks ? act(&AlbumPageState::saveOrOpen) : Callback{});
    }
    // Both buttons receive hasTracks as a flag, and play checks for an empty album again before it
    // queues anything.
    kit::Children controls{playRoundButton(cp, hasTracks,
                                           [weak] {
                                             if (auto s = weak.lock(); s && s->mounted())
                                               s->play(false);
                                           }),
                           shuffleIconButton(
                               cp, i18n::translate("Вперемешку"),
                               [weak] {
                                 if (auto s = weak.lock(); s && s->mounted()) s->play(true);
                               },
                               hasTracks),
                           saveButton};
    kit::Children texts{eyebrow(p, albumEyebrow(a.kind, a.year)),
                        kit::sizedBox(std::nullopt, 8),
                        kit::text(a.title, pageText(34, 900, p.onSurface), {.maxLines = 2}),
                        kit::sizedBox(std::nullopt, 10),
                        kit::wrap(std::move(line), {.spacing = 8, .runSpacing = 4}),
                        kit::sizedBox(std::nullopt, 16),
                        kit::wrap(std::move(controls), {.spacing = 12, .runSpacing = 10})};
    // The cover can come from the album or the page track, unlike the loading header, which has
    // only the track's artwork.
    return headerFrame(width, coverSquare(p, albumCoverAddress(a, pageTrack()), size, 18),
                       std::move(texts));
  }

  // Also shown after a failed lookup, because the loader turns a failure into an empty answer.
  // That is why a retry is offered beside the search.
  ViewPtr notFound(const CataloguePalette& p) {
    auto weak = weakThis<AlbumPageState>();
    const std::string artist = trimText(pageTrack().artist);
    kit::Children buttons;
    // A name that is blank after trimming gets no artist button, and search remains as the first
    // choice.
    if (!artist.empty()) {
      buttons.push_back(pillButton(p, PillStyle::filled, "person",
                                   i18n::translate("Открыть исполнителя"), [weak, artist] {
                                     if (auto s = weak.lock(); s && s->mounted())
                                       s->openArtist(artist, "");
                                   }));
    }
    buttons.push_back(
        pillButton(p, PillStyle::tonal, "search", i18n::translate("Найти в поиске"), [weak] {
          if (auto s = weak.lock(); s && s->mounted()) s->searchTrack();
        }));
    return kit::center(kit::constrained(
        {0, 460, 0, kit::kInfinity},
        stackedColumn(
            {kit::center(coverSquare(p, pageTrack().artwork, 96, 16)),
             kit::sizedBox(std::nullopt, 16),
             kit::text(i18n::translate("Альбом не найден"), pageText(22, 800, p.onSurface),
                       {.align = kit::TextAlign::center}),
             kit::sizedBox(std::nullopt, 6),
             kit::text(
                 i18n::translate("Похоже, этот трек выпущен отдельно или без привязки к альбому"),
                 pageText(14, 500, p.onSurfaceVariant), {.align = kit::TextAlign::center}),
             kit::sizedBox(std::nullopt, 16),
             kit::center(kit::wrap(
                 std::move(buttons),
                 {.spacing = 10, .runSpacing = 10, .alignment = kit::MainAxisAlignment::center})),
             kit::sizedBox(std::nullopt, 8),
             kit::center(textButton(p, "refresh", i18n::translate("Повторить"),
                                    [weak] {
                                      // The forced load clears the old answer and sets loading, so
                                      // the page goes back to the spinner at once.
                                      if (auto s = weak.lock(); s && s->mounted())
                                        s->loader_->load(true);
                                    }))},
            kit::CrossAxisAlignment::stretch)));
  }

  void trackRows(const CataloguePalette& p, kit::Children& out) {
    const AlbumInfo& a = *loader_->album;
    // An album that was found but holds no tracks keeps its header and shows this line in place of
    // the list.
    if (a.tracks.empty()) {
      out.push_back(kit::center(kit::text(i18n::translate("В альбоме нет треков"),
                                          pageText(15, 600, p.onSurfaceVariant))));
      return;
    }
    // An empty artwork address counts as missing; the rows then fall back to the address the
    // header uses.
    std::optional<std::string> rowArtwork =
        a.artwork && !a.artwork->empty() ? a.artwork : albumCoverAddress(a, pageTrack());
    out.push_back(trackListHeader(p));
    out.push_back(kit::sizedBox(std::nullopt, 4));
    PageTrackRows context;
    context.sources = sources_;
    // The rows share the page's follower, so they need not each track the current song themselves.
    context.follower = follower_;
    context.nav = view().inputs.nav;
    context.fallbackArtwork = rowArtwork;
    context.entranceUntil = entranceUntil_;
    auto weak = weakThis<AlbumPageState>();
    context.openMenu = [weak](const core::Track& t) {
      // The context is taken from the state at the moment of the press, so the mounted check must
      // come first.
      if (auto s = weak.lock(); s && s->mounted()) showTrackMenu(s->context(), {.track = t});
    };
    for (ViewPtr& row : pageTrackRows(context, a.tracks)) out.push_back(std::move(row));
  }

  PageSources* sources_ = nullptr;
  std::shared_ptr<NowPlayingFollower> follower_;
  std::shared_ptr<AlbumLoader> loader_;
  std::optional<kit::Duration> entranceUntil_;  // while the shown album's rows enter
};

// Defined outside the view class because AlbumPageState is declared after it and must be complete
// here.
std::unique_ptr<kit::StateBase> AlbumPageView::createState() const {
  return std::make_unique<AlbumPageState>();
}

}  // namespace

// The view and its state are local to this file, so other code builds the page through this
// function.
kit::ViewPtr albumPage(AlbumPageInputs inputs) {
  return std::make_shared<AlbumPageView>(std::move(inputs));
}

}  // namespace zevo::ui
