/*
 * Draws a list of tracks as rows and turns pointer input on them into playback, menus, range
 * selection or reordering. trackListView wraps the options and palette in a view whose state
 * builds the rows: inputsFor gathers a row's flags, rowContent draws it, and interactiveRow adds
 * gestures and a tag. The tags let a hit test of the window map a pointer position back to a row,
 * which both drag selection and reordering rely on. A reorder runs beginReorder, moveReorder,
 * endReorder, with dragFrom_ marking it as active and an overlay entry showing the moving copy.
 * The remaining functions format counts and times.
 */
#include "ui/common/tracks/track_list.h"

#include <cmath>

#include "toolkit/async/task.h"
#include "toolkit/ui/overlays/overlay.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/scrolling/smooth_wheel.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/implicit_animations.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/artwork/piece_glyphs.h"
#include "ui/common/artwork/rounded_artwork.h"
#include "ui/common/dialogs/layout_metrics.h"
#include "ui/common/motion/phase_drivers.h"
#include "ui/common/painters/playback_decorations.h"
#include "ui/common/tracks/track_menu.h"
#include "ui/player/player_controller.h"

namespace zevo::ui {
namespace {

using kit::Color;

Color col(std::uint32_t argb) {
  return Color::fromARGB(argb);
}

kit::TextStyle style(double size, int weight, Color color) {
  kit::TextStyle t;
  t.family = kit::kDefaultFontFamily;  // "Onest" first
  t.size = size;
  t.weight = weight;
  t.color = color;
  return t;
}

kit::ParagraphOptions oneLine(double scale) {
  kit::ParagraphOptions o;
  o.maxLines = 1;
  o.ellipsis = true;
  o.textScale = scale;
  return o;
}

kit::BoxDecoration rounded(Color c, kit::BorderRadius r) {
  kit::BoxDecoration d;
  d.color = c;
  d.borderRadius = r;
  return d;
}

// Marks a row for hit tests: the drag selection and the reorder find the
// row under the pointer through it.
class RenderRowTag : public kit::RenderProxy {
 public:
  // An identity to compare with, since several track lists may share a window and an index means
  // something just within its own list.
  const void* list = nullptr;  // the list's state
  int index = -1;
  TrackRowTag tag;
};

using NodeHolder = std::shared_ptr<std::weak_ptr<kit::RenderNode>>;

// Wraps a row in a RenderRowTag node. When the values are applied to the node, the holder also
// receives a weak reference to it, so gesture closures made earlier in the same build can find the
// node later without owning it.
kit::ViewPtr rowTag(const void* list, int index, TrackRowTag tag, NodeHolder holder,
                    kit::ViewPtr child) {
  return std::make_shared<kit::NodeView<RenderRowTag, kit::SingleChildRenderView>>(
      [] { return std::make_shared<RenderRowTag>(); },
      [list, index, tag = std::move(tag), holder](RenderRowTag& n) {
        n.list = list;
        n.index = index;
        n.tag = tag;
        if (holder) *holder = n.shared_from_this();
      },
      std::move(child));
}

// The row tags under a window position, innermost first.
std::vector<const RenderRowTag*> rowTagsAt(kit::RenderNode* anyNode, kit::Offset at) {
  // The hit test starts at the root of the tree anyNode belongs to, so it can find rows far from
  // that node. A null or unattached node gives an empty result.
  std::vector<const RenderRowTag*> out;
  if (!anyNode || !anyNode->owner() || !anyNode->owner()->root()) return out;
  kit::HitTestResult result;
  anyNode->owner()->root()->hitTest(result, at);
  for (const auto& e : result.path())
    if (auto* tag = dynamic_cast<const RenderRowTag*>(e.target.get())) out.push_back(tag);
  return out;
}

// Climbs from the node through its parents and stops at the first scrollable marker, which makes
// the innermost scrollable win. Returns an empty pointer when there is none or the node is null.
std::weak_ptr<kit::ScrollController> nearestScroll(kit::RenderNode* node) {
  for (kit::RenderNode* n = node; n; n = n->parent())
    if (auto* m = dynamic_cast<kit::RenderScrollableMarker*>(n)) return m->controller();
  return {};
}

// What one row needs for drawing, gathered before any view is made. The track pointer refers into
// the options' list, so this is for use within one build and must not be kept in a closure.
struct RowInputs {
  const core::Track* track;
  int index, count;
  bool selecting, selected, playing, reordering, dragged, dropHover;
  double extent, textScale;
  TrackRowGeometry g;
};

class TrackListState;

class TrackListViewImpl : public kit::StatefulView {
 public:
  TrackListViewImpl(TrackListOptions s, TrackListPalette p) : opts(std::move(s)), palette(p) {}
  TrackListOptions opts;
  TrackListPalette palette;
  std::unique_ptr<kit::StateBase> createState() const override;
};

class TrackListState : public kit::State<TrackListViewImpl> {
 public:
  // Without a player the two player subscriptions stay empty, and the playing row can come from
  // the playingUrl option alone. The first play state is read directly, without setState, because
  // the first build has yet to run.
  void initState() override {
    listenSelection();
    if (PlayerController* c = playerController()) {
      mediaSub_ = c->mediaSession().item.listen([this] { setState(); });
      // Only the play/pause edge rebuilds: the bars of the current row
      // bounce or rest, their phase runs on the clock without rebuilds.
      playingSub_ = c->activePlayerView().playingChanges().distinct().listen([this](const bool& v) {
        if (v != playerPlaying_) setState([&] { playerPlaying_ = v; });
      });
      playerPlaying_ = c->activePlayerView().playing();
    }
  }
  // Only the selection needs work here, because it is held through a subscription. The other
  // options are read from view() when they are used, so new values take effect without further
  // steps.
  void didUpdateView(const TrackListViewImpl& old) override {
    if (old.opts.selection != view().opts.selection) listenSelection();
  }
  void dispose() override {
    selectionSub_.cancel();
    mediaSub_.cancel();
    playingSub_.cancel();
    // The floating copy lives in the overlay, outside this list's own views, so it has to be taken
    // down explicitly if the list goes away in mid-drag.
    dropFloating();
  }

