/*
 * Lets the user choose an accent colour in a bottom sheet, or by aiming at a picture of the app or
 * of a chosen image file. The sheet's eyedropper button captures the app, opens the eyedropper
 * page over it and feeds the picked colour back into the sheet. Both views report through a
 * callback to a PickResult, which also gets "none" when the route closes by other means, so the
 * waiting coroutine has its answer either way. Screens can go away during a wait, so the code
 * holds weak handles and looks again after it resumes. Results are opaque colours; no colour means
 * cancelled.
 */
#include "ui/profile/accent_picker.h"

#include <cairo.h>
#include <glib.h>

#include <algorithm>
#include <any>
#include <cmath>
#include <filesystem>
#include <memory>
#include <system_error>

#include "toolkit/async/combinators.h"
#include "toolkit/async/completer.h"
#include "toolkit/plugins/file_picker.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/rendering/headless.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/text/text_editing.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/text_field.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/theme/accent.h"
#include "ui/common/dialogs/dialog_answer.h"
#include "ui/common/painters/color_capture.h"
#include "ui/common/painters/tool_painters.h"
#include "ui/common/settings_kit/settings_palette.h"
#include "ui/common/theme_colors/artwork_accent.h"
#include "ui/common/theme_colors/theme_colors.h"
#include "ui/shell/frame/app_theme_scope.h"

namespace zevo::ui {

using i18n::translate;
using kit::ViewPtr;

// ---- sampling ----

Argb ImageColorSampler::colorAt(double x, double y) const {
  // x and y are fractions of the picture, not pixels. In a picture 5 wide, x = 0.5 gives column 2
  // and x = 1 gives column 4, the last one. The stored alpha is ignored and the result is opaque.
  if (width <= 0 || height <= 0 || rgba.size() < 4) return kSamplerFallback;
  // NaN would pass through std::clamp unchanged and make llround's result unspecified, so
  // non-finite input becomes 0.
  auto unit = [](double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; };
  const long long column = std::llround(unit(x) * (width - 1));
  const long long row = std::llround(unit(y) * (height - 1));
  const long long offset = (row * width + column) * 4;
  // Covers an rgba buffer shorter than width and height promise; the product is taken in long long
  // so that it cannot overflow an int.
  if (offset < 0 || offset + 3 >= static_cast<long long>(rgba.size())) return kSamplerFallback;
  const std::size_t o = static_cast<std::size_t>(offset);
  return 0xFF000000u | Argb(rgba[o]) << 16 | Argb(rgba[o + 1]) << 8 | Argb(rgba[o + 2]);
}

// Copies the surface's pixels into plain RGBA bytes without premultiplied alpha. When the surface
// is missing or of another format the sampler still carries the image but no pixels, so a caller
// that needs colours has to test rgba for empty.
ImageColorSampler ImageColorSampler::fromImage(kit::ImageRef image) {
  ImageColorSampler s;
  s.image = image;
  cairo_surface_t* surface = image ? image->get() : nullptr;
  if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32)
    return s;
  // Cairo asks for a flush before its pixels are read directly, or pending drawing may be missing
  // from them.
  cairo_surface_flush(surface);
  const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  if (!data || w <= 0 || h <= 0) return s;
  s.width = w;
  s.height = h;
  s.rgba.resize(std::size_t(w) * std::size_t(h) * 4);
  for (int y = 0; y < h; ++y) {
    // Rows are stepped by stride, which may be more than w * 4 bytes. Each pixel is a
    // native-endian 32-bit word, so channels are taken by shifts and not by byte position.
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = row[x];
      const unsigned a = p >> 24;
      // Undoes the premultiplication with rounding: a channel of 64 at alpha 128 gives (64 * 255 +
      // 64) / 128 = 128. Alpha 0 holds no colour and would divide by zero, and the cap at 255
      // keeps a channel larger than its alpha within a byte.
      auto un = [a](unsigned c) { return a == 0 ? 0u : std::min(255u, (c * 255 + a / 2) / a); };
      std::uint8_t* out = &s.rgba[(std::size_t(y) * w + x) * 4];
      out[0] = std::uint8_t(un((p >> 16) & 0xFF));
      out[1] = std::uint8_t(un((p >> 8) & 0xFF));
      out[2] = std::uint8_t(un(p & 0xFF));
      out[3] = std::uint8_t(a);
    }
  }
  return s;
}

// Decodes the picture once and fills two copies in the same pass: straight RGBA bytes for reading
// colours and a premultiplied cairo surface for drawing. Both have the same size, so a fraction of
// one names the same pixel in the other. A failed decode, an empty picture and an exception all
// answer none.
std::optional<ImageColorSampler> loadImageRgba(std::string_view bytes) {
  try {
    std::optional<DecodedPicture> pic = decodePictureAtWidth(bytes, kEyedropperPhotoWidth);
    if (!pic || pic->width <= 0 || pic->height <= 0) return std::nullopt;
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pic->width, pic->height);
    // On failure cairo returns a surface in an error state and not null, so the status is what
    // tells, and even that surface is destroyed.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(surface);
      return std::nullopt;
    }
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    ImageColorSampler s;
    s.width = pic->width;
    s.height = pic->height;
    s.rgba.resize(std::size_t(s.width) * std::size_t(s.height) * 4);
    for (int y = 0; y < s.height; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * stride);
      for (int x = 0; x < s.width; ++x) {
        const std::uint32_t p = pic->pixels[std::size_t(y) * s.width + x];
        const unsigned a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        std::uint8_t* out = &s.rgba[(std::size_t(y) * s.width + x) * 4];
        out[0] = std::uint8_t(r);
        out[1] = std::uint8_t(g);
        out[2] = std::uint8_t(b);
        out[3] = std::uint8_t(a);
        // Cairo's ARGB32 wants colours multiplied by alpha. The + 127 rounds to the nearest value:
        // 200 at alpha 128 gives 25727 / 255 = 100, and 255 gives exactly the alpha, so no channel
        // exceeds it.
        auto pre = [a](unsigned c) { return (c * a + 127) / 255; };
        row[x] = a << 24 | pre(r) << 16 | pre(g) << 8 | pre(b);
      }
    }
    // The pixels were written behind cairo's back; this makes it drop anything it had cached for
    // the surface.
    cairo_surface_mark_dirty(surface);
    s.image = kit::shareImage(surface);
    // Gives back the reference from the create call; the picture lives on through s.image.
    cairo_surface_destroy(surface);
    return s;
  } catch (...) {
    return std::nullopt;
  }
}

