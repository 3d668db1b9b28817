/*
 * Draws the page of one mix from a MixPageModel and turns clicks into calls on it. The state owns
 * the model, and each change the model reports leads to a rebuild that reads the model's fields
 * afresh, so the view keeps no tracks, loading or saving state of its own. Handlers for playing,
 * liking, saving and refreshing start coroutines in scope_, and their results come back through
 * the model's notifications. Navigation goes through the view's `nav`, which may be null.
 */
#include "ui/home/mix_page.h"

#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/desktop_nav_state.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/artwork/layout_pieces.h"
#include "ui/common/controls/control_palette.h"
#include "ui/common/controls/hover_scale.h"
#include "ui/common/controls/shared_controls.h"
#include "ui/common/motion/staggered_entrance.h"
#include "ui/common/tracks/track_menu.h"
#include "ui/home/home_cards.h"
#include "ui/home/home_view_helpers.h"
#include "ui/home/mix_track_row.h"
#include "ui/shell/banner/width_switch.h"
#include "ui/shell/frame/app_theme_scope.h"

namespace zevo::ui {
namespace {

using kit::ViewPtr;

class MixPageState : public kit::State<MixPage> {
 public:
  void initState() override {
    // `deps` must not be null. It is read only here, so a later view with other deps doesn't alter
    // a running page.
    model_ = std::make_unique<MixPageModel>(*view().deps, view().mix);
    // Subscribed ahead of start(), so no change that start() reports is missed.
    sub_ = model_->listen([this] { setState(); });
    model_->start();
  }
  void didUpdateView(const MixPage& old) override {
    (void)old;
    // Runs on every update of the view; setMix() returns early when the key and title are
    // unchanged, so a parent's rebuild doesn't reload the page.
    model_->setMix(view().mix);
  }
  void dispose() override {
    // Unsubscribing first ensures that nothing the model still reports calls setState() on a
    // disposed state.
    sub_.cancel();
    model_->stop();
  }

  ViewPtr build(kit::BuildContext& ctx) override {
    const ThemeContext& theme = themeContextOf(ctx);
    const HomePalette p = homePalette(theme);
    const MixPageModel& m = *model_;
    std::vector<ViewPtr> rows{
        kit::align(kit::Alignment::centerLeft(),
                   kit::keyed(kit::Key("mix_back"), backButtonBar(controlPalette(theme),
                                                                  [this] {
                                                                    if (view().nav)
                                                                      view().nav->goBack();
                                                                  }))),
        kit::sizedBox(std::nullopt, 14), header(p)};
    rows.push_back(kit::sizedBox(std::nullopt, 18));
    // Tracks win over the loading flag: a refresh keeps the old rows on screen. Only with an empty
    // list does the flag matter, to tell "nothing found" from "still loading".
    if (!m.tracks.empty()) {
      rows.push_back(trackTableHeader(piecePalette(theme.theme.colors)));
      for (std::size_t i = 0; i < m.tracks.size(); ++i) {
        ViewPtr row = trackRow(int(i), p);
        // Only the first 12 rows get the entrance, with indexes 2 to 13 (row 0 gives 2, row 11
        // gives 13); later rows appear directly. The rows all sit in one column, not in a lazily
        // built list.
        if (i < 12) row = staggeredEntrance({.index = int(i) + 2}, row);
        rows.push_back(row);
      }
    } else if (!m.loading) {
      rows.push_back(emptyState(p));
    } else {
      rows.push_back(kit::keyed(
          kit::Key("mix_filling"),
          kit::padding(
              40, kit::column({kit::icon("progress_activity", {.size = 28, .color = p.primary}),
                               kit::sizedBox(std::nullopt, 12),
                               kit::text(i18n::translate("Подбираем треки…"),
                                         homeText(13.5, 500, p.onSurfaceVariant))},
                              {.direction = kit::Axis::vertical,
                               .mainAxisSize = kit::MainAxisSize::min}))));
    }
    return kit::keyed(
        kit::Key("mix_page"),
        kit::scrollView(kit::padding(
            kit::EdgeInsets::only(28, 8, 28, 32),
            kit::column(std::move(rows), {.direction = kit::Axis::vertical,
                                          .crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                          .mainAxisSize = kit::MainAxisSize::min}))));
  }

 private:
  void run(kit::Task<void> t) { scope_.spawn(std::move(t)); }

  ViewPtr header(const HomePalette& p) {
    return kit::keyed(
        kit::Key("mix_header"),
        kit::decorated(homeBox(p.glass, 28, kit::BorderSide{kit::kWhite.withOpacity(0.06), 1}),
                       kit::padding(22, widthSwitch(kMixHeaderRowWidth + 44, headerLayout(p, true),
                                                    headerLayout(p, false)))));
  }

