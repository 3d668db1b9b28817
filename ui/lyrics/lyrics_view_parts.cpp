/*
 * Builds the pieces of interface that the lyrics views share: line text, messages, the row of
 * chips with the menu button, the options menu and the edge fades. The builders take ready values
 * and callbacks and keep no state between calls; colours come from the theme through the build
 * context. lyricLineTexts decides the styles of a line, and both the drawing and the measuring go
 * through it, so a computed height matches what is drawn. Menu entries arrive as plain data and
 * become toolkit items that call back with their action.
 */
#include "ui/lyrics/lyrics_view_parts.h"

#include <cairo.h>

#include <chrono>
#include <cmath>

#include "toolkit/ui/rendering/render_effects.h"
#include "toolkit/ui/text/text_layout.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/implicit_animations.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/theme_colors/panel_tint.h"
#include "ui/common/theme_colors/theme_colors.h"
#include "ui/shell/frame/app_theme_scope.h"

namespace zevo::ui {
namespace {

using i18n::translate;
using kit::ViewPtr;

kit::Color color(kit::ArgbColor c) {
  return kit::Color::fromARGB(c.argb);
}

// Paints one fixed picture: it holds no angle or clock, so any turning has to come from outside.
class SpinnerPainter final : public kit::Painter {
 public:
  SpinnerPainter(double stroke, kit::Color c) : stroke_(stroke), color_(c) {}
  void paint(cairo_t* cr, kit::Size size) const override {
    // Half the stroke lies outside the radius, so it is taken off to stay within the box: size 14
    // with stroke 1.8 gives r = 6.1, and 6.1 + 0.9 = 7.
    const double r = (std::min(size.width, size.height) - stroke_) / 2;
    // A box smaller than the stroke leaves no radius, and nothing is drawn.
    if (!(r > 0)) return;
    cairo_set_line_width(cr, stroke_);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_source_rgba(cr, color_.r, color_.g, color_.b, color_.a);
    // Cairo's angles grow clockwise on screen, so the arc runs from the top over the right and the
    // bottom to the left, leaving the upper left quarter open.
    cairo_arc(cr, size.width / 2, size.height / 2, r, -M_PI / 2, M_PI);
    cairo_stroke(cr);
  }
  bool shouldRepaint(const kit::Painter& old) const override {
    // The cast is unchecked and relies on the toolkit comparing painters of the same type.
    const auto& o = static_cast<const SpinnerPainter&>(old);
    return o.stroke_ != stroke_ || !(o.color_ == color_);
  }