  kit::ViewPtr build(kit::BuildContext& ctx) override {
    const TrackListOptions& s = view().opts;
    const kit::MediaData& media = kit::mediaOf(ctx);
    // Media, width and scale are kept as members because row builders, dragOrigin and floatingRow
    // read them after this build has returned.
    media_ = media;
    width_ = s.viewWidth.value_or(media.size.width);
    scale_ = s.textScale.value_or(media.textScale);
    const double extent = trackRowExtent(width_, scale_);
    const int n = int(s.tracks.size());
    playing_ = s.playingUrl;
    if (!playing_)
      if (PlayerController* c = playerController())
        if (const auto& item = c->mediaSession().item.value()) playing_ = item->id;
    if (s.lazy) {
      // Made once and kept across rebuilds, so the list goes on using the same controller and does
      // not lose its scroll position to a new one.
      if (!ownScroll_ && !s.scrollController)
        ownScroll_ = std::make_shared<kit::ScrollController>();
      kit::ScrollOptions o;
      o.controller = s.scrollController ? s.scrollController : ownScroll_;
      auto weak = weakThis<TrackListState>();
      if (s.leading) {
        // Item 0 is the leading view; rows follow, measured as they come.
        kit::MeasuredListOptions m;
        // The 3 is the gap rowWithGap puts under a row; the two values have to change together.
        m.estimate = [extent, first = s.leadingEstimate](int i, double) {
          return i == 0 ? first : extent + 3;
        };
        // One item more than there are tracks: with 5 tracks there are 6 items, and item 5 shows
        // track 4.
        return kit::measuredListView(
            n + 1,
            [weak](kit::BuildContext&, int i) -> kit::ViewPtr {
              auto self = weak.lock();
              if (!self) return kit::sizedBox(std::nullopt, std::nullopt);
              return i == 0 ? self->view().opts.leading : self->rowWithGap(i - 1);
            },
            std::move(m), o);
      }
      // The fixed item height must equal the row plus its gap as rowWithGap builds them, so a
      // rowWrapper used here has to keep the row's height.
      return kit::listView(
          n, extent + 3,
          [weak](kit::BuildContext&, int i) -> kit::ViewPtr {
            // The builder holds the state weakly: it may be called after this build, and a strong
            // reference would keep the state alive through its own views.
            auto self = weak.lock();
            if (!self) return kit::sizedBox(std::nullopt, std::nullopt);
            return self->rowWithGap(i);
          },
          o);
    }
    kit::Children rows;
    for (int i = 0; i < n; ++i) rows.push_back(rowWithGap(i));
    return kit::column(std::move(rows), {.direction = kit::Axis::vertical,
                                         .crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                         .mainAxisSize = kit::MainAxisSize::min});
  }