  ViewPtr headerLayout(const HomePalette& p, bool wide) {
    const MixPageModel& m = *model_;
    const Mix& mix = m.mix();
    const double side = wide ? 168 : 128;
    ViewPtr cover = mixCover(mix, m.tracks, side, wide ? 26 : 22, p);
    std::vector<ViewPtr> tagLine{
        kit::text(mix.tag, homeText(12, 800, p.primary), {.maxLines = 1, .upperCase = true})};
    if (mix.note && !mix.note->empty())
      tagLine.push_back(
          kit::decorated(homeBox(p.primary.withOpacity(0.16), 999),
                         kit::padding(kit::EdgeInsets::symmetric(8, 2),
                                      kit::text(*mix.note, homeText(11, 700, p.primary)))));
    kit::TextStyle title = homeText(wide ? 34 : 28, 900, p.onSurface);
    title.letterSpacing = -0.8;
    std::vector<ViewPtr> text{
        kit::wrap(std::move(tagLine), {.spacing = 8, .runSpacing = 4}),
        kit::sizedBox(std::nullopt, 6), kit::text(mix.title, title, {.maxLines = 2}),
        kit::sizedBox(std::nullopt, 4),
        kit::text(mix.subtitle, homeText(13.5, 400, p.onSurfaceVariant), {.maxLines = 2})};
    // Empty while there is nothing to count or add up; the gap above the line is then left out as
    // well.
    const std::string meta = mixMetaLine(m.tracks);
    if (!meta.empty()) {
      text.push_back(kit::sizedBox(std::nullopt, 6));
      text.push_back(
          kit::keyed(kit::Key("mix_meta"),
                     kit::text(meta, homeText(12.5, 600, p.onSurfaceVariant), {.maxLines = 1})));
    }
    text.push_back(kit::sizedBox(std::nullopt, 14));
    text.push_back(buttons(p));
    ViewPtr block =
        kit::column(std::move(text), {.direction = kit::Axis::vertical,
                                      .crossAxisAlignment = kit::CrossAxisAlignment::start,
                                      .mainAxisSize = kit::MainAxisSize::min});
    // The expanded block gives the text the width the cover leaves, and `end` lines its last row,
    // the buttons, up with the cover's bottom edge.
    if (wide)
      return kit::row({cover, kit::sizedBox(22, std::nullopt), kit::expanded(block)},
                      {.crossAxisAlignment = kit::CrossAxisAlignment::end});
    return kit::column({cover, kit::sizedBox(std::nullopt, 16), block},
                       {.direction = kit::Axis::vertical,
                        .crossAxisAlignment = kit::CrossAxisAlignment::start,
                        .mainAxisSize = kit::MainAxisSize::min});
  }