 private:
  double stroke_;
  kit::Color color_;
};

}  // namespace

LyricsColors lyricsColorsOf(kit::BuildContext& ctx) {
  const ThemeContext& theme = themeContextOf(ctx);
  const auto& s = theme.theme.colors;
  // The values are matched to the fields of LyricsColors by position. They are all colours, so a
  // swapped pair would still compile.
  return {color(s.onSurface),
          color(s.onSurfaceVariant),
          color(s.primary),
          color(s.tertiary),
          color(surfaceColor(theme, false)),
          color(s.surfaceContainerLow),
          color(s.surfaceContainerHighest),
          color(s.outline)};
}

// The small form keeps the defaults of LineLook and takes only the text colour; the large one also
// replaces size, opacities, weight, spacing and line heights.
LineLook panelLineLook(bool large, const LyricsColors& c) {
  LineLook l;
  l.text = c.text;
  if (large) {
    l.size = 22;
    l.hovered = 0.84;
    l.past = 0.18;
    l.upcoming = 0.34;
    l.singleWeight = 800;
    l.singleSpacing = -0.25;
    l.singleHeight = 1.3;
    l.firstSpacing = -0.25;
    l.firstHeight = 1.26;
  }
  return l;
}

std::vector<LineText> lyricLineTexts(const LineLook& look, LyricLineState state,
                                     const std::vector<std::string>& parts, bool hovered) {
  const bool active = state == LyricLineState::active;
  // The order decides: an active line ignores hovering, and a hovered line looks the same whether
  // it is past or upcoming.
  const double opacity = active                          ? 1.0
                         : hovered                       ? look.hovered
                         : state == LyricLineState::past ? look.past
                                                         : look.upcoming;
  kit::TextStyle main;
  main.size = look.size;
  main.color = look.text.withOpacity(opacity);
  // The note that lyricLineParts gives for a blank line keeps one weight in every state, so only
  // its opacity changes, and the spacing and height of the look do not apply.
  if (parts.size() == 1 && parts.front() == "♪") {
    main.weight = 800;
    return {{parts.front(), main}};
  }
  if (parts.size() <= 1) {
    main.weight = active ? look.activeWeight : look.singleWeight;
    main.letterSpacing = look.singleSpacing;
    main.height = look.singleHeight;
    // Empty parts still give one empty text, so callers may rely on front().
    return {{parts.empty() ? std::string() : parts.front(), main}};
  }
  main.weight = active ? 800 : 700;
  main.letterSpacing = look.firstSpacing;
  main.height = look.firstHeight;
  kit::TextStyle more;
  // Further parts are smaller and fainter than the main one: size 22 gives 17.16, and a past line
  // at 0.18 gives about 0.16.
  more.size = look.size * 0.78;
  more.weight = 600;
  more.height = 1.26;
  more.color = look.text.withOpacity(active ? 0.78 : opacity * 0.88);
  std::vector<LineText> out{{parts.front(), main}};
  for (size_t i = 1; i < parts.size(); ++i) out.push_back({parts[i], more});
  return out;
}

ViewPtr lyricLineContent(const LineLook& look, LyricLineState state,
                         const std::vector<std::string>& parts, bool hovered) {
  const std::vector<LineText> texts = lyricLineTexts(look, state, parts, hovered);
  if (texts.size() == 1) return kit::text(texts.front().text, texts.front().style);
  kit::Children rows;
  for (size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) rows.push_back(kit::sizedBox(std::nullopt, kLyricPartGap));
    rows.push_back(kit::text(texts[i].text, texts[i].style));
  }
  return kit::column(std::move(rows), {.crossAxisAlignment = kit::CrossAxisAlignment::start,
                                       .mainAxisSize = kit::MainAxisSize::min});
}

// The state matters for the height because an active line can have another weight and so wrap
// differently. A caller that caches heights has to measure again when the state changes.
double lyricLineContentHeight(const LineLook& look, LyricLineState state,
                              const std::vector<std::string>& parts, double width) {
  double h = 0;
  // Hovering changes only the opacity, so false gives the right size for both cases.
  const std::vector<LineText> texts = lyricLineTexts(look, state, parts, false);
  for (size_t i = 0; i < texts.size(); ++i) {
    kit::TextLayout layout({kit::TextSpan{texts[i].text, {}}}, texts[i].style, {});
    // A negative width, as left over when padding exceeds the space, is measured as 0.
    layout.layout(std::max(0.0, width));
    // The gap is counted before each part but the first, as in lyricLineContent: three parts have
    // two gaps.
    h += layout.size().height + (i > 0 ? kLyricPartGap : 0);
  }
  return h;
}

ViewPtr lyricsSpinner(double size, double stroke, kit::Color c) {
  return kit::customPaint(std::make_shared<SpinnerPainter>(stroke, c), {size, size});
}

