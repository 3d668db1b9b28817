/*
 * Shows one track's album in a catalogue sheet whose content follows the state of an AlbumLoader.
 * The view's inputs become an AlbumRequest, the loader reports changes through setState, and each
 * build hands the frame two callbacks: one reads the current tracks, the other builds the loading,
 * not-found or album content. Taps go back through the state to the player, the artist page or the
 * loader. The sources and the loader are set in initState, and the other methods rely on them.
 * Callbacks hold the state weakly, so one that outlives the sheet does nothing.
 */
#include "ui/catalogue/pages/track_album_sheet.h"

#include <memory>
#include <vector>

#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/catalogue/pages/album_loader.h"
#include "ui/catalogue/pages/catalogue_rows.h"
#include "ui/catalogue/pages/catalogue_sheet_frame.h"
#include "ui/catalogue/pages/catalogue_texts.h"
#include "ui/common/artwork/image_urls.h"
#include "ui/common/matching/text_match.h"
#include "ui/common/tracks/numbered_track_list.h"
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

class TrackAlbumSheetView : public kit::StatefulView {
 public:
  explicit TrackAlbumSheetView(TrackAlbumSheetInputs i) : inputs(std::move(i)) {}
  TrackAlbumSheetInputs inputs;
  std::unique_ptr<kit::StateBase> createState() const override;
};

// Keeps the loader across view updates, so a rebuild of the parent does not lose an album that is
// already there.
class TrackAlbumSheetState : public kit::State<TrackAlbumSheetView> {
 public:
  void initState() override {
    // Chosen once and kept as a plain pointer: sources given by the caller must outlive the sheet,
    // and the sources of a later view are not read.
    sources_ = view().inputs.sources ? view().inputs.sources : &pageSources();
    loader_ = std::make_shared<AlbumLoader>(*sources_);
    auto weak = weakThis<TrackAlbumSheetState>();
    // Attached before start, so a change the loader reports while starting already reaches the
    // sheet. The state owns the loader, hence the weak capture: a strong one could keep both alive
    // in a cycle. If the state is gone or unmounted, the change is dropped without being run.
    loader_->attach([weak](std::function<void()> change) {
      if (auto s = weak.lock(); s && s->mounted()) s->setState(std::move(change));
    });
    loader_->start(request());
  }
  // The request is passed on at every update, changed or not; nothing is compared here, so that
  // decision lies with the loader.
  void didUpdateView(const TrackAlbumSheetView&) override { loader_->change(request()); }
  void dispose() override { loader_->detach(); }

  ViewPtr build(kit::BuildContext&) override {
    const AlbumAnswer& album = loader_->album;
    // The album's artwork counts only once loading is over; until then, and when no album was
    // found, the track's own picture is used. An album without artwork does not fall back to the
    // track's here, and an unusable address is passed on as no artwork.
    std::optional<std::string> art =
        album && !loader_->loading ? album->artwork : pageTrack().artwork;
    if (!isUsableImageUrl(art)) art.reset();
    auto weak = weakThis<TrackAlbumSheetState>();
    CatalogueSheetFrameOptions o;
    o.artwork = art;
    o.containerGradient = true;
    // Reads the loader when it is called, not when the sheet is built, so the frame gets the
    // tracks of the album held at that moment, or an empty list when there is none.
    o.tracks = [weak] {
      auto s = weak.lock();
      if (!s || !s->loader_->album) return std::vector<core::Track>{};
      return s->loader_->album->tracks;
    };
    o.content = [weak](kit::BuildContext& ctx, const SheetLayout& l,
                       const std::shared_ptr<TrackSelection>& selection) {
      auto s = weak.lock();
      if (!s) return kit::Children{};
      return s->content(ctx, l, selection);
    };
    return catalogueSheetFrame(std::move(o));
  }

 private:
  const core::Track& pageTrack() const { return view().inputs.track; }
  AlbumRequest request() const { return {view().inputs.track, view().inputs.release}; }

  // Wraps a button's action so that it runs only while the sheet is mounted. Actions get the state
  // as an argument and should not capture this, which would bypass the check.
  template <class Fn>
  Callback act(Fn fn) {
    auto weak = weakThis<TrackAlbumSheetState>();
    return [weak, fn] {
      if (auto s = weak.lock(); s && s->mounted()) fn(*s);
    };
  }