namespace {

// Completes at the start of the next frame, so the one before has been
// drawn by then.
kit::Task<void> nextFrame(kit::FrameScheduler& frames) {
  kit::Completer<void> started;
  // The callback holds its own copy of the completer, because it may still run after the time
  // limit has ended this coroutine.
  frames.scheduleFrameCallback([started](kit::FrameTime) { started.complete(); });
  // The limit keeps the capture from waiting forever when no frame starts.
  co_await kit::timeout(started.future(), kSnapshotFrameLimit);
}

}  // namespace

// Switches the capture layer on, waits for it to be drawn and copies it into a sampler. The flag
// must be set before the waits, since the layer is made and filled in the frames that follow. None
// means that no picture could be had, and pickAccentColor then opens the sheet instead.
kit::Task<std::optional<ImageColorSampler>> captureAppSnapshot(kit::FrameScheduler& frames) {
  colorCaptureActive().set(true);
  // Whatever happens the layer goes again.
  struct Done {
    // As a destructor this also runs when the coroutine is destroyed while it waits for a frame,
    // where code after the loop would not.
    ~Done() { colorCaptureActive().set(false); }
  } done;
  try {
    // Two drawn frames: one that makes the layer, one that fills it.
    for (int i = 0; i < 2; ++i) co_await nextFrame(frames);
    kit::CairoSurface picture = renderColorCaptureLayer(kSnapshotPixelRatio);
    if (!picture.get()) co_return std::nullopt;
    ImageColorSampler s = ImageColorSampler::fromImage(kit::shareImage(picture.get()));
    // fromImage gives back a sampler without pixels for a surface it cannot read; that counts as a
    // failed capture.
    if (s.rgba.empty()) co_return std::nullopt;
    co_return s;
  } catch (...) {
    co_return std::nullopt;
  }
}

// Remembers the nearest stateful element at or above ctx by a weak reference to its state, which
// can be asked later whether it still exists. Without such an element the handle stays empty and
// context() answers null.
ScreenHandle ScreenHandle::of(kit::BuildContext& ctx) {
  ScreenHandle h;
  for (kit::Element* e = &ctx; e; e = e->parent()) {
    if (auto* stateful = dynamic_cast<kit::StatefulElement*>(e)) {
      h.state_ = stateful->state().weak_from_this();
      break;
    }
  }
  return h;
}

// The pointer is good for use at once and not for keeping: after another co_await the screen may
// be unmounted, so callers ask again.
kit::BuildContext* ScreenHandle::context() const {
  auto s = state_.lock();
  return s && s->mounted() ? &s->context() : nullptr;
}

// ---- rules ----

std::pair<double, double> svAt(double x, double y, double width, double height) {
  // Saturation grows to the right and value grows upwards, hence 1 - y / h. In a 300 × 176 square
  // the point (150, 44) gives 0.5 and 0.75. The minimum of 1 avoids a division by zero before the
  // first layout, and points dragged outside clamp to the edge.
  const double w = std::max(width, 1.0), h = std::max(height, 1.0);
  return {std::clamp(x / w, 0.0, 1.0), std::clamp(1 - y / h, 0.0, 1.0)};
}

double hueAt(double x, double width) {
  const double hue = std::clamp(x / std::max(width, 1.0), 0.0, 1.0) * 360;
  // 360 is the same red as 0, but as 0 it would throw the thumb from the right end of the track to
  // the left. 359.9 keeps it where the pointer is.
  return hue >= 360 ? 359.9 : hue;
}

kit::Rect fittedImageRect(kit::Size area, double iw, double ih) {
  // Written as !(v > 0) so that NaN is turned away along with zero and negative sizes; the empty
  // rectangle tells callers there is nothing to aim at.
  if (!(iw > 0) || !(ih > 0) || !(area.width > 0) || !(area.height > 0)) return {};
  // The smaller scale fits the whole picture into the area. 1600 × 800 in 400 × 300 takes 0.25,
  // not 0.375, and becomes 400 × 200 with its top at 50.
  const double k = std::min(area.width / iw, area.height / ih);
  const double w = iw * k, h = ih * k;
  return kit::Rect::fromLTWH((area.width - w) / 2, (area.height - h) / 2, w, h);
}

std::optional<kit::Offset> eyedropperPointAt(kit::Size area, double iw, double ih,
                                             kit::Offset pointer) {
  // Turns a pointer position into fractions of the fitted picture. With the picture at 400 × 200
  // and top 50, the pointer (100, 20) lies above it and gives (0.25, 0), so aiming beside the
  // picture picks its edge.
  const kit::Rect r = fittedImageRect(area, iw, ih);
  if (!(r.width() > 0) || !(r.height() > 0)) return std::nullopt;
  return kit::Offset{std::clamp((pointer.x - r.left) / r.width(), 0.0, 1.0),
                     std::clamp((pointer.y - r.top) / r.height(), 0.0, 1.0)};
}