ViewPtr lyricsMessage(const LyricsMessage& m, const LyricsColors& c) {
  kit::TextStyle t;
  t.color = c.secondaryText;
  if (m.large) {
    t.size = m.instrumental ? 15.5 : 14.5;
    t.weight = m.instrumental ? 600 : 500;
    // The large form replaces the secondary colour set above with a faded main text colour.
    t.color = c.text.withOpacity(0.65);
  } else {
    t.size = 14;
    t.weight = m.instrumental ? 500 : 500;
  }
  kit::Children rows;
  if (!m.icon.empty()) {
    rows.push_back(kit::opacity(m.instrumental ? 0.38 : 0.35,
                                kit::icon(m.icon, {.size = 28, .color = c.text})));
    rows.push_back(kit::sizedBox(std::nullopt, 10));
  }
  rows.push_back(kit::text(m.text, t, {.align = kit::TextAlign::center}));
  // The callback is also the switch: without one, no button is built.
  if (m.refresh) {
    rows.push_back(kit::sizedBox(std::nullopt, 12));
    // While busy the button keeps its place but gets a spinner, a fainter look, a plain cursor and
    // no tap handler, so a second refresh cannot be started from it.
    const bool busy = m.refreshing;
    kit::TextStyle l;
    l.size = 11.5;
    l.weight = 700;
    l.color = c.text;
    ViewPtr glyph =
        busy ? lyricsSpinner(13, 1.8, c.text) : kit::icon("refresh", {.size = 14, .color = c.text});
    kit::BoxDecoration pill;
    pill.color = c.containerHighest.withOpacity(0.65);
    // A radius far beyond the button's height makes its ends fully round.
    pill.borderRadius = kit::BorderRadius::circular(999);
    ViewPtr button = kit::decorated(
        pill,
        kit::padding(kit::EdgeInsets::symmetric(10, 6),
                     kit::opacity(busy ? 0.35 : 1.0,
                                  kit::row({glyph, kit::sizedBox(4, std::nullopt),
                                            kit::text(translate("Обновить текст"), l)},
                                           {.crossAxisAlignment = kit::CrossAxisAlignment::center,
                                            .mainAxisSize = kit::MainAxisSize::min}))));
    kit::Gestures g;
    // The whole pill takes the tap, including the padding around the glyph and text.
    g.behavior = kit::HitBehavior::opaque;
    if (!busy) g.onTap = m.refresh;
    rows.push_back(kit::tooltip(translate("Обновить текст"),
                                kit::mouseRegion({.cursor = busy ? "" : "pointer"},
                                                 kit::gestureDetector(std::move(g), button))));
  }
  return kit::padding(
      20, kit::center(
              kit::column(std::move(rows), {.crossAxisAlignment = kit::CrossAxisAlignment::center,
                                            .mainAxisSize = kit::MainAxisSize::min})));
}

