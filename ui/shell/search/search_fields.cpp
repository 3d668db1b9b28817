/*
 * Builds two in-place filter fields and a two-layer cover image. The rounded field is stateful: it
 * listens to its text controller, reports real text changes and rebuilds so that its clear button
 * comes and goes with the text. The pill field keeps no state and passes the caller's callbacks
 * on. Both take their colours from the palette found at build time, so a rebuild picks up a
 * changed one.
 */
#include "ui/shell/search/search_fields.h"

#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/text_field.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/artwork/network_artwork.h"
#include "ui/shell/search/search_glyphs.h"

namespace zevo::ui {
namespace {

using kit::ViewPtr;

ViewPtr iconButton(SearchGlyph glyph, double size, kit::Color color, std::function<void()> onTap) {
  kit::Gestures g;
  // Opaque hit testing lets the whole square take the tap, not just the drawn glyph.
  g.behavior = kit::HitBehavior::opaque;
  g.onTap = std::move(onTap);
  // Compact density: a 36 px target around the glyph.
  return kit::mouseRegion(
      {.cursor = "pointer"},
      kit::gestureDetector(std::move(g),
                           kit::sizedBox(36, 36, kit::center(searchGlyph(glyph, size, color)))));
}

// Follows the controller (and reports its text changes) for the field's
// whole life; rebuilds on each change.
class SearchFieldView : public kit::StatefulView {
 public:
  explicit SearchFieldView(SearchFieldOptions s) : opts(std::move(s)) {
    // Filled in before any state exists, so follow() and build() can use the controller without a
    // null check.
    if (!opts.controller) opts.controller = std::make_shared<kit::TextEditingController>();
  }
  SearchFieldOptions opts;

  class S : public kit::State<SearchFieldView> {
   public:
    void initState() override { follow(); }
    void didUpdateView(const SearchFieldView& old) override {
      // A parent rebuild brings a new view, often with the same controller. Listening again only
      // for a different one keeps `last_` and the running subscription intact.
      if (old.opts.controller != view().opts.controller) follow();
    }
    void dispose() override { sub_.cancel(); }

    ViewPtr build(kit::BuildContext& ctx) override {
      const SearchPalette p = searchPaletteOf(ctx);
      const SearchFieldOptions& opts = view().opts;
      kit::TextStyle style;
      style.size = 14;
      style.weight = 600;
      style.color = p.onSurface;
      kit::TextFieldOptions o;
      o.controller = opts.controller;
      o.style = style;
      o.hint = opts.hint;
      o.hintStyle = style.withWeight(400).withColor(p.onSurfaceVariant);
      o.autofocus = opts.autofocus;
      o.caretColor = p.primary;
      o.prefix =
          kit::constrained({40, kit::kInfinity, 44, 44},
                           kit::center(searchGlyph(SearchGlyph::search, 20, p.onSurfaceVariant)));
      if (!opts.controller->text().empty()) {
        // The tap handler holds its own reference to the controller, so it does not depend on this
        // view object still being there.
        auto controller = opts.controller;
        o.suffix = iconButton(SearchGlyph::close, 18, p.onSurfaceVariant, [controller] {
          // This write goes through the listener in follow(), which is how the caller hears of the
          // clearing. The selection change after it leaves the text equal to `last_` and is not
          // reported again.
          controller->setText("");
          controller->setSelection({0, 0});
        });
      }
      kit::BoxDecoration d;
      d.color = p.containerHigh;
      d.borderRadius = kit::BorderRadius::circular(22);
      return kit::sizedBox(std::nullopt, 44,
                           kit::decorated(d, kit::padding(kit::EdgeInsets::only(0, 0, 14, 0),
                                                          kit::textField(std::move(o)))));
    }

