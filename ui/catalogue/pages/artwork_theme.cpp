#include "ui/catalogue/pages/artwork_theme.h"

#include "ui/base/memory_profile.h"
#include "ui/base/theme/app_scheme.h"
#include "ui/common/artwork/image_urls.h"
#include "ui/common/theme_colors/shared_artwork_accents.h"
#include "ui/shell/frame/app_theme_scope.h"

namespace zevo::ui {

std::optional<kit::ColorScheme> ArtworkSchemes::cached(const std::string& address) {
  if (const kit::ColorScheme* s = done_.get(keyOf(address))) return *s;
  return std::nullopt;
}

kit::Future<std::optional<kit::ColorScheme>> ArtworkSchemes::scheme(const std::string& address) {
  if (auto hit = cached(address)) {
    kit::Completer<std::optional<kit::ColorScheme>> now;
    now.complete(std::move(hit));
    return now.future();
  }
  return running_.get(keyOf(address), [this, address] { return compute(address); });
}

kit::Task<std::optional<kit::ColorScheme>> ArtworkSchemes::compute(std::string address) {
  std::optional<kit::ColorScheme> out;
  try {
    auto load = loader_(address);
    Pixels pixels = co_await std::move(load);
    if (pixels && !pixels->empty()) {
      out = kit::darkSchemeFromImage(*pixels);
      done_.put(keyOf(address), *out);
    }
  } catch (...) {
    out.reset();
  }
  co_return out;
}

ArtworkSchemes& sharedArtworkSchemes() {
  static auto* schemes = new ArtworkSchemes(  // lives for the process
      [](std::string address) {
        return loadArtworkPixels(std::move(address), ArtworkSchemes::kDecodeSize);
      });
  return *schemes;
}

namespace {

bool asksForScheme(const std::optional<std::string>& address) {
  return !isTestBinding() && isUsableImageUrl(address);
}

class ArtworkThemeView : public kit::StatefulView {
 public:
  ArtworkThemeView(std::optional<std::string> a, kit::ViewPtr c)
      : address(std::move(a)), child(std::move(c)) {}
  std::optional<std::string> address;
  kit::ViewPtr child;
  std::unique_ptr<kit::StateBase> createState() const override;
};

class ArtworkThemeState : public kit::State<ArtworkThemeView> {
 public:
  void initState() override { ask(); }
  void didUpdateView(const ArtworkThemeView& old) override {
    if (old.address != view().address) ask();
  }

  kit::ViewPtr build(kit::BuildContext& ctx) override {
    const ThemeContext& base = themeContextOf(ctx);
    const ThemeContext shown = scheme_ ? artworkThemeContext(base, *scheme_) : base;
    return animatedAppTheme(shown, animationsDisabled(base), view().child);
  }

 private:
  void ask() {
    const std::optional<std::string>& a = view().address;
    std::optional<kit::ColorScheme> known;
    if (asksForScheme(a)) known = sharedArtworkSchemes().cached(*a);
    if (known != scheme_) setState([&] { scheme_ = known; });
    if (known || !asksForScheme(a)) return;
    kit::spawn(fetch(weakThis<ArtworkThemeState>(), *a));
  }

  static kit::Task<void> fetch(std::weak_ptr<ArtworkThemeState> weak, std::string address) {
    std::optional<kit::ColorScheme> s;
    try {
      auto pending = sharedArtworkSchemes().scheme(address);
      s = co_await std::move(pending);
    } catch (...) {
      co_return;
    }
    auto self = weak.lock();
    if (!self || !self->mounted() || self->view().address != address || s == self->scheme_)
      co_return;
    self->setState([&] { self->scheme_ = s; });
  }

  std::optional<kit::ColorScheme> scheme_;
};

std::unique_ptr<kit::StateBase> ArtworkThemeView::createState() const {
  return std::make_unique<ArtworkThemeState>();
}

}  // namespace

ThemeContext artworkThemeContext(const ThemeContext& base, kit::ColorScheme scheme) {
  scheme.surface = base.theme.colors.surface;
  ThemeContext out = base;
  out.theme = appThemeFromScheme(scheme);
  out.presetId.clear();
  return out;
}

kit::ViewPtr artworkTheme(std::optional<std::string> address, kit::ViewPtr child) {
  return std::make_shared<ArtworkThemeView>(std::move(address), std::move(child));
}

}  // namespace zevo::ui
