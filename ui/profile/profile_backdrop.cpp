/*
 * Paints a profile page in a given theme and hands the page builder a flag telling whether the
 * background is active. The view's inputs are first reduced to one effective theme, which feeds
 * the colour scheme, the ambient environment and the cover art. When an artwork theme brings no
 * colour of its own, the state asks for the artwork's accent and rebuilds when it arrives. Accents
 * are kept in a small cache shared by all backdrops, so a page opened again can have its colours
 * from the first build.
 */
#include "ui/profile/profile_backdrop.h"

#include <deque>
#include <memory>
#include <utility>

#include "toolkit/async/listenable.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/memory_profile.h"
#include "ui/base/theme/accent.h"
#include "ui/common/theme_colors/app_theme.h"
#include "ui/shell/ambient/ambient_env.h"
#include "ui/shell/ambient/cover_art.h"
#include "ui/shell/frame/app_theme_scope.h"

namespace zevo::ui {

namespace {

// An absent value and any other scheme give false. The comparison is case-sensitive and looks only
// at the start of the text.
bool isHttps(const std::optional<std::string>& s) {
  return s && s->rfind("https://", 0) == 0;
}

// Allocated once and never deleted, so a late callback can still use it while static objects are
// being destroyed at exit.
std::deque<std::pair<std::string, std::uint32_t>>& paletteCache() {
  static auto* cache = new std::deque<std::pair<std::string, std::uint32_t>>();
  return *cache;
}

std::optional<std::uint32_t> cachedPalette(const std::string& address) {
  for (const auto& [a, c] : paletteCache())
    if (a == address) return c;
  return std::nullopt;
}

// An address already present keeps its accent and its place in the queue. With 24 entries stored,
// adding a new address first drops the oldest one, so the size never passes 24.
void storePalette(const std::string& address, std::uint32_t accent) {
  auto& cache = paletteCache();
  if (cachedPalette(address)) return;
  while (cache.size() >= 24) cache.pop_front();
  cache.emplace_back(address, accent);
}

}  // namespace

ProfileTheme effectiveBackdropTheme(const std::optional<ProfileTheme>& theme,
                                    const std::optional<std::string>& fallbackArt) {
  ProfileTheme t = theme.value_or(ProfileTheme{});
  if (!theme) t.vivid = false;
  // The fallback takes precedence over an artwork address already in a pinned theme; if it is
  // absent or not https, the theme's own address stays.
  if (t.mode == ProfileThemeMode::pinned && isHttps(fallbackArt)) t.artworkUrl = fallbackArt;
  return t;
}

void clearBackdropPaletteCache() {
  paletteCache().clear();
}

namespace {

class BackdropView : public kit::StatefulView {
 public:
  std::optional<ProfileTheme> theme;
  std::optional<std::string> fallbackArt;
  std::function<kit::ViewPtr(kit::BuildContext&, bool)> builder;
  std::unique_ptr<kit::StateBase> createState() const override;
};

// Keeps the effective theme in a notifier that the ambient environment points to, and the
// artwork's accent with the address it belongs to.
class BackdropState : public kit::State<BackdropView> {
 public:
  void initState() override {
    env_ = ambientEnv();
    // env_ is this state's own copy, so pointing its theme at shown_ affects this page and not the
    // environment other views get.
    env_.theme = &shown_;
    shown_.set(effectiveBackdropTheme(view().theme, view().fallbackArt));
    refreshPalette();
  }
  void didUpdateView(const BackdropView&) override {
    const ProfileTheme t = effectiveBackdropTheme(view().theme, view().fallbackArt);
    // Set only on a real difference, so a parent's rebuild with equal inputs does not wake the
    // notifier's listeners.
    if (!(shown_.value() == t)) shown_.set(t);
    refreshPalette();
  }