kit::Offset loupeCentre(kit::Size area, kit::Offset at) {
  // The loupe is 84 px wide, so a centre at least 48 px from the sides leaves 6 px free. Below 96
  // px the clamp's bounds would cross, which std::clamp does not allow, and the loupe is centred
  // instead.
  const double x = area.width >= 96 ? std::clamp(at.x, 48.0, area.width - 48) : area.width / 2;
  // 64 px clears the loupe's radius of 42 and the ring's of 13 by 9 px. The loupe sits above the
  // point, and below it near the top: at y = 118 its centre is 54 and its upper edge 12, while at
  // 117 it moves down to 181.
  const double y = at.y <= 117 ? at.y + 64 : at.y - 64;
  return {x, y};
}

std::optional<Argb> typedHexColor(std::string_view text) {
  std::string t(text);
  // The leading # is optional for the user but added for the parser. The result is made opaque,
  // and text the parser refuses gives none.
  if (t.empty() || t[0] != '#') t.insert(t.begin(), '#');
  if (auto c = parseHexColor(t)) return c->argb | 0xFF000000u;
  return std::nullopt;
}

std::string upperHex(Argb color) {
  std::string s = colorToHex(Color(color));
  // toupper is undefined for negative values, which a plain char can hold; hence the cast.
  for (char& ch : s) ch = char(std::toupper(static_cast<unsigned char>(ch)));
  return s;
}

namespace {

kit::Color col(Argb argb) {
  return kit::Color::fromARGB(argb);
}

kit::TextStyle style(double size, int weight, kit::Color color) {
  kit::TextStyle t;
  t.size = size;
  t.weight = weight;
  t.color = color;
  return t;
}

ViewPtr tapArea(std::function<void()> onTap, ViewPtr child) {
  kit::Gestures g;
  // Opaque hit testing makes the whole box take the tap, its padding and gaps included, not just
  // the text and icon.
  g.behavior = kit::HitBehavior::opaque;
  g.onTap = std::move(onTap);
  return kit::mouseRegion({.cursor = "pointer"},
                          kit::gestureDetector(std::move(g), std::move(child)));
}

ViewPtr pill(const std::string& key, const std::string& label, std::optional<std::string> icon,
             kit::Color fill, kit::Color fg, std::function<void()> onTap) {
  kit::BoxDecoration d;
  d.color = fill;
  d.borderRadius = kit::BorderRadius::circular(999);
  kit::Children parts;
  if (icon) {
    parts.push_back(kit::icon(*icon, {.size = 18, .color = fg}));
    parts.push_back(kit::sizedBox(6, 0));
  }
  parts.push_back(kit::text(label, style(13.5, 700, fg), {.maxLines = 1}));
  return kit::keyed(
      kit::Key(key),
      tapArea(std::move(onTap),
              kit::decorated(
                  d, kit::padding(kit::EdgeInsets::symmetric(16, 10),
                                  kit::row(std::move(parts),
                                           {.crossAxisAlignment = kit::CrossAxisAlignment::center,
                                            .mainAxisSize = kit::MainAxisSize::min})))));
}

ViewPtr roundThumb(double size, Argb fill, double border) {
  kit::BoxDecoration d;
  d.color = col(fill);
  d.borderRadius = kit::BorderRadius::circular(size / 2);
  d.border = kit::BorderSide{kit::kWhite, border, {}};
  kit::BoxShadow s;
  s.color = kit::Color::fromARGB(0x8A000000);
  s.blurRadius = 6;
  d.boxShadow = {s};
  // The thumb lies on top of the area that it marks, so it lets the pointer through; a press on it
  // has to reach the square or track below.
  return kit::ignorePointer(true, kit::sizedBox(size, size, kit::decorated(d)));
}

ViewPtr swatch(Argb color, double size, kit::Color border, ViewPtr child = nullptr) {
  kit::BoxDecoration d;
  d.color = col(color);
  d.borderRadius = kit::BorderRadius::circular(size / 2);
  d.border = kit::BorderSide{border, 1, {}};
  return kit::sizedBox(size, size, kit::decorated(d, child ? kit::center(child) : nullptr));
}

// The pure hue, white fading in from the left and black from the top.
class SvSquarePainter : public kit::Painter {
 public:
  explicit SvSquarePainter(double hue) : hue_(hue) {}
  void paint(cairo_t* cr, kit::Size size) const override {
    if (!(size.width > 0) || !(size.height > 0)) return;
    // Stacks three layers that together give the HSV colour at each point, in the same orientation
    // as svAt. For hue 0 the centre is red, then (1, 0.5, 0.5) after the white layer and (0.5,
    // 0.25, 0.25) after the black one, which is saturation 0.5 and value 0.5.
    const kit::Color pure = col(kit::fromHsv({hue_, 1, 1, 1}).argb);
    cairo_save(cr);
    cairo_new_path(cr);
    // The corner radius is capped at half the shorter side, or the corner arcs would overlap in a
    // small box.
    const double r = std::min(20.0, std::min(size.width, size.height) / 2);
    cairo_arc(cr, r, r, r, M_PI, 1.5 * M_PI);
    cairo_arc(cr, size.width - r, r, r, 1.5 * M_PI, 2 * M_PI);
    cairo_arc(cr, size.width - r, size.height - r, r, 0, 0.5 * M_PI);
    cairo_arc(cr, r, size.height - r, r, 0.5 * M_PI, M_PI);
    cairo_close_path(cr);
    cairo_clip(cr);
    cairo_set_source_rgb(cr, pure.r, pure.g, pure.b);
    cairo_paint(cr);
    cairo_pattern_t* white = cairo_pattern_create_linear(0, 0, size.width, 0);
    cairo_pattern_add_color_stop_rgba(white, 0, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(white, 1, 1, 1, 1, 0);
    cairo_set_source(cr, white);
    cairo_paint(cr);
    cairo_pattern_destroy(white);
    cairo_pattern_t* black = cairo_pattern_create_linear(0, 0, 0, size.height);
    cairo_pattern_add_color_stop_rgba(black, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(black, 1, 0, 0, 0, 1);
    cairo_set_source(cr, black);
    cairo_paint(cr);
    cairo_pattern_destroy(black);
    cairo_restore(cr);
  }
  bool shouldRepaint(const kit::Painter& old) const override {
    // Saturation and value are shown by the thumb alone, so a drag within the square leaves the
    // gradients as they are.
    return static_cast<const SvSquarePainter&>(old).hue_ != hue_;
  }

 private:
  double hue_;
};

// A fully rounded 14 px track through the hues, centred in its box.
class HueTrackPainter : public kit::Painter {
 public:
  void paint(cairo_t* cr, kit::Size size) const override {
    // At 14 px or less there is no room between the centres of the two 7 px end caps.
    if (!(size.width > 14)) return;
    const double top = (size.height - 14) / 2;
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_arc(cr, 7, top + 7, 7, 0.5 * M_PI, 1.5 * M_PI);
    // The end angle is smaller than the start, so cairo adds a full turn to it and the arc runs
    // round the right side.
    cairo_arc(cr, size.width - 7, top + 7, 7, 1.5 * M_PI, 0.5 * M_PI);
    cairo_close_path(cr);
    cairo_pattern_t* hues = cairo_pattern_create_linear(0, 0, size.width, 0);
    // Seven stops 60 degrees apart, with red at both ends, match hueAt's even spread of 0 to 360
    // over the width: the middle is stop 3, cyan, at 180 degrees.
    const double stops[][3] = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1},
                               {0, 0, 1}, {1, 0, 1}, {1, 0, 0}};
    for (int i = 0; i < 7; ++i)
      cairo_pattern_add_color_stop_rgb(hues, i / 6.0, stops[i][0], stops[i][1], stops[i][2]);
    cairo_set_source(cr, hues);
    cairo_fill(cr);
    cairo_pattern_destroy(hues);
    cairo_restore(cr);
  }
  bool shouldRepaint(const kit::Painter&) const override { return false; }
};

// The size comes from the last layout and is zero while the keyed view has no render node. Callers
// therefore guard their divisions and clamp bounds.
kit::Size sizeOf(const kit::GlobalKey& key) {
  kit::Element* e = key.currentElement();
  kit::RenderNode* n = e ? e->renderNode() : nullptr;
  return n ? n->size() : kit::Size{};
}

// ---- the custom colour sheet ----

class SheetView : public kit::StatefulView {
 public:
  SheetView(Argb c, std::function<void(std::optional<Argb>)> done)
      : initial(c), onDone(std::move(done)) {}
  Argb initial;
  std::function<void(std::optional<Argb>)> onDone;
  std::unique_ptr<kit::StateBase> createState() const override;
};

// The sheet's state. hsv_ is the one source of the colour: thumbs, swatch and result are computed
// from it, and the hex field is kept in step in both directions. Storing HSV and not RGB keeps the
// hue while the colour is grey or black, where RGB has none.
class SheetState : public kit::State<SheetView> {
 public:
  void initState() override {
    hsv_ = kit::toHsv(kit::ArgbColor(view().initial | 0xFF000000u));
    hex_ = std::make_shared<kit::TextEditingController>(upperHex(view().initial));
    hex_->setMaxLength(7);
    // The listener holds the state weakly, so the subscription does not keep it alive, and it does
    // nothing once the sheet is unmounted.
    auto weak = weakThis<SheetState>();
    hexSub_ = hex_->listen([weak] {
      if (auto s = weak.lock(); s && s->mounted()) s->hexEdited();
    });
  }
  void dispose() override {
    hexSub_.cancel();
    // Ends a running eyedropper task together with the sheet that would have taken its colour.
    scope_.cancel();
  }

