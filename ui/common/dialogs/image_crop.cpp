/*
 * Lets the user pick a picture, move and zoom it behind a fixed frame, and get the framed part
 * back as PNG bytes. The state is a geometry (frame and base scale for the current view size) plus
 * a transform (zoom and offset in view pixels); gestures propose a transform, and a clamp makes it
 * legal before it is stored. Decoding and encoding go through run_blocking, and the dialog state
 * is reached after each wait through a weak pointer. Saving maps the frame back to picture pixels,
 * copies that region, and encodes it at shrinking sizes while it exceeds a byte budget.
 */
#include "ui/common/dialogs/image_crop.h"

#include <cairo.h>

#include <algorithm>
#include <any>
#include <cmath>
#include <fstream>
#include <memory>
#include <variant>

#include "toolkit/async/blocking.h"
#include "toolkit/plugins/file_picker.h"
#include "toolkit/ui/images/image_cache.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/pointer_router.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/controls/ring_spinner.h"
#include "ui/common/dialogs/app_dialog.h"
#include "ui/common/dialogs/dialog_palette.h"
#include "ui/common/theme_colors/theme_scope.h"

namespace zevo::ui {

using i18n::translate;
using kit::ViewPtr;

namespace {

kit::Color col(std::uint32_t argb) {
  return kit::Color::fromARGB(argb);
}

bool finitePositive(double v) {
  return std::isfinite(v) && v > 0;
}

// Pictures are decoded whole, but never above this side: a crop of 1024
// pixels at five times zoom needs no more.
constexpr int kCropDecodeSide = 4096;

// Never enlarges. An 8000 × 6000 picture has scale 0.512 and becomes 4096 × 3072; a very thin one
// may round to 0 on its short side, which the outer max lifts to 1.
kit::DecodeSize fitForCrop(int width, int height, int) {
  const double scale =
      std::min(1.0, double(kCropDecodeSide) / double(std::max(std::max(width, height), 1)));
  return {std::max(int(std::lround(width * scale)), 1),
          std::max(int(std::lround(height * scale)), 1)};
}

int imageWidth(const kit::ImageRef& image) {
  return image ? cairo_image_surface_get_width(image->get()) : 0;
}
int imageHeight(const kit::ImageRef& image) {
  return image ? cairo_image_surface_get_height(image->get()) : 0;
}

// The picture's bytes, read only when the file is a regular file within
// the size limit.
std::string readPicture(const std::filesystem::path& path) {
  // status follows links, so a link to a regular file passes. The size check comes before the
  // buffer is allocated, and the read fails if the file has shrunk in between; errors are thrown
  // for load to catch.
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::is_regular_file(status)) throw std::runtime_error("not a file");
  const auto size = std::filesystem::file_size(path, ec);
  if (ec || size == 0 || size > kMaxCropFileBytes) throw std::runtime_error("bad size");
  std::ifstream in(path, std::ios::binary);
  std::string bytes(size, '\0');
  if (!in.read(bytes.data(), std::streamsize(size))) throw std::runtime_error("unreadable");
  return bytes;
}

kit::ImageRef decodePicture(const std::filesystem::path& path) {
  const std::string bytes = readPicture(path);
  auto decoded = kit::decodeImageSized(bytes, fitForCrop, 0);
  if (auto* e = std::get_if<kit::DecodeError>(&decoded)) throw std::runtime_error(e->message);
  return std::get<kit::ImageRef>(decoded);
}

// A private copy of the pixels under `source` (rounded outwards), so the
// encoder's thread shares nothing with the dialog; `source` is moved into it.
kit::ImageRef copyRegion(const kit::ImageRef& image, kit::Rect& source) {
  // Outward rounding keeps the partly covered edge pixels: a source from 500.4 to 1500.2 copies
  // columns 500 to 1500 and is then rewritten as 0.4 to 1000.2, relative to the copy.
  const int x0 = std::max(0, int(std::floor(source.left)));
  const int y0 = std::max(0, int(std::floor(source.top)));
  const int x1 = std::min(imageWidth(image), int(std::ceil(source.right)));
  const int y1 = std::min(imageHeight(image), int(std::ceil(source.bottom)));
  if (x1 <= x0 || y1 <= y0) return nullptr;
  cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, x1 - x0, y1 - y0);
  cairo_t* cr = cairo_create(copy);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, image->get(), -x0, -y0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(copy);
  source = {source.left - x0, source.top - y0, source.right - x0, source.bottom - y0};
  kit::ImageRef out = kit::shareImage(copy);
  cairo_surface_destroy(copy);
  return out;
}

