/*
 * Builds the settings row that edits the background of the profile theme, along with the rules
 * that turn a choice into a new theme. The row keeps no theme of its own: a build reads the
 * notifier, a control changes a copy and passes it to the apply callback, and the row redraws when
 * the notifier reports the change. The rules are free functions from theme to theme and need no
 * view. Covers, the colour sheet and the eyedropper are awaited in coroutines, which find the
 * state again through a weak pointer and give up if it is gone or unmounted.
 */
#include "ui/settings/background_row.h"

#include <memory>
#include <utility>

#include "toolkit/async/listenable.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/settings_kit/settings_blocks.h"
#include "ui/common/settings_kit/settings_pieces.h"
#include "ui/common/settings_kit/view_helpers.h"
#include "ui/library/library_backend.h"
#include "ui/profile/accent_picker.h"
#include "ui/settings/background_preview.h"
#include "ui/settings/color_picker.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/stats/listen_stats.h"

namespace zevo::ui {
namespace {

using i18n::translate;
using kit::ViewPtr;
using namespace settings_detail;

// A plain, case-sensitive prefix test; a missing artwork counts as false.
bool isHttps(const std::optional<std::string>& art) {
  return art && art->starts_with("https://");
}

// For texts that carry both languages in place instead of going through translate(). Any language
// but "en" gets the Russian one there.
bool english() {
  return i18n::uiLanguage().value() == "en";
}

class RowView : public kit::StatefulView {
 public:
  explicit RowView(BackgroundRowDeps d) : deps(std::move(d)) {}
  BackgroundRowDeps deps;
  std::unique_ptr<kit::StateBase> createState() const override;
};

class RowState : public kit::State<RowView> {
 public:
  void initState() override {
    // A change of theme or of language rebuilds the row. The listener is bound to the notifier
    // found here, while theme() looks it up at each call, so the deps must keep the same notifier
    // for the life of the state.
    merged_ = std::make_unique<kit::MergedListenable>(
        std::vector<const kit::Listenable*>{&theme(), &i18n::uiLanguage()});
    // The state owns this subscription, so a strong pointer in the callback would be a cycle that
    // keeps the state alive.
    auto weak = weakThis<RowState>();
    sub_ = merged_->listen([weak] {
      if (auto s = weak.lock()) s->setState();
    });
    loadCovers();
  }
  // Ends both ways back into the state: notifications, and the coroutines still waiting.
  void dispose() override {
    sub_.cancel();
    scope_.cancel();
  }

  // A live reference. Handlers read its value when they fire, not the copy taken by the last
  // build, so a choice does not undo a change made in between.
  kit::ValueNotifier<ProfileTheme>& theme() const {
    return view().deps.theme ? *view().deps.theme : appProfileTheme();
  }