   private:
    // Takes the controller's present text as the baseline, so attaching or swapping a controller
    // is not itself reported as an edit. Assigning `sub_` replaces the subscription to the
    // previous controller.
    void follow() {
      auto controller = view().opts.controller;
      last_ = controller->text();
      sub_ = controller->listen([this] {
        if (!mounted()) return;
        const std::string& now = view().opts.controller->text();
        // The controller also notifies when only the caret or selection moves, so the text is
        // compared before reporting.
        if (now != last_) {
          // Updated before the callback runs: if the callback writes to the controller, the nested
          // notification compares against the new text rather than the old.
          last_ = now;
          // Read from the current view at the time of the change, so a callback replaced by a
          // parent rebuild takes effect without listening again.
          if (view().opts.onChanged) view().opts.onChanged(now);
        }
        setState();
      });
    }
    std::string last_;
    kit::Subscription sub_;
  };
  std::unique_ptr<kit::StateBase> createState() const override { return std::make_unique<S>(); }
};

}  // namespace

ViewPtr searchField(SearchFieldOptions opts) {
  return std::make_shared<SearchFieldView>(std::move(opts));
}

// The options are captured by value because the builder runs after this call has returned, and
// again on later rebuilds.
ViewPtr pillSearchField(PillSearchFieldOptions opts) {
  return kit::builder([opts](kit::BuildContext& ctx) -> ViewPtr {
    const SearchPalette p = searchPaletteOf(ctx);
    const double size = opts.compact ? 14 : 15;
    kit::TextStyle style;
    style.size = size;
    style.color = p.onSurface;
    kit::TextFieldOptions o;
    o.controller = opts.controller;
    o.focusNode = opts.focusNode;
    o.style = style;
    o.hint = opts.hint;
    o.hintStyle = style.withColor(p.onSurfaceVariant);
    o.caretColor = p.primary;
    o.onChanged = opts.onChanged;
    ViewPtr prefix =
        kit::constrained({42, kit::kInfinity, 38, kit::kInfinity},
                         kit::center(searchGlyph(SearchGlyph::search, 20, p.onSurfaceVariant)));
    auto onClose = opts.onClose;
    ViewPtr close = kit::tooltip(i18n::translate("Закрыть поиск"),
                                 iconButton(SearchGlyph::close, 20, p.onSurfaceVariant, [onClose] {
                                   // Closing just calls the caller's handler. The text and the
                                   // focus are left as they are, so a caller that wants the filter
                                   // gone must clear it there.
                                   if (onClose) onClose();
                                 }));
    kit::BoxDecoration d;
    d.color = p.containerHigh;
    d.borderRadius = kit::BorderRadius::circular(24);
    // The padding is the text's: the icons beside it add none, so the pill
    // is as high as the taller of them and the padded text.
    const double vertical = opts.compact ? 9 : 12;
    ViewPtr text =
        kit::padding(kit::EdgeInsets::symmetric(0, vertical), kit::textField(std::move(o)));
    // Sets a minimum height only, so taller text makes the pill grow instead of being cut off.
    return kit::constrained(
        {0, kit::kInfinity, opts.compact ? 40.0 : 46.0, kit::kInfinity},
        kit::decorated(d, kit::row({prefix, kit::expanded(text), close},
                                   {.crossAxisAlignment = kit::CrossAxisAlignment::center})));
  });
}

// An empty URL counts as none. The sharper copy is the later child of the stack, so it paints over
// the first once it has loaded. For a URL without the size marker both layers ask for the same
// address.
ViewPtr upgradingCoverImage(std::optional<std::string> url, double radius) {
  return kit::builder([url, radius](kit::BuildContext& ctx) -> ViewPtr {
    const SearchPalette p = searchPaletteOf(ctx);
    if (!url || url->empty()) {
      return kit::clipRRect(
          kit::BorderRadius::circular(radius),
          kit::colored(p.primaryContainer,
                       kit::center(searchGlyph(SearchGlyph::musicNote, 42, p.primary))));
    }
    // The first layer decodes for the place it fills, which shares a copy
    // another view of the same artwork already decoded.
    return kit::clipRRect(
        kit::BorderRadius::circular(radius),
        kit::colored(p.containerHigh,
                     kit::stack({kit::fill(networkArtwork(*url)),
                                 kit::fill(networkArtwork(sharperArtworkUrl(*url)))},
                                kit::Alignment::center(), kit::StackFit::expand)));
  });
}

// Copies the stretch before each marker, then the replacement, and resumes after the marker, so
// inserted text is never scanned again. "a=w800-h800-b" becomes "a=w1200-h1200-b".
std::string sharperArtworkUrl(std::string_view url) {
  static constexpr std::string_view from = "=w800-h800-", to = "=w1200-h1200-";
  std::string out;
  std::size_t pos = 0;
  for (std::size_t hit; (hit = url.find(from, pos)) != std::string_view::npos;
       pos = hit + from.size()) {
    out.append(url.substr(pos, hit - pos));
    out.append(to);
  }
  // Adds what follows the last marker, or the whole URL when there was none.
  out.append(url.substr(pos));
  return out;
}

}  // namespace zevo::ui