// Cairo delivers the PNG in pieces, so each call appends to the string behind closure.
cairo_status_t appendPng(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// The transform written into the view: the picture positioned and sized.
ViewPtr placedPicture(const kit::ImageRef& image, const CropGeometry& g, CropTransform t) {
  const double w = g.shownWidth * t.zoom, h = g.shownHeight * t.zoom;
  return kit::positioned(
      {.left = t.tx, .top = t.ty, .width = w, .height = h},
      kit::image(
          image,
          {.width = w, .height = h, .fit = kit::BoxFit::fill, .filter = kit::FilterQuality::good}));
}

ViewPtr tappable(bool enabled, std::function<void()> onTap, ViewPtr child) {
  if (!enabled) return kit::opacity(0.38, child);
  kit::Gestures g;
  g.behavior = kit::HitBehavior::opaque;
  g.onTap = std::move(onTap);
  return kit::mouseRegion({.cursor = "pointer"}, kit::gestureDetector(std::move(g), child));
}

kit::TextStyle textStyle(double size, int weight, kit::Color color) {
  kit::TextStyle t;
  t.size = size;
  t.weight = weight;
  t.color = color;
  return t;
}

class CropDialogView : public kit::StatefulView {
 public:
  CropDialogView(ImageCropRequest r, std::function<void(std::optional<std::string>)> f)
      : request(std::move(r)), onClose(std::move(f)) {}
  ImageCropRequest request;
  std::function<void(std::optional<std::string>)> onClose;
  std::unique_ptr<kit::StateBase> createState() const override;
};

// Shows loading, failure or the crop controls, and owns the tasks behind them. image_ and
// geometry_ are set together when loading succeeds, which is why building the crop view may read
// the geometry once there is a picture. Callbacks and coroutines hold weak pointers across waits,
// so a pending one does not keep a closed dialog alive.
class CropDialogState : public kit::State<CropDialogView> {
 public:
  void initState() override { scope_.spawn(load()); }
  void dispose() override {
    scope_.cancel();
    image_.reset();
  }

  ViewPtr build(kit::BuildContext& ctx) override {
    const DialogPalette p = dialogPalette(themeContextOf(ctx));
    const kit::Size area = cropViewSize(kit::mediaOf(ctx).size);
    if (image_ && geometry_ && !(geometry_->view == area)) {
      // A new window size: a new frame, and the same picture moved only as
      // far as the frame needs.
      geometry_ = fitCropRect(area, imageWidth(image_), imageHeight(image_), aspect());
      transform_ = clampCropTransform(*geometry_, transform_);
    }
    view_ = area;
    const bool circle = view().request.shape == CropShape::circle;
    auto weak = weakThis<CropDialogState>();
    auto close = [weak] {
      if (auto s = weak.lock(); s && s->mounted() && !s->saving_) s->finish(std::nullopt);
    };

    kit::Children body;
    body.push_back(kit::row(
        {kit::expanded(kit::text(translate(circle ? "Обрезать аватар" : "Обрезать обложку"),
                                 textStyle(17, 800, col(p.onSurface)), {.maxLines = 1})),
         kit::tooltip(translate("Отмена"),
                      tappable(!saving_, close,
                               kit::sizedBox(36, 36,
                                             kit::center(kit::icon(
                                                 "close", {.size = 20,
                                                           .color = col(p.onSurfaceVariant)})))))},
        {.crossAxisAlignment = kit::CrossAxisAlignment::center}));
    body.push_back(kit::sizedBox(std::nullopt, 14));
    // Three bodies: a spinner while loading, the error alone when no picture could be opened, and
    // otherwise the controls, with a save error beneath them.
    if (loading_) {
      body.push_back(
          kit::sizedBox(area.width, area.height, kit::center(ringSpinner(col(p.primary), 28))));
    } else if (!image_) {
      body.push_back(
          kit::sizedBox(area.width, 160,
                        kit::center(kit::text(error_.value_or(""), textStyle(14, 600, col(p.error)),
                                              {.align = kit::TextAlign::center, .maxLines = 3}))));
    } else {
      body.push_back(kit::center(cropView(area)));
      body.push_back(kit::sizedBox(std::nullopt, 12));
      body.push_back(zoomRow(p));
      if (error_) {
        body.push_back(kit::sizedBox(std::nullopt, 8));
        body.push_back(kit::text(*error_, textStyle(13, 600, col(p.error)),
                                 {.align = kit::TextAlign::center, .maxLines = 2}));
      }
    }
    body.push_back(kit::sizedBox(std::nullopt, 16));
    const bool canSave = !loading_ && image_ && !saving_;
    kit::BoxDecoration filled;
    filled.color = col(p.primary);
    filled.borderRadius = kit::BorderRadius::circular(999);
    ViewPtr saveLabel = saving_
                            ? ringSpinner(col(p.onPrimary), 16)
                            : kit::text(translate("Сохранить"),
                                        textStyle(13.5, 800, col(p.onPrimary)), {.maxLines = 1});
    body.push_back(kit::row(
        {kit::spacer(),
         tappable(!saving_, close,
                  kit::padding(kit::EdgeInsets::symmetric(14, 10),
                               kit::text(translate("Отмена"), textStyle(13.5, 700, col(p.primary)),
                                         {.maxLines = 1}))),
         kit::sizedBox(8, std::nullopt),
         tappable(
             canSave,
             [weak] {
               // Spawned in scope_ so that dispose cancels it along with the load.
               if (auto s = weak.lock(); s && s->mounted()) s->scope_.spawn(s->save());
             },
             kit::decorated(
                 filled, kit::padding(kit::EdgeInsets::symmetric(18, 10),
                                      kit::sizedBox(std::nullopt, 18, kit::center(saveLabel)))))},
        {.crossAxisAlignment = kit::CrossAxisAlignment::center}));
    return buildAppDialog(
        p,
        kit::column(std::move(body), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                      .mainAxisSize = kit::MainAxisSize::min}),
        area.width + 44);
  }

  // For tests: the state the controls act on.
  const std::optional<CropGeometry>& geometry() const { return geometry_; }
  CropTransform transform() const { return transform_; }

 private:
  double aspect() const {
    const ImageCropRequest& r = view().request;
    return cropAspect(r.shape, r.aspect, imageWidth(image_), imageHeight(image_));
  }

  ViewPtr cropView(kit::Size area) {
    const CropGeometry& g = *geometry_;
    auto weak = weakThis<CropDialogState>();
    kit::Gestures pan;
    pan.behavior = kit::HitBehavior::opaque;
    // Each delta is added to the stored, already clamped transform. Movement past an edge is thus
    // not saved up, and dragging back moves the picture at once.
    pan.onPanUpdate = [weak](const kit::DragUpdateDetails& d) {
      if (auto s = weak.lock(); s && s->mounted() && !s->saving_) {
        CropTransform t = s->transform_;
        t.tx += d.delta.x;
        t.ty += d.delta.y;
        s->write(t);
      }
    };
    kit::PointerHandlers wheel;
    wheel.onSignal = [weak](const kit::PointerEvent& e, kit::PointerSignalResolver& r) {
      const double dy = e.scrollDelta.y;
      const kit::Offset at = e.localPosition;
      r.claim([weak, dy, at] {
        // The exponential makes equal steps cancel out: a dy of -120 multiplies the zoom by about
        // 1.65 and +120 by about 0.61, whose product is 1. Reaching a zoom limit in between breaks
        // that symmetry.
        if (auto s = weak.lock(); s && s->mounted() && !s->saving_ && s->geometry_)
          s->write(zoomCropAbout(*s->geometry_, s->transform_, std::exp(-dy / 240), at));
      });
    };
    ViewPtr picture = kit::stack(
        {kit::fill(kit::colored(kit::kBlack)), placedPicture(image_, g, transform_),
         kit::fill(kit::ignorePointer(true, kit::customPaint(std::make_shared<CropOverlayPainter>(
                                                                 g.frame, view().request.shape),
                                                             area)))});
    return kit::sizedBox(
        area.width, area.height,
        kit::clipRRect(
            kit::BorderRadius::circular(20),
            kit::listener(
                std::move(wheel),
                kit::mouseRegion({.cursor = "grab"}, kit::gestureDetector(std::move(pan), picture)),
                kit::HitBehavior::opaque)));
  }

  ViewPtr zoomRow(const DialogPalette& p) {
    auto weak = weakThis<CropDialogState>();
    const double zoom = std::clamp(transform_.zoom, kCropMinZoom, kCropMaxZoom);
    // The slider's width follows the view: the row less its icons and the
    // reset button.
    const double width = std::max(view_.width - 44 - 44 - 110, 60.0);
    // Maps a position on the rail to a zoom. In a 460 px view the rail is 460 - 198 = 262 px, and
    // pressing at 131 gives the middle of the zoom range; a drag past either end holds the limit
    // there.
    auto zoomAt = [weak, width](double x) {
      if (auto s = weak.lock(); s && s->mounted() && !s->saving_ && s->geometry_) {
        const double v =
            kCropMinZoom + std::clamp(x / width, 0.0, 1.0) * (kCropMaxZoom - kCropMinZoom);
        s->write(zoomCropTo(*s->geometry_, s->transform_, v));
      }
    };
    kit::PointerHandlers press;
    press.onDown = [zoomAt](const kit::PointerEvent& e) { zoomAt(e.localPosition.x); };
    kit::Gestures drag;
    drag.behavior = kit::HitBehavior::opaque;
    drag.onHorizontalDragUpdate = [zoomAt](const kit::DragUpdateDetails& d) {
      zoomAt(d.localPosition.x);
    };
    const double fraction = (zoom - kCropMinZoom) / (kCropMaxZoom - kCropMinZoom);
    kit::BoxDecoration rail;
    rail.color = col(p.onSurfaceVariant).withOpacity(0.25);
    rail.borderRadius = kit::BorderRadius::circular(2);
    kit::BoxDecoration done = rail;
    done.color = col(p.primary);
    kit::BoxDecoration thumb;
    thumb.color = col(p.primary);
    thumb.shape = kit::BoxShape::circle;
    // The thumb travels width - 16 so that it stays inside the box at both ends, and the filled
    // rail ends beneath it: at half of 262 px the thumb covers 123 to 139 and the fill stops at
    // 131.
    ViewPtr slider = kit::sizedBox(
        width, 28,
        kit::stack(
            {kit::positioned({.left = 0, .top = 12, .width = width, .height = 4},
                             kit::decorated(rail)),
             kit::positioned({.left = 0, .top = 12, .width = fraction * width, .height = 4},
                             kit::decorated(done)),
             kit::positioned({.left = fraction * (width - 16), .top = 6, .width = 16, .height = 16},
                             kit::decorated(thumb))}));
    ViewPtr sliderInput =
        saving_ ? kit::opacity(0.38, slider)
                : kit::listener(std::move(press), kit::gestureDetector(std::move(drag), slider),
                                kit::HitBehavior::opaque);
    auto iconBox = [&p](const char* name) {
      return kit::sizedBox(
          44, 28, kit::center(kit::icon(name, {.size = 20, .color = col(p.onSurfaceVariant)})));
    };
    ViewPtr reset = tappable(
        !saving_,
        [weak] {
          if (auto s = weak.lock(); s && s->mounted() && s->geometry_)
            s->write(initialCropTransform(*s->geometry_));
        },
        kit::padding(kit::EdgeInsets::symmetric(8, 6),
                     kit::row({kit::icon("refresh", {.size = 18, .color = col(p.primary)}),
                               kit::sizedBox(6, std::nullopt),
                               kit::text(translate("Сбросить"), textStyle(13, 700, col(p.primary)),
                                         {.maxLines = 1})},
                              {.mainAxisSize = kit::MainAxisSize::min})));
    return kit::row({iconBox("zoom_out"), kit::keyed(kit::Key("crop_zoom"), sliderInput),
                     iconBox("zoom_in"), kit::spacer(), reset},
                    {.crossAxisAlignment = kit::CrossAxisAlignment::center});
  }

  // The legal form of `t` becomes the transform.
  void write(CropTransform t) {
    if (!geometry_) return;
    const CropTransform legal = clampCropTransform(*geometry_, t);
    // A push against an edge clamps back to the stored value; returning here saves a rebuild.
    if (legal == transform_) return;
    setState([this, legal] { transform_ = legal; });
  }

  // The path is copied into the worker, and after the wait the state is touched through s, once it
  // is known to be mounted. A failure to read or decode is caught and leaves image null, so it
  // ends in the one error message.
  kit::Task<void> load() {
    std::weak_ptr<CropDialogState> weak = weakThis<CropDialogState>();
    kit::ImageRef image;
    try {
      const std::filesystem::path path = view().request.image;
      kit::Future<kit::ImageRef> decoded =
          kit::run_blocking([path] { return decodePicture(path); });
      image = co_await std::move(decoded);
    } catch (...) {
    }
    auto s = weak.lock();
    if (!s || !s->mounted()) co_return;
    if (!image) {
      s->setState([s] {
        s->loading_ = false;
        s->error_ = translate("Не получилось открыть картинку");
      });
      co_return;
    }
    s->setState([s, image] {
      // The order matters: aspect() reads image_ and may fall back to 1 without it, and the
      // transform is worked out from the new geometry.
      s->image_ = image;
      s->geometry_ = fitCropRect(cropViewSize(kit::mediaOf(s->context()).size), imageWidth(image),
                                 imageHeight(image), s->aspect());
      s->transform_ = initialCropTransform(*s->geometry_);
      s->loading_ = false;
    });
  }

  // What depends on the dialog's state is read and copied before the wait; the worker then encodes
  // from its private region. saving_ is set at once, so a second tap returns at the guard and the
  // pan, wheel and slider handlers do nothing until it is cleared.
  kit::Task<void> save() {
    if (saving_ || !image_ || !geometry_) co_return;
    std::weak_ptr<CropDialogState> weak = weakThis<CropDialogState>();
    const ImageCropRequest r = view().request;
    setState([this] {
      saving_ = true;
      error_.reset();
    });
    std::optional<std::string> png;
    bool failed = false;
    try {
      const CropTransform t = clampCropTransform(*geometry_, transform_);
      kit::Rect source = cropSourceRect(*geometry_, t, imageWidth(image_), imageHeight(image_));
      // Has to run before the lambda captures source, because it shifts the rectangle from the
      // picture's coordinates to the region's.
      kit::ImageRef region = copyRegion(image_, source);
      if (!region) throw std::runtime_error("empty crop");
      const CropPixels size = cropOutputSize(aspect(), r.widthBound, r.heightBound);
      const std::size_t budget = cropByteBudget(r.shape, r.widthBound, r.heightBound);
      kit::Future<std::optional<std::string>> encoded =
          kit::run_blocking([region, source, size, budget] {
            return encodeCropWithinBudget(region, source, size, budget);
          });
      png = co_await std::move(encoded);
      if (!png) failed = true;
    } catch (...) {
      failed = true;
    }
    auto s = weak.lock();
    if (!s || !s->mounted()) co_return;
    if (failed) {
      // The user may try again: the picture stays, with the message under it.
      s->setState([s] {
        s->saving_ = false;
        s->error_ = translate("Не получилось сохранить");
      });
      co_return;
    }
    s->saving_ = false;
    s->finish(std::move(png));
  }

  // closed_ makes the callback run at most once, whichever of cancel, close and save gets here
  // first.
  void finish(std::optional<std::string> result) {
    if (closed_) return;
    closed_ = true;
    if (view().onClose) view().onClose(std::move(result));
  }

  kit::TaskScope scope_;
  kit::ImageRef image_;
  std::optional<CropGeometry> geometry_;
  CropTransform transform_;
  kit::Size view_{420, 320};
  bool loading_ = true, saving_ = false, closed_ = false;
  std::optional<std::string> error_;
};

