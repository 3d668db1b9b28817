#include "ui/common/tracks/track_list.h"

#include <cairo.h>

#include <cmath>

#include "toolkit/ui/gestures.h"
#include "toolkit/ui/views.h"

namespace zevo::ui {
namespace {

using kit::Color;

Color col(std::uint32_t argb) { return Color::fromARGB(argb); }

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

enum class Glyph { note, check, checkCircle, emptyCircle, dots, bars, handle };

class GlyphPainter : public kit::Painter {
 public:
  GlyphPainter(Glyph g, Color c) : glyph_(g), color_(c) {}
  void paint(cairo_t* cr, kit::Size size) const override {
    if (size.width <= 0 || size.height <= 0) return;
    cairo_save(cr);
    cairo_new_path(cr);
    double s = std::min(size.width, size.height) / 24.0;
    cairo_scale(cr, s, s);
    cairo_set_source_rgba(cr, color_.r, color_.g, color_.b, color_.a);
    cairo_set_line_width(cr, 2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    switch (glyph_) {
      case Glyph::note:
        cairo_move_to(cr, 10, 17);
        cairo_line_to(cr, 10, 5);
        cairo_line_to(cr, 18, 3.5);
        cairo_line_to(cr, 18, 15);
        cairo_stroke(cr);
        cairo_arc(cr, 7.5, 17, 2.6, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_arc(cr, 15.5, 15, 2.6, 0, 2 * M_PI);
        cairo_fill(cr);
        break;
      case Glyph::check:
        cairo_set_line_width(cr, 2.6);
        cairo_move_to(cr, 5, 12.5);
        cairo_line_to(cr, 10, 17.5);
        cairo_line_to(cr, 19, 7);
        cairo_stroke(cr);
        break;
      case Glyph::checkCircle:
        cairo_arc(cr, 12, 12, 9.5, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.85);
        cairo_move_to(cr, 7.5, 12.5);
        cairo_line_to(cr, 10.5, 15.5);
        cairo_line_to(cr, 16.5, 9);
        cairo_stroke(cr);
        break;
      case Glyph::emptyCircle:
        cairo_arc(cr, 12, 12, 9, 0, 2 * M_PI);
        cairo_stroke(cr);
        break;
      case Glyph::dots:
        for (double y : {6.0, 12.0, 18.0}) {
          cairo_new_sub_path(cr);
          cairo_arc(cr, 12, y, 1.8, 0, 2 * M_PI);
        }
        cairo_fill(cr);
        break;
      case Glyph::handle:
        for (double y : {8.0, 12.0, 16.0}) {
          cairo_move_to(cr, 5, y);
          cairo_line_to(cr, 19, y);
        }
        cairo_stroke(cr);
        break;
      case Glyph::bars:
        // A still frame of the now-playing bars.
        cairo_rectangle(cr, 5, 10, 3, 9);
        cairo_rectangle(cr, 10.5, 5, 3, 14);
        cairo_rectangle(cr, 16, 12, 3, 7);
        cairo_fill(cr);
        break;
    }
    cairo_restore(cr);
  }
  bool shouldRepaint(const kit::Painter& old) const override {
    auto& o = static_cast<const GlyphPainter&>(old);
    return o.glyph_ != glyph_ || !(o.color_ == color_);
  }

 private:
  Glyph glyph_;
  Color color_;
};

kit::ViewPtr glyph(Glyph g, double size, Color c) {
  return kit::customPaint(std::make_shared<GlyphPainter>(g, c), {size, size});
}

kit::BoxDecoration rounded(Color c, kit::BorderRadius r) {
  kit::BoxDecoration d;
  d.color = c;
  d.borderRadius = r;
  return d;
}

}  // namespace

std::string formatTrackTime(double seconds) {
  if (!(seconds >= 1) || !std::isfinite(seconds)) return "";
  long long total = std::llround(seconds);
  long long s = total % 60;
  return std::to_string(total / 60) + ":" + (s < 10 ? "0" : "") + std::to_string(s);
}

kit::ViewPtr trackListView(const TrackListSpec& options, const TrackListPalette& p) {
  const TrackRowGeometry g = trackRowGeometry(options.viewWidth);
  const double extent = trackRowExtent(options.viewWidth, options.textScale);
  const auto& sel = options.selection;
  const bool selecting = sel && sel->hasSelection();
  const int n = int(options.tracks.size());
  const bool reordering = options.onReorder && !selecting;
  const double step = extent + 3;
  kit::Children rows;
  for (int i = 0; i < n; ++i) {
    const core::Track& t = options.tracks[size_t(i)];
    const bool selected = selecting && sel->isSelected(t);
    const bool playing = options.playingUrl && !t.url.empty() && *options.playingUrl == t.url;
    const double top = i == 0 ? 24 : 6, bottom = i == n - 1 ? 24 : 6;
    const kit::BorderRadius radius{top, top, bottom, bottom};

    kit::Children art{kit::decorated(rounded(col(p.placeholder), kit::BorderRadius::circular(14)),
                                     kit::center(glyph(Glyph::note, g.artwork * 0.46, col(p.onSurfaceVariant))))};
    if (selected)
      art.push_back(kit::fill(kit::decorated(rounded(col(p.selectedOverlay), kit::BorderRadius::circular(14)),
                                             kit::center(glyph(Glyph::check, g.artwork * 0.56, kit::kWhite)))));
    if (playing)
      art.push_back(kit::fill(kit::decorated(rounded({0, 0, 0, 0.44}, kit::BorderRadius::circular(14)),
                                             kit::center(glyph(Glyph::bars, g.artwork * 0.5, kit::kWhite)))));
    auto artwork = kit::sizedBox(g.artwork, g.artwork, kit::stack(std::move(art), kit::Alignment::center(),
                                                                  kit::StackFit::expand));

    auto texts = kit::column(
        {kit::text(t.title, style(15, playing ? 800 : 600, playing ? col(p.accent) : col(p.onSurface)),
                   oneLine(options.textScale)),
         kit::sizedBox(std::nullopt, 2.0),
         kit::text(trackMetaLine(t), style(13, 400, col(p.onSurfaceVariant)), oneLine(options.textScale))},
        {.direction = kit::Axis::vertical, .crossAxisAlignment = kit::CrossAxisAlignment::start,
         .mainAxisSize = kit::MainAxisSize::min});

    kit::Children line{artwork, kit::sizedBox(g.gapAfterArtwork, std::nullopt), kit::expanded(texts)};
    const std::string time = formatTrackTime(t.duration_sec);
    if (!selecting && !(reordering && n >= 2) && g.showDuration && !time.empty()) {
      kit::TextStyle ts = style(12, 400, col(p.onSurfaceVariant));
      ts.tabularFigures = true;
      kit::ParagraphOptions o;
      o.textScale = std::clamp(options.textScale, 0.85, 1.08);
      line.push_back(kit::sizedBox(6.0, std::nullopt));
      line.push_back(kit::text(time, ts, o));
    }
    if (reordering && n >= 2) {
      // The handle drags vertically; the drop row is the one under the
      // pointer when it is released, found from the list's fixed steps.
      kit::Gestures drag;
      drag.behavior = kit::HitBehavior::opaque;  // the whole 32 × 48 area
      auto lastY = std::make_shared<double>(0);
      drag.onVerticalDragUpdate = [lastY](const kit::DragUpdateDetails& d) { *lastY = d.globalPosition.y; };
      auto onReorder = options.onReorder;
      auto tracks = options.tracks;
      auto grabY = std::make_shared<double>(0);
      const double handleTop = (extent - 48) / 2;  // centred in the row
      drag.onVerticalDragStart = [grabY, lastY, i, step, handleTop](const kit::DragStartDetails& d) {
        // The list's top edge in window coordinates, from this row's place.
        *grabY = d.globalPosition.y - (i * step + handleTop + d.localPosition.y);
        *lastY = d.globalPosition.y;
      };
      drag.onVerticalDragEnd = [grabY, lastY, i, step, onReorder, tracks](const kit::DragEndDetails&) {
        const double rel = *lastY - *grabY;
        if (rel < 0) return;
        const int to = int(std::floor(rel / step));
        if (auto next = reorderedTracks(tracks, i, to)) onReorder(std::move(*next));
      };
      line.push_back(kit::gestureDetector(
          std::move(drag), kit::sizedBox(32, 48, kit::center(glyph(Glyph::handle, 20, col(p.onSurfaceVariant))))));
    }
    line.push_back(kit::sizedBox(2.0, std::nullopt));
    kit::ViewPtr trailing;
    if (selecting) {
      trailing = glyph(selected ? Glyph::checkCircle : Glyph::emptyCircle, 22,
                       selected ? col(p.accent) : col(p.onSurfaceVariant));
    } else {
      kit::Gestures menu;
      auto onMenu = options.onMenu;
      if (onMenu) menu.onTap = [onMenu, i] { onMenu(i); };
      menu.behavior = kit::HitBehavior::opaque;
      trailing = kit::gestureDetector(std::move(menu), glyph(Glyph::dots, 20, col(p.onSurfaceVariant)));
    }
    line.push_back(kit::sizedBox(g.trailing, g.trailing, kit::center(trailing)));

    Color bg = selected ? col(p.selectedBackground) : playing ? col(p.playingBackground) : col(p.rowBackground);
    kit::ViewPtr row = kit::sizedBox(
        std::nullopt, extent,
        kit::decorated(rounded(bg, radius),
                       kit::padding(kit::EdgeInsets{g.padLeft, 8, g.padRight, 8}, kit::row(std::move(line)))));

    kit::Gestures gestures;
    gestures.behavior = kit::HitBehavior::opaque;
    auto onTap = options.onTap;
    gestures.onTap = [sel, t, onTap, i] {
      if (sel && sel->hasSelection()) sel->toggle(t);
      else if (onTap) onTap(i);
    };
    if (sel) {
      // Rows are laid out at fixed steps, so the list maps a window y to a
      // row from its own top edge.
      auto tracks = options.tracks;
      const double step = extent + 3;
      gestures.onLongPress = [sel, t, tracks, step, i](const kit::TapDetails& d) {
        DragOrigin origin;
        const double listTop = d.globalPosition.y - d.localPosition.y - i * step;
        const TrackSelection* self = sel.get();
        origin.hitTest = [self, tracks, listTop, step](kit::Offset at) {
          std::vector<TrackRowTag> tags;
          double rel = at.y - listTop;
          int index = int(std::floor(rel / step));
          if (rel >= 0 && index >= 0 && index < int(tracks.size()) && rel - index * step < step - 3)
            tags.push_back({self, tracks[size_t(index)], tracks});
          return tags;
        };
        sel->beginDrag(std::move(origin), t, d.globalPosition);
      };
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
      auto onMenu = options.onMenu;
      if (onMenu) gestures.onLongPress = [onMenu, i](const kit::TapDetails&) { onMenu(i); };
      row = kit::gestureDetector(std::move(gestures), row);
    }
    rows.push_back(row);
    rows.push_back(kit::sizedBox(std::nullopt, 3.0));
  }
  return kit::column(std::move(rows), {.direction = kit::Axis::vertical,
                                       .crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                       .mainAxisSize = kit::MainAxisSize::min});
}

}  // namespace zevo::ui