  // Starts the given tracks as the queue; index counts within that list. An empty list, a missing
  // player function or a null player makes this a no-op. The playback task is spawned, so the tap
  // does not wait for it.
  void play(std::vector<core::Track> tracks, int index, bool shuffle) {
    if (tracks.empty()) return;
    CataloguePlayer* p = sources_->player ? sources_->player() : nullptr;
    if (p) kit::spawn(p->playQueue(std::move(tracks), index, shuffle));
  }

  void openArtist(const core::Track& target) {
    if (mounted()) openArtistOf(context(), target);
  }

  void saveOrOpen() {
    PageSources* sources = sources_;
    // Captures the sources and not the state, so the playlist page can still be opened if the
    // sheet has closed in the meantime. The id comes from the loader.
    loader_->saveOrOpen([sources](const std::string& id) {
      if (sources->pushPlaylistPage) sources->pushPlaylistPage(id);
    });
  }

  kit::Children content(kit::BuildContext& ctx, const SheetLayout& l,
                        const std::shared_ptr<TrackSelection>& selection) {
    // The palette comes from the context the frame hands in, not from the sheet's own build
    // context.
    const CataloguePalette p = cataloguePaletteOf(ctx);
    const double art = albumSheetArtworkSize(l.width, l.height);
    // Loading is tested first, so a repeated lookup shows the loading view even if an older album
    // is still held. Past the second test the album is set, which albumHeader and trackList need
    // because they dereference it unchecked.
    if (loader_->loading) return loadingView(p, l, art);
    if (!loader_->album) return notFoundView(p, art);
    kit::Children out = albumHeader(p, l, art);
    out.push_back(kit::sizedBox(std::nullopt, 20));
    out.push_back(trackList(ctx, l, selection));
    return out;
  }

  ViewPtr centred(ViewPtr v) { return kit::center(std::move(v)); }

  ViewPtr eyebrow(const CataloguePalette& p, const std::string& text) {
    kit::TextStyle s = pageText(12, 800, p.primary);
    s.letterSpacing = 1.2;
    return centredText(text, s, {.align = kit::TextAlign::center, .maxLines = 1});
  }

  // The minimum main size keeps the row as narrow as its content, so that it can be centred. Only
  // the name is flexible: a long one gives way on its single line and the icons keep their width.
  ViewPtr artistRow(const CataloguePalette& p, const std::string& artist, Callback onTap) {
    return centred(tappableArea(
        std::move(onTap),
        kit::padding(
            kit::EdgeInsets::symmetric(8, 6),
            kit::row({kit::icon("person", {.size = 18, .color = c(p.onSurfaceVariant)}),
                      kit::sizedBox(6, std::nullopt),
                      kit::flexible(kit::text(artist, pageText(15, 600, p.onSurface),
                                              {.maxLines = 1, .softWrap = false})),
                      kit::icon("chevron_right", {.size = 18, .color = c(p.onSurfaceVariant)})},
                     {.mainAxisSize = kit::MainAxisSize::min}))));
  }

  kit::Children loadingView(const CataloguePalette& p, const SheetLayout& l, double art) {
    kit::Children out{
        centred(coverSquare(p, pageTrack().artwork, art, 22)), kit::sizedBox(std::nullopt, 18),
        eyebrow(p, albumEyebrow("album", std::nullopt)), kit::sizedBox(std::nullopt, 8)};
    // A title is known before the answer only when a release was given; otherwise a blank bar
    // holds its place.
    if (const std::optional<ArtistAlbum>& r = view().inputs.release) {
      out.push_back(centredText(r->title, pageText(l.compact ? 24 : 28, 900, p.onSurface),
                                {.align = kit::TextAlign::center, .maxLines = 2}));
    } else {
      kit::BoxDecoration bar;
      bar.color = c(p.placeholder);
      bar.borderRadius = kit::BorderRadius::circular(8);
      out.push_back(centred(kit::sizedBox(200, 28, kit::decorated(bar))));
    }
    const std::string artist = trimText(pageTrack().artist);
    if (!artist.empty()) {
      // Copied into the callback, so the tap opens the artist this row was built for even if the
      // view's inputs change later.
      const core::Track t = pageTrack();
      out.push_back(kit::sizedBox(std::nullopt, 6));
      out.push_back(artistRow(p, artist, act([t](TrackAlbumSheetState& s) { s.openArtist(t); })));
    }
    out.push_back(kit::sizedBox(std::nullopt, 18));
    out.push_back(centred(progressSpinner(28, p.primary)));
    out.push_back(kit::sizedBox(std::nullopt, 18));
    for (int i = 0; i < 4; ++i) {
      kit::BoxDecoration row;
      row.color = c(p.placeholder);
      row.borderRadius = kit::BorderRadius::circular(14);
      // The placeholder rows fade downwards: opacities 1.0, 0.78, 0.56 and 0.34. A fifth row would
      // be at 0.12 and a sixth below zero, so the step has to shrink if rows are added.
      out.push_back(
          kit::opacity(1.0 - 0.22 * i, kit::sizedBox(std::nullopt, 60, kit::decorated(row))));
      out.push_back(kit::sizedBox(std::nullopt, 6));
    }
    return out;
  }