 private:
  // Cancels first, so a change from one selection to another, or to none, leaves no listener on
  // the old one.
  void listenSelection() {
    selectionSub_.cancel();
    if (view().opts.selection)
      selectionSub_ = view().opts.selection->listen([this] { setState(); });
  }

  bool selecting() const { return view().opts.selection && view().opts.selection->hasSelection(); }
  // An active selection suspends reordering: the handles disappear and come back when the
  // selection is empty.
  bool reordering() const { return view().opts.onReorder && !selecting(); }

  RowInputs inputsFor(int i) const {
    const TrackListOptions& s = view().opts;
    const core::Track& t = s.tracks[size_t(i)];
    // Filled by position, so the order here must follow the fields of RowInputs. The four false
    // values stand for selected, playing, dragged and dropHover, which are set just below.
    RowInputs in{&t,
                 i,
                 int(s.tracks.size()),
                 selecting(),
                 false,
                 false,
                 reordering(),
                 false,
                 false,
                 trackRowExtent(width_, scale_),
                 scale_,
                 trackRowGeometry(width_)};
    in.selected = in.selecting && s.selection->isSelected(t);
    // A track without a url is never marked as playing. Two rows with the same url are both
    // marked.
    in.playing = playing_ && !t.url.empty() && *playing_ == t.url;
    in.dragged = dragFrom_ && *dragFrom_ == i;
    in.dropHover = dropOver_ && *dropOver_ == i;
    return in;
  }

  kit::ViewPtr rowWithGap(int i) {
    const TrackListOptions& s = view().opts;
    // An index outside the current list gives an empty box instead of reading past the tracks.
    if (i < 0 || i >= int(s.tracks.size())) return kit::sizedBox(std::nullopt, std::nullopt);
    kit::ViewPtr row = interactiveRow(i);
    if (s.rowWrapper) row = s.rowWrapper(i, row);
    return kit::column({row, kit::sizedBox(std::nullopt, 3.0)},
                       {.direction = kit::Axis::vertical,
                        .crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                        .mainAxisSize = kit::MainAxisSize::min});
  }

