/*
 * Paints the backdrop behind the shell's child and keeps the colour of the current cover in step
 * with the profile theme. resolve() picks the address, takes its colour from the cache or requests
 * it, holds it for build() and passes it to publish(), which sets the env's cover notifier.
 * build() turns the held colour, the theme's own or the scheme's into stacked glows. A late answer
 * is checked against the current address, and publishing waits for a frame callback while a build
 * is running.
 */
#include "ui/shell/ambient/app_background.h"

#include <chrono>

#include "toolkit/async/subscription.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/common/artwork/network_artwork.h"
#include "ui/shell/ambient/ambient_painters.h"
#include "ui/shell/ambient/color_fade_layer.h"

namespace zevo::ui {
namespace {

using kit::ViewPtr;
using std::chrono::milliseconds;

kit::Color argbColor(std::uint32_t v) {
  return kit::Color::fromARGB(v);
}

bool imageMode(const ProfileTheme& t) {
  return t.mode == ProfileThemeMode::track || t.mode == ProfileThemeMode::pinned;
}

ViewPtr glow(kit::Color c, kit::Alignment at, double rx, double ry, double opacity) {
  return kit::fill(
      kit::customPaint(std::make_shared<AmbientGlowPainter>(c, at, rx, ry, opacity), {}));
}

class AppBackgroundState : public kit::State<AppBackground> {
 public:
  void initState() override {
    AmbientEnv& e = env();
    themeSub_ = e.theme->listen([this] {
      if (!mounted()) return;
      resolve();
      setState();
    });
    qualitySub_ = e.quality->listen([this] {
      if (mounted()) setState();
    });
    resolve();
  }
  void didUpdateView(const AppBackground& old) override {
    if (old.artworkUrl != view().artworkUrl || old.env != view().env) resolve();
  }
  void dispose() override {
    themeSub_.cancel();
    qualitySub_.cancel();
    if (publishFrame_) kit::schedulerOf(context()).cancelFrameCallback(publishFrame_);
  }

  ViewPtr build(kit::BuildContext&) override {
    AmbientEnv& e = env();
    const ProfileTheme& t = e.theme->value();
    const kit::AnimationQuality q = e.quality->value();
    const AmbientScheme& s = view().scheme;
    if (appBackgroundIsPlain(t, q))
      return kit::colored(argbColor(s.surface | 0xFF000000u), view().child);

    const bool vivid = t.vivid;
    const bool reduced = q == kit::AnimationQuality::reduced;
    const std::optional<std::string> art = appBackgroundArtwork(t, view().artworkUrl);
    // A container role of 0 counts as unset. In image modes this scheme colour serves as long as
    // no cover colour is held.
    std::uint32_t base = s.primaryContainer ? s.primaryContainer : s.primary;
    if (t.mode == ProfileThemeMode::color && t.color)
      base = *t.color;
    else if (held_)
      base = *held_;
    const std::uint32_t tertiary = s.tertiary;
    const bool colorMode = t.mode == ProfileThemeMode::color;
    const CoverTilePalette pal = coverTilePalette(tertiary, colorMode, base, s.surface, vivid);
    // Colour mode takes both glow colours from the palette. Otherwise `a` comes from the base, and
    // `b`, painted only when vivid, is the base moved 42 % towards the tertiary, with lower
    // lightness limits of 0.3 and 0.5.
    const std::uint32_t a =
        colorMode ? pal.glow : (vivid ? vividBaseColor(base) : readableAccent(base, 0.24, 0.14));
    const std::uint32_t b =
        colorMode ? pal.shade
                  : (vivid ? vividBaseColor(mixColors(base, tertiary, 0.42), 0.5, 0.3) : a);
    const bool testing = e.testBinding && e.testBinding();
    // The cover itself appears only in vivid themes; a muted one in an image mode still glows in
    // the cover's colour.
    const bool showImage = vivid && imageMode(t) && isUsableImageUrl(art) && !testing;

    // Pushed from back to front: cover, glows, then the veil over them.
    kit::Children layers;
    if (showImage) {
      layers.push_back(kit::fill(kit::opacity(
          0.62, kit::blur(reduced ? 16 : 28, networkArtwork(*art), kit::BlurEdge::clamp))));
    }
    const double opacityA = !vivid ? 0.4 : (showImage ? 0.44 : 0.72);
    const kit::Alignment atA = vivid ? kit::Alignment{-0.62, -0.32} : kit::Alignment{-0.62, -0.68};
    const double rxA = vivid ? 0.9 : 0.94, ryA = vivid ? 0.96 : 0.86;
    // The builder runs again on later fade steps, after this build has returned, so it captures
    // its values by copy.
    layers.push_back(kit::fill(colorFadeLayer(
        argbColor(a), reduced ? kit::Duration{0} : kit::Duration(milliseconds(650)),
        [=](kit::Color c) { return glow(c, atA, rxA, ryA, opacityA); }, e.clock)));
    if (vivid) {
      const double opacityB = showImage ? 0.24 : 0.46;
      layers.push_back(kit::fill(colorFadeLayer(
          argbColor(b), reduced ? kit::Duration{0} : kit::Duration(milliseconds(700)),
          [=](kit::Color c) {
            return glow(c, {0.68, -0.56}, 0.72, 0.76, opacityB);
          },
          e.clock)));
      layers.push_back(glow(argbColor(a), {0.26, 0.8}, 0.78, 0.64, showImage ? 0.16 : 0.26));
    }
    // A veil of the palette's base colour, thinnest near the first glow (0.16) and thickest at its
    // rim (0.58), leaves the cover clearest around that glow.
    if (showImage) {
      const kit::Color fill = argbColor(pal.base);
      kit::RadialGradient g;
      g.center = {-0.64, -0.44};
      g.radius = 1.5;
      g.colors = {fill.withOpacity(0.16), fill.withOpacity(0.4), fill.withOpacity(0.58)};
      g.stops = {0, 0.56, 1};
      kit::BoxDecoration d;
      d.gradient = g;
      layers.push_back(kit::fill(kit::decorated(d)));
    }
    ViewPtr backdrop = kit::ignorePointer(
        true, kit::repaintBoundary(kit::colored(
                  argbColor(pal.base | 0xFF000000u),
                  kit::clipRect(kit::stack(std::move(layers), kit::Alignment::topLeft(),
                                           kit::StackFit::expand)))));
    return kit::stack(
        {kit::fill(backdrop), view().child ? kit::fill(view().child) : kit::sizedBox(0, 0)},
        kit::Alignment::topLeft(), kit::StackFit::expand);
  }

