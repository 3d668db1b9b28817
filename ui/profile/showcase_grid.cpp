/*
 * Packs a profile's statistics tiles into a grid of two to four columns and shows them as a view
 * that can be edited in place. Saved JSON becomes a layout of order and sizes, and the packing
 * turns that layout, the width and the text scale into frames. The view's state keeps a working
 * copy of the owner's layout, repacks it on a build and on pointer moves, and hands it back after
 * a resize or a drag. The measured width arrives a turn after layout, so the first build packs for
 * a starting width. Tiles without data are filtered out before packing.
 */
#include "ui/profile/showcase_grid.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

#include "toolkit/async/timer.h"
#include "toolkit/ui/animation/animation_controller.h"
#include "toolkit/ui/animation/curves.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/implicit_animations.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/memory_profile.h"
#include "ui/common/controls/width_report.h"
#include "ui/common/dialogs/layout_metrics.h"
#include "ui/common/helpers/shared_functions.h"
#include "ui/common/settings_kit/settings_palette.h"
#include "ui/shell/frame/app_theme_scope.h"

namespace zevo::ui {

using kit::ViewPtr;

const std::vector<std::string>& statsTileIds() {
  return defaultShowcaseOrder();
}

// The enumerator's value is the index, so s, w and l must stay 0, 1 and 2 in step with the labels.
const char* tileSizeLabel(TileSize size) {
  static const char* const kLabels[] = {"1×1", "2×1", "2×2"};
  return kLabels[static_cast<int>(size)];
}

TileSize nextTileSize(TileSize size) {
  switch (size) {
    case TileSize::s:
      return TileSize::w;
    case TileSize::w:
      return TileSize::l;
    case TileSize::l:
      return TileSize::s;
  }
  return TileSize::s;
}

int tileColumns(TileSize size) {
  return size == TileSize::s ? 1 : 2;
}
int tileRows(TileSize size) {
  return size == TileSize::l ? 2 : 1;
}

namespace {

// The spellings must match parseSize, or a saved layout would lose its sizes when read back.
const char* sizeName(TileSize s) {
  switch (s) {
    case TileSize::s:
      return "s";
    case TileSize::w:
      return "w";
    case TileSize::l:
      return "l";
  }
  return "s";
}

// Anything but the three exact strings gives no value, which lets fromJson keep the default size
// for that tile.
std::optional<TileSize> parseSize(const nlohmann::json& v) {
  if (!v.is_string()) return std::nullopt;
  const std::string& s = v.get_ref<const std::string&>();
  if (s == "s") return TileSize::s;
  if (s == "w") return TileSize::w;
  if (s == "l") return TileSize::l;
  return std::nullopt;
}

bool isKnownTile(const std::string& id) {
  const auto& ids = statsTileIds();
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

StatsTilesLayout StatsTilesLayout::defaults() {
  StatsTilesLayout l;
  l.order = statsTileIds();
  l.sizes = {{"listened", TileSize::l},
             {"top", TileSize::s},
             {"dayparts", TileSize::s},
             {"week", TileSize::w},
             {"library", TileSize::w}};
  return l;
}

// Every bad part is dropped on its own and the rest still counts. An order of ["week", 5, "week",
// "x"] becomes ["week"]; the ids it lacks are not added here.
StatsTilesLayout StatsTilesLayout::fromJson(const nlohmann::json& value) {
  StatsTilesLayout l = defaults();
  if (!value.is_object()) return l;
  if (auto o = value.find("order"); o != value.end() && o->is_array()) {
    std::vector<std::string> order;
    for (const auto& e : *o) {
      if (!e.is_string()) continue;
      const std::string id = e.get<std::string>();
      // A repeated id would show its tile twice: the first place holds.
      if (isKnownTile(id) && std::find(order.begin(), order.end(), id) == order.end())
        order.push_back(id);
    }
    if (!order.empty()) l.order = std::move(order);
  }
  if (auto s = value.find("sizes"); s != value.end() && s->is_object()) {
    // Keys are not checked against the known ids, so a size under an unknown id is kept and
    // written out again by toJson.
    for (const auto& [key, v] : s->items())
      if (auto size = parseSize(v)) l.sizes[key] = *size;
  }
  return l;
}

// The sizes come out sorted by id, since they are walked in map order, while "order" keeps the
// owner's sequence.
OrderedJson StatsTilesLayout::toJson() const {
  OrderedJson j = OrderedJson::object();
  j["order"] = order;
  OrderedJson sizesJson = OrderedJson::object();
  for (const auto& [id, size] : sizes) sizesJson[id] = sizeName(size);
  j["sizes"] = std::move(sizesJson);
  return j;
}

// The second lookup matters for a layout whose map lacks the id; one from fromJson already starts
// with all the defaults.
TileSize StatsTilesLayout::sizeOf(const std::string& id) const {
  if (auto it = sizes.find(id); it != sizes.end()) return it->second;
  const StatsTilesLayout d = defaults();
  if (auto it = d.sizes.find(id); it != d.sizes.end()) return it->second;
  return TileSize::s;
}

ProfileBlockLayout ProfileBlockLayout::fromJson(const nlohmann::json& value) {
  ProfileBlockLayout l;
  if (!value.is_array()) return l;
  for (const auto& e : value) {
    if (!e.is_string()) continue;
    std::string id = e.get<std::string>();
    if (std::find(l.order.begin(), l.order.end(), id) == l.order.end())
      l.order.push_back(std::move(id));
  }
  return l;
}

// Works in two passes over the present sections. With present {stats, showcase, about} and
// blockOrder {stats, x, stats}, listed is {showcase, stats} and the result {stats, showcase}:
// "about" is dropped because it is not in kFixed, "x" because it is not present.
std::vector<std::string> sectionOrder(const std::vector<std::string>& present,
                                      const std::vector<std::string>& blockOrder) {
  static const std::vector<std::string> kFixed{"showcase", "stats", "playlists"};
  auto has = [](const std::vector<std::string>& v, const std::string& id) {
    return std::find(v.begin(), v.end(), id) != v.end();
  };
  std::vector<std::string> listed;
  for (const std::string& id : kFixed)
    if (has(present, id)) listed.push_back(id);
  std::vector<std::string> out;
  for (const std::string& id : blockOrder)
    if (has(listed, id) && !has(out, id)) out.push_back(id);
  for (const std::string& id : listed)
    if (!has(out, id)) out.push_back(id);
  return out;
}

// The presence test comes before the size test, as the week and the day parts may hold no list at
// all. An id not named here counts as having data.
bool showcaseHasDataFor(const std::string& id, const ProfileStats& stats) {
  if (id == "week") return stats.weekHours && stats.weekHours->size() == 7;
  if (id == "top") return !stats.topArtists.empty();
  if (id == "dayparts") return stats.dayParts && stats.dayParts->size() == 4;
  return true;
}

// The gap and the column count must be set before the column width, which is what remains after
// the gaps. A width of 500 gives two columns of (500 - 10) / 2 = 245; 900 gives four of (900 - 30)
// / 4 = 217.5.
ShowcaseGridMetrics showcaseGridMetrics(double width, double k) {
  ShowcaseGridMetrics m;
  // Middle widths at a normal text scale take the plain 104; elsewhere the row grows with the text
  // or with the narrowness, whichever asks for more.
  if (width >= 370 && width < 600 && k <= 1.02) {
    m.rowHeight = 104;
  } else {
    // At scale 1 a width of 250 gives 1.14 * 104, rounded to 119, while 330 gives 112, because
    // 1.08 from the text scale beats the 1.04 for the width.
    const double f = width < 280 ? 1.14 : width < 320 ? 1.08 : width < 355 ? 1.04 : 1.0;
    m.rowHeight = std::round(std::max({1.08 * k, 1.0, f}) * 104);
  }
  m.gap = width < 310 ? 8 : 10;
  m.columns = width >= 860 ? 4 : width >= 600 ? 3 : 2;
  m.columnWidth = std::max(0.0, (width - (m.columns - 1) * m.gap) / m.columns);
  return m;
}

// Places tiles on whole cells first and widens them afterwards, so widening cannot change where a
// tile was placed. Two columns at width 500 and scale 1 with tiles l, s, s, w, w fill five rows:
// height 5 * 104 + 4 * 10 = 560.
PackedGrid packShowcaseTiles(const std::vector<std::string>& visible,
                             const StatsTilesLayout& layout, double width, double textScale,
                             bool editing) {
  const ShowcaseGridMetrics m = showcaseGridMetrics(width, textScale);
  const int C = m.columns;
  const double c = m.columnWidth, g = m.gap, H = m.rowHeight;
  // Occupied cells as (row, column). Rows have no upper limit, so a cell below the last tile is
  // always free.
  std::set<std::pair<int, int>> used;
  auto free = [&](int u, int v, int rows, int cols) {
    for (int i = u; i < u + rows; ++i)
      for (int j = v; j < v + cols; ++j)
        if (used.count({i, j})) return false;
    return true;
  };
  struct Placed {
    int u, v, n, r;
  };
  PackedGrid out;
  std::vector<Placed> cells;
  int R = 0;
  for (const std::string& id : visible) {
    const TileSize size = layout.sizeOf(id);
    // Capping the span at the column count guarantees that an empty row can take the tile, so the
    // search below ends.
    const int n = std::min(tileColumns(size), C), r = tileRows(size);
    int u = 0, v = 0;
    // The search starts again at row 0 for each tile, so a later one can fill an earlier hole: s,
    // w, s in two columns puts the last s beside the first, above the w.
    for (bool found = false; !found; ++u) {
      for (v = 0; v <= C - n; ++v)
        if (free(u, v, r, n)) {
          found = true;
          break;
        }
      // Leaves before the loop's ++u, so that u still names the row that was found.
      if (found) break;
    }
    for (int i = u; i < u + r; ++i)
      for (int j = v; j < v + n; ++j) used.insert({i, j});
    PackedTile t;
    t.id = id;
    t.size = size;
    // A span of n columns also covers the n - 1 gaps between them, and the same holds for rows.
    t.frame =
        kit::Rect::fromLTWH(v * (c + g), u * (H + g), n * c + (n - 1) * g, r * H + (r - 1) * g);
    out.tiles.push_back(t);
    cells.push_back({u, v, n, r});
    R = std::max(R, u + r);
  }
  // Edit mode keeps the plain cell frames, so a tile there shows its chosen size. Widening changes
  // the frame alone; the tile's size value stays.
  if (!editing) {
    for (std::size_t i = 0; i < out.tiles.size(); ++i) {
      const Placed& p = cells[i];
      if (p.n == C) continue;
      kit::Rect& f = out.tiles[i].frame;
      // With two columns a tile that is not full width is a single cell. First fit takes column 0
      // before column 1, so a free neighbour means the tile is alone in its row and may take the
      // whole width.
      if (C == 2) {
        if (!used.count({p.u, 1 - p.v})) f = kit::Rect::fromLTWH(0, f.top, width, f.height());
        continue;
      }
      int m2 = p.n;
      for (int col = p.v + p.n; col < C; ++col) {
        // A column is taken only if it is free over all the tile's rows; a 2×2 tile does not grow
        // into half a hole.
        if (!free(p.u, col, p.r, 1)) break;
        // The taken cells are marked so that a later tile cannot widen into them as well.
        for (int row = p.u; row < p.u + p.r; ++row) used.insert({row, col});
        ++m2;
      }
      if (m2 > p.n) f = kit::Rect::fromLTWH(f.left, f.top, m2 * c + (m2 - 1) * g, f.height());
    }
  }
  // No tiles means zero height; the formula would otherwise give a negative gap.
  out.height = R > 0 ? R * H + (R - 1) * g : 0;
  return out;
}

namespace {

kit::Color col(std::uint32_t argb) {
  return kit::Color::fromARGB(argb);
}

StatsTileData tileDataOf(const ProfileStats& s) {
  StatsTileData d;
  d.hours = s.hours;
  d.plays = s.plays;
  d.topArtists = s.topArtists;
  d.tracksInLibrary = s.tracksInLibrary;
  d.weekHours = s.weekHours;
  d.dayParts = s.dayParts;
  return d;
}

// The size and the box are separate: a widened tile keeps its chosen size but gets the larger box.
// The listening notifier is passed on as a pointer and is not owned here.
StatsTileOptions tileOptions(const ShowcaseGridOptions& o, const std::string& id, TileSize size,
                             std::optional<kit::Size> box = std::nullopt) {
  StatsTileOptions t;
  t.box = box;
  t.tileId = id;
  t.size = size;
  t.stats = tileDataOf(o.stats);
  t.playlistCount = o.playlistCount;
  t.labelArtwork = o.artwork;
  t.spinning = o.listening;
  t.ownTodayMs = o.ownTodayMs;
  return t;
}

// An odd hash turns the other way.
bool turnsBack(const std::string& id) {
  return std::hash<std::string>{}(id) % 2 == 1;
}

const kit::CurvePtr& moveCurve() {
  static const kit::CurvePtr c = std::make_shared<kit::Cubic>(0.215, 0.61, 0.355, 1.0);
  return c;
}

// Holds the options as the owner gave them; edits are made on the state's own copy.
class GridView : public kit::StatefulView {
 public:
  explicit GridView(ShowcaseGridOptions o) : options(std::move(o)) {}
  ShowcaseGridOptions options;
  std::unique_ptr<kit::StateBase> createState() const override;
};

// layout_ is the working copy that taps and drags change, frames_ the packing that pointer
// positions are tested against, and dragging_ the id of the lifted tile, empty outside a drag.
class GridState : public kit::State<GridView> {
 public:
  void initState() override {
    layout_ = view().options.layout;
    wiggle_ = std::make_unique<kit::AnimationController>(kit::schedulerOf(context()),
                                                         std::chrono::milliseconds(260));
    // 0.5 is the rest position: tile() subtracts it, so the turn is 0 there.
    wiggle_->setValue(0.5);
    auto weak = weakThis<GridState>();
    wiggleSub_ = wiggle_->listen([weak] {
      if (auto s = weak.lock(); s && s->mounted()) s->setState();
    });
    syncWiggle();
  }
  // Comparing with the old options, not with layout_, keeps an unrelated rebuild from undoing an
  // edit the owner has not passed back. During a drag a new layout is not taken, as it would move
  // tiles under the pointer.
  void didUpdateView(const GridView& old) override {
    if (!dragging_ && !(old.options.layout == view().options.layout))
      layout_ = view().options.layout;
    if (old.options.editing != view().options.editing) syncWiggle();
  }
  void dispose() override {
    wiggleSub_.cancel();
    wiggle_.reset();
  }

  // Packs with the last reported width and draws the tiles in order, with the lifted one once more
  // on top.
  ViewPtr build(kit::BuildContext& ctx) override {
    const ShowcaseGridOptions& o = view().options;
    const double k = kit::mediaOf(ctx).textScale;
    std::vector<std::string> visible;
    for (const std::string& id : showcaseBlockOrder(layout_.order))
      if (showcaseHasDataFor(id, o.stats)) visible.push_back(id);
    const PackedGrid grid = packShowcaseTiles(visible, layout_, width_, k, o.editing);
    // Kept for dragMove, which must test the pointer against the frames on screen.
    frames_ = grid;
    const SettingsPalette p = settingsPalette(themeContextOf(ctx));
    kit::Children layers;
    const PackedTile* dragged = nullptr;
    for (const PackedTile& t : grid.tiles) {
      if (dragging_ && t.id == *dragging_) dragged = &t;
      // The keys follow the tile's id, not its position, so a reordered tile is matched with its
      // old self and glides from its old frame.
      layers.push_back(
          kit::keyed(kit::Key("tile_" + t.id),
                     placed(t, kit::keyed(kit::Key("tile_box_" + t.id), tile(p, t, o)))));
    }
    // The tile being dragged stays in its slot, faded, and keeps the gesture; this copy is pushed
    // last to lie above the others and ignores the pointer.
    if (dragged) {
      const kit::Rect f = dragged->frame;
      const kit::Offset at{f.left + dragOffset_.x, f.top + dragOffset_.y};
      kit::BoxDecoration lift;
      lift.borderRadius = kit::BorderRadius::circular(26);
      kit::BoxShadow s;
      s.color = kit::Color{0, 0, 0, 0.35};
      s.blurRadius = 24;
      s.offset = {0, 8};
      lift.boxShadow = {s};
      layers.push_back(kit::positioned(
          {.left = at.x, .top = at.y, .width = f.width(), .height = f.height()},
          kit::ignorePointer(
              true, kit::transform(
                        kit::Transform2D::scaling(1.04, 1.04),
                        kit::decorated(lift, statsTile(tileOptions(o, dragged->id, dragged->size,
                                                                   dragged->frame.size())))))));
    }
    return widthReport([this](double w) { widthChanged(w); },
                       kit::sizedBox(std::nullopt, grid.height,
                                     kit::stack(std::move(layers), kit::Alignment::topLeft(),
                                                kit::StackFit::expand)));
  }

 private:
  // Under a test binding the tiles stand still even in edit mode. Otherwise the repeat is stopped
  // before the value returns to rest.
  void syncWiggle() {
    if (!wiggle_) return;
    if (view().options.editing && !isTestBinding()) {
      wiggle_->repeat(true);
    } else {
      wiggle_->stop();
      wiggle_->setValue(0.5);
    }
  }

  // The tile at its frame, moving to a new one over 260 ms.
  ViewPtr placed(const PackedTile& t, ViewPtr child) {
    const kit::ImplicitOptions move{std::chrono::milliseconds(260), moveCurve()};
    const kit::Offset topLeft{t.frame.left, t.frame.top};
    const kit::Size size = t.frame.size();
    // Position and size animate as two nested values around one child. The child is built for the
    // final frame size at once; just the box around it moves and grows.
    return kit::fill(kit::animatedValue<kit::Offset>(
        topLeft, move, [size, move, child](kit::BuildContext&, const kit::Offset& at) {
          return kit::animatedValue<kit::Size>(
              size, move, [at, child](kit::BuildContext&, const kit::Size& s) {
                return kit::stack({kit::positioned(
                    {.left = at.x, .top = at.y, .width = s.width, .height = s.height}, child)});
              });
        }));
  }

  // Outside edit mode a tap opens the detail, except for "library", which has none. In edit mode a
  // tap changes the size and a pan moves the tile. The callbacks copy the id because t belongs to
  // a packing that ends with the build.
  ViewPtr tile(const SettingsPalette& p, const PackedTile& t, const ShowcaseGridOptions& o) {
    ViewPtr content = statsTile(tileOptions(o, t.id, t.size, t.frame.size()));
    auto weak = weakThis<GridState>();
    const std::string id = t.id;
    kit::Gestures g;
    g.behavior = kit::HitBehavior::opaque;
    if (!o.editing) {
      if (id == "library") return content;
      g.onTap = [weak, id] {
        if (auto s = weak.lock(); s && s->mounted()) s->openDetail(id);
      };
      return kit::mouseRegion({.cursor = "pointer"}, kit::gestureDetector(std::move(g), content));
    }
    g.onTap = [weak, id] {
      if (auto s = weak.lock(); s && s->mounted()) s->cycleSize(id);
    };
    g.onPanStart = [weak, id](const kit::DragStartDetails& d) {
      if (auto s = weak.lock(); s && s->mounted()) s->dragStart(id, d.globalPosition);
    };
    g.onPanUpdate = [weak](const kit::DragUpdateDetails& d) {
      if (auto s = weak.lock(); s && s->mounted()) s->dragMove(d.globalPosition);
    };
    g.onPanEnd = [weak](const kit::DragEndDetails&) {
      if (auto s = weak.lock(); s && s->mounted()) s->dragEnd();
    };
    // A cancelled drag ends like a finished one: the order reached so far stays and is reported.
    g.onDragCancel = [weak] {
      if (auto s = weak.lock(); s && s->mounted()) s->dragEnd();
    };
    kit::BoxDecoration border;
    border.borderRadius = kit::BorderRadius::circular(26);
    border.border = kit::BorderSide{col(p.outlineVariant).withOpacity(0.7), 1.5, {}};
    kit::BoxDecoration badge;
    badge.color = kit::Color{0, 0, 0, 0.55};
    badge.borderRadius = kit::BorderRadius::circular(9);
    kit::TextStyle label;
    label.size = 11;
    label.weight = 700;
    label.color = kit::kWhite;
    const bool behind = dragging_ && *dragging_ == id;
    // A value from 0 to 1 turns the tile by at most 0.009 to either side, and the hash decides
    // which side comes first.
    const double turn = (wiggle_->value() - 0.5) * 0.018 * (turnsBack(id) ? -1 : 1);
    ViewPtr framed = kit::stack(
        {kit::fill(content), kit::fill(kit::ignorePointer(true, kit::decorated(border))),
         kit::positioned(
             {.top = 10, .right = 10},
             kit::ignorePointer(
                 true,
                 kit::decorated(badge, kit::padding(kit::EdgeInsets::symmetric(7, 3),
                                                    kit::text(tileSizeLabel(t.size), label)))))});
    // A resting tile gets neither the rotation nor a repaint boundary.
    if (turn != 0)
      framed = kit::repaintBoundary(kit::transform(kit::Transform2D::rotation(turn), framed));
    return kit::mouseRegion(
        {.cursor = "grab"},
        kit::gestureDetector(std::move(g), kit::opacity(behind ? 0.25 : 1.0, framed)));
  }

  void report() {
    if (view().options.onLayoutChanged) view().options.onLayoutChanged(layout_);
  }

  void cycleSize(const std::string& id) {
    // The right side of the assignment is evaluated first, so sizeOf sees the map before [] adds
    // an entry for a tile that had none.
    setState([&] { layout_.sizes[id] = nextTileSize(layout_.sizeOf(id)); });
    report();
  }

  // The grid's top-left corner in the window.
  kit::Offset origin() {
    return kit::Offset{context().boundsIn(nullptr).left, context().boundsIn(nullptr).top};
  }

  void dragStart(const std::string& id, kit::Offset global) {
    setState([&] {
      dragging_ = id;
      dragStart_ = global;
      dragOffset_ = {};
    });
  }

  // Moves the dragged tile in the order as soon as the pointer enters another one, then repacks at
  // once so that the next move is tested against the new frames and not those of the last build.
  void dragMove(kit::Offset global) {
    if (!dragging_) return;
    const kit::Offset o = origin();
    const kit::Offset at{global.x - o.x, global.y - o.y};
    std::optional<std::string> over;
    for (const PackedTile& t : frames_.tiles)
      if (t.id != *dragging_ && at.x >= t.frame.left && at.x < t.frame.right &&
          at.y >= t.frame.top && at.y < t.frame.bottom)
        over = t.id;
    setState([&] {
      if (over) {
        std::vector<std::string> order = showcaseBlockOrder(layout_.order);
        auto target = std::find(order.begin(), order.end(), *over);
        // The index is taken before the erase. In [a, b, c], a dragged over c goes to index 2 and
        // gives [b, c, a]; c dragged over a goes to 0 and gives [c, a, b].
        const auto index = target - order.begin();
        order.erase(std::find(order.begin(), order.end(), *dragging_));
        order.insert(order.begin() + std::min<std::ptrdiff_t>(index, std::ptrdiff_t(order.size())),
                     *dragging_);
        layout_.order = std::move(order);
      }
      // The lifted tile follows the pointer from its (possibly new) frame.
      const PackedTile* mine = nullptr;
      const double k = kit::mediaOf(context()).textScale;
      std::vector<std::string> visible;
      for (const std::string& id : showcaseBlockOrder(layout_.order))
        if (showcaseHasDataFor(id, view().options.stats)) visible.push_back(id);
      // Packed as in edit mode, like the build during editing, so no frame is widened.
      frames_ = packShowcaseTiles(visible, layout_, width_, k, true);
      for (const PackedTile& t : frames_.tiles)
        if (t.id == *dragging_) mine = &t;
      // Puts the tile's centre under the pointer. With the pointer at x 300 and a frame at 255
      // that is 245 wide, the offset is 300 - 255 - 122.5 = -77.5.
      if (mine)
        dragOffset_ = {at.x - mine->frame.left - mine->frame.width() / 2,
                       at.y - mine->frame.top - mine->frame.height() / 2};
    });
  }

  void dragEnd() {
    if (!dragging_) return;
    // dragging_ is cleared before the report, so that didUpdateView accepts a layout the owner
    // sends in answer.
    setState([&] {
      dragging_.reset();
      dragOffset_ = {};
    });
    report();
  }

  // Shows the tile at size l whatever its size in the grid. The 528 is the sheet's 560 less 16 of
  // padding on both sides, and the 40 is the padding above and below. In a large window at scale 1
  // the height is 2 * 104 + 10 + 40 = 258, leaving the tile 218.
  void openDetail(const std::string& id) {
    kit::BuildContext& ctx = context();
    const LayoutMetrics m = layoutMetricsOf(ctx);
    const double k = kit::mediaOf(ctx).textScale;
    const double inner = std::min(m.width() - 32, 528.0);
    const double rowHeight = showcaseGridMetrics(inner, k).rowHeight;
    const double height =
        std::min(2 * rowHeight + 10 + 40, std::max(m.height() - m.padding.top - 72, 210.0));
    StatsTileOptions t =
        tileOptions(view().options, id, TileSize::l, kit::Size{inner, height - 40});
    kit::SheetOptions options;
    options.maxWidth = 560;
    // The sheet holds copies of the tile's options and height, so it keeps the statistics it was
    // opened with; its colours come from its own context.
    kit::showBottomSheet(
        ctx,
        [t, height](kit::BuildContext& at) -> ViewPtr {
          const SettingsPalette p = settingsPalette(themeContextOf(at));
          kit::BoxDecoration sheet;
          sheet.color = col(p.dialogSurface);
          sheet.borderRadius = kit::BorderRadius::only(24, 24, 0, 0);
          return kit::decorated(
              sheet, kit::padding(kit::EdgeInsets{16, 20, 16, 20},
                                  kit::sizedBox(std::nullopt, height - 40, statsTile(t))));
        },
        options);
  }

  void widthChanged(double w) {
    // Changes under half a unit are ignored: 500.3 after 500 causes no rebuild.
    if (!std::isfinite(w) || std::abs(w - width_) < 0.5) return;
    // Reported during layout: the rebuild waits for the next turn.
    auto weak = weakThis<GridState>();
    widthTimer_ = kit::Timer::once(std::chrono::milliseconds(0), [weak, w] {
      if (auto s = weak.lock(); s && s->mounted()) s->setState([&] { s->width_ = w; });
    });
  }

  StatsTilesLayout layout_;
  PackedGrid frames_;
  std::optional<std::string> dragging_;
  kit::Offset dragStart_, dragOffset_;
  std::unique_ptr<kit::AnimationController> wiggle_;
  kit::Subscription wiggleSub_;
  kit::Timer widthTimer_;
  // Used by the first build, until a width has been reported.
  double width_ = 500;
};

std::unique_ptr<kit::StateBase> GridView::createState() const {
  return std::make_unique<GridState>();
}

}  // namespace

kit::ViewPtr showcaseGrid(ShowcaseGridOptions options) {
  return std::make_shared<GridView>(std::move(options));
}

}  // namespace zevo::ui