  // The row as drawn; `withActions` off for the floating copy of a drag.
  kit::ViewPtr rowContent(const RowInputs& in, bool withActions) {
    const TrackListPalette& p = view().palette;
    const core::Track& t = *in.track;
    const TrackRowGeometry& g = in.g;
    // The list's outer corners get 24 and the inner ones 6, so the rows read as one block. With a
    // single track the row is both first and last and gets 24 all round. The floating copy uses 20
    // instead, as it has no neighbours.
    const double top = in.index == 0 ? 24 : 6, bottom = in.index == in.count - 1 ? 24 : 6;
    const kit::BorderRadius radius =
        withActions ? kit::BorderRadius{top, top, bottom, bottom} : kit::BorderRadius::circular(20);

    kit::Children art{roundedArtwork(
        {.url = t.artwork, .size = g.artwork, .radius = 14, .images = view().opts.images})};
    // Layers are added in painting order: artwork, then the check, then the playing bars. A row
    // that is both selected and playing shows the bars on top.
    if (in.selected)
      art.push_back(kit::fill(kit::decorated(
          rounded(col(p.selectedOverlay), kit::BorderRadius::circular(14)),
          kit::center(pieceGlyph(PieceGlyph::check, g.artwork * 0.56, kit::kWhite)))));
    if (in.playing) {
      const double bars = g.artwork * 0.5;
      auto mark = nowPlayingBars(
          {.playing = playerPlaying_},
          [bars](const kit::ValueNotifier<double>& phase, bool playing) {
            return kit::sizedBox(
                bars, bars,
                kit::customPaint(std::make_shared<NowPlayingBarsPainter>(&phase, playing), {}));
          });
      art.push_back(
          kit::fill(kit::decorated(rounded({0, 0, 0, 0.44}, kit::BorderRadius::circular(14)),
                                   kit::center(std::move(mark)))));
    }
    auto artwork =
        kit::sizedBox(g.artwork, g.artwork,
                      kit::stack(std::move(art), kit::Alignment::center(), kit::StackFit::expand));

    auto texts = kit::column(
        {kit::text(t.title,
                   style(15, in.playing ? 800 : 600, in.playing ? col(p.accent) : col(p.onSurface)),
                   oneLine(in.textScale)),
         kit::sizedBox(std::nullopt, 2.0),
         kit::text(trackMetaLine(t), style(13, 400, col(p.onSurfaceVariant)),
                   oneLine(in.textScale))},
        {.direction = kit::Axis::vertical,
         .crossAxisAlignment = kit::CrossAxisAlignment::start,
         .mainAxisSize = kit::MainAxisSize::min});

    // With a single row there is nowhere to move it, so no handle is shown.
    const bool handle = in.reordering && in.count >= 2;
    kit::Children line{artwork, kit::sizedBox(g.gapAfterArtwork, std::nullopt),
                       kit::expanded(texts)};
    const std::string time = formatTrackTime(t.duration_sec);
    // The duration gives way to the selection mark and to the drag handle. It is also left out
    // when the geometry has no room for it or the time is under one second.
    if (!in.selecting && !handle && g.showDuration && !time.empty()) {
      kit::TextStyle ts = style(12, 400, col(p.onSurfaceVariant));
      ts.tabularFigures = true;
      kit::ParagraphOptions o;
      // The duration follows the text scale within narrow limits, so it cannot squeeze out the
      // title: a scale of 1.5 is drawn as 1.08, while the title still uses 1.5.
      o.textScale = std::clamp(in.textScale, 0.85, 1.08);
      line.push_back(kit::sizedBox(6.0, std::nullopt));
      line.push_back(kit::text(time, ts, o));
    }
    if (handle) {
      kit::ViewPtr icon = kit::sizedBox(
          32, 48, kit::center(pieceGlyph(PieceGlyph::handle, 20, col(p.onSurfaceVariant))));
      // The handle stays in place, faded, while its row is dragged.
      icon = kit::opacity(in.dragged && withActions ? 0.35 : 1.0, icon);
      // The floating copy gets the bare icon, because the drag belongs to the handle left in the
      // list.
      line.push_back(withActions ? handleGestures(in.index, icon) : icon);
    }
    line.push_back(kit::sizedBox(2.0, std::nullopt));
    kit::ViewPtr trailing;
    // While selecting, the menu button is replaced by a mark that has no gesture of its own.
    if (in.selecting) {
      trailing = pieceGlyph(in.selected ? PieceGlyph::checkCircle : PieceGlyph::emptyCircle, 22,
                            in.selected ? col(p.accent) : col(p.onSurfaceVariant));
    } else {
      trailing = pieceGlyph(PieceGlyph::dots, 20, col(p.onSurfaceVariant));
      if (withActions) {
        kit::Gestures menu;
        const int i = in.index;
        auto weak = weakThis<TrackListState>();
        menu.onTap = [weak, i] {
          if (auto self = weak.lock()) self->openMenu(i);
        };
        menu.behavior = kit::HitBehavior::opaque;
        trailing = kit::gestureDetector(std::move(menu), trailing);
      }
    }
    line.push_back(kit::sizedBox(g.trailing, g.trailing, kit::center(trailing)));

    // Selected wins over playing when a row is both.
    const Color bg = in.selected  ? col(p.selectedBackground)
                     : in.playing ? col(p.playingBackground)
                                  : col(p.rowBackground);
    kit::ViewPtr body =
        kit::padding(kit::EdgeInsets{g.padLeft, 8, g.padRight, 8}, kit::row(std::move(line)));
    // The body is built once and reused for the steps of the colour change; just the decoration
    // around it is made anew.
    kit::ViewPtr row =
        kit::animatedValue<Color>(bg, {}, [radius, body](kit::BuildContext&, const Color& c) {
          return kit::decorated(rounded(c, radius), body);
        });
    row = kit::sizedBox(std::nullopt, in.extent, row);
    if (!withActions) return row;
    // The drop bar: 3 px, fully rounded, inset 12 px, from 2 px above the
    // row; always present so the row keeps its shape while a drag passes.
    const Color bar = in.dropHover ? col(p.accent) : Color{0, 0, 0, 0};
    // The bar covers y from -2 to 1, mostly in the 3 px gap above the row. It ignores the pointer
    // so that it does not get in the way of gestures on the row.
    return kit::stack(
        {row, kit::positioned(
                  {.left = 12, .top = -2, .right = 12, .height = 3},
                  kit::ignorePointer(
                      true, kit::decorated(rounded(bar, kit::BorderRadius::circular(1.5)))))},
        kit::Alignment::topLeft(), kit::StackFit::loose);
  }