std::unique_ptr<kit::StateBase> CropDialogView::createState() const {
  return std::make_unique<CropDialogState>();
}

kit::Task<std::optional<std::filesystem::path>> choosePictureFile() {
  kit::FilePickerOptions o;
  o.title = translate("Выбрать фото");
  o.filters.push_back(
      {translate("Выбрать фото"),
       {"*.png", "*.jpg", "*.jpeg", "*.webp", "*.gif", "*.bmp", "*.PNG", "*.JPG", "*.JPEG"}});
  co_return co_await kit::pick_file(kit::FilePickerMode::open, std::move(o));
}

}  // namespace

// Sets aside 112 px of the window's width and 260 of its height, then applies fixed limits: 1280 ×
// 720 gives 460 × 360, and 500 × 400 gives 388 × 200. A non-finite side counts as 0 and so gets
// the minimum.
kit::Size cropViewSize(kit::Size window) {
  const double w = std::isfinite(window.width) ? window.width : 0;
  const double h = std::isfinite(window.height) ? window.height : 0;
  return {std::clamp(w - 112, 240.0, 460.0), std::clamp(h - 260, 200.0, 360.0)};
}

// A circle is square whatever was asked; otherwise a positive requested aspect wins, then the
// picture's own (2000 × 1000 gives 2), and 1 when its size is unknown.
double cropAspect(CropShape shape, double aspect, int imageWidth, int imageHeight) {
  if (shape == CropShape::circle) return 1;
  if (finitePositive(aspect)) return aspect;
  if (imageWidth > 0 && imageHeight > 0) return double(imageWidth) / imageHeight;
  return 1;
}

