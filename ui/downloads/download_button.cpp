/*
 * Shows a track's download state as a button and draws the progress ring. The state object listens
 * to downloadsRevision and calls refresh, which takes the downloaded keys from the store's cache
 * or, without one, starts load to fetch them. build picks ring, delete or download from the
 * result, and taps run as spawned coroutines that report through an ActionScope. alive_ ties both
 * load and those scopes to the life of the state.
 */
#include "ui/downloads/download_button.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/helpers/shared_functions.h"
#include "ui/downloads/offline_store.h"
#include "ui/downloads/track_downloads.h"
#include "ui/shell/frame/shell_widgets.h"

namespace zevo::ui {
namespace {

using i18n::translate;

class DownloadButtonView : public kit::StatefulView {
 public:
  explicit DownloadButtonView(DownloadButtonOptions o) : options(std::move(o)) {}
  DownloadButtonOptions options;
  std::unique_ptr<kit::StateBase> createState() const override;
};

class DownloadButtonState : public kit::State<DownloadButtonView> {
 public:
  void initState() override {
    // Forced, because a revision may only have changed downloadingKeys(), which build reads itself
    // and refresh does not compare.
    sub_ = downloadsRevision().listen([this] { refresh(true); });
    refresh(false);
  }
  void didUpdateView(const DownloadButtonView& old) override {
    if (remoteTrackKey(old.options.track) != remoteTrackKey(view().options.track)) refresh(false);
  }
  void dispose() override {
    sub_.cancel();
    // Expires the weak tokens held by pending loads and by the scopes of running actions, so they
    // stop touching or reporting to this button.
    alive_.reset();
  }

  kit::ViewPtr build(kit::BuildContext& ctx) override {
    const double size = view().options.size;
    const auto key = remoteTrackKey(view().options.track);
    if (!key) return kit::sizedBox(size, size);
    const ShellColors& c = shellColorsOf(ctx);
    // Checked before downloaded_, so a running download shows the ring, which has no tap handler.
    if (downloadingKeys().contains(*key)) {
      return kit::sizedBox(size, size, kit::center(progressRing(20, 2.5, argb(c.primary))));
    }
    const double icon = downloadIconSize(size);
    const core::Track track = *view().options.track;
    kit::Gestures g;
    g.behavior = kit::HitBehavior::opaque;
    std::weak_ptr<const void> alive = alive_;
    kit::BuildContext* at = &ctx;
    if (!downloaded_) {
      g.onTap = [at, alive, track] {
        kit::spawn(startTrackDownload(ActionScope::of(*at, alive), track));
      };
    } else {
      g.onTap = [at, alive, track] {
        kit::spawn(deletePressed(ActionScope::of(*at, alive), track));
      };
    }
    kit::ViewPtr glyph = downloaded_ ? shellIcon("download_done", icon, argb(c.primary))
                                     : shellIcon("download", icon, argb(c.onSurfaceVariant));
    return kit::tooltip(
        translate(downloaded_ ? "Удалить загрузку" : "Скачать"),
        kit::mouseRegion(
            {.cursor = "pointer"},
            kit::gestureDetector(std::move(g), kit::sizedBox(size, size, kit::center(glyph)))));
  }

  bool downloaded() const { return downloaded_; }

 private:
  // Static, with its arguments by value, because the button may be gone before the user answers or
  // the deletion ends. The closing message is shown only if deleteDownload did not throw and the
  // scope is still shown.
  static kit::Task<void> deletePressed(ActionScope scope, core::Track track) {
    const bool yes = co_await scope.confirm(
        translate("Удалить загрузку?"),
        i18n::fillPlaceholder(
            translate("Трек «{t}» останется в медиатеке, но без интернета играть не будет."), "t",
            track.title));
    if (!yes) co_return;
    co_await deleteDownload(track);
    scope.show(translate("Загрузка удалена"));
  }