  // The row index is needed at the start alone; later events work on dragFrom_. A normal end drops
  // the row, while a cancelled drag ends without a new order.
  kit::ViewPtr handleGestures(int i, kit::ViewPtr icon) {
    kit::Gestures drag;
    drag.behavior = kit::HitBehavior::opaque;  // the whole 32 × 48 area
    auto weak = weakThis<TrackListState>();
    drag.onVerticalDragStart = [weak, i](const kit::DragStartDetails& d) {
      if (auto self = weak.lock()) self->beginReorder(i, d.globalPosition);
    };
    drag.onVerticalDragUpdate = [weak](const kit::DragUpdateDetails& d) {
      if (auto self = weak.lock()) self->moveReorder(d.globalPosition);
    };
    drag.onVerticalDragEnd = [weak](const kit::DragEndDetails&) {
      if (auto self = weak.lock()) self->endReorder(true);
    };
    drag.onDragCancel = [weak] {
      if (auto self = weak.lock()) self->endReorder(false);
    };
    return kit::gestureDetector(std::move(drag), icon);
  }

  kit::ViewPtr interactiveRow(int i) {
    const TrackListOptions& s = view().opts;
    const RowInputs in = inputsFor(i);
    // A copy, since the long-press closure outlives this build and the options' list may be
    // replaced by then.
    const core::Track t = *in.track;
    auto holder = std::make_shared<std::weak_ptr<kit::RenderNode>>();
    kit::ViewPtr row = rowContent(in, true);
    auto weak = weakThis<TrackListState>();
    auto sel = s.selection;

    kit::Gestures gestures;
    gestures.behavior = kit::HitBehavior::opaque;
    gestures.onTap = [weak, i] {
      if (auto self = weak.lock()) self->tap(i);
    };
    // A secondary click opens the row's menu, as the menu button does.
    gestures.onSecondaryTap = [weak, i] {
      if (auto self = weak.lock()) self->openMenu(i);
    };
    if (sel) {
      // With a selection attached, a long press starts a range drag instead of opening the menu.
      // The holder is filled by the row tag further down, and is read when the press fires.
      gestures.onLongPress = [weak, sel, t, holder](const kit::TapDetails& d) {
        auto self = weak.lock();
        if (!self) return;
        sel->beginDrag(self->dragOrigin(holder), t, d.globalPosition);
      };
      // After the long press has begun the drag, raw pointer events carry it on. Ordinary moves
      // and releases pass through here too, hence the dragging() checks. A cancelled pointer ends
      // the drag as a release does.
      kit::PointerHandlers h;
      h.onMove = [sel](const kit::PointerEvent& e) {
        if (sel->dragging()) sel->updateDrag(e.position);
      };
      h.onUp = h.onCancel = [sel](const kit::PointerEvent&) {
        if (sel->dragging()) sel->endDrag();
      };
      row = kit::listener(std::move(h), kit::gestureDetector(std::move(gestures), row),
                          kit::HitBehavior::translucent);
    } else {
      gestures.onLongPress = [weak, i](const kit::TapDetails&) {
        if (auto self = weak.lock()) self->openMenu(i);
      };
      row = kit::gestureDetector(std::move(gestures), row);
    }
    // The state's own address identifies the list; rowAt compares against it.
    return rowTag(this, i, {sel.get(), t, s.tracks}, holder, row);
  }