  ViewPtr buttons(const HomePalette& p) {
    MixPageModel& m = *model_;
    const bool has = !m.tracks.empty();
    kit::BoxDecoration disc;
    disc.color = has ? p.primary : p.surfaceHigh;
    disc.shape = kit::BoxShape::circle;
    // The lambda is wrapped in std::function by hand since a bare lambda and nullptr share no type
    // for `?:`. The same holds for the other buttons. A null callback makes homeTap() drop the
    // click cursor.
    ViewPtr play = hoverScale(
        {.pressedScale = 0.94, .hoverScale = 1.04, .hoverLift = 0, .enabled = has},
        homeTap(
            has ? std::function<void()>([this] { run(model_->togglePlay()); }) : nullptr,
            kit::sizedBox(52, 52,
                          kit::decorated(disc, kit::center(kit::icon(
                                                   m.isPlayingThisMix() ? "pause" : "play_arrow",
                                                   {.size = 28,
                                                    .color = has ? p.onPrimary : p.onSurfaceVariant,
                                                    .filled = true})))),
            "mix_play"));
    play = kit::tooltip(i18n::translate(m.isPlayingThisMix() ? "Пауза" : "Слушать"), play);
    auto iconButton = [&](const char* icon, const char* key, std::function<void()> fn) {
      return homeTap(
          std::move(fn),
          kit::sizedBox(44, 44,
                        kit::center(kit::icon(
                            icon, {.size = 22, .color = fn ? p.onSurface : p.outlineVariant}))),
          key);
    };
    ViewPtr shuffle = iconButton(
        "shuffle", "mix_shuffle",
        has ? std::function<void()>([this] { run(model_->playFrom(0, true)); }) : nullptr);
    std::string saveLabel;
    const char* saveIcon = "library_add";
    if (m.saving) {
      saveLabel = i18n::translate("Сохраняю…");
      saveIcon = "progress_activity";
    } else if (m.savedPlaylistId) {
      saveLabel = i18n::translate("Сохранено") + " · " + i18n::translate("Открыть");
      saveIcon = "check";
    } else {
      saveLabel = i18n::translate("Сохранить как плейлист");
    }
    // Saving needs tracks and no save under way, whereas opening needs only the stored id: an
    // empty mix with a saved playlist can still be opened, while an empty unsaved one gets no
    // callback.
    const bool canSave = (has && !m.saving) || m.savedPlaylistId.has_value();
    const kit::Color fg = m.savedPlaylistId ? p.onPrimaryContainer : p.onSurface;
    ViewPtr save = homeTap(
        canSave ? std::function<void()>([this] {
          // The callback runs only if a playlist had been saved before this press; the press that
          // saves doesn't navigate.
          run(model_->saveOrOpen([this](const std::string& id) {
            if (view().nav) view().nav->openLibraryCollection(id);
          }));
        })
                : nullptr,
        kit::decorated(
            homeBox(m.savedPlaylistId ? p.primaryContainer : p.surfaceHigh, 999),
            kit::padding(kit::EdgeInsets::symmetric(14, 10),
                         kit::row({kit::icon(saveIcon, {.size = 18, .color = fg}),
                                   kit::sizedBox(8, std::nullopt),
                                   kit::text(saveLabel, homeText(13, 700, fg), {.maxLines = 1})},
                                  {.mainAxisSize = kit::MainAxisSize::min}))),
        "mix_save");
    // No callback while loading, when reload() would return at once anyway. The `true` clears the
    // mix's cache entry before the tracks are loaded.
    ViewPtr refresh = iconButton(
        m.loading ? "progress_activity" : "refresh", "mix_refresh",
        m.loading ? nullptr : std::function<void()>([this] { run(model_->reload(true)); }));
    refresh = kit::tooltip(i18n::translate("Обновить подборку"), refresh);
    return kit::wrap({play, shuffle, save, refresh}, {.spacing = 10, .runSpacing = 8});
  }

  ViewPtr trackRow(int i, const HomePalette& p) {
    const MixPageModel& m = *model_;
    // Copied because the like, artist and menu callbacks outlive this call and capture the track
    // by value; playback takes the index, as it needs the place in the list.
    const Track t = m.tracks[std::size_t(i)];
    MixTrackRowArgs a;
    a.rank = i + 1;
    a.track = t;
    a.isCurrent = m.isCurrentTrack(t);
    // A paused current track is still marked as current: isCurrent is true and isPlaying false.
    a.isPlaying = a.isCurrent && m.playing;
    a.isLiked = m.favouriteKeys.count(trackKey(t)) > 0;
    a.onTap = [this, i] { run(model_->playFrom(i)); };
    a.onPlayPause = [this, i] { run(model_->toggleRow(i)); };
    a.onLike = [this, t] { run(model_->toggleRowFavourite(t)); };
    // Without a navigator the artist isn't linked, since there is nowhere to go. The seed carries
    // only the source and the artist, not the track's other fields.
    if (mixRowArtistLinked(t, true) && view().nav) {
      a.onArtist = [this, t] {
        Track seed;
        seed.source = t.source;
        seed.artist = t.artist;
        view().nav->openArtist(t.artist, seed);
      };
    }
    a.onMore = [this, t] {
      TrackMenuRequest r;
      r.track = t;
      showTrackMenu(context(), std::move(r));
    };
    // Keyed by position, so a mix that holds the same track twice still gets distinct keys. Row 0
    // has the key mix_row_0 and the rank 1.
    return kit::keyed(kit::Key("mix_row_" + std::to_string(i)), mixTrackRow(std::move(a), p));
  }

  ViewPtr emptyState(const HomePalette& p) {
    return kit::keyed(
        kit::Key("mix_empty"),
        mixEmptyState(
            p, model_->mix().icon, [this] { run(model_->reload(true)); }, "mix_retry"));
  }

  // Members are destroyed from the last up, so scope_ and sub_ go before the model that their
  // tasks and callback use.
  std::unique_ptr<MixPageModel> model_;
  kit::Subscription sub_;
  kit::TaskScope scope_;
};

}  // namespace

std::unique_ptr<kit::StateBase> MixPage::createState() const {
  return std::make_unique<MixPageState>();
}

}  // namespace zevo::ui