  void refresh(bool force) {
    const auto key = remoteTrackKey(view().options.track);
    // Remembers the latest track asked about, so that load can drop an answer for an earlier one.
    askedKey_ = key;
    if (!key) {
      if (downloaded_) setState([this] { downloaded_ = false; });
      return;
    }
    OfflineStore& store = OfflineStore::instance();
    if (auto keys = store.cachedDownloadedKeys()) {
      const bool d = keys->contains(*key);
      if (force || d != downloaded_) setState([this, d] { downloaded_ = d; });
      return;
    }
    // Without a cache the rebuild can't wait for load: the ring has to appear or vanish now, and
    // the icon follows when the keys arrive.
    if (force) setState();
    kit::spawn(load(*key));
  }

  kit::Task<void> load(std::string key) {
    // Taken before the wait, since the state may be destroyed during it.
    std::weak_ptr<const void> alive = alive_;
    std::set<std::string> keys;
    try {
      keys = co_await OfflineStore::instance().downloadedKeys();
    } catch (...) {
      // A failed query leaves the icon as it was.
      co_return;
    }
    // The token is tested first because askedKey_ may only be read while the state exists. If the
    // track changed from A to B meanwhile, the answer for A is dropped here.
    if (alive.expired() || askedKey_ != key) co_return;
    const bool d = keys.contains(key);
    if (d != downloaded_) setState([this, d] { downloaded_ = d; });
  }

  bool downloaded_ = false;
  std::optional<std::string> askedKey_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  kit::Subscription sub_;
};

std::unique_ptr<kit::StateBase> DownloadButtonView::createState() const {
  return std::make_unique<DownloadButtonState>();
}

}  // namespace

double downloadIconSize(double buttonSize) {
  // A 40 px button gets 22.4, one of 30 is raised from 16.8 to 20, and one of 48 is cut from 26.88
  // to 24.
  return std::clamp(0.56 * buttonSize, 20.0, 24.0);
}

kit::ViewPtr downloadButton(DownloadButtonOptions options) {
  return std::make_shared<DownloadButtonView>(std::move(options));
}

void ProgressRingPainter::paint(cairo_t* cr, kit::Size size) const {
  // Half the stroke lies outside the radius: side 20 with stroke 2.5 gives 8.75, so the outer edge
  // reaches exactly 10.
  const double r = (std::min(size.width, size.height) - stroke_) / 2;
  if (!(r > 0)) return;
  cairo_save(cr);
  cairo_set_line_width(cr, stroke_);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  const double cx = size.width / 2, cy = size.height / 2, top = -M_PI / 2;
  const double share = value_ ? std::clamp(*value_, 0.0, 1.0) : 0.75;
  // A full circle at a quarter of the colour's alpha forms the track beneath the arc.
  cairo_set_source_rgba(cr, color_.r, color_.g, color_.b, color_.a * 0.25);
  // A point left by an earlier drawing would join the arc with a line.
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  cairo_stroke(cr);
  cairo_set_source_rgba(cr, color_.r, color_.g, color_.b, color_.a);
  // At 0 no arc is drawn, so the round caps leave no dot at the top. A share of 0.25 runs
  // clockwise from the top to three o'clock.
  if (share > 0) {
    cairo_arc(cr, cx, cy, r, top, top + share * 2 * M_PI);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

bool ProgressRingPainter::shouldRepaint(const kit::Painter& old) const {
  // The cast requires that `old` is a ProgressRingPainter too.
  const auto& o = static_cast<const ProgressRingPainter&>(old);
  return !(o.color_ == color_) || o.stroke_ != stroke_ || o.value_ != value_;
}

kit::ViewPtr progressRing(double side, double stroke, kit::Color color,
                          std::optional<double> value) {
  return kit::customPaint(std::make_shared<ProgressRingPainter>(color, stroke, value),
                          {side, side});
}

}  // namespace zevo::ui