// Fits the largest frame of the aspect into the view less 24 px a side, then scales the picture to
// just cover it. With a 460 × 360 view and aspect 1, 412 × 312 is available and 1 < 1.32, so the
// frame is 312 × 312 at (74, 24). A 2000 × 1000 picture then gets base scale max(0.156, 0.312) =
// 0.312 and shows at 624 × 312.
CropGeometry fitCropRect(kit::Size view, int imageWidth, int imageHeight, double aspect) {
  const double w = view.width, h = view.height;
  const double a = finitePositive(aspect) ? aspect : 1;
  const double aw = std::max(w - 48, 80.0), ah = std::max(h - 48, 80.0);
  double fw = aw, fh = aw / a;
  if (a < aw / ah) {
    fw = a * ah;
    fh = ah;
  }
  CropGeometry g;
  g.view = view;
  g.frame = {w / 2 - fw / 2, h / 2 - fh / 2, w / 2 + fw / 2, h / 2 + fh / 2};
  const double iw = std::max(imageWidth, 1), ih = std::max(imageHeight, 1);
  g.baseScale = std::max(fw / iw, fh / ih);
  g.shownWidth = iw * g.baseScale;
  g.shownHeight = ih * g.baseScale;
  return g;
}

// The frame is centred in the view, so centring the picture there centres it on the frame too: a
// 624 × 312 picture in a 460 × 360 view gets tx = -82 and ty = 24.
CropTransform initialCropTransform(const CropGeometry& g) {
  return {1, (g.view.width - g.shownWidth) / 2, (g.view.height - g.shownHeight) / 2};
}