  Argb current() const { return kit::fromHsv({hsv_.h, hsv_.s, hsv_.v, 1}).argb | 0xFF000000u; }

  ViewPtr build(kit::BuildContext& ctx) override {
    const SettingsPalette p = settingsPalette(themeContextOf(ctx));
    auto weak = weakThis<SheetState>();
    const Argb c = current();

    auto squareAt = [weak](kit::Offset at) {
      auto s = weak.lock();
      if (!s || !s->mounted()) return;
      // Measured when the pointer event comes and not when the view was built, so a resize in
      // between does not shift the colour.
      const kit::Size size = sizeOf(s->squareKey_);
      const auto [sat, val] = svAt(at.x, at.y, size.width, size.height);
      kit::Hsv h = s->hsv_;
      h.s = sat;
      h.v = val;
      s->update(h);
    };
    const kit::Size square = sizeOf(squareKey_);
    // The thumb is 24 px, so 12 is taken off to centre it on the point, and the clamps keep it
    // inside. With a width of 300, saturation 0.5 puts its left at 138, while 1 would put it at
    // 288 and is held at 276.
    const double sw = std::max(square.width, 1.0), sh = 176;
    kit::PointerHandlers squarePress;
    // The press sets the colour at once and the pan handler follows the movement; with the drag
    // alone a plain click would change nothing.
    squarePress.onDown = [squareAt](const kit::PointerEvent& e) { squareAt(e.localPosition); };
    kit::Gestures squareDrag;
    squareDrag.behavior = kit::HitBehavior::opaque;
    squareDrag.onPanUpdate = [squareAt](const kit::DragUpdateDetails& d) {
      squareAt(d.localPosition);
    };
    ViewPtr squareView = kit::keyed(
        kit::Key("accent_square"),
        kit::keyed(
            squareKey_,
            kit::sizedBox(
                std::nullopt, sh,
                kit::stack(
                    {kit::fill(kit::listener(
                         std::move(squarePress),
                         kit::gestureDetector(
                             std::move(squareDrag),
                             kit::customPaint(std::make_shared<SvSquarePainter>(hsv_.h), {0, sh})),
                         kit::HitBehavior::opaque)),
                     kit::positioned(
                         {.left = std::clamp(hsv_.s * sw - 12, 0.0, std::max(sw - 24, 0.0)),
                          .top = std::clamp((1 - hsv_.v) * sh - 12, 0.0, sh - 24)},
                         roundThumb(24, c, 2.5))}))));

    // Changes the hue only. Saturation and value stay as set in the square, so the thumb there
    // does not move.
    auto hueAtX = [weak](double x) {
      auto s = weak.lock();
      if (!s || !s->mounted()) return;
      kit::Hsv h = s->hsv_;
      h.h = hueAt(x, sizeOf(s->hueKey_).width);
      s->update(h);
    };
    const double bw = std::max(sizeOf(hueKey_).width, 1.0);
    kit::PointerHandlers huePress;
    huePress.onDown = [hueAtX](const kit::PointerEvent& e) { hueAtX(e.localPosition.x); };
    kit::Gestures hueDrag;
    hueDrag.behavior = kit::HitBehavior::opaque;
    hueDrag.onHorizontalDragUpdate = [hueAtX](const kit::DragUpdateDetails& d) {
      hueAtX(d.localPosition.x);
    };
    ViewPtr hueView = kit::keyed(
        kit::Key("accent_hue"),
        kit::keyed(
            hueKey_,
            kit::sizedBox(
                std::nullopt, 28,
                kit::stack(
                    {kit::fill(kit::listener(
                         std::move(huePress),
                         kit::gestureDetector(
                             std::move(hueDrag),
                             kit::customPaint(std::make_shared<HueTrackPainter>(), {0, 28})),
                         kit::HitBehavior::opaque)),
                     kit::positioned(
                         {.left = std::clamp(hsv_.h / 360 * bw - 12, 0.0, std::max(bw - 24, 0.0)),
                          .top = 2},
                         roundThumb(24, kit::fromHsv({hsv_.h, 1, 1, 1}).argb | 0xFF000000u,
                                    2.5))}))));

    kit::TextFieldOptions f;
    f.controller = hex_;
    f.style = style(15, 700, col(p.onSurface));
    f.caretColor = col(c);
    f.maxLength = 7;
    f.hint = "HEX";
    kit::BoxDecoration fieldBox;
    fieldBox.color = kit::kWhite.withOpacity(0.06);
    fieldBox.borderRadius = kit::BorderRadius::circular(12);
    fieldBox.border = kit::BorderSide{col(p.outlineVariant), 1, {}};
    ViewPtr field = kit::column(
        {kit::text("HEX", style(11.5, 700, col(p.onSurfaceVariant))),
         kit::sizedBox(std::nullopt, 4),
         kit::decorated(fieldBox, kit::padding(kit::EdgeInsets::symmetric(12, 11),
                                               kit::keyed(kit::Key("accent_hex"),
                                                          kit::textField(std::move(f)))))},
        {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
         .mainAxisSize = kit::MainAxisSize::min});

    // The choose button is filled with the current colour, so its text colour is worked out anew
    // on each build to stay readable.
    const kit::Color onAccent = col(contrastTextColor(Color(c)).argb);
    kit::Children body{
        kit::row({kit::expanded(kit::text(translate("Свой цвет"), style(17, 800, col(p.onSurface)))),
                  pill("accent_eyedropper", translate("Пипетка"), std::string("colorize"),
                       col(p.secondaryContainer), col(p.onSecondaryContainer),
                       [weak] {
                         if (auto s = weak.lock(); s && s->mounted()) s->scope_.spawn(s->eyedropper());
                       })},
                 {.crossAxisAlignment = kit::CrossAxisAlignment::center}),
        kit::sizedBox(std::nullopt, 16),
        squareView,
        kit::sizedBox(std::nullopt, 14),
        hueView,
        kit::sizedBox(std::nullopt, 14),
        kit::row({swatch(c, 44, kit::kWhite.withOpacity(0.2)), kit::sizedBox(12, 0),
                  kit::expanded(field)},
                 {.crossAxisAlignment = kit::CrossAxisAlignment::end}),
        kit::sizedBox(std::nullopt, 18),
        kit::row({kit::spacer(),
                  pill("accent_cancel", translate("Отмена"), std::nullopt, kit::kTransparent,
                       col(p.primary), [weak] {
                         if (auto s = weak.lock()) s->finish(std::nullopt);
                       }),
                  kit::sizedBox(8, 0),
                  pill("accent_choose", translate("Выбрать"), std::string("check"), col(c), onAccent,
                       [weak] {
                         if (auto s = weak.lock()) s->finish(s->current());
                       })})};
    kit::BoxDecoration sheet;
    sheet.color = col(p.dialogSurface);
    sheet.borderRadius = kit::BorderRadius::only(24, 24, 0, 0);
    sheet.border = kit::BorderSide{col(p.dialogBorder), 1, {}};
    // Keeps 20 px above an on-screen keyboard where one covers the view.
    const double keyboard = kit::mediaOf(ctx).insets.bottom;
    return kit::decorated(
        sheet,
        kit::scrollView(kit::padding(
            kit::EdgeInsets{22, 20, 22, 20 + keyboard},
            kit::column(std::move(body), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                          .mainAxisSize = kit::MainAxisSize::min}))));
  }