  kit::ViewPtr build(kit::BuildContext& ctx) override {
    const ProfileTheme t = shown_.value();
    // The seed is the first available of the theme's accent, its colour in colour mode, the
    // artwork's accent in the image modes, and the default accent. While an accent is still being
    // fetched for the first time, the page is therefore drawn with the default.
    std::optional<std::uint32_t> seed = t.accent;
    if (!seed && t.mode == ProfileThemeMode::color) seed = t.color;
    const bool imageMode = t.mode == ProfileThemeMode::pinned || t.mode == ProfileThemeMode::track;
    if (!seed && imageMode) seed = palette_;
    const AppTheme base = buildAccentTheme(Color(seed.value_or(kDefaultAccent.argb)));
    const bool active = profileThemeHasBackground(t);
    ThemeContext page = themeContextOf(ctx);
    page.theme = active ? tintThemeForProfile(base, t.vivid) : base;
    page.presetId = "";
    page.backgroundActive = active;
    page.vivid = active && t.vivid;
    page.appBaseColor = Color(appBaseColor(t, std::nullopt, base.colors.primary.argb));
    AmbientScheme scheme;
    scheme.surface = base.colors.surface.argb;
    scheme.primary = base.colors.primary.argb;
    scheme.primaryContainer = base.colors.primaryContainer.argb;
    scheme.tertiary = base.colors.tertiary.argb;
    scheme.dark = true;
    auto builder = view().builder;
    kit::ViewPtr content = kit::builder([builder, active](kit::BuildContext& inner) {
      return builder ? builder(inner, active) : kit::sizedBox(0, 0);
    });
    return provideAppTheme(page, kit::colored(kit::Color::fromARGB(base.colors.surface.argb),
                                              coverArt({.child = content,
                                                        .theme = t,
                                                        .fallbackArtwork = view().fallbackArt,
                                                        .scheme = scheme,
                                                        .env = &env_})));
  }

 private:
  // Runs at the start and on every change of the view. It ends in one of four ways: no accent
  // needed, found in the cache, already requested for this address, or newly requested.
  void refreshPalette() {
    const ProfileTheme t = effectiveBackdropTheme(view().theme, view().fallbackArt);
    const bool imageMode = t.mode == ProfileThemeMode::pinned || t.mode == ProfileThemeMode::track;
    if (!imageMode || t.accent || t.color || !isHttps(t.artworkUrl)) {
      palette_.reset();
      paletteAddress_.reset();
      return;
    }
    const std::string address = *t.artworkUrl;
    if (auto c = cachedPalette(address)) {
      palette_ = c;
      paletteAddress_ = address;
      return;
    }
    if (paletteAddress_ == address) return;
    // Recorded before the request, so further updates with the same artwork return at the check
    // above instead of asking again.
    paletteAddress_ = address;
    if (isTestBinding() || !env_.accents || !env_.accents->request) return;
    auto weak = weakThis<BackdropState>();
    env_.accents->request(address, [weak, address](std::optional<std::uint32_t> accent) {
      if (!accent) return;
      // Cached before the state is checked, so the result is kept even if the page has closed. The
      // address comparison then drops a late answer: if artwork A was replaced by B meanwhile, A's
      // accent is stored but not shown.
      storePalette(address, *accent);
      auto s = weak.lock();
      if (!s || !s->mounted() || s->paletteAddress_ != address) return;
      s->setState([&] { s->palette_ = accent; });
    });
  }

  // Declared before env_, which holds a pointer to it, so it is destroyed after env_.
  kit::ValueNotifier<ProfileTheme> shown_{ProfileTheme{}};
  AmbientEnv env_;
  std::optional<std::uint32_t> palette_;
  std::optional<std::string> paletteAddress_;
};

std::unique_ptr<kit::StateBase> BackdropView::createState() const {
  return std::make_unique<BackdropState>();
}

}  // namespace

kit::ViewPtr profileBackdrop(std::optional<ProfileTheme> theme,
                             std::optional<std::string> fallbackArt,
                             std::function<kit::ViewPtr(kit::BuildContext&, bool active)> builder) {
  auto v = std::make_shared<BackdropView>();
  v->theme = std::move(theme);
  v->fallbackArt = std::move(fallbackArt);
  v->builder = std::move(builder);
  return v;
}

}  // namespace zevo::ui