// The last step of both zoom functions and of each stored gesture. Non-finite values are replaced
// first, as NaN would pass through the clamps. Zoom is corrected about the frame's centre: with
// the centre at 230, tx = -394 and a zoom cut to half, tx becomes 230 - 0.5 × 624 = -82.
CropTransform clampCropTransform(const CropGeometry& g, CropTransform t) {
  double s = finitePositive(t.zoom) ? t.zoom : 1;
  double tx = std::isfinite(t.tx) ? t.tx : 0, ty = std::isfinite(t.ty) ? t.ty : 0;
  const double c = std::clamp(s, kCropMinZoom, kCropMaxZoom);
  if (std::abs(c - s) > 0.000001) {
    const double cx = (g.frame.left + g.frame.right) / 2, cy = (g.frame.top + g.frame.bottom) / 2;
    tx = cx - c / s * (cx - tx);
    ty = cy - c / s * (cy - ty);
    s = c;
  }
  // The image always covers the frame; the lower bound first, so that a
  // picture exactly as wide as the frame sits on its left edge.
  tx = std::min(std::max(tx, g.frame.right - g.shownWidth * s), g.frame.left);
  ty = std::min(std::max(ty, g.frame.bottom - g.shownHeight * s), g.frame.top);
  return {s, tx, ty};
}