  ViewPtr build(kit::BuildContext& ctx) override {
    const SettingsPalette p = settingsPalette(themeContextOf(ctx));
    const ProfileTheme t = theme().value();
    const bool en = english();
    auto weak = weakThis<RowState>();
    // Wraps a handler so that it gets the state as its first argument and is skipped once the
    // state is gone or unmounted. The wrapper takes any arguments: the mode selector calling it
    // with M::pinned runs fn(*s, M::pinned).
    auto act = [weak](auto fn) {
      return [weak, fn](auto&&... args) {
        if (auto s = weak.lock(); s && s->mounted()) fn(*s, args...);
      };
    };
    using M = ProfileThemeMode;
    std::vector<SelectorOption<M>> modes{{{}, translate("Выкл"), M::off},
                                         {{}, translate("Цвет"), M::color},
                                         {{}, translate("Витрина"), M::pinned},
                                         {{}, en ? "From track" : "От трека", M::track}};
    kit::Children below;
    below.push_back(
        kit::keyed(kit::Key("background_mode"),
                   optionSelector<M>(p, t.mode, std::move(modes),
                                     act([](RowState& s, const M& m) { s.setMode(m); }))));
    // Only "pinned" and "color" have a section of their own. A tap on a cover sets the mode again
    // along with the artwork, so it pins the cover even if the mode changed after this build.
    if (t.mode == M::pinned) {
      below.push_back(kit::sizedBox(std::nullopt, 12.0));
      below.push_back(
          coverChooser(covers_, t.artworkUrl, act([](RowState& s, const std::string& art) {
                         ProfileTheme next = s.theme().value();
                         next.mode = M::pinned;
                         next.artworkUrl = art;
                         s.apply(next);
                       })));
    } else if (t.mode == M::color) {
      below.push_back(kit::sizedBox(std::nullopt, 12.0));
      below.push_back(colorChoices(p, t, act));
    }
    below.push_back(kit::sizedBox(std::nullopt, 12.0));
    below.push_back(vividCard(p, t, en, act));
    below.push_back(kit::sizedBox(std::nullopt, 12.0));
    below.push_back(backgroundPreview(t, p.primary));
    return settingsRow(
        p, {.icon = glyphIcon("wallpaper"),
            .tint = p.primary,
            .title = translate("Фон приложения и профиля"),
            .subtitle = en ? "Uniform matte theme by default, or optional soft backdrop"
                           : "Единая матовая тема по умолчанию или мягкая подсветка фона",
            .below = kit::column(std::move(below),
                                 {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                  .mainAxisSize = kit::MainAxisSize::min})});
  }

 private:
  // A template because `act` is a lambda, whose type cannot be named in a signature.
  template <class Act>
  ViewPtr colorChoices(const SettingsPalette& p, const ProfileTheme& t, Act act) {
    const auto& colours = backgroundSwatchColors();
    bool known = false;
    kit::Children swatches;
    for (std::size_t i = 0; i < colours.size(); ++i) {
      const std::uint32_t c = colours[i];
      // Compares the whole ARGB value, alpha included. A theme colour that is not fully opaque
      // matches no swatch and counts as custom.
      const bool chosen = t.color && *t.color == c;
      known = known || chosen;
      swatches.push_back(
          kit::keyed(kit::Key("background_color_" + std::to_string(i)),
                     colorSwatch(c, chosen, act([c](RowState& s) { s.applyColor(c); }))));
    }
    swatches.push_back(kit::sizedBox(1, 22, kit::colored(white(0.12))));
    // Custom means a colour is set but is not in the list: 0xFF123456 lights the custom swatch,
    // 0xFF6366F1 the second fixed one, and no colour lights neither.
    const bool custom = t.color && !known;
    // Where the colour sheet and the eyedropper begin.
    const std::uint32_t start = t.color.value_or(kDefaultBackgroundColor);
    swatches.push_back(
        kit::keyed(kit::Key("background_color_eyedropper"),
                   eyedropperButton(p, act([start](RowState& s) { s.eyedrop(start); }))));
    swatches.push_back(
        kit::keyed(kit::Key("background_color_custom"),
                   customColorSwatch(custom, custom ? t.color : std::nullopt,
                                     act([start](RowState& s) { s.pickCustom(start); }),
                                     translate("Свой цвет"))));
    kit::WrapOptions w;
    w.spacing = 8;
    w.runSpacing = 8;
    return kit::wrap(std::move(swatches), w);
  }