 private:
  AmbientEnv& env() const { return view().env ? *view().env : ambientEnv(); }

  // The caller rebuilds when this answers true.
  bool setHeld(std::optional<std::uint32_t> c) {
    if (held_ == c) return false;
    held_ = c;
    return true;
  }

  // Finds the colour of the artwork the background shows and publishes it.
  // Every caller rebuilds afterwards (a state step or a theme change).
  void resolve() {
    AmbientEnv& e = env();
    const ProfileTheme& t = e.theme->value();
    // Clearing url_ also turns away an answer still under way, because it no longer matches.
    if (!imageMode(t)) {
      url_.reset();
      setHeld(std::nullopt);  // the published cover colour keeps its value
      return;
    }
    url_ = appBackgroundArtwork(t, view().artworkUrl);
    // Here the published colour is cleared along with the held one, unlike above, where listeners
    // keep the last value.
    if (!isUsableImageUrl(url_) || (e.testBinding && e.testBinding())) {
      setHeld(std::nullopt);
      publish(std::nullopt);
      return;
    }
    const std::string url = *url_;
    if (auto c = e.accents->cached(url)) {
      setHeld(c);
      publish(c);
      return;
    }
    // The answer can arrive after this state is gone, hence the weak handle. Until then held_
    // keeps any previous colour, so the glow does not drop back to the scheme's in between.
    auto weak = weakThis<AppBackgroundState>();
    e.accents->request(url, [weak, url](std::optional<std::uint32_t> c) {
      auto self = weak.lock();
      if (!self || !self->mounted() || !c) return;
      // After a switch from cover A to cover B, url_ is B and A's late answer stops here.
      if (self->url_ != url || !imageMode(self->env().theme->value())) return;  // stale answer
      if (self->setHeld(c)) self->setState();
      self->publish(c);
    });
  }

  void publish(std::optional<std::uint32_t> c) {
    AmbientEnv& e = env();
    if (e.cover->value() == c) return;
    kit::BuildContext& ctx = context();
    if (ctx.owner() && ctx.owner()->building()) {
      // Listeners of the cover colour may rebuild: not in the middle of this
      // build, at the start of the next frame.
      kit::FrameScheduler& s = kit::schedulerOf(ctx);
      // A callback already waiting is replaced, so at most one waits and publishFrame_ names it.
      if (publishFrame_) s.cancelFrameCallback(publishFrame_);
      auto weak = weakThis<AppBackgroundState>();
      publishFrame_ = s.scheduleFrameCallback([weak, c](kit::FrameTime) {
        auto self = weak.lock();
        if (!self) return;
        // Cleared before the set: listeners run inside it and may lead back to publish(), which
        // must not cancel a callback that has already run.
        self->publishFrame_ = 0;
        if (self->mounted()) self->env().cover->set(c);
      });
      return;
    }
    e.cover->set(c);
  }

  std::optional<std::string> url_;
  std::optional<std::uint32_t> held_;
  kit::Subscription themeSub_, qualitySub_;
  // 0 while no callback is waiting; dispose() cancels any other value.
  kit::FrameScheduler::CallbackId publishFrame_ = 0;
};

}  // namespace

bool appBackgroundIsPlain(const ProfileTheme& t, kit::AnimationQuality q) {
  if (t.mode == ProfileThemeMode::off || q == kit::AnimationQuality::off) return true;
  // Colour mode without a colour and pinned mode without a usable picture have nothing to paint.
  // Track mode without a cover is not plain: it glows in the scheme's colour.
  if (t.mode == ProfileThemeMode::color && !t.color) return true;
  return t.mode == ProfileThemeMode::pinned && !isUsableImageUrl(t.artworkUrl);
}

std::optional<std::string> appBackgroundArtwork(const ProfileTheme& t,
                                                const std::optional<std::string>& shell) {
  // Presence alone decides, so an unusable address from the shell is returned too; the callers
  // above test it with isUsableImageUrl.
  if (t.mode == ProfileThemeMode::track) return shell ? shell : t.artworkUrl;
  if (t.mode == ProfileThemeMode::pinned) return t.artworkUrl;
  return std::nullopt;
}

std::unique_ptr<kit::StateBase> AppBackground::createState() const {
  return std::make_unique<AppBackgroundState>();
}

kit::ViewPtr appBackground(kit::ViewPtr child, std::optional<std::string> artworkUrl,
                           AmbientScheme scheme, AmbientEnv* env) {
  auto v = std::make_shared<AppBackground>();
  v->child = std::move(child);
  v->artworkUrl = std::move(artworkUrl);
  v->scheme = scheme;
  v->env = env;
  return v;
}

}  // namespace zevo::ui