// Keeps the picture point at the frame's centre in place. Going from zoom 1 to 2 with the centre
// at (230, 180) and offset (-82, 24) gives 230 - 312 × 2 = -394 and 180 - 156 × 2 = -132.
CropTransform zoomCropTo(const CropGeometry& g, CropTransform t, double zoom) {
  const double cur = std::clamp(finitePositive(t.zoom) ? t.zoom : 1, kCropMinZoom, kCropMaxZoom);
  const double to = std::clamp(std::isfinite(zoom) ? zoom : 1, kCropMinZoom, kCropMaxZoom);
  const double cx = (g.frame.left + g.frame.right) / 2, cy = (g.frame.top + g.frame.bottom) / 2;
  return clampCropTransform(g, {to, cx - (cx - t.tx) / cur * to, cy - (cy - t.ty) / cur * to});
}

CropTransform zoomCropAbout(const CropGeometry& g, CropTransform t, double factor,
                            kit::Offset focus) {
  if (!finitePositive(factor)) return clampCropTransform(g, t);
  const double cur = finitePositive(t.zoom) ? t.zoom : 1;
  const double to = std::clamp(cur * factor, kCropMinZoom, kCropMaxZoom);
  // Taken from the clamped zoom, not from factor, so that at a limit k is 1 and the picture does
  // not slide under the pointer.
  const double k = to / cur;
  return clampCropTransform(g,
                            {to, focus.x - (focus.x - t.tx) * k, focus.y - (focus.y - t.ty) * k});
}