 private:
  // The one way in for colours that do not come from typing: the square, the hue track and the
  // eyedropper. It stores the colour, brings the hex text in line and rebuilds.
  void update(kit::Hsv h) {
    hsv_ = h;
    const std::string text = upperHex(current());
    std::string typed = hex_->text();
    // Compared without regard to case, so text typed in lower case is left alone when it already
    // names this colour.
    for (char& ch : typed) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    if (typed != text) {
      // setText would call back into hexEdited, which would replace hsv_ by what the rounded hex
      // text gives. For black that loses hue and saturation, and the thumbs would jump during a
      // drag; the flag makes hexEdited ignore the change.
      writing_ = true;
      hex_->setText(text);
      writing_ = false;
    }
    setState();
  }

  void hexEdited() {
    if (writing_) return;
    // Half-typed text that does not parse leaves the last good colour in place. The field itself
    // is not rewritten here, so the user's spelling stays while typing.
    if (auto c = typedHexColor(hex_->text())) {
      hsv_ = kit::toHsv(kit::ArgbColor(*c));
      setState();
    }
  }

  kit::Task<void> eyedropper() {
    auto weak = weakThis<SheetState>();
    std::optional<Argb> picked = co_await pickAccentColor(context(), current());
    // The page may have been open for a long time. The weak reference is locked before members are
    // touched again, and s then keeps the state alive to the end; a cancelled pick leaves the
    // colour unchanged.
    auto s = weak.lock();
    if (!s || !mounted() || !picked) co_return;
    update(kit::toHsv(kit::ArgbColor(*picked)));
  }