  // Built when loading is over and there is no album. The artist button is left out for a blank
  // artist, while playing the track and retrying are offered regardless. The cover shrinks to 0.72
  // of the usual side, for example from 180 to 129.6.
  kit::Children notFoundView(const CataloguePalette& p, double art) {
    const std::string artist = trimText(pageTrack().artist);
    const core::Track t = pageTrack();
    kit::Children buttons;
    if (!artist.empty())
      buttons.push_back(pillButton(p, PillStyle::filled, "person",
                                   i18n::translate("Открыть исполнителя"),
                                   act([t](TrackAlbumSheetState& s) { s.openArtist(t); })));
    buttons.push_back(pillButton(p, PillStyle::tonal, "play_arrow", i18n::translate("Слушать трек"),
                                 act([t](TrackAlbumSheetState& s) { s.play({t}, 0, false); })));
    return {kit::sizedBox(std::nullopt, 24),
            centred(coverSquare(p, pageTrack().artwork, art * 0.72, 20)),
            kit::sizedBox(std::nullopt, 18),
            centredText(i18n::translate("Альбом не найден"), pageText(22, 800, p.onSurface),
                        {.align = kit::TextAlign::center}),
            kit::sizedBox(std::nullopt, 6),
            centredText(
                i18n::translate("Похоже, этот трек выпущен отдельно или без привязки к альбому"),
                pageText(14, 500, p.onSurfaceVariant), {.align = kit::TextAlign::center}),
            kit::sizedBox(std::nullopt, 16),
            centred(kit::wrap(
                std::move(buttons),
                {.spacing = 10, .runSpacing = 10, .alignment = kit::MainAxisAlignment::center})),
            kit::sizedBox(std::nullopt, 8),
            centred(textButton(p, "refresh", i18n::translate("Повторить"),
                               act([](TrackAlbumSheetState& s) { s.loader_->load(true); })))};
  }

  // Needs a loaded album. With an empty track list the play, shuffle and save buttons stay in
  // place but get empty callbacks.
  kit::Children albumHeader(const CataloguePalette& p, const SheetLayout& l, double art) {
    const AlbumInfo& a = *loader_->album;
    const bool hasTracks = !a.tracks.empty();
    kit::Children out{centred(coverSquare(p, a.artwork, art, 22)), kit::sizedBox(std::nullopt, 18),
                      eyebrow(p, albumEyebrow(a.kind, a.year)), kit::sizedBox(std::nullopt, 8),
                      centredText(a.title, pageText(l.compact ? 24 : 30, 900, p.onSurface),
                                  {.align = kit::TextAlign::center, .maxLines = 3})};
    const std::string artist = trimText(a.artist);
    if (!artist.empty()) {
      // The target is derived from the album together with the page's track, so the artist opened
      // can differ from the one of the track the sheet was opened for.
      const core::Track target = albumArtistTarget(a, pageTrack());
      out.push_back(kit::sizedBox(std::nullopt, 6));
      out.push_back(
          artistRow(p, artist, act([target](TrackAlbumSheetState& s) { s.openArtist(target); })));
    }
    out.push_back(kit::sizedBox(std::nullopt, 4));
    out.push_back(centredText(albumMetaText(a.tracks), pageText(14, 500, p.onSurfaceVariant),
                              {.align = kit::TextAlign::center, .maxLines = 1}));
    out.push_back(kit::sizedBox(std::nullopt, 16));
    // The buttons hold their own copy, so they play the list shown with them even if the loader
    // has replaced its album since.
    const std::vector<core::Track> tracks = a.tracks;
    Callback play = hasTracks ? act([tracks](TrackAlbumSheetState& s) { s.play(tracks, 0, false); })
                              : Callback{};
    Callback shuffle = hasTracks
                           ? act([tracks](TrackAlbumSheetState& s) { s.play(tracks, 0, true); })
                           : Callback{};
    out.push_back(
        kit::row({kit::expanded(pillButton(p, PillStyle::filled, "play_arrow",
                                           i18n::translate("Слушать"), play, true)),
                  kit::sizedBox(10, std::nullopt),
                  kit::expanded(pillButton(p, PillStyle::tonal, "shuffle",
                                           i18n::translate("Вперемешку"), shuffle, true))}));
    out.push_back(kit::sizedBox(std::nullopt, 10));
    Callback save = hasTracks ? act([](TrackAlbumSheetState& s) { s.saveOrOpen(); }) : Callback{};
    ViewPtr saveButton;
    // Saving is tested before the saved playlist, and its button has no callback, so a second tap
    // cannot start another save. The other two buttons share one callback: the loader's saveOrOpen
    // decides which of the two happens.
    if (loader_->saving) {
      saveButton = pillButton(p, PillStyle::tonal, "hourglass_top", i18n::translate("Сохраняю…"),
                              nullptr, true);
    } else if (loader_->savedPlaylist) {
      saveButton =
          pillButton(p, PillStyle::filled, "check",
                     i18n::translate("Сохранено") + " · " + i18n::translate("Открыть"), save, true);
    } else {
      saveButton = pillButton(p, PillStyle::outlined, "playlist_add",
                              i18n::translate("Сохранить как плейлист"), save, true);
    }
    out.push_back(saveButton);
    return out;
  }