// Inverts the transform: view position minus the offset, divided by view pixels per picture pixel.
// Offset (-82, 24) at zoom 1 and base scale 0.312 maps a frame from 74 to 386 onto columns 500 to
// 1500, and from 24 to 336 onto rows 0 to 1000. The zoom must be above 0, as it divides; the clamp
// absorbs rounding at the picture's edges.
kit::Rect cropSourceRect(const CropGeometry& g, CropTransform t, int imageWidth, int imageHeight) {
  const double total = g.baseScale * t.zoom;
  auto x = [&](double v) { return std::clamp((v - t.tx) / total, 0.0, double(imageWidth)); };
  auto y = [&](double v) { return std::clamp((v - t.ty) / total, 0.0, double(imageHeight)); };
  return {x(g.frame.left), y(g.frame.top), x(g.frame.right), y(g.frame.bottom)};
}

// Gives the largest size of the aspect within both bounds. In 1024 × 512, aspect 1 is below 2 and
// is limited by height to 512 × 512; aspect 3 is limited by width to 1024 × 341.
CropPixels cropOutputSize(double aspect, int widthBound, int heightBound) {
  const double a = finitePositive(aspect) ? aspect : 1;
  const int wb = std::max(widthBound, 1), hb = std::max(heightBound, 1);
  if (a < double(wb) / hb) return {std::max(int(std::lround(hb * a)), 1), hb};
  return {wb, std::max(int(std::lround(wb / a)), 1)};
}

// Gives 490 KiB for a circle or when both bounds are at most 512, else 1900 KiB; one side above
// 512 is enough for the larger budget.
std::size_t cropByteBudget(CropShape shape, int widthBound, int heightBound) {
  if (shape == CropShape::circle || (widthBound <= 512 && heightBound <= 512)) return 501760;
  return 1945600;
}

// Unless the floor applies, 1000 × 500 becomes 780 × 390. Each side stops at kCropSmallestSide on
// its own, so the proportions shift once one of them has reached it.
CropPixels shrunkCropSize(CropPixels size) {
  auto side = [](int v) { return std::max(int(std::lround(v * 0.78)), kCropSmallestSide); };
  return {side(size.width), side(size.height)};
}