  void finish(std::optional<Argb> result) {
    // Reports once. The callback set in showAccentPickerSheet also pops the navigator, so a second
    // tap while the sheet closes could otherwise take away the page beneath.
    if (done_) return;
    done_ = true;
    if (view().onDone) view().onDone(result);
  }

  kit::Hsv hsv_;
  std::shared_ptr<kit::TextEditingController> hex_;
  kit::Subscription hexSub_;
  kit::GlobalKey squareKey_, hueKey_;
  kit::TaskScope scope_;
  bool writing_ = false;
  bool done_ = false;
};

std::unique_ptr<kit::StateBase> SheetView::createState() const {
  return std::make_unique<SheetState>();
}

// ---- the eyedropper ----

class EyedropperView : public kit::StatefulView {
 public:
  EyedropperView(ImageColorSampler s, std::function<void(std::optional<Argb>)> done)
      : source(std::move(s)), onDone(std::move(done)) {}
  ImageColorSampler source;
  std::function<void(std::optional<Argb>)> onDone;
  std::unique_ptr<kit::StateBase> createState() const override;
};

// The image files the picker offers.
kit::FilePickerOptions photoOptions() {
  kit::FilePickerOptions o;
  o.title = translate("Из галереи");
  // Upper-case endings are listed as well, for dialogs whose pattern matching minds the case.
  o.filters.push_back({translate("Изображения"),
                       {"*.png", "*.jpg", "*.jpeg", "*.webp", "*.gif", "*.bmp", "*.PNG", "*.JPG",
                        "*.JPEG", "*.WEBP"}});
  return o;
}

// The bytes of a picked file, at most the artwork limit; none otherwise.
std::optional<std::string> readPickedFile(const std::filesystem::path& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  // The size is checked before reading, so a file over the limit is never loaded into memory. An
  // empty file is refused as well.
  if (ec || size == 0 || size > kMaxArtworkBytes) return std::nullopt;
  gchar* contents = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(path.c_str(), &contents, &length, nullptr)) return std::nullopt;
  // The length is passed because image bytes can contain zeros, at which a C string would end.
  std::string out(contents, length);
  g_free(contents);
  return out;
}

// The eyedropper's state. point_ is a fraction of the picture and not a screen position, so it
// survives a resize. color_ is the sample at point_ in source_, and the three are changed together
// so that ring, loupe and result agree.
class EyedropperState : public kit::State<EyedropperView> {
 public:
  void initState() override {
    // A copy of its own, because choosePhoto can replace the picture while the view keeps the one
    // it was made with.
    source_ = view().source;
    color_ = source_.colorAt(point_.x, point_.y);
  }
  void dispose() override { scope_.cancel(); }