ViewPtr lyricsControls(const LyricsControlsModel& m, const LyricsColors& c,
                       LyricsControlsSize size) {
  const bool player = size == LyricsControlsSize::player;
  const auto ease = kit::curves::easeOutCubic();
  // A chip shows a value that is not neutral and resets it when tapped. The lambda captures by
  // reference, which is fine because it is called only while this function runs; the tap handler
  // itself is moved into the gesture.
  auto chip = [&](const std::string& label, kit::Color tone, const std::string& tip,
                  std::function<void()> tap) {
    kit::TextStyle t;
    t.size = 11;
    t.weight = 700;
    // Digits of equal width keep the chip from changing size as the value steps, for example from
    // 1.05 to 1.10.
    t.tabularFigures = true;
    t.color = tone;
    const double alpha = player ? (m.emphasised ? 0.26 : 0.18) : (m.emphasised ? 0.24 : 0.16);
    kit::BoxDecoration d;
    d.color = tone.withOpacity(alpha);
    d.borderRadius = kit::BorderRadius::circular(999);
    kit::Gestures g;
    g.behavior = kit::HitBehavior::opaque;
    g.onTap = std::move(tap);
    return kit::tooltip(
        tip, kit::mouseRegion(
                 {.cursor = "pointer"},
                 kit::gestureDetector(
                     std::move(g),
                     kit::decorated(d, kit::padding(player ? kit::EdgeInsets::symmetric(9, 6)
                                                           : kit::EdgeInsets::symmetric(8, 5),
                                                    kit::text(label, t))))));
  };
  kit::Children items;
  // The label builders give nothing for a neutral value, so the chip goes away once its value has
  // been reset. Its gap is added with it, which leaves no stray space in front of the button.
  if (m.offsetLabel) {
    items.push_back(chip(*m.offsetLabel, c.primary, translate("Сбросить сдвиг"), m.onResetOffset));
    items.push_back(kit::sizedBox(6, std::nullopt));
  }
  if (m.tempoLabel) {
    items.push_back(
        chip(*m.tempoLabel, c.tertiary, translate("Сбросить темп текста"), m.onResetTempo));
    items.push_back(kit::sizedBox(6, std::nullopt));
  }
  const double side = player ? 34 : 30;
  kit::BoxDecoration disc;
  disc.shape = kit::BoxShape::circle;
  disc.color = c.containerHighest.withOpacity(player ? (m.emphasised ? 0.92 : 0.62)
                                                     : (m.emphasised ? 0.88 : 0.22));
  if (player) disc.border = kit::BorderSide{c.outline.withOpacity(m.emphasised ? 0.35 : 0.20), 1};
  // The spinner only replaces the icon: the button still opens the menu during a refresh, where
  // lyricsMenuEntries disables the cycle entry.
  ViewPtr glyph = m.refreshing
                      ? lyricsSpinner(14, 1.8, c.text)
                      : kit::icon("more_horiz", {.size = player ? 18.0 : 17.0, .color = c.text});
  // The builder runs after this function has returned, so it captures by value; copying the
  // callback out spares it a copy of the whole model.
  auto open = m.onOpenMenu;
  // The builder supplies the button's own context, so the menu can be placed by the button and not
  // by the entire row.
  ViewPtr button = kit::builder([=](kit::BuildContext& bctx) -> ViewPtr {
    kit::Gestures g;
    g.behavior = kit::HitBehavior::opaque;
    // The tap handler keeps a pointer, which relies on the context living as long as the handler.
    kit::BuildContext* at = &bctx;
    g.onTap = [open, at] {
      if (open) open(*at);
    };
    return kit::gestureDetector(
        std::move(g), kit::sizedBox(side, side, kit::decorated(disc, kit::center(glyph))));
  });
  const double buttonOpacity = player ? (m.emphasised ? 0.96 : 0.56) : (m.emphasised ? 0.95 : 0.38);
  // Chips come and go in front of the button and shift its position in the row. The key keeps its
  // identity, so the opacity animation carries on instead of starting over.
  items.push_back(kit::keyed(
      kit::Key(m.buttonKey),
      kit::tooltip(
          translate("Параметры текста"),
          kit::mouseRegion(
              {.cursor = "pointer"},
              kit::animatedOpacity(buttonOpacity, button,
                                   {.duration = std::chrono::milliseconds(160), .curve = ease})))));
  ViewPtr row = kit::row(std::move(items), {.crossAxisAlignment = kit::CrossAxisAlignment::center,
                                            .mainAxisSize = kit::MainAxisSize::min});
  if (!m.onHover) return row;
  // Copied, because the events arrive long after the reference to the model has ended.
  auto hover = m.onHover;
  // One region covers the chips, the gaps and the button, so moving between them does not count as
  // leaving.
  return kit::mouseRegion({.onEnter = [hover](const kit::PointerEvent&) { hover(true); },
                           .onExit = [hover](const kit::PointerEvent&) { hover(false); }},
                          row);
}