  template <class Act>
  ViewPtr vividCard(const SettingsPalette& p, const ProfileTheme& t, bool en, Act act) {
    // A stored vivid flag shows as off while the mode is off. Switching on from there goes through
    // themeForVivid, which also leaves "off".
    const bool on = t.vivid && t.mode != ProfileThemeMode::off;
    const kit::Color tint = on ? at(p.primary, 0.14) : white(0.04);
    ViewPtr badge = kit::sizedBox(
        34, 34,
        kit::decorated(
            rounded(on ? at(p.primary, 0.24) : white(0.08), 10),
            kit::center(kit::icon("auto_awesome",
                                  {.size = 18, .color = on ? col(p.primary) : white(0.7)}))));
    // Copied because `p` refers to a local of build(), and the switch's handler runs long after
    // that.
    const std::uint32_t accent = p.primary;
    return kit::decorated(
        rounded(tint, 16),
        kit::padding(
            kit::EdgeInsets::symmetric(12, 10),
            kit::row(
                {badge, kit::sizedBox(12, std::nullopt),
                 kit::expanded(kit::column(
                     {kit::text(
                          en ? "Vivid gradient (browser style)" : "Яркий градиент (как в браузере)",
                          textStyle(13.5, 700, col(p.onSurface))),
                      kit::sizedBox(std::nullopt, 2.0),
                      kit::text(en ? "Richer multi-layer glow and clearer frosted glass panels"
                                   : "Насыщенное свечение фона и более прозрачное стекло панелей",
                                textStyle(12, 500, col(p.onSurfaceVariant)))},
                     {.crossAxisAlignment = kit::CrossAxisAlignment::start,
                      .mainAxisSize = kit::MainAxisSize::min})),
                 kit::sizedBox(10, std::nullopt),
                 kit::keyed(kit::Key("background_vivid"),
                            toggleSwitch(p, on, act([accent](RowState& s, bool v) {
                                           s.apply(themeForVivid(s.theme().value(), v, accent));
                                         })))},
                {.crossAxisAlignment = kit::CrossAxisAlignment::center})));
  }

  // Does not rebuild the row itself; the redraw comes from the notifier once the callback
  // publishes the theme. Without a callback the choice is dropped.
  void apply(ProfileTheme t) {
    if (view().deps.apply) view().deps.apply(std::move(t));
  }
  // Shared by the swatches, the sheet and the eyedropper. It sets the mode too, so a colour that
  // arrives late still takes effect.
  void applyColor(std::uint32_t c) {
    ProfileTheme next = theme().value();
    next.mode = ProfileThemeMode::color;
    next.color = c;
    apply(next);
  }
  // No showcase artwork is known here, so "pinned" keeps the theme's own or falls back to the
  // loaded covers. Before those arrive the theme's artwork stays as it is.
  void setMode(ProfileThemeMode m) {
    apply(themeForBackgroundMode(theme().value(), m, std::nullopt, covers_));
  }
  // The sheet opens at once and only the wait for its answer is a coroutine. The lambda captures
  // nothing and takes parameters, because these are kept in the coroutine's frame, while captures
  // would die with the temporary lambda at the first suspension. A cancelled sheet yields no
  // colour and changes nothing.
  void pickCustom(std::uint32_t start) {
    auto chosen = showColorPicker(context(), translate("Свой цвет фона"), start);
    scope_.spawn([](std::weak_ptr<RowState> weak,
                    kit::Future<std::optional<std::uint32_t>> chosen) -> kit::Task<void> {
      const std::optional<std::uint32_t> c = co_await std::move(chosen);
      auto s = weak.lock();
      if (c && s && s->mounted()) s->applyColor(*c);
    }(weakThis<RowState>(), std::move(chosen)));
  }
  // The eyedropper over the window's picture (else the colour sheet).
  void eyedrop(std::uint32_t start) {
    scope_.spawn([](std::weak_ptr<RowState> weak, std::uint32_t start) -> kit::Task<void> {
      auto s = weak.lock();
      if (!s) co_return;
      kit::BuildContext& ctx = s->context();
      // Dropped before the wait, or the suspended coroutine would keep the state alive for as long
      // as the eyedropper is open.
      s.reset();
      const std::optional<Argb> c = co_await pickAccentColor(ctx, start);
      if (auto again = weak.lock(); c && again && again->mounted()) again->applyColor(*c);
    }(weakThis<RowState>(), start));
  }
  // Runs once per state. Without a source `covers_` stays empty. The loader is passed by value so
  // that it lives in the coroutine's frame during the wait.
  void loadCovers() {
    if (!view().deps.coverTracks) return;
    scope_.spawn([](std::weak_ptr<RowState> weak,
                    std::function<kit::Task<std::vector<core::Track>>()> load) -> kit::Task<void> {
      std::vector<core::Track> got;
      try {
        got = co_await load();
      } catch (...) {
        co_return;  // no candidates: the chooser says how to get some
      }
      if (auto s = weak.lock(); s && s->mounted())
        s->setState([&] { s->covers_ = std::move(got); });
    }(weakThis<RowState>(), view().deps.coverTracks));
  }