  ViewPtr trackList(kit::BuildContext& ctx, const SheetLayout& l,
                    const std::shared_ptr<TrackSelection>& selection) {
    const AlbumInfo& a = *loader_->album;
    const std::vector<core::Track> tracks = a.tracks;
    // Plays the whole album from the tapped row: the third row gives index 2. The copied tracks
    // keep that index valid for the list the row belongs to.
    auto onTap = [weak = weakThis<TrackAlbumSheetState>(), tracks](int i) {
      if (auto s = weak.lock(); s && s->mounted()) s->play(tracks, i, false);
    };
    const ThemeContext& theme = themeContextOf(ctx);
    TrackListPalette palette = trackListPalette(theme);
    // Tracks with pictures of their own get the ordinary list, measured by the content width. The
    // numbered list below takes the full sheet width instead, along with its own background for
    // the playing row.
    if (albumTracksHaveOwnArtwork(a)) {
      TrackListOptions o;
      o.tracks = tracks;
      o.selection = selection;
      o.onTap = onTap;
      o.viewWidth = l.contentWidth;
      return trackListView(o, palette);
    }
    palette.playingBackground = theme.theme.colors.secondaryContainer.argb;
    NumberedTrackListOptions o;
    o.tracks = tracks;
    o.selection = selection;
    o.onTap = onTap;
    // An empty artwork string counts as missing, so the page track's picture steps in.
    o.fallbackArtwork = a.artwork && !a.artwork->empty() ? a.artwork : pageTrack().artwork;
    o.viewWidth = l.width;
    return numberedTrackList(std::move(o), palette);
  }

  // Not owned; null only until initState.
  PageSources* sources_ = nullptr;
  std::shared_ptr<AlbumLoader> loader_;
};

// Defined after the state class because make_unique needs the complete type.
std::unique_ptr<kit::StateBase> TrackAlbumSheetView::createState() const {
  return std::make_unique<TrackAlbumSheetState>();
}

}  // namespace

double albumSheetArtworkSize(double width, double height) {
  // Both limits are inclusive and both must hold: 340 by 500 gives 180, while 339 by 800 gives
  // 148.
  return height >= 500 && width >= 340 ? 180 : 148;
}

// Addresses are compared as text, so two addresses of the same picture count as different. With
// album artwork A, tracks with A, none and A give false, and a single B gives true. An album
// without tracks gives false.
bool albumTracksHaveOwnArtwork(const AlbumInfo& album) {
  std::optional<std::string> reference = album.artwork;
  if ((!reference || reference->empty()) && !album.tracks.empty())
    reference = album.tracks.front().artwork;
  const std::string ref = reference.value_or("");
  for (const core::Track& t : album.tracks)
    if (t.artwork && !t.artwork->empty() && *t.artwork != ref) return true;
  return false;
}

kit::ViewPtr trackAlbumSheet(TrackAlbumSheetInputs inputs) {
  return std::make_shared<TrackAlbumSheetView>(std::move(inputs));
}

}  // namespace zevo::ui