// Turns each entry into one toolkit item in the same order. Dividers carry only their flag, the
// header gets its own content, and actions get a label, an icon, an amount and a handler.
std::vector<kit::MenuItem> lyricsMenuItems(const std::vector<LyricsMenuEntry>& entries,
                                           const LyricsMenuLook& look, const LyricsColors& c,
                                           std::function<void(LyricsMenuAction)> perform) {
  const bool panel = look.style == LyricsMenuStyle::panel;
  const double iconSize = panel ? 17 : 18;
  std::vector<kit::MenuItem> items;
  for (const LyricsMenuEntry& e : entries) {
    kit::MenuItem item;
    if (e.kind == LyricsMenuEntry::Kind::divider) {
      item.divider = true;
    } else if (e.kind == LyricsMenuEntry::Kind::header) {
      kit::TextStyle t;
      t.size = panel ? 12 : 12.5;
      t.weight = panel ? 700 : 800;
      t.color = c.text;
      kit::Children row;
      // In the panel style the dot appears only for synced lyrics, while the other style shows its
      // icon for any text.
      if (panel && look.synced) {
        kit::BoxDecoration dot;
        dot.shape = kit::BoxShape::circle;
        dot.color = c.primary;
        row.push_back(kit::sizedBox(7, 7, kit::decorated(dot)));
        row.push_back(kit::sizedBox(8, std::nullopt));
      } else if (!panel) {
        row.push_back(kit::icon("lyrics", {.size = 16, .color = c.primary}));
        row.push_back(kit::sizedBox(8, std::nullopt));
      }
      // The title takes only the width left by the icons and may wrap to a second line.
      row.push_back(kit::flexible(kit::text(e.label, t, {.maxLines = 2})));
      if (!panel && look.speedScaled) {
        row.push_back(kit::sizedBox(8, std::nullopt));
        row.push_back(kit::icon("speed", {.size = 14, .color = c.secondaryText}));
      }
      item.content =
          kit::row(std::move(row), {.crossAxisAlignment = kit::CrossAxisAlignment::center});
      item.height = panel ? 34 : 36;
      // The header is a title, so it is disabled to keep it from being chosen.
      item.enabled = false;
    } else {
      item.label = e.label;
      item.enabled = e.enabled;
      item.height = panel ? 40 : 42;
      if (!e.icon.empty())
        item.leading = kit::icon(e.icon, {.size = iconSize, .color = c.secondaryText});
      if (!e.trailing.empty()) {
        kit::TextStyle v;
        v.size = 11.5;
        v.weight = 600;
        v.tabularFigures = true;
        // The amount is dimmed by hand with its entry, to the same 0.35 that lyricsMenuOptions
        // sets for disabled leading icons.
        v.color = c.secondaryText.withOpacity(e.enabled ? 0.9 : 0.35);
        item.trailing = kit::padding(kit::EdgeInsets::only(10, 0, 0, 0),
                                     kit::text(e.trailing, v, {.maxLines = 1, .softWrap = false}));
      }
      // The handler holds copies of the callback and the action, since the entries may be gone
      // when the user chooses. An entry without an action gets no handler.
      if (e.action) item.onSelected = [perform, a = *e.action] { perform(a); };
    }
    items.push_back(std::move(item));
  }
  return items;
}

kit::MenuOptions lyricsMenuOptions(kit::BuildContext& ctx, LyricsMenuStyle style) {
  const ThemeContext& theme = themeContextOf(ctx);
  const auto& s = theme.theme.colors;
  kit::MenuOptions o;
  o.width = 260;
  o.style.size = 13;
  o.style.weight = 600;
  o.style.color = color(s.onSurface);
  o.disabledLeadingOpacity = 0.35;
  if (style == LyricsMenuStyle::panel) {
    // The panel's menu borrows tint, radius and border from the panel card, so it follows the card
    // when the theme changes.
    const PanelCardShape shape = panelCardDecoration(theme);
    o.background = color(panelTint(theme));
    o.radius = shape.radius;
    o.border = color(shape.border);
  } else {
    // Laying the nearly opaque container colour over an opaque surface gives a solid colour, so
    // the content behind the menu does not show through.
    o.background =
        color(kit::over(s.surfaceContainerHighest.withOpacity(0.96), s.surface.opaque()));
    o.radius = 16;
    o.border = color(s.outline.withOpacity(0.25));
  }
  return o;
}

// Lays two gradient strips over the child so that lines seem to dissolve at its top and bottom.
// The surface colour has to be the one behind the child, or the strips become visible as bands.
ViewPtr lyricsEdgeFade(ViewPtr child, kit::Color surface) {
  auto strip = [&](bool top) {
    kit::LinearGradient g;
    g.begin = top ? kit::Alignment::topCenter() : kit::Alignment::bottomCenter();
    g.end = top ? kit::Alignment::bottomCenter() : kit::Alignment::topCenter();
    // Fades to the same colour at zero opacity; a fade to transparent black could darken the
    // middle of the strip.
    g.colors = {surface, surface.withOpacity(0)};
    kit::BoxDecoration d;
    d.gradient = g;
    // The strips lie above the lines, so they must let the pointer through for taps and scrolling
    // near the edges.
    return kit::ignorePointer(true, kit::decorated(d));
  };
  // Later children are painted on top, so the strips have to follow the child.
  return kit::stack(
      {kit::fill(child),
       kit::positioned({.left = 0, .top = 0, .right = 0, .height = 38}, strip(true)),
       kit::positioned({.left = 0, .right = 0, .bottom = 0, .height = 48}, strip(false))},
      kit::Alignment::topLeft(), kit::StackFit::expand);
}

}  // namespace zevo::ui