  // An active selection takes the tap first, then the owner's onTap, and the player comes last.
  // While rows are selected, onTap is therefore not called. The index is checked again because the
  // list may have become shorter since the closure was made.
  void tap(int i) {
    const TrackListOptions& s = view().opts;
    if (i < 0 || i >= int(s.tracks.size())) return;
    if (s.selection && s.selection->hasSelection()) {
      s.selection->toggle(s.tracks[size_t(i)]);
      return;
    }
    if (s.onTap) {
      s.onTap(i);
      return;
    }
    if (PlayerController* c = playerController())
      kit::spawn(c->playSharedQueue(s.tracks.pointer(), i));
  }

  void openMenu(int i) {
    const TrackListOptions& s = view().opts;
    if (i < 0 || i >= int(s.tracks.size())) return;
    if (s.onMenu) {
      s.onMenu(i);
      return;
    }
    TrackMenuRequest r;
    r.track = s.tracks[size_t(i)];
    // The remove callback is copied together with the index, so the menu entry does not depend on
    // this state still existing.
    if (auto remove = s.onRemove) r.onRemove = [remove, i] { remove(i); };
    r.removeLabel = s.removeLabel;
    showTrackMenu(context(), std::move(r));
  }

  // What the row knows when a drag selection begins: the scrollable around
  // it, the window's size and insets, and a hit test of the whole window.
  DragOrigin dragOrigin(const NodeHolder& holder) {
    DragOrigin o;
    auto node = holder->lock();
    // If the row's node is already gone, the scroll reference is empty and the hit test below
    // finds no rows.
    o.scroll = nearestScroll(node.get());
    o.viewSize = media_.size;
    o.viewPadding = media_.insets;
    std::weak_ptr<kit::RenderNode> weakNode = node;
    o.hitTest = [weakNode](kit::Offset at) {
      std::vector<TrackRowTag> tags;
      auto n = weakNode.lock();
      // The tags are copied out, so the caller holds no pointers to render nodes.
      for (const RenderRowTag* t : rowTagsAt(n.get(), at)) tags.push_back(t->tag);
      return tags;
    };
    return o;
  }

  // ---- reorder ----

  // The row of this list under a window position.
  const RenderRowTag* rowAt(kit::Offset at) const {
    kit::RenderNode* any = context().renderNode();
    // Tags of other lists are skipped, as their indexes do not apply to these tracks.
    for (const RenderRowTag* t : rowTagsAt(any, at))
      if (t->list == this) return t;
    return nullptr;
  }