  ViewPtr build(kit::BuildContext& ctx) override {
    const SettingsPalette p = settingsPalette(themeContextOf(ctx));
    auto weak = weakThis<EyedropperState>();
    const kit::Color fg = kit::kWhite;

    // Moves the target to the pointer. Without a measured area or a picture size there is no point
    // to compute, and the old target stays.
    auto aim = [weak](kit::Offset at) {
      auto s = weak.lock();
      if (!s || !s->mounted()) return;
      const auto point =
          eyedropperPointAt(sizeOf(s->areaKey_), s->source_.width, s->source_.height, at);
      if (!point) return;
      s->setState([&] {
        s->point_ = *point;
        s->color_ = s->source_.colorAt(point->x, point->y);
      });
    };
    kit::PointerHandlers press;
    press.onDown = [aim](const kit::PointerEvent& e) { aim(e.localPosition); };
    kit::Gestures drag;
    drag.behavior = kit::HitBehavior::opaque;
    drag.onPanUpdate = [aim](const kit::DragUpdateDetails& d) { aim(d.localPosition); };

    const kit::Size area = sizeOf(areaKey_);
    // The same function that aim goes through to read the pointer; if drawing used another fit,
    // the ring would not sit where the user pressed.
    const kit::Rect fit = fittedImageRect(area, source_.width, source_.height);
    kit::Children layers;
    if (source_.image && fit.width() > 0) {
      layers.push_back(kit::positioned(
          {.left = fit.left, .top = fit.top, .width = fit.width(), .height = fit.height()},
          kit::clipRRect(kit::BorderRadius::circular(20),
                         kit::image(source_.image, {.fit = kit::BoxFit::fill}))));
      // Back from fractions to the area's coordinates: with the picture at left 0, top 50 and 400
      // × 200 in size, the point (0.25, 0.5) is drawn at (100, 150).
      const kit::Offset at{fit.left + point_.x * fit.width(), fit.top + point_.y * fit.height()};
      kit::BoxDecoration ring;
      ring.borderRadius = kit::BorderRadius::circular(13);
      ring.border = kit::BorderSide{kit::kWhite, 2.2, {}};
      kit::BoxShadow shadow;
      shadow.color = kit::Color{0, 0, 0, 0.45};
      shadow.blurRadius = 6;
      ring.boxShadow = {shadow};
      kit::BoxDecoration dot;
      dot.color = col(color_);
      dot.borderRadius = kit::BorderRadius::circular(4);
      dot.border = kit::BorderSide{kit::Color{0, 0, 0, 0.6}, 0.8, {}};
      layers.push_back(kit::positioned(
          {.left = at.x - 13, .top = at.y - 13, .width = 26, .height = 26},
          kit::ignorePointer(
              true, kit::decorated(ring, kit::center(kit::sizedBox(8, 8, kit::decorated(dot)))))));
      const kit::Offset loupe = loupeCentre(area, at);
      layers.push_back(kit::positioned(
          {.left = loupe.x - 42, .top = loupe.y - 42, .width = 84, .height = 84},
          kit::ignorePointer(true, kit::customPaint(std::make_shared<ColorLoupePainter>(
                                                        source_.image, point_, col(color_)),
                                                    {84, 84}))));
    }
    // The listener covers the same box that areaKey_ measures, so localPosition and the fitted
    // rectangle share one origin. The margins beside the picture react too and give its nearest
    // edge.
    ViewPtr imageArea = kit::keyed(
        kit::Key("eyedropper_area"),
        kit::keyed(areaKey_,
                   kit::listener(
                       std::move(press),
                       kit::gestureDetector(std::move(drag),
                                            kit::stack(std::move(layers), kit::Alignment::topLeft(),
                                                       kit::StackFit::expand)),
                       kit::HitBehavior::opaque)));

    ViewPtr top = kit::row(
        {kit::keyed(kit::Key("eyedropper_close"),
                    kit::tooltip(translate("Отмена"),
                                 tapArea(
                                     [weak] {
                                       if (auto s = weak.lock()) s->finish(std::nullopt);
                                     },
                                     kit::sizedBox(40, 40,
                                                   kit::center(kit::icon(
                                                       "close", {.size = 22, .color = fg})))))),
         kit::sizedBox(8, 0), kit::expanded(kit::text(translate("Пипетка"), style(18, 800, fg))),
         pill("eyedropper_gallery", translate("Из галереи"), std::string("photo_library"),
              kit::kWhite.withOpacity(0.1), fg,
              [weak] {
                if (auto s = weak.lock(); s && s->mounted()) s->scope_.spawn(s->choosePhoto());
              })},
        {.crossAxisAlignment = kit::CrossAxisAlignment::center});
    kit::ParagraphOptions centred;
    centred.align = kit::TextAlign::center;
    ViewPtr bottom = kit::row(
        {swatch(color_, 44, kit::kWhite.withOpacity(0.7),
                kit::icon("colorize",
                          {.size = 20, .color = col(contrastTextColor(Color(color_)).argb)})),
         kit::sizedBox(12, 0),
         kit::expanded(kit::text(upperHex(color_),
                                 [&] {
                                   kit::TextStyle t = style(16, 800, fg);
                                   // Digits of equal width keep the hex text steadier while the
                                   // colour changes under a drag.
                                   t.tabularFigures = true;
                                   return t;
                                 }())),
         pill("eyedropper_choose", translate("Выбрать"), std::string("check"), col(p.primary),
              col(p.onPrimaryContrast),
              [weak] {
                if (auto s = weak.lock()) s->finish(s->color_);
              })},
        {.crossAxisAlignment = kit::CrossAxisAlignment::center});
    return kit::colored(
        kit::Color::fromARGB(0xFF0E0D12),
        kit::padding(
            kit::EdgeInsets{20, 14, 20, 18},
            kit::column(
                {top, kit::sizedBox(std::nullopt, 8),
                 kit::center(kit::text(
                     translate("Наведи прицел на нужный оттенок на экране или выбери фото из "
                               "галереи"),
                     style(13, 500, fg.withOpacity(0.7)), centred)),
                 kit::sizedBox(std::nullopt, 14), kit::expanded(imageArea),
                 kit::sizedBox(std::nullopt, 14), bottom},
                {.crossAxisAlignment = kit::CrossAxisAlignment::stretch})));
  }

  const ImageColorSampler& source() const { return source_; }

 private:
  // Lets the user swap the captured screen for an image file. A closed dialog, a file that is too
  // large or unreadable and a failed decode all leave picture empty, and the page goes on with
  // what it had.
  kit::Task<void> choosePhoto() {
    auto weak = weakThis<EyedropperState>();
    std::optional<ImageColorSampler> picture;
    try {
      kit::FilePickerOptions options = photoOptions();
      std::optional<std::filesystem::path> path =
          co_await kit::pick_file(kit::FilePickerMode::open, std::move(options));
      if (path)
        if (std::optional<std::string> bytes = readPickedFile(*path))
          picture = loadImageRgba(*bytes);
    } catch (...) {
    }
    auto s = weak.lock();
    if (!s || !mounted() || !picture) co_return;
    setState([&] {
      source_ = std::move(*picture);
      // The old target means nothing in the new picture, so aiming starts again from the centre,
      // with the colour sampled there.
      point_ = {0.5, 0.5};
      color_ = source_.colorAt(0.5, 0.5);
    });
  }