  // Empty until the load ends, and after a failed one. Feeds both the chooser and setMode().
  std::vector<core::Track> covers_;
  // Declared before `sub_`: members are destroyed in reverse order, so the subscription goes
  // before the object it listens to.
  std::unique_ptr<kit::MergedListenable> merged_;
  kit::Subscription sub_;
  kit::TaskScope scope_;
};

std::unique_ptr<kit::StateBase> RowView::createState() const {
  return std::make_unique<RowState>();
}

}  // namespace

// Built on the first call and kept for the rest of the run, so the reference stays valid. The
// row's keys "background_color_N" use the position here, so a new order moves them.
const std::vector<std::uint32_t>& backgroundSwatchColors() {
  static const std::vector<std::uint32_t> colours{
      0xFF8B6CFFu, 0xFF6366F1u, 0xFF4F8DFFu, 0xFF38BDF8u, 0xFF2EC4B6u,
      0xFF3FBF7Fu, 0xFF84CC16u, 0xFFF59E0Bu, 0xFFFF8A3Du, 0xFFEF4444u,
      0xFFFF5C9Au, 0xFFD946EFu, 0xFF0A0A0Du, 0xFF71717Au, 0xFFF4F4F5u};
  return colours;
}

// Starts from a copy, so fields a mode does not use survive: going from "color" to "off" and back
// finds the same colour again.
ProfileTheme themeForBackgroundMode(const ProfileTheme& current, ProfileThemeMode mode,
                                    const std::optional<std::string>& showcaseArtwork,
                                    const std::vector<core::Track>& covers) {
  ProfileTheme t = current;
  t.mode = mode;
  if (mode == ProfileThemeMode::color) {
    t.color = current.color.value_or(kDefaultBackgroundColor);
  } else if (mode == ProfileThemeMode::pinned || mode == ProfileThemeMode::track) {
    if (mode == ProfileThemeMode::pinned && showcaseArtwork) t.artworkUrl = showcaseArtwork;
    // Covers are tried in order: with one lacking artwork, one on plain "http" and one on "https",
    // the third wins. If none fits, `artworkUrl` is left alone.
    if (!isHttps(t.artworkUrl)) {
      for (const core::Track& c : covers) {
        if (isHttps(c.artwork)) {
          t.artworkUrl = c.artwork;
          break;
        }
      }
    }
  }
  return t;
}

// With a mode already active only the flag changes, and switching off never touches the mode. From
// "off" without a colour and with accent 0xFF6366F1, switching on gives "color" with 0xFF6366F1.
ProfileTheme themeForVivid(const ProfileTheme& current, bool on, std::uint32_t accent) {
  ProfileTheme t = current;
  t.vivid = on;
  if (on && current.mode == ProfileThemeMode::off) {
    t.mode = ProfileThemeMode::color;
    t.color = current.color.value_or(accent);
  }
  return t;
}

kit::ViewPtr backgroundRow(BackgroundRowDeps deps) {
  return std::make_shared<RowView>(std::move(deps));
}

// Each source has its own try block, so a failure in one still leaves the tracks of the other; if
// both fail the list is empty.
kit::Task<std::vector<core::Track>> programCoverTracks() {
  std::vector<core::Track> favourites, history;
  try {
    // The backend's loader may be unset, which counts as having no favourites.
    if (auto& load = libraryBackend().favoriteTracks) favourites = co_await load();
  } catch (...) {
  }
  try {
    std::vector<ListenedTrack> listened = co_await listenStats().loadListenHistory();
    // Keeps the order in which the history was loaded, which decides what fits under the limit on
    // candidates.
    for (ListenedTrack& l : listened) history.push_back(std::move(l.track));
  } catch (...) {
  }
  co_return coverCandidates(favourites, history);
}

}  // namespace zevo::ui