  void beginReorder(int i, kit::Offset at) {
    if (dragFrom_) return;  // one drag at a time
    const RenderRowTag* row = rowAt(at);
    // If no row is found, an empty rectangle at the pointer stands in, which makes the grab offset
    // zero.
    kit::Rect rect = row ? row->rectIn(nullptr) : kit::Rect::fromLTWH(at.x, at.y, 0, 0);
    dragFrom_ = i;
    // How far below the row's top it was grabbed. With the top at 300 and the pointer at 320 this
    // is 20; when the pointer reaches 410 the copy's top is drawn at 390.
    grabY_ = at.y - rect.top;
    floatLeft_ = rect.left;
    pointer_ = at;
    dropOver_.reset();
    // Must come after dragFrom_ is set, since the overlay builder draws an empty box without it.
    showFloating();
    setState();
  }

  void moveReorder(kit::Offset at) {
    if (!dragFrom_) return;
    pointer_ = at;
    std::optional<int> over;
    // Over the dragged row itself, or over no row, there is no target, and a release there changes
    // nothing. The floating copy ignores the pointer so that the rows beneath it can be found.
    if (const RenderRowTag* row = rowAt(at); row && row->index != *dragFrom_) over = row->index;
    if (floating_) floating_->markNeedsBuild();
    // The floating copy is rebuilt on each move, but the list itself only when the target row
    // changes.
    if (over != dropOver_) setState([&] { dropOver_ = over; });
  }

  void endReorder(bool drop) {
    if (!dragFrom_) return;
    // Both indexes are read before the drag state is cleared. Clearing comes before onReorder, so
    // a rebuild by the owner finds no drag in progress, and a cancel arriving after the end
    // returns at the check above.
    const int from = *dragFrom_;
    const std::optional<int> to = dropOver_;
    dragFrom_.reset();
    dropOver_.reset();
    dropFloating();
    setState();
    if (!drop || !to) return;
    // The owner stores the new order and rebuilds the list with it.
    if (auto next = reorderedTracks(view().opts.tracks, from, *to); next && view().opts.onReorder)
      view().opts.onReorder(std::move(*next));
  }

  void showFloating() {
    kit::OverlayHost* host = kit::overlayOf(context());
    if (!host) return;  // no overlay above the list: no floating copy
    auto weak = weakThis<TrackListState>();
    floating_ = std::make_shared<kit::OverlayEntry>([weak](kit::BuildContext&) -> kit::ViewPtr {
      auto self = weak.lock();
      // The list may shrink during a drag; an index past its end draws nothing.
      if (!self || !self->dragFrom_ || *self->dragFrom_ >= int(self->view().opts.tracks.size()))
        return kit::sizedBox(0.0, 0.0);
      return self->floatingRow();
    });
    host->insert(floating_);
  }

  kit::ViewPtr floatingRow() {
    RowInputs in = inputsFor(*dragFrom_);
    in.dropHover = false;
    LayoutMetrics m;
    m.size = media_.size;
    m.padding = media_.insets;
    const double w = floatingRowWidth(width_, m.pagePadding());
    kit::BoxDecoration shadow;
    shadow.borderRadius = kit::BorderRadius::circular(20);
    shadow.boxShadow.push_back({Color{0, 0, 0, 0.28}, {0, 6}, 18, 0});
    kit::ViewPtr copy = kit::decorated(shadow, rowContent(in, false));
    // The copy follows the pointer vertically and keeps the left edge the row had at the start.
    return kit::ignorePointer(
        true, kit::stack({kit::positioned(
                             {.left = floatLeft_, .top = pointer_.y - grabY_, .width = w}, copy)},
                         kit::Alignment::topLeft(), kit::StackFit::expand));
  }

  // Does nothing when no copy is shown, so dispose and endReorder can call it unconditionally.
  void dropFloating() {
    if (floating_) floating_->remove();
    floating_.reset();
  }

