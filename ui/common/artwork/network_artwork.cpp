#include "ui/common/artwork/network_artwork.h"

#include <cmath>
#include <functional>
#include <memory>

#include "toolkit/ui/animation/animation_controller.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/views.h"

namespace zevo::ui {
namespace {

bool usableSize(const std::optional<double>& s) { return s && std::isfinite(*s) && *s > 0; }

// Reports the place it gets (during layout) and gives its child the finite
// maxima as a tight size; empty, it takes that size itself.
class RenderArtworkPlace : public kit::RenderNode {
 public:
  std::function<void(double maxWidth, double maxHeight)> onPlace;

 protected:
  void performLayout() override {
    const kit::BoxConstraints c = constraints();
    if (onPlace) onPlace(c.maxWidth, c.maxHeight);
    kit::BoxConstraints inner = c;
    if (c.hasBoundedWidth()) inner.minWidth = c.maxWidth;
    if (c.hasBoundedHeight()) inner.minHeight = c.maxHeight;
    if (kit::RenderNode* child = this->child()) {
      layoutChild(*child, inner);
      child->parentData().offset = {};
      setSize(child->size());
    } else {
      setSize({c.hasBoundedWidth() ? c.maxWidth : 0, c.hasBoundedHeight() ? c.maxHeight : 0});
    }
  }
};

class PlaceView : public kit::SingleChildRenderView {
 public:
  PlaceView(std::function<void(double, double)> f, kit::ViewPtr child)
      : SingleChildRenderView(std::move(child)), onPlace(std::move(f)) {}
  std::function<void(double, double)> onPlace;
  kit::RenderNodePtr createRenderNode(kit::BuildContext&) const override {
    auto n = std::make_shared<RenderArtworkPlace>();
    n->onPlace = onPlace;
    return n;
  }
  void updateRenderNode(kit::BuildContext&, kit::RenderNode& node) const override {
    auto& n = static_cast<RenderArtworkPlace&>(node);
    n.onPlace = onPlace;
    n.markNeedsLayout();  // a new place callback must hear the place again
  }
};

class NetworkArtworkView : public kit::StatefulView {
 public:
  NetworkArtworkView(std::string u, NetworkArtworkOptions o) : url(std::move(u)), options(o) {}
  std::string url;
  NetworkArtworkOptions options;

  class S : public kit::State<NetworkArtworkView> {
   public:
    void didUpdateView(const NetworkArtworkView& old) override {
      if (old.url != view().url) {
        // The shown flag stays (no fade for a changed artwork) and so does
        // the largest place: a new address decodes at the size seen so far.
        failed_ = false;
        requested_.reset();
      }
    }
    void dispose() override {
      scope_.cancel();
      fadeSub_.cancel();
    }

    kit::ViewPtr build(kit::BuildContext& ctx) override {
      ratio_ = kit::mediaOf(ctx).pixelRatio;
      disableAnimations_ = kit::mediaOf(ctx).disableAnimations;
      building_ = true;
      const auto& size = view().options.size;
      if (usableSize(size)) want(SizedArtworkImage(view().url, *size, ratio_));
      building_ = false;
      kit::ViewPtr pic = picture();
      if (usableSize(size)) return pic ? pic : kit::sizedBox(std::nullopt, std::nullopt);
      auto weak = weakThis<S>();
      return std::make_shared<PlaceView>(
          [weak](double w, double h) {
            if (auto self = weak.lock()) self->onPlace(w, h);
          },
          pic);
    }

   private:
    ArtworkImages& images() const {
      return view().options.images ? *view().options.images : ArtworkImages::shared();
    }

    // The largest finite bound only grows, so the picture is never decoded
    // smaller after the place shrinks. A given but unusable size decodes
    // at 512 and tracks nothing.
    void onPlace(double maxWidth, double maxHeight) {
      const auto& size = view().options.size;
      std::optional<double> logical;
      if (!size) {
        for (double b : {maxWidth, maxHeight})
          if (std::isfinite(b) && b > largestBound_) largestBound_ = b;
        if (largestBound_ > 0) logical = largestBound_;
      } else if (std::isfinite(*size)) {
        logical = *size;
      }
      want(SizedArtworkImage(view().url, logical, ratio_));
    }

    void want(const SizedArtworkImage& source) {
      if (requested_ && *requested_ == source) return;
      requested_ = source;
      scope_.cancel();
      failed_ = false;
      if (kit::ImageRef hit = images().cached(source)) {
        // From memory: shown at once, and from now on without a fade.
        apply([&] {
          image_ = hit;
          shown_ = true;
        });
        return;
      }
      scope_.spawn(fetch(source));
    }

    kit::Task<void> fetch(SizedArtworkImage source) {
      kit::ImageRef img;
      kit::Task<kit::ImageRef> loading = images().load(source);
      try {
        img = co_await std::move(loading);
      } catch (const std::exception&) {
      }
      if (!mounted()) co_return;
      if (!img) {
        apply([&] { failed_ = true; });
        co_return;
      }
      apply([&] { image_ = img; });
      if (!shown_) startFade();
    }

    // Inside build the fields are read right after; elsewhere a rebuild.
    void apply(const std::function<void()>& change) {
      if (building_) change();
      else setState(change);
    }

    void startFade() {
      if (disableAnimations_) {
        shown_ = true;
        return;
      }
      if (!fade_) {
        fade_ = std::make_unique<kit::AnimationController>(kit::schedulerOf(context()), kArtworkFade);
        fadeSub_ = fade_->listen([this] {
          if (!mounted()) return;
          if (fade_->status() == kit::AnimationStatus::completed) shown_ = true;
          setState();
        });
      }
      if (fade_->isAnimating() || fade_->status() == kit::AnimationStatus::completed) return;
      fade_->forward(0.0);
    }

    kit::ViewPtr picture() const {
      if (failed_) return view().options.errorView;
      if (!image_) return nullptr;
      double alpha = 1;
      if (!shown_) alpha = fade_ ? fade_->value() : 0;
      if (alpha <= 0) return nullptr;
      kit::ImageOptions o;
      o.fit = kit::BoxFit::cover;
      o.alignment = kit::Alignment::center();
      o.filter = kit::FilterQuality::low;
      o.opacity = alpha;
      return kit::image(image_, o);
    }

    double ratio_ = 1;
    bool disableAnimations_ = false;
    bool building_ = false;
    double largestBound_ = 0;
    bool shown_ = false;
    bool failed_ = false;
    std::optional<SizedArtworkImage> requested_;
    kit::ImageRef image_;
    std::unique_ptr<kit::AnimationController> fade_;
    kit::Subscription fadeSub_;
    kit::TaskScope scope_;  // last: loads die before the state they use
  };

  std::unique_ptr<kit::StateBase> createState() const override { return std::make_unique<S>(); }
};

}  // namespace

kit::ViewPtr networkArtwork(std::string url, NetworkArtworkOptions options) {
  return std::make_shared<NetworkArtworkView>(std::move(url), options);
}

}  // namespace zevo::ui
