/*
 * Builds a column of track rows whose marks follow the player and a selection shared with the
 * page. Changes in either only ask for a rebuild; build() then works out the width class and the
 * playing address once, and row() reads both from fields for each track. Presses travel the other
 * way, through tap() and select(), which look the track up again by its index.
 */
#include "ui/common/tracks/numbered_track_list.h"

#include "toolkit/plugins/haptics.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/common/artwork/image_urls.h"
#include "ui/common/artwork/network_artwork.h"
#include "ui/common/artwork/piece_glyphs.h"
#include "ui/common/tracks/track_menu.h"
#include "ui/player/player_controller.h"

namespace zevo::ui {
namespace {

using kit::Color;
using kit::ViewPtr;

Color col(std::uint32_t argb) {
  return Color::fromARGB(argb);
}

kit::TextStyle style(double size, int weight, Color color, bool tabular = false) {
  kit::TextStyle t;
  t.family = kit::kDefaultFontFamily;
  t.size = size;
  t.weight = weight;
  t.color = color;
  t.tabularFigures = tabular;
  return t;
}

// True for an empty string as well, since no character other than white space is found in it.
bool blank(const std::string& s) {
  return s.find_first_not_of(" \t\r\n") == std::string::npos;
}

class NumberedListView : public kit::StatefulView {
 public:
  NumberedListView(NumberedTrackListOptions o, TrackListPalette p)
      : options(std::move(o)), palette(p) {}
  NumberedTrackListOptions options;
  TrackListPalette palette;
  std::unique_ptr<kit::StateBase> createState() const override;
};

class NumberedListState : public kit::State<NumberedListView> {
 public:
  void initState() override {
    listenSelection();
    // Without a player there is nothing to follow, and the rows then show a playing mark only for
    // a given playingUrl.
    if (PlayerController* c = playerController())
      mediaSub_ = c->mediaSession().item.listen([this] { setState(); });
  }
  void didUpdateView(const NumberedListView& old) override {
    // Compares the pointers, so a rebuild that passes the same selection object keeps its
    // subscription.
    if (old.options.selection != view().options.selection) listenSelection();
  }
  void dispose() override {
    selectionSub_.cancel();
    mediaSub_.cancel();
  }

  ViewPtr build(kit::BuildContext& ctx) override {
    const NumberedTrackListOptions& o = view().options;
    const double width = o.viewWidth.value_or(kit::mediaOf(ctx).size.width);
    compact_ = width < kNumberedListCompactWidth;
    // An address given by the page wins over the player's item. The field is set again on each
    // build, so it is cleared when nothing plays.
    playing_ = o.playingUrl;
    if (!playing_)
      if (PlayerController* c = playerController())
        if (const auto& item = c->mediaSession().item.value()) playing_ = item->id;
    kit::Children rows;
    const int n = int(o.tracks.size());
    for (int i = 0; i < n; ++i) {
      // The gap goes before each row but the first, so 3 rows get 2 gaps and an empty list gives
      // an empty column.
      if (i > 0) rows.push_back(kit::sizedBox(std::nullopt, 3));
      rows.push_back(row(i));
    }
    return kit::column(std::move(rows), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                         .mainAxisSize = kit::MainAxisSize::min});
  }

 private:
  void listenSelection() {
    // Cancelled first, so that a page which drops its selection does not stay subscribed to the
    // old one.
    selectionSub_.cancel();
    if (view().options.selection)
      selectionSub_ = view().options.selection->listen([this] { setState(); });
  }

  bool selecting() const {
    return view().options.selection && view().options.selection->hasSelection();
  }

  ViewPtr picture(const core::Track& t, const TrackListPalette& p) {
    std::optional<std::string> url = t.artwork;
    // An empty artwork string counts as missing. The fallback replaces only a missing picture: a
    // non-empty address that isUsableImageUrl turns down leads to the note glyph.
    if (!url || url->empty()) url = view().options.fallbackArtwork;
    kit::BoxDecoration square;
    square.color = col(p.placeholder);
    square.borderRadius = kit::BorderRadius::circular(10);
    ViewPtr inner;
    if (isUsableImageUrl(url)) {
      inner = kit::clipRRect(kit::BorderRadius::circular(10),
                             networkArtwork(*url, {.size = 44, .images = view().options.images}));
    } else {
      inner = kit::center(pieceGlyph(PieceGlyph::note, 20, col(p.onSurfaceVariant)));
    }
    return kit::sizedBox(44, 44, kit::decorated(square, inner));
  }