  kit::Subscription selectionSub_, mediaSub_, playingSub_;
  bool playerPlaying_ = false;  // the player plays (not paused)
  kit::MediaData media_;
  // The width and scale here are starting values that the first build replaces.
  double width_ = 800, scale_ = 1;
  std::optional<std::string> playing_;
  std::shared_ptr<kit::ScrollController> ownScroll_;
  // dragFrom_ has a value exactly while a reorder is in progress. dropOver_ is the row under the
  // pointer and never equals dragFrom_.
  std::optional<int> dragFrom_, dropOver_;
  double grabY_ = 0, floatLeft_ = 0;
  kit::Offset pointer_;
  kit::OverlayEntryPtr floating_;
};

// Defined here because TrackListState is only declared, not complete, where the view class is
// written.
std::unique_ptr<kit::StateBase> TrackListViewImpl::createState() const {
  return std::make_unique<TrackListState>();
}

}  // namespace

std::string trackCountText(long long n) {
  return std::to_string(n) + " " +
         std::string(i18n::plural(n, "трек", "трека", "треков", "track", "tracks"));
}

std::string trackCountLabel(long long n) {
  const bool ru = i18n::uiLanguage().value() == "ru";
  const char* word;
  if (!ru) {
    word = n == 1 ? " track" : " tracks";
  } else if (n % 10 == 1 && n % 100 != 11) {
    word = " трек";
  } else if (n % 10 < 2 || n % 10 > 4 || (n % 100 >= 10 && n % 100 <= 19)) {
    word = " треков";
  } else {
    word = " трека";
  }
  return std::to_string(n) + word;
}

std::string totalDurationText(const std::vector<core::Track>& tracks) {
  double total = 0;
  for (const core::Track& t : tracks) {
    // NaN fails the first test and infinity the second, so one bad duration cannot spoil the sum.
    if (t.duration_sec > 0 && std::isfinite(t.duration_sec)) total += t.duration_sec;
  }
  const double s = std::round(total);
  if (s < 1) return "";
  // Hours are split off after rounding to minutes, so the minutes never show as 60: 3570 s is 59.5
  // min, rounds to 60 and gives "1 h 0 min". A total of 29 s gives "0 min".
  const long long m = std::llround(s / 60);
  const long long h = m / 60, r = m % 60;
  const bool ru = i18n::uiLanguage().value() == "ru";
  const std::string min = ru ? " мин" : " min";
  if (h < 1) return std::to_string(r) + min;
  return std::to_string(h) + (ru ? " ч " : " h ") + std::to_string(r) + min;
}

std::string formatTrackTime(double seconds) {
  // Written as a negated comparison so that NaN is caught too. The limit applies before rounding:
  // 0.9 gives an empty text, not "0:01".
  if (!(seconds >= 1) || !std::isfinite(seconds)) return "";
  // Rounding first lets seconds carry into minutes: 59.6 becomes "1:00". There is no hour part, so
  // 3725 gives "62:05".
  long long total = std::llround(seconds);
  long long s = total % 60;
  return std::to_string(total / 60) + ":" + (s < 10 ? "0" : "") + std::to_string(s);
}

kit::ViewPtr trackListView(const TrackListOptions& options, const TrackListPalette& palette) {
  // The view keeps its own copy of the options and palette, so the caller's objects need not
  // outlive the call.
  return std::make_shared<TrackListViewImpl>(options, palette);
}

CompactButtonStyle compactButtonStyle(const LayoutMetrics& m, double size) {
  CompactButtonStyle s;
  // Equal minimum and maximum fix the button at exactly this size.
  s.minSize = s.maxSize = size;
  s.density = (m.isSmallWidth() || isCompactWindow(m)) ? -2 : 0;
  return s;
}

double floatingRowWidth(double viewWidth, double pagePadding) {
  const double w = viewWidth - 2 * pagePadding;
  // A width of 400 with padding 16 gives 368; 1000 with the same padding is cut to 680, and 220 is
  // raised from 188 to 200. An unbounded width takes the upper limit.
  return std::isfinite(w) ? std::clamp(w, 200.0, 680.0) : 680.0;
}

}  // namespace zevo::ui