  void finish(std::optional<Argb> result) {
    // As in the sheet, one report only, since the callback also pops the route.
    if (done_) return;
    done_ = true;
    if (view().onDone) view().onDone(result);
  }

  ImageColorSampler source_;
  kit::Offset point_{0.5, 0.38};
  Argb color_ = kSamplerFallback;
  kit::GlobalKey areaKey_;
  kit::TaskScope scope_;
  bool done_ = false;
};

std::unique_ptr<kit::StateBase> EyedropperView::createState() const {
  return std::make_unique<EyedropperState>();
}

// A page over everything that fades in.
class FadePageRoute : public kit::PageRoute {
 public:
  explicit FadePageRoute(kit::OverlayEntry::Builder b) : kit::PageRoute(std::move(b)) {
    transitionDuration = std::chrono::milliseconds(180);
  }
};

// Completes once with the result the view hands over or, when the route
// goes another way, with none.
struct PickResult {
  kit::Completer<std::optional<Argb>> done;
  std::shared_ptr<bool> finished = std::make_shared<bool>(false);
  // Two sides call this: the view with its result and the route's onComplete with none. The first
  // call counts and later ones are ignored, so the completer is not completed twice.
  void complete(std::optional<Argb> c) {
    if (*finished) return;
    *finished = true;
    done.complete(c);
  }
};

}  // namespace

kit::ViewPtr eyedropperPage(ImageColorSampler source,
                            std::function<void(std::optional<Argb>)> onDone) {
  return std::make_shared<EyedropperView>(std::move(source), std::move(onDone));
}

kit::ViewPtr accentPickerSheet(Argb initial, std::function<void(std::optional<Argb>)> onDone) {
  return std::make_shared<SheetView>(initial, std::move(onDone));
}

// Shows the sheet and waits for its answer. The builder, and through it the sheet's callback,
// share result with the route's onComplete, which covers a sheet dismissed without a button.
kit::Task<std::optional<Argb>> showAccentPickerSheet(kit::BuildContext& ctx, Argb initial) {
  auto result = std::make_shared<PickResult>();
  kit::SheetOptions options;
  options.maxWidth = 460;
  kit::RoutePtr route = kit::showBottomSheet(
      ctx,
      [initial, result](kit::BuildContext& at) -> ViewPtr {
        kit::NavigatorState* nav = kit::navigatorOf(at);
        return accentPickerSheet(initial, [nav, result](std::optional<Argb> c) {
          // The result goes in before the pop. The pop ends the route, whose onComplete hands over
          // none, and in the other order that none could arrive first and lose the choice.
          result->complete(c);
          if (nav) nav->pop();
        });
      },
      options);
  if (!route) co_return std::nullopt;
  route->onComplete = [result](const std::any&) { result->complete(std::nullopt); };
  // Only the route holds the answer's side while it is open.
  kit::Future<std::optional<Argb>> answer = result->done.future();
  // The future was taken before this because result is given up too; locals held here would live
  // on in the suspended coroutine until the answer came.
  route.reset();
  result.reset();
  co_return co_await dialogAnswer(std::move(answer), std::nullopt);
}

// Captures the app first and then opens the eyedropper page on the picture. With no capture it
// falls back to the colour sheet, so the user can still choose; with the screen gone or no
// navigator it answers none.
kit::Task<std::optional<Argb>> pickAccentColor(kit::BuildContext& ctx, Argb initial) {
  // The context may go while the window is captured; its screen tells.
  const ScreenHandle screen = ScreenHandle::of(ctx);
  std::optional<ImageColorSampler> picture = co_await captureAppSnapshot(kit::schedulerOf(ctx));
  // ctx may be dangling once the capture has been awaited, so from here on only the context asked
  // from the handle is used.
  kit::BuildContext* at = screen.context();
  if (!at) co_return std::nullopt;
  if (!picture) co_return co_await showAccentPickerSheet(*at, initial);
  kit::NavigatorState* nav = kit::navigatorOf(*at);
  if (!nav) co_return std::nullopt;
  auto result = std::make_shared<PickResult>();
  auto route = std::make_shared<FadePageRoute>(
      [source = std::move(*picture), result](kit::BuildContext& at) -> ViewPtr {
        kit::NavigatorState* n = kit::navigatorOf(at);
        return eyedropperPage(source, [n, result](std::optional<Argb> c) {
          result->complete(c);
          if (n) n->pop();
        });
      });
  route->onComplete = [result](const std::any&) { result->complete(std::nullopt); };
  nav->push(route);
  kit::Future<std::optional<Argb>> answer = result->done.future();
  route.reset();
  result.reset();
  co_return co_await dialogAnswer(std::move(answer), std::nullopt);
}

// Packs the current colour and the two ways to pick a new one for a view that calls them later.
// The closures keep a ScreenHandle and not ctx, because ctx may be gone by the time of the tap;
// they then answer none and open nothing.
ColorChoice accentColorChoice(kit::BuildContext& ctx, Argb current,
                              std::function<void(Argb)> onChosen) {
  ColorChoice c;
  c.current = current;
  c.onChosen = std::move(onChosen);
  const ScreenHandle screen = ScreenHandle::of(ctx);
  c.showCustomColorSheet = [screen](Argb initial) -> kit::Task<std::optional<Argb>> {
    kit::BuildContext* at = screen.context();
    if (!at) co_return std::nullopt;
    co_return co_await showAccentPickerSheet(*at, initial);
  };
  c.pickAccentColor = [screen](Argb initial) -> kit::Task<std::optional<Argb>> {
    kit::BuildContext* at = screen.context();
    if (!at) co_return std::nullopt;
    co_return co_await pickAccentColor(*at, initial);
  };
  return c;
}

}  // namespace zevo::ui