  ViewPtr row(int i) {
    const NumberedTrackListOptions& o = view().options;
    const TrackListPalette& p = view().palette;
    const core::Track& t = o.tracks[std::size_t(i)];
    const bool sel = selecting();
    // A true sel also proves that the selection pointer is set, so it has to be tested first.
    const bool selected = sel && o.selection->isSelected(t);
    // A track with an empty url is never marked, even if the playing address is empty too. Two
    // rows with the same url are both marked.
    const bool playing = playing_ && !t.url.empty() && *playing_ == t.url;

    ViewPtr lead;
    // Selected comes before playing here and in the background below, while the title looks at
    // playing alone: a row that is both shows the check and keeps its accent title.
    if (selected) {
      lead = pieceGlyph(PieceGlyph::checkCircle, 20, col(p.accent));
    } else if (playing) {
      lead = pieceGlyph(PieceGlyph::bars, 19, col(p.accent));
    } else {
      lead = kit::text(std::to_string(i + 1), style(13.5, 600, col(p.onSurfaceVariant), true),
                       {.maxLines = 1, .softWrap = false});
    }
    kit::Children texts{kit::text(
        t.title, style(15, playing ? 800 : 600, playing ? col(p.accent) : col(p.onSurface)),
        {.maxLines = 2})};
    // A blank artist drops the gap along with the line, so the title stands alone beside the
    // picture.
    if (!blank(t.artist)) {
      texts.push_back(kit::sizedBox(std::nullopt, 2));
      texts.push_back(
          kit::text(t.artist, style(13, 400, col(p.onSurfaceVariant)), {.maxLines = 2}));
    }
    kit::Children line{kit::sizedBox(26, std::nullopt, kit::center(lead)),
                       kit::sizedBox(8, std::nullopt), picture(t, p),
                       kit::sizedBox(11, std::nullopt),
                       kit::expanded(kit::column(
                           std::move(texts), {.crossAxisAlignment = kit::CrossAxisAlignment::start,
                                              .mainAxisSize = kit::MainAxisSize::min}))};
    const std::string time = formatTrackTime(t.duration_sec);
    if (!sel && !time.empty()) {
      line.push_back(kit::sizedBox(8, std::nullopt));
      line.push_back(
          kit::text(time, style(12, 400, playing ? col(p.accent) : col(p.onSurfaceVariant), true),
                    {.maxLines = 1, .softWrap = false}));
    }
    line.push_back(kit::sizedBox(2, std::nullopt));
    // The check circle and the dots share one slot size, so entering selection leaves the trailing
    // column in place. With the margins, the fixed widths add up to 14 + 89 + 38 = 141 in a
    // compact row and 18 + 89 + 42 = 149 otherwise, before any time is shown.
    const double slot = compact_ ? 36 : 40;
    ViewPtr trailing;
    if (sel) {
      trailing = pieceGlyph(selected ? PieceGlyph::checkCircle : PieceGlyph::emptyCircle, 22,
                            selected ? col(p.accent) : col(p.onSurfaceVariant));
    } else {
      kit::Gestures more;
      more.behavior = kit::HitBehavior::opaque;
      auto weak = weakThis<NumberedListState>();
      // Holds a copy of the track, so the menu opens for the one this row was built with even if
      // the list has changed since.
      more.onTap = [weak, t] {
        if (auto s = weak.lock(); s && s->mounted()) showTrackMenu(s->context(), {.track = t});
      };
      trailing = kit::mouseRegion(
          {.cursor = "pointer"},
          kit::gestureDetector(std::move(more),
                               kit::sizedBox(slot, slot,
                                             kit::center(pieceGlyph(PieceGlyph::dots, 20,
                                                                    col(p.onSurfaceVariant))))));
    }
    line.push_back(kit::sizedBox(slot, slot, kit::center(trailing)));

    const RowCorners corners = numberedRowCorners(i, int(o.tracks.size()));
    kit::BoxDecoration bg;
    bg.color = selected  ? col(p.selectedBackground)
               : playing ? col(p.playingBackground)
                         : col(p.rowBackground);
    bg.borderRadius = kit::BorderRadius{corners.top, corners.top, corners.bottom, corners.bottom};
    ViewPtr body = kit::decorated(
        bg, kit::padding(kit::EdgeInsets{compact_ ? 10.0 : 12.0, 11, compact_ ? 4.0 : 6.0, 11},
                         kit::row(std::move(line))));

    kit::Gestures g;
    g.behavior = kit::HitBehavior::opaque;
    auto weak = weakThis<NumberedListState>();
    // Holds the index, not the track: tap() reads the list as it is when the press arrives. The
    // weak pointer keeps the closure from extending the state's life.
    g.onTap = [weak, i] {
      if (auto s = weak.lock()) s->tap(i);
    };
    g.onLongPress = [weak, i](const kit::TapDetails&) {
      kit::haptics::selection_click();
      if (auto s = weak.lock()) s->select(i);
    };
    return kit::gestureDetector(std::move(g), body);
  }

  void tap(int i) {
    const NumberedTrackListOptions& o = view().options;
    // The list may have shrunk since the row was built: a press on index 9 is ignored once only 4
    // tracks are left.
    if (i < 0 || i >= int(o.tracks.size())) return;
    if (selecting()) {
      o.selection->select(o.tracks[std::size_t(i)]);
      return;
    }
    // The index counts from 0, so the row labelled 1 passes 0.
    if (o.onTap) o.onTap(i);
  }

  void select(int i) {
    const NumberedTrackListOptions& o = view().options;
    if (!o.selection || i < 0 || i >= int(o.tracks.size())) return;
    o.selection->select(o.tracks[std::size_t(i)]);
  }

  kit::Subscription selectionSub_, mediaSub_;
  std::optional<std::string> playing_;
  bool compact_ = false;
};

std::unique_ptr<kit::StateBase> NumberedListView::createState() const {
  return std::make_unique<NumberedListState>();
}

}  // namespace

RowCorners numberedRowCorners(int index, int count) {
  RowCorners c;
  // Two separate tests, so a single row meets both and gets 24 / 24. With 3 rows the top and
  // bottom radii are 24 / 6, 6 / 6 and 6 / 24.
  if (index == 0) c.top = 24;
  if (index == count - 1) c.bottom = 24;
  return c;
}

kit::ViewPtr numberedTrackList(NumberedTrackListOptions options, TrackListPalette palette) {
  return std::make_shared<NumberedListView>(std::move(options), palette);
}

}  // namespace zevo::ui