std::optional<std::string> renderCropPng(const kit::ImageRef& image, kit::Rect source, int width,
                                         int height) {
  if (!image || width <= 0 || height <= 0 || source.width() <= 0 || source.height() <= 0)
    return std::nullopt;
  cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  // Cairo reports failure through the status of a surface object, not a null pointer, and that
  // object still has to be destroyed.
  if (cairo_surface_status(out) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(out);
    return std::nullopt;
  }
  cairo_t* cr = cairo_create(out);
  // Scaling before translating puts source.left and source.top on 0, with the offset counted in
  // picture pixels. The two factors are separate, since the rounded output size need not match the
  // source's proportions exactly.
  cairo_scale(cr, width / source.width(), height / source.height());
  cairo_translate(cr, -source.left, -source.top);
  cairo_set_source_surface(cr, image->get(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BEST);
  // At the border the filter samples beyond the picture; PAD repeats the edge pixels there, where
  // the default would mix in transparency.
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_rectangle(cr, source.left, source.top, source.width(), source.height());
  cairo_fill(cr);
  cairo_destroy(cr);
  std::string png;
  const cairo_status_t status = cairo_surface_write_to_png_stream(out, appendPng, &png);
  cairo_surface_destroy(out);
  if (status != CAIRO_STATUS_SUCCESS || png.empty()) return std::nullopt;
  return png;
}

// Renders again from the same region at each smaller size, so scaling losses do not add up. It
// stops when the PNG fits, rendering fails, or a side is down to kCropSmallestSide; in that last
// case the PNG is returned even above the budget, so callers cannot take the budget as a hard
// limit.
std::optional<std::string> encodeCropWithinBudget(const kit::ImageRef& image, kit::Rect source,
                                                  CropPixels size, std::size_t budget) {
  std::optional<std::string> png = renderCropPng(image, source, size.width, size.height);
  while (png && png->size() > budget && size.width > kCropSmallestSide &&
         size.height > kCropSmallestSide) {
    size = shrunkCropSize(size);
    png = renderCropPng(image, source, size.width, size.height);
  }
  return png;
}

kit::ViewPtr imageCropDialog(ImageCropRequest request,
                             std::function<void(std::optional<std::string>)> onClose) {
  return std::make_shared<CropDialogView>(std::move(request), std::move(onClose));
}

namespace {

// Completes once: with the dialog's answer, or with none when the route
// goes some other way.
struct CropOutcome {
  kit::Completer<std::optional<std::string>> done;
  bool finished = false;
  void finish(std::optional<std::string>* png) {
    // The dialog's own pop comes back here through onComplete with null; the flag keeps that from
    // completing the future a second time.
    if (finished) return;
    finished = true;
    done.complete(png ? std::move(*png) : std::optional<std::string>());
  }
};

}  // namespace

kit::Future<std::optional<std::string>> showImageCropDialog(kit::BuildContext& ctx,
                                                            ImageCropRequest request) {
  auto outcome = std::make_shared<CropOutcome>();
  kit::Future<std::optional<std::string>> answer = outcome->done.future();
  // The view and the dialog's 22 px sides.
  const double width = cropViewSize(kit::mediaOf(ctx).size).width + 44;
  kit::RoutePtr route = kit::showDialog(
      ctx,
      [request, outcome](kit::BuildContext& at) -> ViewPtr {
        kit::NavigatorState* nav = kit::navigatorOf(at);
        return imageCropDialog(request, [nav, outcome](std::optional<std::string> png) {
          // Comes before the pop: popping first would let onComplete settle the outcome empty and
          // lose the PNG.
          outcome->finish(&png);
          if (nav) nav->pop();
        });
      },
      {.barrierDismissible = false, .maxWidth = width});
  if (route) route->onComplete = [outcome](const std::any&) { outcome->finish(nullptr); };
  return answer;
}

ImageFileChooser& imageFileChooser() {
  static ImageFileChooser chooser = choosePictureFile;
  return chooser;
}

// Runs the picker, then the dialog; a cancelled picker, a vanished context and a cancelled crop
// all give no value. heightBound comes before widthBound here, the reverse of cropOutputSize and
// cropByteBudget, and as both are int a swap compiles silently.
kit::Task<std::optional<std::string>> pickAndCropImage(ShownContext where, int heightBound,
                                                       int widthBound, CropShape shape,
                                                       double aspect) {
  const ImageFileChooser chooser = imageFileChooser();
  if (!chooser) throw std::runtime_error("no file chooser");
  std::optional<std::filesystem::path> file = co_await chooser();
  if (!file || file->empty()) co_return std::nullopt;
  // Asked for after the wait, because whatever opened the picker may be gone by then.
  kit::BuildContext* ctx = where ? where() : nullptr;
  if (!ctx) co_return std::nullopt;
  ImageCropRequest request;
  request.image = *file;
  request.shape = shape;
  request.aspect = aspect;
  request.widthBound = widthBound;
  request.heightBound = heightBound;
  kit::Future<std::optional<std::string>> cropped = showImageCropDialog(*ctx, std::move(request));
  co_return co_await std::move(cropped);
}

}  // namespace zevo::ui
