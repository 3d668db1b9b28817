#include "ui/catalogue/pages/artwork_theme.h"

#include "toolkit/async/task.h"
#include "ui/common/artwork/image_urls.h"
#include "ui/common/theme/app_scheme.h"
#include "ui/common/theme_colors/shared_artwork_accents.h"
#include "ui/shell/frame/app_theme_scope.h"

namespace zevo::ui {
namespace {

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
    const ThemeContext shown = accent_ ? artworkThemeContext(base, *accent_) : base;
    return animatedAppTheme(shown, animationsDisabled(base), view().child);
  }

 private:
  void ask() {
    const std::optional<std::string>& a = view().address;
    const std::optional<Color> known = cachedArtworkAccent(a);
    if (known != accent_) setState([&] { accent_ = known; });
    if (known || !isUsableImageUrl(a)) return;
    kit::spawn(fetch(weakThis<ArtworkThemeState>(), *a));
  }

  static kit::Task<void> fetch(std::weak_ptr<ArtworkThemeState> weak, std::string address) {
    std::optional<Color> c;
    try {
      c = co_await artworkAccentColor(address);
    } catch (...) {
      co_return;
    }
    auto s = weak.lock();
    if (!s || !s->mounted() || s->view().address != address || c == s->accent_) co_return;
    s->setState([&] { s->accent_ = c; });
  }

  std::optional<Color> accent_;
};

std::unique_ptr<kit::StateBase> ArtworkThemeView::createState() const {
  return std::make_unique<ArtworkThemeState>();
}

}  // namespace

ThemeContext artworkThemeContext(const ThemeContext& base, Color accent) {
  ColorScheme scheme = accentScheme(accent);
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
