/*
 * Draws the profile page, the own one and another user's, and runs the actions started from it. A
 * ProfileLoader holds the data; its onChanged callback rebuilds the page state, and listeners on
 * revisions, the player and the comment feed ask the loader to read again. Building goes from the
 * data through section builders to one lazy list, whose measured width comes back through a
 * zero-delay timer and sets the column counts. Actions are coroutines that may outlive the page,
 * so they keep weak references to the state and test it after a wait. The free functions at the
 * top format figures and compute layout numbers without touching the page.
 */
#include "ui/profile/profile_page.h"

#include <fmt/format.h>
#include <glib.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <map>

#include "toolkit/async/clock.h"
#include "toolkit/async/main_context.h"
#include "toolkit/async/timer.h"
#include "toolkit/ui/animation/animation_controller.h"
#include "toolkit/ui/animation/curves.h"
#include "toolkit/ui/rendering/render_node.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/widgets/focus.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/implicit_animations.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/account/account_form.h"
#include "ui/account/account_views.h"
#include "ui/account/app_mark.h"
#include "ui/account/profile_data/profile_loader.h"
#include "ui/base/app_ports.h"
#include "ui/base/app_revisions.h"
#include "ui/base/deep_link.h"
#include "ui/base/desktop_nav_state.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/library_write.h"
#include "ui/base/memory_profile.h"
#include "ui/common/artwork/cover_pieces.h"
#include "ui/common/artwork/glow_backdrop.h"
#include "ui/common/artwork/image_urls.h"
#include "ui/common/artwork/network_artwork.h"
#include "ui/common/controls/hover_scale.h"
#include "ui/common/controls/ring_spinner.h"
#include "ui/common/controls/width_report.h"
#include "ui/common/dialogs/confirm_dialog.h"
#include "ui/common/dialogs/layout_metrics.h"
#include "ui/common/helpers/relative_time.h"
#include "ui/common/motion/staggered_entrance.h"
#include "ui/common/painters/animated_decor_tile.h"
#include "ui/common/painters/layout_boxes.h"
#include "ui/common/painters/tool_painters.h"
#include "ui/common/settings_kit/settings_palette.h"
#include "ui/common/settings_kit/settings_pieces.h"
#include "ui/common/theme_colors/theme_colors.h"
#include "ui/common/tracks/favourites.h"
#include "ui/common/tracks/track_menu.h"
#include "ui/profile/privacy_dialog.h"
#include "ui/profile/profile_backdrop.h"
#include "ui/profile/profile_comments_block.h"
#include "ui/profile/profile_pieces.h"
#include "ui/profile/showcase_grid.h"
#include "ui/service/api_client.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/shell/frame/home_palette.h"
#include "ui/shell/frame/nav_scope.h"
#include "ui/shell/frame/shell_playback.h"
#include "ui/shell/frame/shell_widgets.h"
#include "ui/social/profile_comments.h"
#include "ui/social/room_entry.h"

namespace zevo::ui {

using i18n::translate;
using kit::ViewPtr;

// Made on first use and not destroyed, so callbacks that still run while the program exits find it
// alive. Its entries are empty until they are installed; the page tests an entry before it shows
// the button or makes the call.
ProfilePageActions& profilePageActions() {
  static auto* a = new ProfilePageActions();
  return *a;
}

// Below 1000 the number is printed whole. Above, it becomes thousands with one decimal: 1540 gives
// 1.54, printed as "1.5", so "1,5K" in Russian and "1.5 K" otherwise; 2000 gives "2.0", shortened
// to "2K" or "2 K".
std::string formatCompactCount(long long n) {
  if (n < 1000) return std::to_string(n);
  std::string s = fmt::format("{:.1f}", double(n) / 1000.0);
  // Has to run before the dot becomes a comma, because it looks for a dot.
  if (s.ends_with(".0")) s.resize(s.size() - 2);
  if (i18n::uiLanguage().value() == "ru") {
    for (char& c : s)
      if (c == '.') c = ',';
    return s + "K";
  }
  return s + " K";
}

// Minutes are rounded down: 1.5 hours are 90 minutes, shown as 1 h 30 min, and 0.75 hours are
// shown as 45 minutes without an hour part. Less than a whole minute gives a dash. Non-finite
// input is turned away first because converting it to an integer is undefined.
std::string formatListenTime(double hours) {
  if (!std::isfinite(hours)) return "—";
  const long long minutes = static_cast<long long>(std::floor(hours * 60));
  if (minutes < 1) return "—";
  const long long h = minutes / 60, m = minutes % 60;
  if (i18n::uiLanguage().value() == "en")
    return h < 1 ? fmt::format("{}m", m) : fmt::format("{}h {}m", h, m);
  return h < 1 ? fmt::format("{} мин", m) : fmt::format("{} ч {} мин", h, m);
}

// Rounds to the nearest second, so 59.6 becomes "1:00" and 0.4 becomes an empty text. Minutes are
// not split into hours: 3725 seconds read "62:05". The two checks in front keep values that do not
// fit an integer away from llround; callers leave the length out when the text is empty.
std::string formatTrackLength(double seconds) {
  if (!std::isfinite(seconds) || seconds > 1e12) return "";
  const long long total = std::llround(seconds);
  if (total < 1) return "";
  return fmt::format("{}:{:02}", total / 60, total % 60);
}

// `at` is in milliseconds since the epoch and the month is that of the local time zone, so a
// moment near midnight at a month's end can read differently on two machines. Russian uses the
// genitive month names; other interface languages get the English ones.
std::string joinedLineText(Millis at) {
  static const char* const kRu[] = {"января",   "февраля", "марта",  "апреля",
                                    "мая",      "июня",    "июля",   "августа",
                                    "сентября", "октября", "ноября", "декабря"};
  static const char* const kEn[] = {"January",   "February", "March",    "April",
                                    "May",       "June",     "July",     "August",
                                    "September", "October",  "November", "December"};
  const std::time_t t = static_cast<std::time_t>(at / 1000);
  std::tm local{};
  localtime_r(&t, &local);
  const bool ru = i18n::uiLanguage().value() == "ru";
  const std::string date = std::string(ru ? kRu[local.tm_mon] : kEn[local.tm_mon]) + " " +
                           std::to_string(local.tm_year + 1900);
  // The placeholder is replaced after translation, so a translation may put the date wherever its
  // grammar needs it. The 6 is the length of "{date}"; a text without the placeholder is returned
  // as it is.
  std::string line = translate("В Zevo Music с {date}");
  if (auto p = line.find("{date}"); p != std::string::npos) line.replace(p, 6, date);
  return line;
}

// Gives the index of the largest of the four parts, or -1 when there are not four or none is above
// zero. The comparison is strict, so a tie goes to the earlier part: {1, 4, 4, 0} gives 1.
int peakDayPart(const std::vector<double>& parts) {
  if (parts.size() != 4) return -1;
  int peak = 0;
  for (int i = 1; i < 4; ++i)
    if (parts[std::size_t(i)] > parts[std::size_t(peak)]) peak = i;
  return parts[std::size_t(peak)] > 0 ? peak : -1;
}

HeaderCardSizes headerCardSizes(double width, bool hasBanner) {
  HeaderCardSizes s;
  // Written as a negation so that a width that is not a number counts as compact.
  s.compact = !(width >= 760);
  if (s.compact) {
    s.avatar = 80;
    s.padX = 20;
    s.padY = 20;
    s.gap = 16;
  }
  if (hasBanner) {
    // The banner grows with the width between two limits: 900 gives 144, 760 gives 121.6 raised to
    // 136, and 1200 gives 192 lowered to 188. `overlap` is how far the avatar reaches up into the
    // banner, `drop` how far below its edge the name begins; headerCard turns both into paddings.
    s.banner = std::round(std::clamp(0.16 * width, 136.0, 188.0));
    s.overlap = s.compact ? 44 : 56;
    s.drop = s.compact ? 10 : 14;
  }
  return s;
}

// Side by side needs both blocks and at least 860 px. At 900 the gap of 16 leaves 884, of which
// the showcase takes 495.04 and the artists 388.96, enough for two columns. Otherwise both get the
// full width, and the same 900 px hold four artist columns, 600 px two and 500 px one.
ShowcaseRowWidths showcaseRowWidths(double width, bool showcase, bool artists) {
  ShowcaseRowWidths r;
  if (width >= 860 && showcase && artists) {
    const double inner = width - 16;
    r.sideBySide = true;
    r.showcase = 0.56 * inner;
    r.artists = inner - r.showcase;
    r.artistColumns = r.artists >= 360 ? 2 : 1;
    return r;
  }
  r.showcase = r.artists = width;
  r.artistColumns = width >= 880 ? 4 : width >= 540 ? 2 : 1;
  return r;
}

// A width of 856 gives 856 / 164 = 5.2, so five columns. Widths under 164 still give one, which
// also keeps the caller's division by the column count valid. An infinite width is answered before
// the conversion to int.
int playlistColumns(double w) {
  if (!std::isfinite(w)) return 1;
  return std::clamp(int(std::floor(w / 164)), 1, 10);
}

// The limits by tile count stop a wide grid from reserving columns no tile would fill: at 1100 px
// four tiles get four columns, not five. Five tiles at 900 px get three columns and so take two
// rows.
int statsColumns(double w, int tiles) {
  if (w >= 1040) return std::min(tiles, 5);
  if (w >= 680) return std::min(tiles, 3);
  if (w >= 400) return 2;
  return 1;
}

// Slashes at the end of the base address are dropped so that the link does not get a double one.
// Without a client the result is just the path, "/u/" and the handle.
std::string profileLink(const std::string& handle) {
  std::string base;
  if (ApiClient* api = profileEnv().api) base = api->config().base_url;
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + "/u/" + encodePathSegment(handle);
}

// Both placeholders are looked up in the translated text, so a translation may order the name and
// the link as it likes; one it leaves out is skipped.
std::string profileShareText(const std::string& name, const std::string& handle) {
  std::string text = translate("{name} в Zevo Music — добавь в друзья: {url}");
  if (auto p = text.find("{name}"); p != std::string::npos) text.replace(p, 6, name);
  if (auto p = text.find("{url}"); p != std::string::npos) text.replace(p, 5, profileLink(handle));
  return text;
}

// Answers true whenever it cannot tell, because a needless reload costs less than a missed
// comment. Only an event that names another profile is turned down: with "profile_id" 7 and
// profile 9 shown the answer is false, while with no data yet (shownId 0) it is true.
bool commentEventConcerns(const std::optional<nlohmann::json>& event, long long shownId) {
  if (!event || !event->is_object() || shownId < 1) return true;
  auto id = event->find("profile_id");
  if (id == event->end() || !id->is_number_integer()) return true;
  return id->get<long long>() == shownId;
}

namespace {

using profile_pieces::gap;

// Limits the entries shown, the "n / 5" of the add tile and when that tile appears. The hint in
// showcaseEmpty spells the number itself and has to change with this one.
constexpr std::size_t kShowcaseShown = 5;
constexpr kit::Color kOnline = kit::Color::fromARGB(0xFF7FDCA4);
constexpr kit::Color kArtworkBack = kit::Color::fromARGB(0xFF2B292F);

// Passed by reference while building but copied into the closures of the hoverable tiles, which
// build again later, after the local value of the page's build is gone.
struct PageColors {
  AccountColors c;
  kit::Color card, border, muted;
  kit::Color fill;  // inner fills: count pills, chips, fields, hovered tiles
  bool glass = false;
};

// Whether the page's cards are drawn over a themed background.
struct ProfileGlass {
  bool value = false;
  bool operator==(const ProfileGlass&) const = default;
};

// Under a glass scope its flag, else whether the app background shows.
bool profileGlassOf(kit::BuildContext& ctx) {
  if (const ProfileGlass* g = kit::watch<ProfileGlass>(ctx)) return g->value;
  return themeContextOf(ctx).backgroundActive;
}

// An explicit `glass` wins over the scope. The page needs that when it dresses itself in another
// user's theme: its context lies above the ProfileGlass scope it is about to provide, so a look-up
// from there would not find it.
PageColors pageColorsOf(kit::BuildContext& ctx, std::optional<bool> glass = std::nullopt) {
  const ThemeContext& theme = themeContextOf(ctx);
  const bool g = glass.value_or(profileGlassOf(ctx));
  PageColors p{accountColorsOf(ctx), {}, {}, {}, {}, g};
  p.card = kit::Color::fromARGB(glassSurfaceColor(theme, g).argb);
  p.border = kit::Color::fromARGB(panelBorder(theme, g).color.argb);
  p.fill = homeCardColor(theme, g);
  p.muted = p.c.onSurfaceVariant;
  return p;
}

// The common frame of the page's sections. A count of zero or less leaves out the number pill,
// which callers use to suppress it. The heading row has a fixed height of 34, so cards with and
// without buttons in the heading start their bodies at the same place.
ViewPtr sectionCard(const PageColors& p, std::string title, ViewPtr body, long long count = 0,
                    ViewPtr trailing = nullptr) {
  kit::Children head{kit::text(std::move(title), accountText(17, 700, p.c.onSurface))};
  if (count > 0) {
    kit::BoxDecoration pill;
    pill.color = p.fill;
    pill.borderRadius = kit::BorderRadius::circular(11);
    head.push_back(gap(8, 0));
    head.push_back(kit::decorated(
        pill, kit::padding(kit::EdgeInsets{8, 3, 8, 3},
                           kit::text(std::to_string(count), accountText(12, 700, p.c.onSurface)))));
  }
  if (trailing) {
    // The spacer takes the free width and so pushes `trailing` to the right edge.
    head.push_back(kit::spacer());
    head.push_back(std::move(trailing));
  }
  kit::BoxDecoration d;
  d.color = p.card;
  d.borderRadius = kit::BorderRadius::circular(28);
  d.border = kit::BorderSide{p.border, 1, {}};
  return kit::decorated(
      d, kit::padding(
             kit::EdgeInsets{22, 20, 22, 20},
             kit::column(
                 {kit::sizedBox(std::nullopt, 34,
                                kit::row(std::move(head),
                                         {.crossAxisAlignment = kit::CrossAxisAlignment::center})),
                  gap(0, 14), std::move(body)},
                 {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                  .mainAxisSize = kit::MainAxisSize::min})));
}

// A row of equal cells `gap` apart across the width, each as high as the
// tallest: the shorter ones are laid out again at that height.
class RenderEqualCells : public kit::RenderNode {
 public:
  explicit RenderEqualCells(double gap) : gap_(gap) {}
  // Called on rebuilds; an unchanged gap returns early, so that a rebuild alone does not cost a
  // new layout.
  void setGap(double gap) {
    if (gap == gap_) return;
    gap_ = gap;
    markNeedsLayout();
  }

 protected:
  // Two passes: the first lays the cells out at a common width with free height and finds the
  // tallest, the second repeats the shorter ones at exactly that height and places the cells from
  // left to right.
  void performLayout() override {
    const auto& kids = children();
    // An unbounded width cannot be shared out and counts as zero.
    const double width = std::isfinite(constraints().maxWidth) ? constraints().maxWidth : 0;
    if (kids.empty()) {
      setSize(constraints().constrain({width, 0}));
      return;
    }
    const double n = double(kids.size());
    // The gaps are taken off before dividing: 856 px with three cells and a gap of 12 leave (856 -
    // 24) / 3 = 277.33 for a cell. When the gaps alone exceed the width the result is held at
    // zero, since a negative width is no valid constraint.
    const double cell = std::max((width - gap_ * (n - 1)) / n, 0.0);
    double tallest = 0;
    for (const auto& k : kids) {
      layoutChild(*k, kit::BoxConstraints{cell, cell, 0, kit::kInfinity});
      tallest = std::max(tallest, k->size().height);
    }
    double x = 0;
    for (const auto& k : kids) {
      if (k->size().height < tallest)
        layoutChild(*k, kit::BoxConstraints{cell, cell, tallest, tallest});
      k->parentData().offset = {x, 0};
      x += cell + gap_;
    }
    setSize(constraints().constrain({width, tallest}));
  }

 private:
  double gap_;
};

// The first callback makes the render node, the second brings a node that is already there to the
// new gap when the view is rebuilt.
ViewPtr equalCells(kit::Children cells, double gap) {
  using View = kit::NodeView<RenderEqualCells, kit::MultiChildRenderView>;
  return std::make_shared<View>([gap] { return kit::makeNode<RenderEqualCells>(gap); },
                                [gap](RenderEqualCells& n) { n.setGap(gap); }, std::move(cells));
}

// Follows its child's height: the child is laid out at its own height,
// anchored at the top, and a new height is reached along the eased run of
// `progress` from the height shown when it changed (the box around clips
// what lies below).
class RenderHeightFollower : public kit::RenderNode {
 public:
  // Called from within layout, and expected to leave `progress` at the start of a run, or at 1
  // when nothing is to be animated, by the time it returns: the size set right afterwards is read
  // through it.
  std::function<void()> restart;     // starts a new run
  std::function<double()> progress;  // eased, 0 at a change and 1 at its end
  void progressed() { markNeedsLayout(); }

 protected:
  void performLayout() override {
    if (children().empty()) {
      setSize(constraints().smallest());
      return;
    }
    kit::RenderNode& child = *children().front();
    // Height is left unbounded so that the child reports the height it wants. Passing the animated
    // height down would make the child follow the animation, and there would be no target to move
    // towards.
    layoutChild(child, kit::BoxConstraints{constraints().minWidth, constraints().maxWidth, 0,
                                           kit::kInfinity});
    child.parentData().offset = {0, 0};
    const double target = child.size().height;
    // The first layout takes the child's height at once; a section that has just appeared does not
    // grow from nothing.
    if (!placed_) {
      placed_ = true;
      from_ = to_ = target;
    } else if (target != to_) {
      // The order matters. shown() depends on `to_` and on the current progress, so the start is
      // taken before either changes. Halfway from 100 to 200 it gives 150, and a new target of 300
      // then runs from 150 without a jump.
      from_ = shown();
      to_ = target;
      if (restart) restart();
    }
    setSize(constraints().constrain({child.size().width, shown()}));
  }

 private:
  // At the end of a run `to_` itself is returned instead of the computed blend, so that the final
  // height is exact. Without a `progress` callback the run counts as finished.
  double shown() const {
    const double t = progress ? progress() : 1;
    return t >= 1 ? to_ : from_ + (to_ - from_) * t;
  }
  bool placed_ = false;
  double from_ = 0, to_ = 0;
};

// Describes the child and how its height changes; the running animation lives in the state and so
// survives a rebuild with a new child.
class EasedHeightView : public kit::StatefulView {
 public:
  EasedHeightView(ViewPtr c, kit::Duration d, kit::CurvePtr k)
      : child(std::move(c)), duration(d), curve(std::move(k)) {}
  ViewPtr child;
  kit::Duration duration;
  kit::CurvePtr curve;
  std::unique_ptr<kit::StateBase> createState() const override;
};

// Owns the animation controller and links it with the render node: a tick asks the node for a new
// layout, and a new height found during layout restarts the controller. The links are weak,
// because node and state are released independently.
class EasedHeightState : public kit::State<EasedHeightView> {
 public:
  void initState() override {
    // The duration is taken when the state is made, whereas the curve is read from the current
    // view at each step.
    controller_ =
        std::make_unique<kit::AnimationController>(kit::schedulerOf(context()), view().duration);
    // Starts in the finished position, and before the listener is attached, so the first layout
    // shows the full height and no layout request comes from this call.
    controller_->setValue(1);
    sub_ = controller_->listen([this] {
      if (auto n = node_.lock()) n->progressed();
    });
  }
  // Runs when the settings around the view change. With animations switched off a height change is
  // applied at once; where tickers are disabled the controller is muted.
  void didChangeDependencies() override {
    animate_ = !kit::mediaOf(context()).disableAnimations;
    controller_->setMuted(!kit::tickersEnabled(context()));
  }
  // The subscription goes first because it listens to the controller. The node may live a little
  // longer, which is why its callbacks test `controller_` before use.
  void dispose() override {
    sub_.cancel();
    controller_.reset();
  }
  ViewPtr build(kit::BuildContext&) override {
    using View = kit::NodeView<RenderHeightFollower, kit::SingleChildRenderView>;
    auto weak = weakThis<EasedHeightState>();
    return std::make_shared<View>(
        [weak] {
          auto n = kit::makeNode<RenderHeightFollower>();
          // Remembered weakly for the listener in initState: the view tree owns the node, and the
          // state must not keep it alive.
          if (auto s = weak.lock()) s->node_ = n;
          return n;
        },
        [weak](RenderHeightFollower& n) {
          n.restart = [weak] {
            auto s = weak.lock();
            if (!s || !s->controller_) return;
            if (s->animate_)
              s->controller_->forward(0.0);
            else
              s->controller_->setValue(1);
          };
          n.progress = [weak] {
            auto s = weak.lock();
            if (!s || !s->controller_) return 1.0;
            const double t = s->controller_->value();
            const kit::CurvePtr& curve = s->view().curve;
            // The curve is applied to the raw value here, but a finished run answers exactly 1
            // whatever the curve gives there. Without a curve the run is linear.
            return t >= 1 ? 1.0 : curve ? curve->transform(t) : t;
          };
        },
        view().child);
  }

 private:
  std::unique_ptr<kit::AnimationController> controller_;
  kit::Subscription sub_;
  std::weak_ptr<RenderHeightFollower> node_;
  bool animate_ = true;
};

std::unique_ptr<kit::StateBase> EasedHeightView::createState() const {
  return std::make_unique<EasedHeightState>();
}

// `child`, whose changes of height play over `duration` along `curve`,
// anchored at the top and clipped.
ViewPtr easedHeight(ViewPtr child, kit::Duration duration, kit::CurvePtr curve) {
  // The clip is needed because the child is laid out at its full new height while the box is still
  // on its way there.
  return kit::clipRect(
      std::make_shared<EasedHeightView>(std::move(child), duration, std::move(curve)));
}

// The artist's page: in the shell when there is one, else pushed over the
// window.
void openArtistNamed(DesktopNavState* nav, const std::string& name) {
  if (nav) {
    nav->openArtist(name);
    return;
  }
  // Only the name is known here, so a track that carries nothing but the artist stands in as the
  // seed.
  core::Track seed;
  seed.artist = name;
  openArtistFor(nullptr, seed);
}

// Tests for blankness only: an empty text or one made of spaces and tabs gives the placeholder,
// while a name with spaces around it comes back unchanged.
std::string trimmedOrUnknown(const std::string& artist) {
  if (artist.find_first_not_of(" \t") == std::string::npos) return translate("Неизвестный");
  return artist;
}

using profile_pieces::tappable;

// A tile's fill and border, which move to a new look over a set time.
struct TileLook {
  kit::Color fill, border;
  double borderWidth = 1;
  bool operator==(const TileLook&) const = default;
};

// Colours and border width move together, so a border can come and go smoothly: from width 1.5 to
// 1 the middle of the run has 1.25.
TileLook lerp(const TileLook& a, const TileLook& b, double t) {
  return {kit::Color::lerp(a.fill, b.fill, t), kit::Color::lerp(a.border, b.border, t),
          kit::lerp(a.borderWidth, b.borderWidth, t)};
}

// The child is made once and kept by the closure; the steps of the animation only wrap it in a new
// decoration. A border of width zero is left out altogether instead of being drawn at no width.
ViewPtr fadingTile(TileLook look, double radius, kit::Duration duration, ViewPtr child) {
  return kit::animatedValue<TileLook>(
      look, {duration, nullptr},
      [radius, child = std::move(child)](kit::BuildContext&, const TileLook& l) {
        kit::BoxDecoration box;
        box.color = l.fill;
        box.borderRadius = kit::BorderRadius::circular(radius);
        if (l.borderWidth > 0) box.border = kit::BorderSide{l.border, l.borderWidth, {}};
        return kit::decorated(box, child);
      });
}

// A tappable tile that keeps its own hovered flag: only the tile rebuilds
// when the pointer comes and goes. A secondary click runs `more`.
ViewPtr hoverTile(std::function<void()> onTap, std::function<void()> more,
                  std::function<ViewPtr(bool hovered)> build) {
  kit::Gestures g;
  // Opaque, so that the empty space between the tile's texts takes presses too.
  g.behavior = kit::HitBehavior::opaque;
  g.onTap = std::move(onTap);
  g.onSecondaryTap = std::move(more);
  return kit::gestureDetector(std::move(g), hoverBuilder(std::move(build), "pointer"));
}

// A button as wide as its label: filled (accent) or tonal; dimmed and
// inert while not enabled.
ViewPtr pillButton(const PageColors& p, const std::string& label, const char* icon, bool filled,
                   bool enabled, std::function<void()> onTap) {
  // While disabled the body is returned without a gesture around it, so `onTap` is dropped. The
  // fill is dimmed by opacity but the label keeps its full colour.
  const kit::Color fg = filled ? p.c.onPrimary : p.c.onSecondaryContainer;
  kit::BoxDecoration d;
  d.color = (filled ? p.c.primary : p.c.secondaryContainer).withOpacity(enabled ? 1.0 : 0.38);
  d.borderRadius = kit::BorderRadius::circular(19);
  ViewPtr body = kit::decorated(
      d, kit::sizedBox(std::nullopt, 38,
                       kit::padding(kit::EdgeInsets{14, 0, 16, 0},
                                    kit::row({shellIcon(icon, 18, fg), kit::sizedBox(8, 0),
                                              kit::text(label, accountText(13.5, 700, fg))},
                                             {.crossAxisAlignment = kit::CrossAxisAlignment::center,
                                              .mainAxisSize = kit::MainAxisSize::min}))));
  return enabled ? tappable(std::move(onTap), body) : body;
}

// Carries just the options. The state outlives a change of options and handles a new handle in
// didUpdateView.
class ProfilePageView : public kit::StatefulView {
 public:
  explicit ProfilePageView(ProfilePageOptions o) : options(std::move(o)) {}
  ProfilePageOptions options;
  std::unique_ptr<kit::StateBase> createState() const override;
};

// Holds what the loader does not: drafts, busy flags, the extra pages of comments, the measured
// width and a copy of the player's position in the showcase. Callbacks handed to others hold this
// state weakly and test mounted(), because listeners and coroutines can fire after the page has
// closed. Coroutines that must finish regardless keep the loader by shared pointer and test
// isOpen().
class ProfilePageState : public kit::State<ProfilePageView> {
 public:
  // The order is deliberate: the loader first, then the listeners, then the stored copy, and the
  // real load last. What the load changes therefore already finds its listeners, and a stored page
  // is there before an answer arrives.
  void initState() override {
    loader_ = ProfileLoader::create(view().options.handle, view().options.pushed);
    std::weak_ptr<ProfilePageState> weak = weakThis<ProfilePageState>();
    loader_->onChanged = [weak] {
      auto s = weak.lock();
      if (!s || !s->mounted()) return;
      bool answered = false;
      // answers() counts the loader's answers. A new one makes the additional comment pages stale,
      // since they continued the former first page. The flag is carried out of the closure so that
      // lookUpRoom runs after the state change and not inside it.
      s->setState([&] {
        // A new answer brings its own first page of comments.
        if (s->loader_->answers() != s->answersSeen_) {
          s->answersSeen_ = s->loader_->answers();
          s->extraComments_.clear();
          answered = true;
        }
      });
      // Each answer for another user asks again which room that user is in.
      if (answered) s->lookUpRoom();
    };
    // Reloads when the profile revision moves or the signed-in user changes. It passes the same
    // arguments as the other reloads started behind a page that is already showing.
    auto quiet = [weak] {
      if (auto s = weak.lock(); s && s->mounted()) kit::spawn(s->loader_->load(true, true));
    };
    subs_.push_back(profileRevision().listen(quiet));
    // A change of the library reloads the own page (its playlists, counts
    // and tiles) and marks another user's liked tracks anew.
    auto library = [weak] {
      auto s = weak.lock();
      if (!s || !s->mounted()) return;
      if (s->showsOwn())
        kit::spawn(s->loader_->load(true, true));
      else
        kit::spawn(s->loader_->refreshFavouriteKeys());
    };
    subs_.push_back(favouritesRevision().listen(library));
    subs_.push_back(libraryRevision().listen(library));
    // Listening figures are read from this machine's statistics, so they concern the own page
    // alone; another user's page ignores the change.
    subs_.push_back(listenStatsRevision().listen([weak] {
      auto s = weak.lock();
      if (s && s->mounted() && s->showsOwn()) kit::spawn(s->loader_->refreshOwnStats());
    }));
    if (ApiClient* api = profileEnv().api) subs_.push_back(api->currentUser().listen(quiet));
    const ProfilePageActions& a = profilePageActions();
    // Both the hook and what it returns may be missing; the page then goes without live comment
    // updates.
    if (const kit::Listenable* comments = a.commentsRevision ? a.commentsRevision() : nullptr) {
      subs_.push_back(comments->listen([weak, last = a.lastCommentsEvent] {
        auto s = weak.lock();
        if (!s || !s->mounted()) return;
        // With no data yet the id is 0, for which commentEventConcerns answers true, so an early
        // event still causes a load.
        const long long shown = s->loader_->data() ? s->loader_->data()->profile.id : 0;
        if (commentEventConcerns(last ? last() : std::nullopt, shown))
          kit::spawn(s->loader_->load(true, true));
      }));
    }
    if (ShellPlayback* player = playerControllerOrNull()) {
      subs_.push_back(player->onChanged([weak] {
        if (auto s = weak.lock(); s && s->mounted()) s->followPlayer();
      }));
      // Set directly, without setState, since the page has not been built yet. The "source:id"
      // form has to match ProfileTrack::key(), because the showcase finds its current entry by
      // comparing the two.
      if (auto t = player->currentTrack()) currentKey_ = t->source + ":" + t->id;
      playing_ = player->playing();
    }
    subs_.push_back(scroll_->listen([weak] {
      auto s = weak.lock();
      if (!s || !s->mounted() || !s->scroll_->hasPixels()) return;
      // The notifier is touched only when the 380 px mark is crossed, not at each scroll step.
      // Before the list is laid out there is no position to read, which is what hasPixels()
      // guards.
      const bool near = s->scroll_->pixels() < 380;
      if (near != s->headerVisible_.value()) s->headerVisible_.set(near);
    }));
    commentText_ = std::make_shared<kit::TextEditingController>();
    // The comment field's limit is set once on the controller, which lives as long as the page and
    // so keeps the draft over rebuilds.
    commentText_->setMaxLength(500);
    commentFocus_ = std::make_shared<kit::FocusNode>();
    loader_->restoreCached();
    // The own load reads the favourites itself. Another user's page marks
    // its liked showcase entries from them after the first frame: reading
    // a library of thousands is no part of painting what is stored.
    if (!loader_->isOwn())
      kit::post([weak] {
        if (auto s = weak.lock(); s && s->mounted()) kit::spawn(s->loader_->refreshFavouriteKeys());
      });
    kit::spawn(loader_->load(true));
  }
  // The same state is reused when the shell moves from one user to another. What belonged to the
  // former user, namely the draft, the extra comments and the room code, is dropped before the
  // loader is pointed at the new handle; otherwise it would appear under the wrong name.
  void didUpdateView(const ProfilePageView& old) override {
    if (old.options.handle != view().options.handle) {
      commentText_->setText("");
      extraComments_.clear();
      roomCode_.reset();
      loader_->setRequestedHandle(view().options.handle);
    }
  }
  // Closing the loader is what the running coroutines notice: after a wait they test isOpen()
  // before they write to it or load again.
  void dispose() override {
    for (auto& s : subs_) s.cancel();
    loader_->close();
  }

  // Data wins over the other states: once there is something to show, a later load or error does
  // not replace it with a spinner or an error card. The spinner and the error apply to a page with
  // no data, and a page with none of the three draws nothing.
  ViewPtr build(kit::BuildContext& ctx) override {
    const PageColors p = pageColorsOf(ctx);
    const auto& data = loader_->data();
    if (!data && loader_->loading()) {
      return kit::stack({kit::center(ringSpinner(p.c.primary, 28)), backOverlay(p)});
    }
    if (!data && loader_->error()) return errorView(p, *loader_->error());
    if (!data) return kit::sizedBox(std::nullopt, std::nullopt);
    if (data->isOwn || !data->profile.theme)
      return body(ctx, p, *data, themeContextOf(ctx).backgroundActive);
    // Another user's page is dressed in that user's theme.
    std::optional<std::string> art;
    // The first showcase cover is handed to the backdrop beside the theme.
    if (data->profile.showcase && !data->profile.showcase->empty())
      art = data->profile.showcase->front().artwork;
    // The builder reads the loader again instead of using `data` from outside, because it may run
    // on its own after this build has returned, when the loader holds other data or none.
    return profileBackdrop(data->profile.theme, art, [this](kit::BuildContext& inner, bool active) {
      const auto& shown = loader_->data();
      if (!shown) return kit::sizedBox(std::nullopt, std::nullopt);
      // Views further down read the flag from this scope, while body() gets colours already
      // computed with the same flag, as its own context is outside the scope.
      return kit::provide(ProfileGlass{active},
                          body(inner, pageColorsOf(inner, active), *shown, active));
    });
  }

 private:
  // Whether the page needs its own way back. The own profile needs one only when it was pushed
  // over the window.
  bool handlePage() const { return !loader_->isOwn() || view().options.pushed; }
  // A page opened by handle may turn out to be the user's own once its data has arrived, so both
  // the request and the answer are asked.
  bool showsOwn() const { return loader_->isOwn() || (loader_->data() && loader_->data()->isOwn); }

  // The room the shown user is in (never for the own profile); a failed
  // look-up keeps the code known before.
  void lookUpRoom() {
    const auto& d = loader_->data();
    ApiClient* api = profileEnv().api;
    if (!d || d->isOwn || isTestBinding() || !api || !api->token()) return;
    // The profile's own handle is preferred; the one the page was opened with serves when the
    // profile has none.
    std::string handle = d->profile.handle().empty() ? loader_->handle() : d->profile.handle();
    if (handle.empty()) return;
    // A detached coroutine with no captures: what it needs is passed as parameters and so kept in
    // its frame. `asked` records which handle the page was showing when the request left.
    kit::spawn([](std::weak_ptr<ProfilePageState> weak, ApiClient* api, std::string handle,
                  std::optional<std::string> asked) -> kit::Task<void> {
      std::optional<std::string> code;
      try {
        code = co_await getUserRoom(*api, handle);
      } catch (...) {
        co_return;
      }
      auto s = weak.lock();
      // A late answer is dropped when the page is gone or has moved to another user. An unchanged
      // code is dropped as well, which spares a rebuild.
      if (!s || !s->mounted() || s->view().options.handle != asked || s->roomCode_ == code)
        co_return;
      s->setState([&] { s->roomCode_ = code; });
    }(weakThis<ProfilePageState>(), api, std::move(handle), view().options.handle));
  }

  // A pushed page leaves through the navigator, a page in the shell through the shell's own
  // history. With neither at hand the press does nothing.
  void goBack() {
    if (view().options.pushed) {
      if (auto* n = kit::navigatorOf(context())) n->pop();
    } else if (view().options.nav) {
      view().options.nav->goBack();
    }
  }

  ViewPtr backPill(const PageColors& p) {
    kit::BoxDecoration d;
    d.color = p.card;
    d.borderRadius = kit::BorderRadius::circular(18);
    d.border = kit::BorderSide{p.border, 1, {}};
    return tappable(
        [this] { goBack(); },
        kit::decorated(
            d, kit::sizedBox(
                   std::nullopt, 36,
                   kit::padding(kit::EdgeInsets{14, 0, 14, 0},
                                kit::row({shellIcon("arrow_back", 17, p.c.onSurface), gap(6, 0),
                                          kit::text(translate("Назад"),
                                                    accountText(13.5, 700, p.c.onSurface))},
                                         {.crossAxisAlignment = kit::CrossAxisAlignment::center,
                                          .mainAxisSize = kit::MainAxisSize::min})))));
  }

  // Lies over the spinner, where the page's own list with its back button is not built yet.
  ViewPtr backOverlay(const PageColors& p) {
    if (!handlePage()) return kit::sizedBox(0, 0);
    return kit::align(kit::Alignment::topLeft(),
                      kit::padding(kit::EdgeInsets{22, 10, 0, 0}, backPill(p)));
  }

  ViewPtr errorView(const PageColors& p, const std::string& error) {
    kit::Children buttons;
    if (handlePage())
      buttons.push_back(
          accountButton(p.c, {.kind = AccountButtonKind::tonal,
                              .label = translate("Назад"),
                              .leading = shellIcon("arrow_back", 18, p.c.onSecondaryContainer),
                              .height = 40,
                              .onTap = [this] { goBack(); }}));
    // The retry is offered in both cases, the way back only where handlePage() says there is
    // somewhere to go.
    buttons.push_back(
        accountButton(p.c, {.kind = AccountButtonKind::tonal,
                            .label = translate("Повторить"),
                            .leading = shellIcon("refresh", 18, p.c.onSecondaryContainer),
                            .height = 40,
                            .onTap = [this] { kit::spawn(loader_->load(true)); }}));
    kit::BoxDecoration d;
    d.color = p.card;
    d.borderRadius = kit::BorderRadius::circular(28);
    d.border = kit::BorderSide{p.border, 1, {}};
    return kit::center(kit::constrained(
        {0, 420, 0, kit::kInfinity},
        kit::decorated(
            d, kit::padding(
                   28,
                   kit::column({kit::center(shellIcon("person_off", 44, p.muted)), gap(0, 12),
                                centredText(error, accountText(16, 700, p.c.onSurface)), gap(0, 18),
                                kit::center(kit::wrap(std::move(buttons),
                                                      {.spacing = 10, .runSpacing = 8}))},
                               {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                .mainAxisSize = kit::MainAxisSize::min})))));
  }

  // The page's glow: the theme's colour, else its accent, else the app's
  // primary container.
  kit::Color glowColor(kit::BuildContext& ctx, const ProfilePageData& d) const {
    if (const auto& t = d.profile.theme) {
      if (t->mode == ProfileThemeMode::color && t->color) return kit::Color::fromARGB(*t->color);
      if (t->accent) return kit::Color::fromARGB(*t->accent);
    }
    return kit::Color::fromARGB(themeContextOf(ctx).theme.colors.primaryContainer.argb);
  }

  // Sections enter one after another by their place on the page, within
  // a second of the page's first data: one first built later (scrolled
  // into view, or back into it) shows in place.
  ViewPtr entering(int index, ViewPtr section) {
    if (!entranceUntil_) entranceUntil_ = kit::clock().now() + std::chrono::seconds(1);
    return staggeredEntrance(
        {.index = index, .distance = 14, .factor = 1, .playUntil = entranceUntil_},
        std::move(section));
  }

  // Builds the sections into one list of children: the way back, the header, the notice for a
  // stored copy, the ordered sections, comments, friends and the joined line. `themed` decides
  // whether a glow is put behind the whole page.
  ViewPtr body(kit::BuildContext& ctx, const PageColors& p, const ProfilePageData& d, bool themed) {
    const UserProfile& u = d.profile;
    kit::Children col;
    if (handlePage()) {
      col.push_back(kit::align(kit::Alignment::centerLeft(), backPill(p)));
      col.push_back(gap(0, 12));
    }
    col.push_back(entering(0, headerCard(ctx, p, d)));
    if (d.stale) {
      col.push_back(gap(0, 12));
      col.push_back(offlineNotice(p));
    }
    // Sections are collected by id and ordered afterwards. The map runs through its keys
    // alphabetically, so `present` reads playlists, showcase, stats no matter how it was filled;
    // the order on the page comes from sectionOrder.
    std::map<std::string, ViewPtr> sections;
    if (ViewPtr showcase = showcaseAndArtists(p, d)) sections["showcase"] = showcase;
    // The own page shows statistics and playlists even when there is nothing in them, since the
    // tools for changing them sit in those sections. For another user an absent part is left out.
    if (d.isOwn || u.stats) sections["stats"] = statsSection(p, d);
    if (d.isOwn || (u.playlists && !u.playlists->empty()))
      sections["playlists"] = playlistsSection(p, d);
    std::vector<std::string> present;
    for (const auto& [id, v] : sections) present.push_back(id);
    ViewPtr friends = friendsSection(p, d);
    // The pushed page of another user keeps its owner's order.
    std::vector<std::string> order;
    if (view().options.pushed && !d.isOwn) order = ProfileBlockLayout::fromJson(d.blockOrder).order;
    // Index 0 belongs to the header. At most three sections follow as 1 to 3, which is why the
    // comments below can use a fixed 4 and still enter after them.
    int index = 1;
    for (const std::string& id : sectionOrder(present, order)) {
      col.push_back(gap(0, 16));
      col.push_back(entering(index++, sections[id]));
    }
    if (d.isOwn || u.comments || u.commentsClosed) {
      col.push_back(gap(0, 16));
      col.push_back(entering(4, commentsSection(p, d)));
    }
    if (friends) {
      col.push_back(gap(0, 16));
      col.push_back(friends);
    }
    if (u.joinedAt) {
      col.push_back(gap(0, 24));
      col.push_back(
          kit::row({shellIcon("cake", 15, p.muted), gap(7, 0),
                    kit::text(joinedLineText(*u.joinedAt), accountText(12.5, 400, p.muted))},
                   {.crossAxisAlignment = kit::CrossAxisAlignment::center}));
    }
    // One lazy list: only the items in view are built, laid out and drawn,
    // each into its own raster, so a scroll moves them without painting.
    auto items = std::make_shared<const kit::Children>(std::move(col));
    // The reported width loses 44 px, the list's padding of 22 on both sides, so `width_` is what
    // a section really gets. A window area of 944 gives 900. The item builder shares ownership of
    // the children, as the list asks for them long after body() has returned.
    ViewPtr page =
        widthReport([this](double w) { widthChanged(w - 44); },
                    kit::measuredListView(int(items->size()),
                                          [items](kit::BuildContext&, int i) {
                                            return kit::repaintBoundary((*items)[std::size_t(i)]);
                                          },
                                          {.padding = kit::EdgeInsets{22, 8, 22, 32},
                                           .estimate = [](int, double) { return 240.0; }},
                                          {.controller = scroll_}));
    if (!themed) return page;
    // Over a themed background a soft glow sits behind everything.
    // The glow keeps its own raster: a scroll does not fill it again.
    ViewPtr glow = kit::repaintBoundary(glowBackdrop({.color = glowColor(ctx, d),
                                                      .alignment = {-0.55, -0.78},
                                                      .radiusFactorX = 0.72,
                                                      .radiusFactorY = 0.48,
                                                      .opacity = 0.24}));
    return kit::stack({kit::fill(kit::ignorePointer(true, std::move(glow))), page},
                      kit::Alignment::topLeft(), kit::StackFit::expand);
  }

  // The round avatar with the presence dot, edged in the card's colour.
  ViewPtr avatar(kit::BuildContext& ctx, const UserProfile& u, kit::Color edge, double size) {
    const SettingsPalette sp = settingsPalette(themeContextOf(ctx));
    std::optional<std::string> image = u.avatarUrl;
    // Under a test binding the address is dropped, so that no picture is fetched and the initials
    // are drawn.
    if (!isUsableImageUrl(image) || isTestBinding()) image.reset();
    kit::BoxDecoration ring;
    ring.shape = kit::BoxShape::circle;
    ring.color = image ? kArtworkBack : kit::Color{};
    ring.border = kit::BorderSide{kit::kWhite.withOpacity(0.08), 1, {}};
    // The picture is inset by half a pixel and made one pixel smaller to match: at a size of 96 it
    // is 95 wide inside the ring.
    kit::Children layers{
        kit::decorated(ring, kit::padding(0.5, initialAvatar(sp, image, u.name, size - 1)))};
    // The listening kind is tested in addition to listeningTrack(), because an activity can say
    // "listening" without naming a track; the dot is shown then too.
    const bool present =
        listeningTrack(u) || (u.activity && (u.activity->kind == ActivityKind::online ||
                                             u.activity->kind == ActivityKind::listening));
    if (present) {
      kit::BoxDecoration dot;
      dot.shape = kit::BoxShape::circle;
      dot.color = kOnline;
      dot.border = kit::BorderSide{edge, 3.5, {}};
      layers.push_back(kit::positioned({.right = 3, .bottom = 3, .width = 18, .height = 18},
                                       kit::decorated(dot)));
    }
    return kit::sizedBox(size, size, kit::stack(std::move(layers)));
  }

  // The profile's current track goes before the one in the activity. The result can still be empty
  // for a listening activity that carries no track.
  static std::optional<ProfileTrack> listeningTrack(const UserProfile& u) {
    if (u.currentTrack) return u.currentTrack;
    if (u.activity && u.activity->kind == ActivityKind::listening) return u.activity->track;
    return std::nullopt;
  }

  // Items with 3 px dots between them.
  // `lineHeight`: the items' height, the dots centred in it.
  ViewPtr dotted(const PageColors& p, kit::Children items, double spacing, double runSpacing,
                 double lineHeight) {
    kit::Children out;
    // A dot goes before each item but the first, so three items become five children. Its box is
    // as high as a line of items, which centres the 3 px dot on the text whatever line the wrap
    // puts it on.
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (i) {
        kit::BoxDecoration dot;
        dot.shape = kit::BoxShape::circle;
        dot.color = p.c.outlineVariant;
        out.push_back(kit::sizedBox(
            3, lineHeight,
            kit::align(kit::Alignment::center(), kit::decorated(dot, kit::sizedBox(3, 3)))));
      }
      out.push_back(std::move(items[i]));
    }
    return kit::wrap(std::move(out), {.spacing = spacing, .runSpacing = runSpacing});
  }

  ViewPtr identityColumn(const PageColors& p, const ProfilePageData& d, bool compact) {
    const UserProfile& u = d.profile;
    kit::TextStyle nameStyle = accountText(compact ? 24 : 30, 800, p.c.onSurface);
    nameStyle.letterSpacing = -0.6;
    nameStyle.height = 1.1;
    // The name is flexible so that a long one gives way to the tester mark and wraps to a second
    // line instead of pushing the mark out.
    kit::Children name{kit::flexible(kit::text(u.name.empty() ? std::string("Zevo Music") : u.name,
                                               nameStyle, {.maxLines = 2}))};
    if (u.tester) {
      name.push_back(gap(10, 0));
      name.push_back(appMark(32, p.c.primary));
    }
    kit::Children col{
        kit::row(std::move(name), {.crossAxisAlignment = kit::CrossAxisAlignment::center})};
    kit::Children meta;
    const std::string handle = u.handle();
    if (!handle.empty()) meta.push_back(kit::text("@" + handle, accountText(13.5, 400, p.muted)));
    // One status is shown at most, the most telling first: the track being heard, then "online",
    // then the time last seen.
    if (auto track = listeningTrack(u)) {
      kit::BoxDecoration pill;
      pill.color = p.c.primary.withOpacity(0.14);
      pill.borderRadius = kit::BorderRadius::circular(14);
      kit::BoxDecoration dot;
      dot.shape = kit::BoxShape::circle;
      dot.color = p.c.primary;
      std::string label = translate("Слушает: {track}");
      if (auto at = label.find("{track}"); at != std::string::npos)
        label.replace(at, 7, track->title);
      // A copy for the tap's closure; `track` ends with this branch while the button lives on.
      const ProfileTrack t = *track;
      meta.push_back(kit::keyed(
          kit::Key("profile_listening"),
          tappable([this, t] { kit::spawn(playListeningTrack(t)); },
                   kit::decorated(
                       pill,
                       kit::padding(kit::EdgeInsets{10, 4, 10, 4},
                                    kit::row({kit::decorated(dot, kit::sizedBox(7, 7)), gap(6, 0),
                                              kit::flexible(kit::text(
                                                  label, accountText(13.5, 600, p.c.primary),
                                                  {.maxLines = 2}))},
                                             {.crossAxisAlignment = kit::CrossAxisAlignment::center,
                                              .mainAxisSize = kit::MainAxisSize::min}))))));
    } else if (u.activity && u.activity->kind == ActivityKind::online) {
      kit::BoxDecoration dot;
      dot.shape = kit::BoxShape::circle;
      dot.color = kOnline;
      meta.push_back(kit::row({kit::decorated(dot, kit::sizedBox(7, 7)), gap(6, 0),
                               kit::text(translate("В сети"), accountText(13.5, 600, kOnline))},
                              {.crossAxisAlignment = kit::CrossAxisAlignment::center,
                               .mainAxisSize = kit::MainAxisSize::min}));
    } else if (u.activity && u.activity->lastSeen) {
      // lastSeen is in milliseconds since the epoch and is turned into a wall-clock time for the
      // relative wording.
      meta.push_back(kit::text(
          translate("был(а)") + " " +
              formatRelativeTime(WallTime(std::chrono::milliseconds(*u.activity->lastSeen))),
          accountText(13.5, 400, p.muted)));
    }
    if (!meta.empty()) {
      col.push_back(gap(0, 6));
      col.push_back(dotted(p, std::move(meta), 10, 4, 20));
    }
    if (u.bio) {
      std::string bio = *u.bio;
      // Blank space around the bio is cut: in "  hi" with a line break after it the text starts at
      // 2 and ends at 3, so two characters are kept. A bio of nothing but blanks adds neither text
      // nor gap.
      const auto b = bio.find_first_not_of(" \t\r\n");
      if (b != std::string::npos) {
        bio = bio.substr(b, bio.find_last_not_of(" \t\r\n") - b + 1);
        kit::TextStyle style = accountText(14, 400, p.c.onSurface.withOpacity(0.88));
        style.height = 1.45;
        col.push_back(gap(0, 6));
        col.push_back(
            kit::constrained({0, 560, 0, kit::kInfinity}, kit::text(bio, style, {.maxLines = 4})));
      }
    }
    if (kit::Children chips = counters(p, d); !chips.empty()) {
      col.push_back(gap(0, 10));
      col.push_back(dotted(p, std::move(chips), 8, 6, 26));
    }
    return kit::column(std::move(col), {.crossAxisAlignment = kit::CrossAxisAlignment::start,
                                        .mainAxisSize = kit::MainAxisSize::min});
  }

  kit::Task<void> playListeningTrack(ProfileTrack t) {
    if (profilePageActions().playTrack) profilePageActions().playTrack(std::move(t));
    co_return;
  }

  // Layers from back to front: a gradient in the theme's colours, the picture over it, and a fade
  // into the card's colour. The gradient also serves as the picture's error view, so a failed
  // download looks like a banner without a picture.
  ViewPtr banner(const PageColors& p, const std::string& url, double height) {
    kit::LinearGradient g;
    g.begin = kit::Alignment::topLeft();
    g.end = kit::Alignment::bottomRight();
    g.colors = {p.c.primary.withOpacity(0.55), p.c.secondaryContainer.withOpacity(0.35)};
    kit::BoxDecoration fallback;
    fallback.gradient = g;
    kit::Children layers{kit::decorated(fallback)};
    if (!isTestBinding() && isUsableImageUrl(url))
      layers.push_back(networkArtwork(url, {.size = 1024, .errorView = kit::decorated(fallback)}));
    kit::LinearGradient fade;
    fade.begin = kit::Alignment::topCenter();
    fade.end = kit::Alignment::bottomCenter();
    // Five colours for the five stops below; the two lists have to keep the same length. The last
    // one is the full card colour, reached at 0.96, so the banner has no visible lower edge
    // against the card.
    fade.colors = {p.card.withOpacity(0.09), kit::Color{}, p.card.withOpacity(0.4),
                   p.card.withOpacity(0.851), p.card};
    fade.stops = {0, 0.3, 0.62, 0.85, 0.96};
    kit::BoxDecoration fadeBox;
    fadeBox.gradient = fade;
    layers.push_back(kit::decorated(fadeBox));
    return kit::sizedBox(
        std::nullopt, height,
        kit::stack(std::move(layers), kit::Alignment::topLeft(), kit::StackFit::expand));
  }

  // Puts avatar, identity and buttons in one row on a wide card, or the buttons beneath on a
  // compact one, and stacks that over banner and waves. At 900 px with a banner the sizes are 144
  // high, overlap 56 and drop 14.
  ViewPtr headerCard(kit::BuildContext& ctx, const PageColors& p, const ProfilePageData& d) {
    const UserProfile& u = d.profile;
    const bool hasBanner = u.bannerUrl && !u.bannerUrl->empty();
    const HeaderCardSizes s = headerCardSizes(width_, hasBanner);
    const kit::Color edge = p.card.withOpacity(0.98);
    ViewPtr picture = avatar(ctx, u, edge, s.avatar);
    ViewPtr identity = identityColumn(p, d, s.compact);
    // The content starts at banner minus overlap, for 900 px at 144 - 56 = 88. The identity is
    // moved down by 56 + 14 = 70 more, to 158, which is 14 px below the banner's edge, while the
    // avatar stays up and reaches into the picture.
    const double down = hasBanner ? s.overlap + s.drop : 0;
    kit::Children buttons = actions(p, d);
    ViewPtr content;
    if (!s.compact) {
      kit::Children row{picture, gap(s.gap, 0),
                        kit::expanded(kit::padding(kit::EdgeInsets{0, down, 0, 0}, identity))};
      // The buttons get at most 42 % of the card, 378 of 900 px, and not less than 200, so that
      // they wrap into further lines before they squeeze the name.
      if (!buttons.empty()) {
        row.push_back(gap(16, 0));
        row.push_back(kit::padding(
            kit::EdgeInsets{0, hasBanner ? s.overlap + 14 : 0, 0, 0},
            kit::constrained(
                {0, std::max(width_ * 0.42, 200.0), 0, kit::kInfinity},
                kit::wrap(
                    std::move(buttons),
                    {.spacing = 6, .runSpacing = 6, .alignment = kit::MainAxisAlignment::end}))));
      }
      // With a banner the paddings above place the parts, so the row aligns at the top; centring
      // would undo them. Without one the parts are simply centred on the avatar.
      content = kit::row(std::move(row),
                         {.crossAxisAlignment = hasBanner ? kit::CrossAxisAlignment::start
                                                          : kit::CrossAxisAlignment::center});
    } else {
      kit::Children col{
          kit::row({picture, gap(s.gap, 0),
                    kit::expanded(kit::padding(kit::EdgeInsets{0, down, 0, 0}, identity))},
                   {.crossAxisAlignment = kit::CrossAxisAlignment::start})};
      if (!buttons.empty()) {
        col.push_back(gap(0, 14));
        col.push_back(kit::wrap(std::move(buttons), {.spacing = 6, .runSpacing = 6}));
      }
      content = kit::column(std::move(col), {.crossAxisAlignment = kit::CrossAxisAlignment::start,
                                             .mainAxisSize = kit::MainAxisSize::min});
    }
    kit::Children layers;
    if (hasBanner)
      layers.push_back(kit::positioned({.left = 0, .top = 0, .right = 0, .height = s.banner},
                                       banner(p, *u.bannerUrl, s.banner)));
    // Soft waves behind the content, still while the header is scrolled away.
    AnimatedDecorTileOptions waves;
    waves.intensity = 0.48;
    waves.amplitude = 0.85;
    waves.centre = 0.82;
    waves.spacing = 0.13;
    // The tile gets a pointer to a member of this state, so the notifier has to stay a member with
    // the page's lifetime and not become a local value.
    waves.enabled = &headerVisible_;
    waves.pauseWhileWheelScrolling = true;
    waves.theme = decorThemeOf(themeContextOf(ctx));
    layers.push_back(kit::fill(kit::ignorePointer(true, animatedDecorTile(waves))));
    ViewPtr glow;
    if (!hasBanner && p.glass) {
      glow = kit::fill(kit::ignorePointer(
          true, glowBackdrop({.color = kit::Color::fromARGB(
                                  themeContextOf(ctx).theme.colors.primaryContainer.argb),
                              .alignment = {-0.85, -0.6},
                              .radiusFactorX = 0.42,
                              .radiusFactorY = 0.72,
                              .opacity = 0.14})));
    }
    // With a banner the top padding lifts the content into the picture by the overlap; without one
    // it is the card's ordinary padding.
    layers.push_back(kit::padding(
        kit::EdgeInsets{s.padX, hasBanner ? s.banner - s.overlap : s.padY, s.padX, s.padY},
        content));
    // Added last and therefore drawn over the content. The ignorePointer around it is what keeps
    // the buttons beneath it reachable.
    if (glow) layers.push_back(std::move(glow));
    kit::BoxDecoration card;
    card.color = p.card;
    card.borderRadius = kit::BorderRadius::circular(28);
    // The outline is a layer of its own above the clipped content; as part of the card's
    // decoration it would be covered by the banner.
    kit::BoxDecoration outline;
    outline.borderRadius = kit::BorderRadius::circular(28);
    outline.border = kit::BorderSide{p.border, 1, {}};
    return kit::stack({kit::decorated(card, kit::clipRRect(kit::BorderRadius::circular(28),
                                                           kit::stack(std::move(layers)))),
                       kit::fill(kit::ignorePointer(true, kit::decorated(outline)))});
  }

  // A compact icon button whose text is its tooltip: tonal, or in the
  // accent colours; a small accent dot on its icon when `dot`.
  ViewPtr iconButton(const PageColors& p, const char* key, const char* icon, const std::string& tip,
                     bool accent, bool enabled, std::function<void()> tap, bool dot = false) {
    kit::BoxDecoration d;
    d.shape = kit::BoxShape::circle;
    // withOpacity sets the alpha: the accent fill's own 0.22 is scaled, not
    // replaced (a solid accent hid the accent icon on it).
    const double fade = enabled ? 1.0 : 0.38;
    // A disabled accent button comes to 0.22 * 0.38 = 0.0836 and a disabled tonal one to 0.38.
    d.color =
        accent ? p.c.primary.withOpacity(0.22 * fade) : p.c.secondaryContainer.withOpacity(fade);
    const kit::Color ink = accent ? p.c.primary : p.c.onSecondaryContainer;
    kit::Children layers{kit::center(shellIcon(icon, 19, ink.withOpacity(enabled ? 1.0 : 0.5)))};
    if (dot) {
      kit::BoxDecoration mark;
      mark.shape = kit::BoxShape::circle;
      mark.color = p.c.primary;
      layers.push_back(
          kit::positioned({.top = 7, .right = 7, .width = 8, .height = 8}, kit::decorated(mark)));
    }
    ViewPtr body = kit::decorated(d, kit::sizedBox(38, 38, kit::stack(std::move(layers))));
    // The tooltip is put around the body in both states, so a disabled button can still explain
    // itself; what it loses is the gesture.
    return kit::keyed(kit::Key(key),
                      kit::tooltip(tip, enabled ? tappable(std::move(tap), body) : body));
  }

  // The own page gets editing, privacy, sharing and settings; another user's gets the friend
  // button of the current relation, listening together and sharing. Buttons whose action is not
  // installed are left out.
  kit::Children actions(const PageColors& p, const ProfilePageData& d) {
    kit::Children out;
    const UserProfile& u = d.profile;
    const std::string handle = u.handle().empty() ? loader_->handle() : u.handle();
    auto icon = [&](const char* key, const char* glyph, const char* tip, std::function<void()> tap,
                    bool enabled = true, bool accent = false, bool dot = false) {
      return iconButton(p, key, glyph, translate(tip), accent, enabled, std::move(tap), dot);
    };
    auto filled = [&](const char* label, const char* glyph, std::function<void()> tap,
                      bool enabled = true) {
      return pillButton(p, translate(label), glyph, true, enabled, std::move(tap));
    };
    if (d.isOwn) {
      if (profilePageActions().editProfile)
        out.push_back(icon("profile_edit", "edit", "Редактировать профиль",
                           [this] { kit::spawn(editProfile()); }));
      if (profilePageActions().editShowcase)
        out.push_back(icon("profile_showcase", "push_pin", "Настроить витрину",
                           [this] { kit::spawn(editShowcase()); }));
      out.push_back(icon("profile_privacy", "lock", "Приватность", [this] {
        // The button may be pressed while the page is going away, and context() is needed for the
        // dialog, hence the test.
        if (mounted()) kit::spawn(openPrivacyDialog(context()));
      }));
      if (!handle.empty())
        out.push_back(icon("profile_share", "share", "Поделиться профилем",
                           [this, handle] { shareProfile(handle, false); }));
      if (view().options.nav)
        out.push_back(icon("profile_settings", "settings", "Настройки", [this] {
          // Asked again at the press, because the view and its options may have been replaced
          // since the button was built.
          if (view().options.nav) view().options.nav->select(DesktopNavTab::settings);
        }));
      return out;
    }
    // The actions on another user address that user by handle, so without one there is nothing to
    // offer.
    if (handle.empty()) return out;
    // Most of the buttons call friendAction(false), which works out from the state what to do;
    // just declining an incoming request needs the flag, since that state has two possible
    // answers. While a request is running they are disabled.
    switch (u.friendState) {
      case FriendState::friends:
        out.push_back(icon(
            "profile_friend", "how_to_reg", "В друзьях (нажмите, чтобы удалить)",
            [this] { kit::spawn(friendAction(false)); }, !friendBusy_, true));
        break;
      case FriendState::incoming:
        out.push_back(filled(
            "Принять", "check", [this] { kit::spawn(friendAction(false)); }, !friendBusy_));
        out.push_back(icon(
            "profile_decline", "close", "Отклонить заявку",
            [this] { kit::spawn(friendAction(true)); }, !friendBusy_));
        break;
      case FriendState::outgoing:
        out.push_back(icon(
            "profile_friend", "schedule", "Отменить заявку",
            [this] { kit::spawn(friendAction(false)); }, !friendBusy_, true));
        break;
      case FriendState::none:
        out.push_back(filled(
            "В друзья", "person_add", [this] { kit::spawn(friendAction(false)); }, !friendBusy_));
        break;
    }
    // The last known room code changes the wording and adds the dot. It is only a hint:
    // listenTogether asks the service again before it joins.
    if (profilePageActions().room) {
      const bool inRoom = roomCode_ && !roomCode_->empty();
      out.push_back(icon(
          "profile_listen_together", "group",
          inRoom ? "Присоединиться к комнате" : "Слушать вместе",
          [this] { kit::spawn(listenTogether()); }, !roomBusy_, false, inRoom));
    }
    out.push_back(icon("profile_share", "share", "Поделиться профилем",
                       [this, handle] { shareProfile(handle, view().options.pushed); }));
    return out;
  }

  // The friends, followers and following chips (and, on the own page, the
  // favourites); none for another user who shows no figures at all.
  kit::Children counters(const PageColors& p, const ProfilePageData& d) {
    const UserProfile& u = d.profile;
    const long long followed =
        u.followedArtists ? static_cast<long long>(u.followedArtists->size()) : 0;
    kit::Children out;
    // Followed artists count as a figure too. The own page goes past this test and shows zeros.
    if (!d.isOwn && !u.friendsCount && !u.followersCount && !u.followingCount && followed < 1)
      return out;
    // Adds to `out` directly, so the order of the calls below is the order of the chips. The
    // digits have equal widths, which keeps a chip from shifting when its number changes.
    auto chip = [&](const char* key, long long n, std::string_view label,
                    std::function<void()> tap) {
      kit::BoxDecoration box;
      box.color = p.fill;
      box.borderRadius = kit::BorderRadius::circular(16);
      kit::TextStyle digits = accountText(13.5, 700, p.c.onSurface);
      digits.tabularFigures = true;
      ViewPtr body = kit::decorated(
          box,
          kit::padding(kit::EdgeInsets{8, 4, 8, 4},
                       kit::row({kit::text(std::to_string(n), digits), gap(4, 0),
                                 kit::text(std::string(label), accountText(13.5, 400, p.muted))},
                                {.crossAxisAlignment = kit::CrossAxisAlignment::center,
                                 .mainAxisSize = kit::MainAxisSize::min})));
      out.push_back(kit::keyed(kit::Key(std::string("profile_counter_") + key),
                               tappable(std::move(tap), body)));
    };
    auto friendsTab = [this](int tab) { return [this, tab] { openFriendsDialog(tab); }; };
    // Following adds users and artists: 12 users and 5 artists read 17. A missing figure counts as
    // zero.
    const long long friends = u.friendsCount.value_or(0), followers = u.followersCount.value_or(0),
                    following = u.followingCount.value_or(0) + followed;
    chip("friends", friends, i18n::plural(friends, "друг", "друга", "друзей", "friend", "friends"),
         friendsTab(0));
    chip("followers", followers,
         i18n::plural(followers, "подписчик", "подписчика", "подписчиков", "follower", "followers"),
         friendsTab(1));
    chip("following", following,
         i18n::plural(following, "подписка", "подписки", "подписок", "following", "following"),
         friendsTab(2));
    if (d.isOwn) {
      DesktopNavState* nav = view().options.nav;
      std::function<void()> open;
      // Without a shell `open` stays empty, and the chip shows its number without leading
      // anywhere.
      if (nav) open = [nav] { nav->select(DesktopNavTab::favorites); };
      chip("favourites", static_cast<long long>(d.favourites.size()), translate("в любимых"),
           std::move(open));
    }
    return out;
  }

  void openFriendsDialog(int tab) {
    const auto& open = profilePageActions().openFriends;
    if (!open || !loader_->data() || !mounted()) return;
    // The dialog may outlive the page, so its callback holds the loader weakly. Clearing the cache
    // and raising the revision happen in any case, for other pages that show the same figures; the
    // reload happens only while this loader is open.
    std::weak_ptr<ProfileLoader> weak = loader_;
    open(context(), view().options.nav, *loader_->data(), tab, [weak] {
      clearProfileCache();
      bump(profileRevision());
      if (auto l = weak.lock(); l && l->isOpen()) kit::spawn(l->load(true, true));
    });
  }

  // ---- comments ----

  std::string wallHandle() const {
    // Before the data has arrived the handle asked for is the best known address of the wall;
    // afterwards the profile decides, with that handle as the reserve.
    if (!loader_->data()) return loader_->handle();
    return commentsWallHandle(loader_->data()->profile, loader_->handle());
  }

  // Collects the state of the comment block anew at each build. The block keeps no copy of its own
  // here: sending, loading and the extra comments are passed in, and the callbacks come back to
  // this state.
  ViewPtr commentsSection(const PageColors& p, const ProfilePageData& d) {
    ProfileCommentsInputs in;
    in.profile = d.profile;
    in.isOwn = d.isOwn;
    in.pageHandle = loader_->handle();
    in.extra = extraComments_;
    in.sending = sendingComment_;
    in.loadingMore = loadingMoreComments_;
    in.text = commentText_;
    in.focus = commentFocus_;
    in.fill = p.fill;
    in.onSend = [this] { kit::spawn(postComment()); };
    in.onShowMore = [this] { kit::spawn(showMoreComments()); };
    in.onTextChanged = [this] {
      // Changes nothing in the state itself; the rebuild lets the block see the new text in the
      // controller.
      if (mounted()) setState();
    };
    in.onLike = [this](const ProfileComment& c, bool liked) {
      if (ApiClient* api = profileEnv().api)
        kit::spawn(toggleCommentLike(*api, c, liked, noticeOf(weakThis<ProfilePageState>())));
    };
    in.onDelete = [this](const ProfileComment& c) { kit::spawn(deleteComment(c)); };
    if (DesktopNavState* nav = view().options.nav)
      in.onOpenAuthor = [nav](const std::string& handle, const UserSummary&) {
        nav->openUserProfile(handle);
      };
    // The block builds its content and its count and hands both back to be framed. The colours are
    // captured by value because the closure is kept by the block.
    return profileCommentsBlock(std::move(in), [p](long long count, ViewPtr body) {
      return sectionCard(p, translate("Комментарии"), std::move(body), count);
    });
  }

  // Sends the trimmed text, reloads the page and releases the field afterwards. sendingComment_
  // stays set over the reload, so a second press cannot send while the first comment is still on
  // its way into the list.
  kit::Task<void> postComment() {
    std::string text = commentText_->text();
    const auto b = text.find_first_not_of(" \t\r\n");
    if (b == std::string::npos || sendingComment_) co_return;
    text = text.substr(b, text.find_last_not_of(" \t\r\n") - b + 1);
    ApiClient* api = profileEnv().api;
    const std::string handle = wallHandle();
    if (handle.empty() || !api) {
      snack(translate("Войди в аккаунт, чтобы оставлять комментарии"));
      co_return;
    }
    auto self = weakThis<ProfilePageState>();
    // Kept by shared pointer: the page may be closed while the request is out, and isOpen() must
    // still be answerable after that.
    std::shared_ptr<ProfileLoader> loader = loader_;
    setState([&] { sendingComment_ = true; });
    commentText_->setText("");
    (void)co_await sendProfileComment(*api, handle, text, noticeOf(self));
    if (loader->isOpen()) co_await loader->load(true, true);
    if (auto s = self.lock(); s && s->mounted()) s->setState([&] { s->sendingComment_ = false; });
  }

  kit::Task<void> showMoreComments() {
    ApiClient* api = profileEnv().api;
    if (loadingMoreComments_ || !api || !loader_->data()) co_return;
    const std::string handle = wallHandle();
    if (handle.empty()) co_return;
    // The comments on screen are the first page from the profile followed by the extra pages,
    // joined in that order; the request is given this whole list.
    std::vector<ProfileComment> listed =
        loader_->data()->profile.comments.value_or(std::vector<ProfileComment>{});
    listed.insert(listed.end(), extraComments_.begin(), extraComments_.end());
    // Without a last comment that has a valid id there is no point to continue from, and the
    // request is not made.
    if (listed.empty() || listed.back().id < 1) co_return;
    auto self = weakThis<ProfilePageState>();
    // Remembers which answer the list belonged to. When a reload has come in before the further
    // page arrives, onChanged has emptied the extra comments, and the late page would no longer
    // continue the list; the comparison below leaves it out.
    const int answer = loader_->answers();
    setState([&] { loadingMoreComments_ = true; });
    std::optional<std::vector<ProfileComment>> more;
    try {
      more = co_await fetchMoreComments(*api, handle, std::move(listed));
    } catch (...) {
    }
    auto s = self.lock();
    if (!s || !s->mounted()) co_return;
    // An empty optional means the request failed. An empty list is a valid answer and passes
    // without a message.
    if (!more) s->snack(translate("Не получилось — проверь интернет"));
    s->setState([&] {
      s->loadingMoreComments_ = false;
      if (more && s->loader_->answers() == answer)
        s->extraComments_.insert(s->extraComments_.end(), more->begin(), more->end());
    });
  }

  kit::Task<void> deleteComment(ProfileComment comment) {
    ApiClient* api = profileEnv().api;
    if (!api || !mounted()) co_return;
    auto self = weakThis<ProfilePageState>();
    // The confirmation and the request take time, so the loader is held beyond the page's end.
    // Nothing is reloaded when the user says no or the deletion fails.
    std::shared_ptr<ProfileLoader> loader = loader_;
    const bool deleted =
        co_await confirmAndDeleteComment(context(), *api, std::move(comment), noticeOf(self));
    auto s = self.lock();
    if (deleted && s && s->mounted()) co_await loader->load(true, true);
  }

  // Makes the message callback for the comment functions. A message that arrives after the page
  // has closed is dropped, as there is nowhere to show it.
  static CommentNotice noticeOf(std::weak_ptr<ProfilePageState> weak) {
    return [weak](const std::string& text) {
      if (auto s = weak.lock(); s && s->mounted()) s->snack(text);
    };
  }

  ViewPtr offlineNotice(const PageColors& p) {
    kit::BoxDecoration d;
    d.color = p.card;
    d.borderRadius = kit::BorderRadius::circular(18);
    d.border = kit::BorderSide{p.border, 1, {}};
    return kit::decorated(
        d,
        kit::padding(
            kit::EdgeInsets{16, 10, 16, 10},
            kit::row({shellIcon("cloud_off", 20, p.muted), gap(10, 0),
                      kit::expanded(
                          kit::text(translate("Нет связи с сервером — показан локальный профиль"),
                                    accountText(13, 400, p.muted))),
                      accountButton(p.c, {.kind = AccountButtonKind::text,
                                          .label = translate("Повторить"),
                                          .height = 34,
                                          .onTap = [this] { kit::spawn(loader_->load(true)); }})},
                     {.crossAxisAlignment = kit::CrossAxisAlignment::center})));
  }

  // The showcase and the favourite artists: side by side from 860 px when
  // both show, else one under the other; none when neither has anything.
  ViewPtr showcaseAndArtists(const PageColors& p, const ProfilePageData& d) {
    // The two branches differ in kind, so the expression makes a temporary copy of the list;
    // binding it to a const reference keeps that copy alive to the end of the function.
    const auto& top = d.profile.stats ? d.profile.stats->topArtists
                                      : std::vector<std::pair<std::string, long long>>{};
    ViewPtr showcase = showcaseSection(p, d);
    if (!showcase && top.empty()) return nullptr;
    const ShowcaseRowWidths w = showcaseRowWidths(width_, showcase != nullptr, !top.empty());
    if (!showcase) return favouriteArtists(p, top, w.artistColumns);
    if (top.empty()) return showcase;
    // The two cards share one height here, so a change in one of them moves the bottom edge of
    // both. The height is eased for this case; the stacked layout below goes without it.
    if (w.sideBySide)
      return kit::keyed(
          kit::Key("profile_showcase_pair"),
          easedHeight(equalHeightRow(showcase, favouriteArtists(p, top, w.artistColumns),
                                     w.showcase, w.artists),
                      std::chrono::milliseconds(220), kit::curves::easeOutCubic()));
    return kit::column({showcase, gap(0, 16), favouriteArtists(p, top, w.artistColumns)},
                       {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                        .mainAxisSize = kit::MainAxisSize::min});
  }

  // Shows at most eight artists in rows of one to four columns, with bars relative to the most
  // played one.
  ViewPtr favouriteArtists(const PageColors& p,
                           const std::vector<std::pair<std::string, long long>>& top,
                           int requestedColumns) {
    const std::size_t n = std::min<std::size_t>(top.size(), 8);
    // Starts at 1, not 0, so that the division below is defined when no artist has a play.
    long long maxPlays = 1;
    for (std::size_t i = 0; i < n; ++i) maxPlays = std::max(maxPlays, top[i].second);
    const int columns = std::clamp(requestedColumns, 1, 4);
    DesktopNavState* nav = view().options.nav;
    kit::Children rows;
    for (std::size_t i = 0; i < n; i += std::size_t(columns)) {
      kit::Children cells;
      for (int j = 0; j < columns; ++j) {
        if (j) cells.push_back(gap(10, 0));
        const std::size_t k = i + std::size_t(j);
        // Places beyond the last artist get an empty cell that still takes its share of the width.
        // Five artists in two columns end with one tile and one such cell, so the last tile is as
        // wide as those above it.
        if (k >= n) {
          cells.push_back(kit::expanded(kit::sizedBox(0, 0)));
          continue;
        }
        const std::string name = top[k].first;
        // With 200 plays at the top, an artist with 50 gets 0.25.
        const double share = std::clamp(double(top[k].second) / double(maxPlays), 0.0, 1.0);
        std::optional<std::string> avatar;
        // Looks only at what the cache already holds; no picture is requested from here. An artist
        // not yet in it gets initials until a later build.
        if (const auto* known = artistAvatarCache().get(name)) avatar = *known;
        const long long plays = top[k].second;
        cells.push_back(kit::expanded(kit::keyed(
            kit::Key("profile_artist_" + std::to_string(k)),
            hoverTile([nav, name] { openArtistNamed(nav, name); }, {},
                      [this, p, k, name, plays, share, avatar](bool hovered) {
                        return artistTile(p, int(k) + 1, name, plays, share, avatar, hovered);
                      }))));
      }
      if (i) rows.push_back(gap(0, 10));
      rows.push_back(
          kit::row(std::move(cells), {.crossAxisAlignment = kit::CrossAxisAlignment::start}));
    }
    return sectionCard(
        p, translate("Любимые артисты"),
        kit::column(std::move(rows), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                      .mainAxisSize = kit::MainAxisSize::min}),
        static_cast<long long>(n));
  }

  ViewPtr artistTile(const PageColors& p, int rank, const std::string& name, long long plays,
                     double share, const std::optional<std::string>& avatar, bool hovered) {
    const bool first = rank == 1;
    const SettingsPalette sp = settingsPalette(themeContextOf(context()));
    std::optional<std::string> image = avatar;
    if (!isUsableImageUrl(image) || isTestBinding()) image.reset();
    kit::TextStyle rankStyle = accountText(13, 800, first ? p.c.primary : p.muted);
    rankStyle.tabularFigures = true;
    kit::BoxDecoration track;
    track.color = p.c.onSurface.withOpacity(0.07);
    track.borderRadius = kit::BorderRadius::circular(1.5);
    kit::BoxDecoration fill;
    fill.color = first ? p.c.primary : p.c.primary.withOpacity(0.45);
    fill.borderRadius = kit::BorderRadius::circular(1.5);
    // The bar never falls under 8 % so that a rarely played artist still has a visible one. It is
    // drawn as two flexible parts: 0.25 gives 250 to 750. At a full share the rest still gets a
    // flex of 1.
    const double bar = std::clamp(share, 0.08, 1.0);
    // Hovering lightens the tile towards #36343A and strengthens its border,
    // both over 200 ms.
    kit::Color back = first ? p.c.primary.withOpacity(0.1) : p.fill;
    // The target takes over the alpha of the present fill, so a tile on a themed background stays
    // as translucent as it was and only its tint changes.
    if (hovered)
      back = kit::Color::lerp(back, kit::Color::fromARGB(0xFF36343A).withOpacity(back.a), 0.35);
    const TileLook look{back, first ? p.c.primary.withOpacity(hovered ? 0.36 : 0.22)
                                    : p.c.onSurface.withOpacity(hovered ? 0.10 : 0.05)};
    return fadingTile(
        look, 18, std::chrono::milliseconds(200),
        kit::padding(
            kit::EdgeInsets{12, 10, 12, 10},
            kit::column(
                {
                    kit::row(
                        {kit::sizedBox(18, std::nullopt,
                                       kit::text(std::to_string(rank), rankStyle)),
                         gap(6, 0), initialAvatar(sp, image, name, 44), gap(10, 0),
                         kit::expanded(kit::column(
                             {kit::text(name, accountText(14, 700, p.c.onSurface), {.maxLines = 1}),
                              gap(0, 2),
                              kit::text(std::to_string(plays) + " " +
                                            std::string(i18n::plural(
                                                plays, "прослушивание", "прослушивания",
                                                "прослушиваний", "play", "plays")),
                                        accountText(12, 400, p.muted), {.maxLines = 1})},
                             {.crossAxisAlignment = kit::CrossAxisAlignment::start,
                              .mainAxisSize = kit::MainAxisSize::min}))},
                        {.crossAxisAlignment = kit::CrossAxisAlignment::center}),
                    gap(0, 8),
                    kit::decorated(
                        track,
                        kit::sizedBox(
                            std::nullopt, 3,
                            kit::row({kit::expanded(kit::decorated(fill), int(bar * 1000)),
                                      kit::expanded(kit::sizedBox(0, 0),
                                                    std::max(1, int((1 - bar) * 1000)))}))),
                },
                {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                 .mainAxisSize = kit::MainAxisSize::min})));
  }

  // Own tracks are converted from the library's form into the reference form used for other users,
  // so the tiles below need to know just one kind. An empty showcase gives an invitation on the
  // own page and no section on another's.
  ViewPtr showcaseSection(const PageColors& p, const ProfilePageData& d) {
    std::vector<ProfileTrack> tracks;
    if (d.isOwn) {
      for (const auto& t : d.showcaseTracks) {
        ProfileTrack r;
        r.source = t.source;
        r.id = t.id;
        r.title = t.title;
        r.artist = t.artist;
        r.artwork = t.artwork;
        r.durationSec = t.duration_sec;
        tracks.push_back(r);
      }
    } else if (d.profile.showcase) {
      tracks = *d.profile.showcase;
    }
    if (!d.isOwn && tracks.empty()) return nullptr;
    kit::Children rows;
    // Cut before `list` is made, so what plays from the section is exactly what it shows.
    if (tracks.size() > kShowcaseShown) tracks.resize(kShowcaseShown);
    if (tracks.empty()) rows.push_back(showcaseEmpty(p));
    // One immutable list shared by the tiles and buttons; their closures hold it together, without
    // a copy for each, and it stays valid after this function returns.
    auto list = std::make_shared<const std::vector<ProfileTrack>>(tracks);
    for (std::size_t i = 0; i < tracks.size(); ++i) {
      // The first entry is the large tile and is set off by 8 px, the rows after it by 6 px.
      if (i == 1) rows.push_back(gap(0, 8));
      if (i > 1) rows.push_back(gap(0, 6));
      rows.push_back(i == 0 ? showcaseMainTile(p, list, tracks.size() == 1)
                            : showcaseRow(p, list, i));
    }
    // Offered while there is at least one track and room for more. With none, showcaseEmpty has
    // its own button for the same dialog.
    if (d.isOwn && !tracks.empty() && tracks.size() < kShowcaseShown &&
        profilePageActions().editShowcase) {
      rows.push_back(gap(0, 8));
      rows.push_back(showcaseAddTile(p, tracks.size()));
    }
    ViewPtr buttons;
    if (!tracks.empty()) {
      auto button = [&](const char* icon, const char* tip, bool tonal, std::function<void()> tap,
                        const char* key) {
        kit::BoxDecoration d;
        d.shape = kit::BoxShape::circle;
        d.color = tonal ? p.c.secondaryContainer : kit::Color{};
        return kit::keyed(
            kit::Key(key),
            kit::tooltip(
                translate(tip),
                tappable(std::move(tap),
                         kit::decorated(
                             d, kit::sizedBox(34, 34,
                                              kit::center(shellIcon(icon, 19, p.c.onSurface)))))));
      };
      kit::Children b{button(
          "play_arrow", "Слушать витрину", true,
          [this, list] { kit::spawn(playShowcase(*list, 0, false)); }, "showcase_play")};
      // Shuffling needs at least two tracks to make a difference.
      if (tracks.size() >= 2) {
        b.push_back(gap(4, 0));
        b.push_back(button(
            "shuffle", "Вперемешку", false,
            [this, list] { kit::spawn(playShowcase(*list, 0, true)); }, "showcase_shuffle"));
      }
      if (d.isOwn && profilePageActions().editShowcase) {
        b.push_back(gap(4, 0));
        b.push_back(button(
            "edit", "Изменить витрину", false, [this] { kit::spawn(editShowcase()); },
            "showcase_edit"));
      }
      buttons = kit::row(std::move(b), {.crossAxisAlignment = kit::CrossAxisAlignment::center,
                                        .mainAxisSize = kit::MainAxisSize::min});
    }
    return sectionCard(
        p, translate("Витрина"),
        kit::column(std::move(rows), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                      .mainAxisSize = kit::MainAxisSize::min}),
        static_cast<long long>(tracks.size()), buttons);
  }

  // The controls a showcase track shares between its tile and its row.
  struct ShowcaseFlags {
    // `playing` implies `current`: a paused current track has just the latter, and the tiles use
    // the pair to choose between the pause and play signs.
    bool current = false, playing = false, liked = false, hovered = false;
  };
  ShowcaseFlags showcaseFlags(const ProfileTrack& t, bool hovered) const {
    ShowcaseFlags f;
    // currentKey_ is an empty optional when nothing is loaded in the player, and that equals no
    // key.
    f.current = currentKey_ == t.key();
    f.playing = f.current && playing_;
    f.liked = loader_->likedKeys().count(t.key()) > 0;
    f.hovered = hovered;
    return f;
  }

  static ViewPtr showcaseArtwork(const PageColors& p, const std::optional<std::string>& art,
                                 double size, double radius) {
    kit::BoxDecoration back;
    back.color = kArtworkBack;
    // The same placeholder serves three cases: no usable address, a failed download, and a test
    // binding where no picture is fetched.
    ViewPtr placeholder =
        kit::decorated(back, kit::center(shellIcon("music_note", size * 0.4, p.muted)));
    ViewPtr picture = placeholder;
    if (!isTestBinding() && isUsableImageUrl(art))
      picture = networkArtwork(*art, {.size = size, .errorView = placeholder});
    return kit::sizedBox(size, size,
                         kit::clipRRect(kit::BorderRadius::circular(radius), std::move(picture)));
  }

  // The heart: shown while hovered or liked, otherwise only its place.
  ViewPtr showcaseLike(const PageColors& p, const ProfileTrack& t, const ShowcaseFlags& f,
                       const std::string& key) {
    // The empty place is as large as the heart with its padding, 18 + 6 + 6 = 30, so the texts
    // beside it do not move when the pointer comes and goes.
    if (!f.liked && !f.hovered) return kit::sizedBox(30, 30);
    ViewPtr heart = kit::tooltip(
        translate(f.liked ? "Убрать из любимых" : "В любимые"),
        tappable([this, t] { kit::spawn(toggleShowcaseLike(t)); },
                 kit::padding(6, shellIcon(f.liked ? "favorite" : "favorite_border", 18,
                                           f.liked ? p.c.primary : p.muted, f.liked))));
    return kit::keyed(kit::Key(key), std::move(heart));
  }

  // The opacity is the caller's choice: the large tile shows the button in full, a row dims it
  // until it is hovered. It answers to presses in both cases.
  ViewPtr showcaseMore(const PageColors& p, const ProfileTrack& t, double opacity,
                       const std::string& key) {
    return kit::keyed(
        kit::Key(key),
        kit::opacity(
            opacity,
            kit::tooltip(translate("Ещё"),
                         tappable([this, t] { kit::spawn(openShowcaseTrackMenu(t)); },
                                  kit::padding(6, shellIcon("more_horiz", 20, p.muted))))));
  }

  ViewPtr artistLine(const PageColors& p, const ProfileTrack& t, double size) {
    const std::string shown = trimmedOrUnknown(t.artist);
    ViewPtr name = kit::text(shown, accountText(size, 400, p.muted), {.maxLines = 1});
    // A blank artist shows the placeholder text and gets no tap, as there is no name to open a
    // page for.
    if (t.artist.find_first_not_of(" \t") == std::string::npos) return name;
    DesktopNavState* nav = view().options.nav;
    return tappable([nav, artist = t.artist] { openArtistNamed(nav, artist); }, name);
  }

  // A press anywhere on a showcase entry plays; a secondary click opens
  // the track's menu.
  ViewPtr showcaseMainTile(const PageColors& p,
                           const std::shared_ptr<const std::vector<ProfileTrack>>& list,
                           bool single) {
    // A reference into the list, but the menu's closure captures it by value and so gets a copy of
    // the track; the other two closures keep the list itself alive.
    const ProfileTrack& t = list->front();
    return kit::keyed(kit::Key("showcase_row_0"),
                      hoverTile([this, list] { kit::spawn(playShowcase(*list, 0, false)); },
                                [this, t] { kit::spawn(openShowcaseTrackMenu(t)); },
                                [this, p, list, single](bool hovered) {
                                  return showcaseMainBody(p, list, single, hovered);
                                }));
  }

  ViewPtr showcaseMainBody(const PageColors& p,
                           const std::shared_ptr<const std::vector<ProfileTrack>>& list,
                           bool single, bool hovered) {
    // Built again at each change of hover from the shared list. The flags are read fresh, so the
    // badge, heart and play sign fit the player and the likes at that moment.
    const ProfileTrack& t = list->front();
    const ShowcaseFlags f = showcaseFlags(t, hovered);
    kit::BoxDecoration badge;
    badge.color = f.current ? p.c.primary : p.c.primary.withOpacity(0.16);
    badge.borderRadius = kit::BorderRadius::circular(11);
    const kit::Color badgeInk = f.current ? p.c.onPrimary : p.c.primary;
    ViewPtr pill = kit::decorated(
        badge,
        kit::padding(
            kit::EdgeInsets{8, 3, 10, 3},
            kit::row({shellIcon(f.current ? "equalizer" : "push_pin", 13, badgeInk), gap(5, 0),
                      kit::text(translate(f.current ? "Сейчас играет" : "Главный трек"),
                                accountText(11.5, 700, badgeInk))},
                     {.crossAxisAlignment = kit::CrossAxisAlignment::center,
                      .mainAxisSize = kit::MainAxisSize::min})));
    kit::Children line{kit::flexible(artistLine(p, t, 13))};
    const std::string length = formatTrackLength(t.durationSec);
    // The dot belongs to the length: when the length is unknown or zero the text is empty and both
    // are left out.
    if (!length.empty()) {
      kit::BoxDecoration dot;
      dot.shape = kit::BoxShape::circle;
      dot.color = p.muted;
      line.push_back(gap(7, 0));
      line.push_back(kit::decorated(dot, kit::sizedBox(3, 3)));
      line.push_back(gap(7, 0));
      line.push_back(kit::text(length, accountText(13, 400, p.muted)));
    }
    // The disc is 42 px and grows by 1.06 to 44.52 when hovered; the box of 46 around it leaves
    // room for that, so its neighbours stay where they are. Its press does the same as one on the
    // tile.
    kit::BoxDecoration playDisc;
    playDisc.shape = kit::BoxShape::circle;
    playDisc.color = p.c.primary;
    ViewPtr play = kit::keyed(
        kit::Key("showcase_main_play"),
        tappable(
            [this, list] { kit::spawn(playShowcase(*list, 0, false)); },
            kit::sizedBox(
                46, 46,
                kit::center(kit::animatedScale(
                    f.hovered ? 1.06 : 1.0,
                    kit::decorated(playDisc, kit::sizedBox(42, 42,
                                                           kit::center(shellIcon(
                                                               f.playing ? "pause" : "play_arrow",
                                                               24, p.c.onPrimary)))),
                    {std::chrono::milliseconds(140), nullptr})))));
    ViewPtr body = kit::row(
        {showcaseArtwork(p, t.artwork, single ? 104 : 88, 16), gap(16, 0),
         kit::expanded(kit::column(
             {kit::align(kit::Alignment::centerLeft(), pill), gap(0, 8),
              kit::text(t.title, accountText(single ? 20 : 17, 800, p.c.onSurface),
                        {.maxLines = 2}),
              gap(0, 4),
              kit::row(std::move(line), {.crossAxisAlignment = kit::CrossAxisAlignment::center})},
             {.crossAxisAlignment = kit::CrossAxisAlignment::start,
              .mainAxisSize = kit::MainAxisSize::min})),
         gap(8, 0), showcaseLike(p, t, f, "showcase_like_0"),
         showcaseMore(p, t, 1.0, "showcase_more_0"), gap(4, 0), play},
        {.crossAxisAlignment = kit::CrossAxisAlignment::center});
    // The frame changes over 160 ms.
    const TileLook look =
        f.current ? TileLook{kit::Color::lerp(p.fill, p.c.primary.withOpacity(p.fill.a), 0.10),
                             p.c.primary.withOpacity(0.65), 1.5}
                  : TileLook{p.fill, p.c.onSurface.withOpacity(f.hovered ? 0.14 : 0.08), 1};
    return fadingTile(look, 22, std::chrono::milliseconds(160), kit::padding(12, body));
  }

  ViewPtr showcaseRow(const PageColors& p,
                      const std::shared_ptr<const std::vector<ProfileTrack>>& list, std::size_t i) {
    // As in the large tile, `t` refers into the list and is copied by the menu's closure, while
    // `i` tells the player where to start.
    const ProfileTrack& t = (*list)[i];
    return kit::keyed(kit::Key("showcase_row_" + std::to_string(i)),
                      hoverTile([this, list, i] { kit::spawn(playShowcase(*list, i, false)); },
                                [this, t] { kit::spawn(openShowcaseTrackMenu(t)); },
                                [this, p, list, i](bool hovered) {
                                  return showcaseRowBody(p, list, i, hovered);
                                }));
  }

  ViewPtr showcaseRowBody(const PageColors& p,
                          const std::shared_ptr<const std::vector<ProfileTrack>>& list,
                          std::size_t i, bool hovered) {
    const ProfileTrack& t = (*list)[i];
    const ShowcaseFlags f = showcaseFlags(t, hovered);
    kit::TextStyle number = accountText(13, 700, p.muted);
    number.tabularFigures = true;
    // The first column shows the state: an equalizer while this track plays, a play sign while it
    // is paused or the row is hovered, and the place in the showcase otherwise. Index 1 shows "2",
    // since the large tile is the first.
    ViewPtr lead = f.current   ? shellIcon(f.playing ? "equalizer" : "play_arrow", 18, p.c.primary)
                   : f.hovered ? shellIcon("play_arrow", 18, p.c.onSurface)
                               : kit::text(std::to_string(i + 1), number);
    // Keys use the index counted from 0, unlike the number on screen; the large tile holds the
    // keys ending in 0.
    const std::string suffix = std::to_string(i);
    ViewPtr body = kit::row(
        {kit::sizedBox(24, std::nullopt, kit::center(lead)), gap(10, 0),
         showcaseArtwork(p, t.artwork, 44, 10), gap(12, 0),
         kit::expanded(kit::column(
             {kit::text(t.title, accountText(14.5, 700, f.current ? p.c.primary : p.c.onSurface),
                        {.maxLines = 1}),
              artistLine(p, t, 12.5)},
             {.crossAxisAlignment = kit::CrossAxisAlignment::start,
              .mainAxisSize = kit::MainAxisSize::min})),
         showcaseLike(p, t, f, "showcase_like_" + suffix),
         kit::sizedBox(
             48, std::nullopt,
             kit::align(kit::Alignment::centerRight(),
                        kit::text(formatTrackLength(t.durationSec),
                                  accountText(12.5, 400, f.current ? p.c.primary : p.muted)))),
         gap(4, 0), showcaseMore(p, t, f.hovered ? 1.0 : 0.45, "showcase_more_" + suffix)},
        {.crossAxisAlignment = kit::CrossAxisAlignment::center});
    // The background changes over 200 ms; only the current row has a border.
    const TileLook look =
        f.current ? TileLook{p.c.primary.withOpacity(0.42 * 0.35), p.c.primary.withOpacity(0.45), 1}
        : f.hovered ? TileLook{p.c.onSurface.withOpacity(0.08), p.c.primary.withOpacity(0), 0}
                    : TileLook{p.fill.withOpacity(p.fill.a * 0.6), p.c.primary.withOpacity(0), 0};
    // At least 58 px high, but free to grow with its content when the text is larger.
    return fadingTile(look, 16, std::chrono::milliseconds(200),
                      kit::constrained({0, kit::kInfinity, 58, kit::kInfinity},
                                       kit::padding(kit::EdgeInsets{8, 7, 8, 7}, body)));
  }

  // Takes the present number of tracks for its counter and opens the same editor as the pencil in
  // the heading.
  ViewPtr showcaseAddTile(const PageColors& p, std::size_t count) {
    return kit::keyed(
        kit::Key("showcase_add"),
        hoverTile([this] { kit::spawn(editShowcase()); }, {},
                  [this, p, count](bool hovered) { return showcaseAddBody(p, count, hovered); }));
  }

  ViewPtr showcaseAddBody(const PageColors& p, std::size_t count, bool hovered) {
    // Hovering turns both the dashed line and the icon to the accent colour and adds a faint fill.
    // With three tracks pinned the counter reads "3 / 5".
    const kit::Color line = hovered ? p.c.primary : p.c.onSurface.withOpacity(0.18);
    kit::BoxDecoration fill;
    fill.borderRadius = kit::BorderRadius::circular(16);
    fill.color = hovered ? p.c.primary.withOpacity(0.08) : kit::Color{};
    kit::TextStyle digits = accountText(13, 700, p.muted);
    digits.tabularFigures = true;
    ViewPtr row = kit::padding(
        kit::EdgeInsets{14, 0, 14, 0},
        kit::row(
            {shellIcon("add", 18, hovered ? p.c.primary : p.muted), gap(10, 0),
             kit::expanded(
                 kit::text(translate("Добавить треки"), accountText(13.5, 700, p.c.onSurface))),
             kit::text(std::to_string(count) + " / " + std::to_string(kShowcaseShown), digits)},
            {.crossAxisAlignment = kit::CrossAxisAlignment::center}));
    return kit::decorated(
        fill,
        kit::sizedBox(
            std::nullopt, 44,
            kit::stack({kit::fill(kit::customPaint(std::make_shared<DashedBorderPainter>(line, 16),
                                                   kit::Size{0, 0})),
                        row},
                       kit::Alignment::centerLeft(), kit::StackFit::expand)));
  }

  ViewPtr showcaseEmpty(const PageColors& p) {
    std::string hint =
        translate("Закрепите до {n} любимых треков — главный трек станет обложкой витрины");
    // The 3 is the length of "{n}". The number put in its place is the same as kShowcaseShown.
    if (auto at = hint.find("{n}"); at != std::string::npos) hint.replace(at, 3, "5");
    kit::BoxDecoration card;
    card.color = p.fill.withOpacity(p.fill.a * 0.55);
    card.borderRadius = kit::BorderRadius::circular(22);
    kit::BoxDecoration square;
    square.color = p.c.primary.withOpacity(0.16);
    square.borderRadius = kit::BorderRadius::circular(14);
    kit::Children col{
        kit::center(kit::decorated(
            square, kit::sizedBox(44, 44, kit::center(shellIcon("push_pin", 22, p.c.primary))))),
        gap(0, 12),
        centredText(translate("Ваша музыкальная визитка"), accountText(15, 700, p.c.onSurface)),
        gap(0, 6),
        kit::center(kit::constrained({0, 320, 0, kit::kInfinity},
                                     centredText(hint, accountText(13, 400, p.muted))))};
    // Without an installed editor the card stays a plain explanation and gets no button.
    if (profilePageActions().editShowcase) {
      col.push_back(gap(0, 14));
      col.push_back(kit::center(pillButton(p, translate("Выбрать треки"), "add", true, true,
                                           [this] { kit::spawn(editShowcase()); })));
    }
    return kit::decorated(
        card, kit::padding(kit::EdgeInsets{20, 22, 20, 22},
                           kit::column(std::move(col),
                                       {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                        .mainAxisSize = kit::MainAxisSize::min})));
  }

  // The track menu of a showcase entry, for the track it resolves to.
  kit::Task<void> openShowcaseTrackMenu(ProfileTrack t) {
    // Resolving may take a while, so the page is looked up again afterwards, and context and
    // navigation are read from the state found then. When the track cannot be resolved no menu
    // opens.
    auto self = weakThis<ProfilePageState>();
    std::optional<core::Track> track = co_await resolveShowcaseTrack(std::move(t));
    auto s = self.lock();
    if (!track || !s || !s->mounted()) co_return;
    TrackMenuRequest request;
    request.track = std::move(*track);
    request.nav = s->view().options.nav;
    showTrackMenu(s->context(), std::move(request));
  }

  // The heart of a showcase entry: shown at once, settled by the library's
  // answer, put back without a word when it fails (only the log hears why).
  kit::Task<void> toggleShowcaseLike(ProfileTrack t) {
    const std::string key = t.key();
    // Read before the wait. The wish is the opposite of what the user saw when pressing, and this
    // value is also what a failure puts back.
    const bool wasLiked = loader_->likedKeys().count(key) > 0;
    std::shared_ptr<ProfileLoader> loader = loader_;
    std::optional<core::Track> track = co_await resolveShowcaseTrack(std::move(t));
    if (!track || !loader->isOpen()) co_return;
    // Shows the new heart before the library is asked. From an unliked entry the key is set to
    // liked here; the answer then confirms or corrects it, and an exception restores the former
    // value.
    loader->setLiked(key, !wasLiked);
    try {
      // An installed action takes the place of the library's own toggle. Both return the state
      // that now holds, which is trusted over the guess made above.
      const auto& toggle = profilePageActions().toggleFavourite;
      bool liked = false;
      if (toggle)
        liked = co_await toggle(*track);
      else
        liked = co_await toggleFavourite(*track);
      bump(favouritesRevision());
      loader->setLiked(key, liked);
    } catch (...) {
      (void)libraryWriteFailure("like", std::current_exception());
      loader->setLiked(key, wasLiked);
    }
  }

  // A playable track for a showcase entry: the own showcase's or
  // favourites' copy, else one made from the reference; none on failure.
  kit::Task<std::optional<core::Track>> resolveShowcaseTrack(ProfileTrack t) {
    // Compared in the same "source:id" form as the player's track. Copies found here spare the
    // resolving of a reference and carry the library's full record. The pinned tracks are searched
    // before the favourites.
    if (const auto& d = loader_->data()) {
      for (const auto* list : {&d->showcaseTracks, &d->favourites})
        for (const auto& track : *list)
          if (track.source + ":" + track.id == t.key()) co_return track;
    }
    const auto& make = profileSources().trackFromLink;
    if (!make) co_return std::nullopt;
    try {
      // The co_await stays inside the try block on purpose: handing the task on without waiting
      // for it would let its failure escape the handler.
      co_return co_await make(std::move(t));
    } catch (...) {
      co_return std::nullopt;
    }
  }

  // The current entry toggles pause and play; any other tap plays the
  // showcase from it (shuffled on request).
  kit::Task<void> playShowcase(std::vector<ProfileTrack> list, std::size_t index, bool shuffle) {
    // Plays the showcase from `index`. The list comes by value because the coroutine outlives the
    // press that started it, and the index is held within the list.
    if (list.empty()) co_return;
    index = std::min(index, list.size() - 1);
    ShellPlayback* player = playerControllerOrNull();
    if (!player) co_return;
    auto self = weakThis<ProfilePageState>();
    // Pressing the entry that is loaded toggles it and ends there. When the player throws, the
    // code goes on below and starts the showcase anew, so the press still leads to something.
    // Shuffling skips this and always makes a new queue.
    if (!shuffle && list[index].key() == currentKey_) {
      try {
        if (playing_)
          co_await player->pause();
        else
          co_await player->play();
        co_return;
      } catch (...) {
      }
    }
    std::vector<core::Track> tracks;
    int start = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
      // Entries are resolved one after another, and the page is tested before each one; closing it
      // stops the work and nothing starts to play.
      auto s = self.lock();
      if (!s || !s->mounted()) co_return;
      std::optional<core::Track> t = co_await s->resolveShowcaseTrack(list[i]);
      if (!t) continue;
      // Follows the last resolved entry at or before the wanted one. With index 2 and entry 1
      // unresolved, entry 2 lands at place 1 and `start` is 1. When entry 2 itself fails, playback
      // starts with the resolved entry before it.
      if (i <= index) start = int(tracks.size());
      tracks.push_back(std::move(*t));
    }
    if (tracks.empty()) co_return;
    try {
      // The shuffled queue takes no start position; the player gets the tracks in showcase order
      // and does the mixing.
      if (shuffle)
        co_await player->playQueueShuffled(std::move(tracks));
      else
        co_await player->playQueue(std::move(tracks), start);
    } catch (...) {
    }
  }

  void followPlayer() {
    ShellPlayback* player = playerControllerOrNull();
    std::optional<std::string> key;
    bool playing = false;
    if (player) {
      if (auto t = player->currentTrack()) key = t->source + ":" + t->id;
      playing = player->playing();
    }
    // The player reports more than the page needs. Comparing first means that only a new track or
    // a change between playing and paused rebuilds the page. Without a player both values fall
    // back to "nothing".
    if (key == currentKey_ && playing == playing_) return;
    setState([&] {
      currentKey_ = key;
      playing_ = playing;
    });
  }

  // Kept apart from the tile so that a tile without bars passes none. Labels may be fewer than the
  // values; bars beyond them get no tooltip.
  struct StatBars {
    std::vector<double> values;       // 0..1
    std::vector<std::string> labels;  // tooltips, one per bar, or none
  };

  // Bars side by side, bottom-aligned, 46 px at most and 4 px at least; the
  // highest ones in the accent colour.
  static ViewPtr statBars(const PageColors& p, const StatBars& bars) {
    // The highest value decides which bars get the accent. Equal ones within 0.0001 get it
    // together, and when the values are all zero none does.
    double top = 0;
    for (double v : bars.values) top = std::max(top, v);
    kit::Children cells;
    for (std::size_t i = 0; i < bars.values.size(); ++i) {
      const double v = std::clamp(bars.values[i], 0.0, 1.0);
      const bool peak = top > 0 && std::abs(bars.values[i] - top) <= 0.0001;
      kit::BoxDecoration d;
      d.color = peak ? p.c.primary : p.c.secondaryContainer;
      d.borderRadius = kit::BorderRadius::circular(3);
      // A value of 0.5 is 23 px high; 0.05 would be 2.3 and is raised to 4, so that an empty day
      // still shows as a stump.
      ViewPtr bar = kit::sizedBox(std::nullopt, std::max(v * 46, 4.0), kit::decorated(d));
      if (i < bars.labels.size()) bar = kit::tooltip(bars.labels[i], bar);
      if (i) cells.push_back(kit::sizedBox(4, 0));
      cells.push_back(kit::expanded(bar));
    }
    return kit::sizedBox(
        std::nullopt, 46,
        kit::row(std::move(cells), {.crossAxisAlignment = kit::CrossAxisAlignment::end}));
  }

  ViewPtr statTile(const PageColors& p, const char* icon, std::string title, std::string value,
                   std::string caption, std::function<void()> tap = {},
                   std::optional<StatBars> bars = std::nullopt) {
    kit::ParagraphOptions one;
    one.maxLines = 1;
    {
      // GLib's conversion understands UTF-8 and so handles the Russian titles, which a byte-wise
      // toupper would not. The text it returns belongs to the caller and is released with g_free
      // after the copy.
      char* upper = g_utf8_strup(title.c_str(), -1);
      title = upper;
      g_free(upper);
    }
    kit::Children col{
        kit::row({shellIcon(icon, 16, p.muted), gap(6, 0),
                  kit::expanded(kit::text(title, accountText(11.5, 700, p.muted), one))}),
        gap(0, 8), kit::text(value, accountText(20, 800, p.c.onSurface), one), gap(0, 2),
        kit::text(caption, accountText(12, 400, p.muted), one)};
    if (bars && !bars->values.empty()) {
      col.push_back(gap(0, 12));
      col.push_back(statBars(p, *bars));
    }
    ViewPtr content = kit::padding(
        16, kit::column(std::move(col), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                         .mainAxisSize = kit::MainAxisSize::min}));
    // Captures the finished content by value, so a hover changes just the frame around it.
    auto tile = [p, content](bool hovered) {
      kit::BoxDecoration d;
      d.color = hovered ? p.fill : p.card;
      d.borderRadius = kit::BorderRadius::circular(24);
      d.border = kit::BorderSide{p.border, 1, {}};
      return kit::decorated(d, content);
    };
    // Only a tile that leads somewhere reacts to the pointer.
    if (!tap) return tile(false);
    return hoverTile(std::move(tap), {}, std::move(tile));
  }

  // The friends the profile lists, each opening that user's profile; none
  // when it lists nobody.
  ViewPtr friendsSection(const PageColors& p, const ProfilePageData& d) {
    if (!d.profile.friends || d.profile.friends->empty()) return nullptr;
    const auto& friends = *d.profile.friends;
    DesktopNavState* nav = view().options.nav;
    kit::Children chips;
    for (const UserSummary& f : friends) {
      // Users without a name of their own are addressed as "id:" and the number, for instance
      // "id:17". With neither a username nor a valid id the handle is empty, and the chip shows
      // the person without opening anything.
      const std::string handle = f.username  ? *f.username
                                 : f.id >= 1 ? "id:" + std::to_string(f.id)
                                             : std::string();
      const std::string name = f.name.empty() ? (f.username ? "@" + *f.username : "?") : f.name;
      kit::BoxDecoration chip;
      chip.color = p.fill;
      chip.borderRadius = kit::BorderRadius::circular(20);
      chip.border = kit::BorderSide{p.border, 1, {}};
      ViewPtr body = kit::decorated(
          chip,
          kit::padding(
              kit::EdgeInsets{12, 7, 14, 7},
              kit::row({shellIcon(f.online ? "radio_button_checked" : "person", 16,
                                  f.online ? p.c.primary : p.muted),
                        gap(7, 0),
                        kit::text(name, accountText(13.5, 600, p.c.onSurface), {.maxLines = 1})},
                       {.crossAxisAlignment = kit::CrossAxisAlignment::center,
                        .mainAxisSize = kit::MainAxisSize::min})));
      if (nav && !handle.empty())
        body = tappable([nav, handle] { nav->openUserProfile(handle); }, body);
      chips.push_back(kit::keyed(kit::Key("profile_friend_" + std::to_string(f.id)), body));
    }
    return sectionCard(p, translate("Друзья"),
                       kit::wrap(std::move(chips), {.spacing = 8, .runSpacing = 8}),
                       static_cast<long long>(friends.size()));
  }

  // The tile grid as others see it: another user's on the pushed page, and
  // the own one while its layout is edited.
  ViewPtr tileGrid(const ProfilePageData& d, bool editing) {
    // Gathers what the grid needs from the profile. Counts that are not known stay unset instead
    // of becoming zero, so the grid can tell the two apart.
    ShowcaseGridOptions o;
    o.stats = d.profile.stats.value_or(ProfileStats{});
    o.layout = StatsTilesLayout::fromJson(d.statsLayout);
    o.editing = editing;
    if (d.profile.playlists) o.playlistCount = static_cast<long long>(d.profile.playlists->size());
    if (d.isOwn) o.likedCount = static_cast<long long>(d.favourites.size());
    // The artwork is that of the track being heard; without one it is the first showcase cover.
    if (d.profile.activity && d.profile.activity->track)
      o.artwork = d.profile.activity->track->artwork;
    if (!o.artwork && d.profile.showcase && !d.profile.showcase->empty())
      o.artwork = d.profile.showcase->front().artwork;
    // Changes to the layout are accepted, and the present moment is passed along, only while the
    // own tiles are being edited; another user's grid gets neither.
    if (editing) {
      o.ownTodayMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
      o.onLayoutChanged = [](StatsTilesLayout layout) { kit::spawn(storeTileLayout(layout)); };
    }
    return showcaseGrid(std::move(o));
  }

  // Static, so it does not depend on the page: a change made just before closing is still stored.
  // A failed write returns before the revision is raised, so nothing reloads for a layout that was
  // not saved.
  static kit::Task<void> storeTileLayout(StatsTilesLayout layout) {
    if (SettingsStore* s = profileEnv().settings) {
      try {
        co_await s->set("stats_layout_v2", layout.toJson().dump());
      } catch (...) {
        co_return;
      }
    }
    // The page reloads and publishes the new layout with the profile.
    bump(profileRevision());
  }

  ViewPtr statsSection(const PageColors& p, const ProfilePageData& d) {
    // The pushed page of another user shows the owner's tile layout; the shell's page of another
    // user gets the fixed grid of statTile instead.
    if (view().options.pushed && !d.isOwn)
      return sectionCard(p, translate("Статистика"), tileGrid(d, false));
    if (d.isOwn) {
      // One button switches between looking and editing and shows where it is by its label, icon
      // and fill. The edit mode lives in the state, so it survives the reloads that each stored
      // change causes.
      ViewPtr toggle = kit::keyed(
          kit::Key("profile_tiles_edit"),
          pillButton(p, translate(editingTiles_ ? "Готово" : "Изменить"),
                     editingTiles_ ? "check" : "dashboard_customize", editingTiles_, true,
                     [this] { setState([&] { editingTiles_ = !editingTiles_; }); }));
      ViewPtr grid = editingTiles_ ? tileGrid(d, true) : statsGrid(p, d);
      return kit::column({kit::align(kit::Alignment::centerRight(), toggle), gap(0, 10), grid},
                         {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                          .mainAxisSize = kit::MainAxisSize::min});
    }
    return statsGrid(p, d);
  }

  ViewPtr statsGrid(const PageColors& p, const ProfilePageData& d) {
    // Missing statistics are read as zeros. On the own page the tiles are then shown with dashes
    // and flat bars; on another's page a tile without data is left out, apart from the play count,
    // which is shown for everybody.
    const ProfileStats s = d.profile.stats.value_or(ProfileStats{});
    DesktopNavState* nav = view().options.nav;
    kit::Children tiles;
    tiles.push_back(statTile(p, "headphones", translate("Прослушано"), std::to_string(s.plays),
                             translate("всего прослушиваний")));
    if (d.isOwn || !s.topArtists.empty()) {
      const std::string name = s.topArtists.empty() ? "—" : s.topArtists[0].first;
      const long long n = s.topArtists.empty() ? 0 : s.topArtists[0].second;
      std::function<void()> open;
      // The tile leads to the artist only when there is one; the dash in its place is not a name
      // to open.
      if (!s.topArtists.empty()) open = [nav, name] { openArtistNamed(nav, name); };
      tiles.push_back(statTile(p, "star", translate("Любимый артист"), name,
                               std::to_string(n) + " " +
                                   std::string(i18n::plural(n, "прослушивание", "прослушивания",
                                                            "прослушиваний", "play", "plays")),
                               open));
    }
    // Parts held by the page itself go before those in the profile's statistics, but only when
    // there are exactly four of them.
    const std::vector<double> parts = d.dayParts && d.dayParts->size() == 4
                                          ? *d.dayParts
                                          : s.dayParts.value_or(std::vector<double>{});
    if (d.isOwn || parts.size() == 4) {
      static const char* const kParts[] = {"Ночь", "Утро", "День", "Вечер"};
      const int peak = peakDayPart(parts);
      // Four zeros stand in for missing parts, so the own tile keeps its bars and their labels and
      // does not change its height once data arrives.
      std::vector<double> four = parts.size() == 4 ? parts : std::vector<double>(4, 0.0);
      StatBars bars;
      double top = 0;
      for (double v : four) top = std::max(top, v);
      // Scaled to the highest part: 2, 4, 1 and 0 become 0.5, 1, 0.25 and 0. The test on `top`
      // avoids dividing by zero when nothing was played.
      for (double v : four) bars.values.push_back(top > 0 ? std::clamp(v / top, 0.0, 1.0) : 0.0);
      for (const char* name : kParts) bars.labels.push_back(translate(name));
      tiles.push_back(statTile(p, "schedule", translate("Время суток"),
                               peak < 0 ? "—" : translate(kParts[peak]),
                               translate("пик по прослушиваниям"), {}, std::move(bars)));
    }
    const std::vector<double> week = s.weekHours.value_or(std::vector<double>{});
    if (d.isOwn || week.size() == 7) {
      // The sum of the seven days in hours. For a list of another length it stays 0, which
      // formatListenTime shows as a dash.
      double total = 0;
      if (week.size() == 7)
        for (double h : week) total += h;
      std::function<void()> open;
      if (d.isOwn && nav) open = [nav] { nav->select(DesktopNavTab::week); };
      const std::vector<double> seven = week.size() == 7 ? week : std::vector<double>(7, 0.0);
      StatBars bars;
      double top = 0;
      for (double v : seven) top = std::max(top, v);
      for (double v : seven) bars.values.push_back(top > 0 ? std::clamp(v / top, 0.0, 1.0) : 0.0);
      tiles.push_back(statTile(p, "calendar_month", translate("Неделя"), formatListenTime(total),
                               translate("за 7 дней"), open, std::move(bars)));
    }
    if (d.isOwn || s.tracksInLibrary || d.profile.playlists) {
      long long tracks = 0;
      // The stored figure is preferred. Otherwise it is counted from the page's own lists, where a
      // track that sits in the favourites and in a playlist counts once in each.
      if (s.tracksInLibrary) {
        tracks = *s.tracksInLibrary;
      } else {
        tracks = static_cast<long long>(d.favourites.size());
        for (const auto& pl : d.playlists) tracks += static_cast<long long>(pl.tracks.size());
      }
      const long long lists = d.profile.playlists
                                  ? static_cast<long long>(d.profile.playlists->size())
                                  : static_cast<long long>(d.playlists.size());
      std::function<void()> open;
      if (d.isOwn && nav) open = [nav] { nav->select(DesktopNavTab::library); };
      tiles.push_back(statTile(
          p, "library_music", translate("Медиатека"),
          std::to_string(tracks) + " " +
              std::string(i18n::plural(tracks, "трек", "трека", "треков", "track", "tracks")),
          std::to_string(lists) + " " +
              std::string(i18n::plural(lists, "плейлист", "плейлиста", "плейлистов", "playlist",
                                       "playlists")),
          open));
    }
    const int count = int(tiles.size());
    // The own tiles stand directly on the page, another user's inside a section card that takes
    // part of the width, hence the smaller figure there. It has to agree with the choice of frame
    // at the end of this function.
    const int columns = statsColumns(width_ - (d.isOwn ? 0 : 46), count);
    kit::Children rows;
    // Rows are filled up with empty cells, because equalCells shares the width among the cells it
    // is given. Five tiles in three columns make a row of three and a row of two with one blank;
    // without it the last two would be wider.
    for (int i = 0; i < count; i += columns) {
      kit::Children cells;
      for (int j = 0; j < columns; ++j)
        cells.push_back(i + j < count ? tiles[std::size_t(i + j)] : kit::sizedBox(0, 0));
      if (i) rows.push_back(kit::sizedBox(0, 12));
      rows.push_back(equalCells(std::move(cells), 12));
    }
    ViewPtr grid =
        kit::column(std::move(rows), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                      .mainAxisSize = kit::MainAxisSize::min});
    if (d.isOwn) return grid;
    return sectionCard(p, translate("Статистика"), grid);
  }

  // A common form for the favourites, own playlists and another user's playlists. `key` becomes
  // part of the play button's key.
  struct PlaylistTile {
    std::string key, title;
    long long count = 0;
    ViewPtr cover;
    std::function<void()> open, play;  // play: none when it cannot play
  };

  static std::function<void()> playerOf(std::vector<core::Track> tracks) {
    if (tracks.empty()) return nullptr;
    // The tile is copied into its closures on each build, so the tracks sit behind a shared
    // pointer and a copy costs little. The full list is copied when play is pressed, since the
    // player takes it by value.
    auto shared = std::make_shared<const std::vector<core::Track>>(std::move(tracks));
    return [shared] {
      // The player is looked up at the press, not when the tile is made. The inner lambda has no
      // captures and gets its data as parameters, which stay valid in the coroutine's frame while
      // the outer closure may go away.
      if (ShellPlayback* player = playerControllerOrNull())
        kit::spawn([](ShellPlayback* pl, std::vector<core::Track> t) -> kit::Task<void> {
          try {
            co_await pl->playQueue(std::move(t), 0);
          } catch (...) {
          }
        }(player, *shared));
    };
  }

  ViewPtr playlistsSection(const PageColors& p, const ProfilePageData& d) {
    DesktopNavState* nav = view().options.nav;
    const PiecePalette pieces = piecePalette(themeContextOf(context()).theme.colors);
    std::vector<PlaylistTile> tiles;
    if (d.isOwn) {
      // The user's own order of the library's tiles, in which "__fav__" marks the favourites. When
      // there is none, the favourites come first and the playlists follow in their stored order.
      std::vector<std::string> order = d.libraryTiles;
      if (order.empty()) {
        order.push_back("__fav__");
        for (const auto& pl : d.playlists) order.push_back(pl.id);
      }
      for (const std::string& id : order) {
        if (id == "__fav__") {
          kit::BoxDecoration heart;
          heart.gradient =
              kit::LinearGradient{.begin = kit::Alignment::topLeft(),
                                  .end = kit::Alignment::bottomRight(),
                                  .colors = {p.c.primary.withOpacity(0.8), p.c.secondaryContainer}};
          tiles.push_back(
              {"fav", translate("Любимое"), static_cast<long long>(d.favourites.size()),
               kit::decorated(heart, kit::center(shellIcon("favorite", 40, p.c.onPrimary, true))),
               nav ? std::function<void()>([nav] { nav->select(DesktopNavTab::favorites); })
                   : std::function<void()>(),
               playerOf(d.favourites)});
          continue;
        }
        // The id is looked up among the present playlists; one that no longer exists matches
        // nothing and is passed over without leaving a gap.
        for (const auto& pl : d.playlists) {
          if (pl.id != id) continue;
          std::function<void()> open;
          if (nav) open = [nav, id] { nav->openLibraryCollection(id); };
          std::vector<std::string> covers;
          for (const auto& t : pl.tracks)
            if (t.artwork && !t.artwork->empty() && !isTestBinding()) covers.push_back(*t.artwork);
          tiles.push_back({pl.id, pl.name, static_cast<long long>(pl.tracks.size()),
                           coverMosaic(covers, pieces), open, playerOf(pl.tracks)});
        }
      }
    } else if (d.profile.playlists) {
      for (const auto& c : *d.profile.playlists) {
        std::function<void()> open;
        // A shared playlist is opened by its code, in the shell when the page has one and through
        // the application's navigator otherwise. The navigator is asked at the press, as it may
        // not be ready while the page is built.
        if (c.shareCode && !c.shareCode->empty()) {
          const std::string code = *c.shareCode;
          if (nav) {
            open = [nav, code] { nav->openSharedPlaylist(code); };
          } else {
            open = [code] {
              if (NavigatorPort* root = appPorts().navigator; root && root->ready())
                root->openSharedPlaylist(code);
            };
          }
        } else {
          // A playlist without a code cannot be fetched from here, so the press explains that
          // instead of doing nothing.
          open = [this] {
            snack(translate(
                "Этот плейлист пока не опубликован — пусть владелец откроет свой профиль"));
          };
        }
        std::vector<std::string> covers = c.artworks;
        if (isTestBinding()) covers.clear();
        // No play action: the profile brings just the name, the count and the covers, not the
        // tracks, so the tile is built without the play button.
        tiles.push_back({c.id, c.name, c.trackCount, coverMosaic(covers, pieces), open, nullptr});
      }
    }
    // The card's padding of 22 on either side is taken off, so 900 px leave 856 for the covers.
    const double w = width_ - 44;
    const int columns = playlistColumns(w);
    // Five columns of 856 px have four gaps of 16 between them: (856 - 64) / 5 = 158.4 for a
    // cover.
    const double cell = (w - (columns - 1) * 16) / columns;
    const double textScale = kit::mediaOf(context()).textScale;
    kit::Children rows;
    for (std::size_t i = 0; i < tiles.size(); i += std::size_t(columns)) {
      kit::Children cells;
      for (int j = 0; j < columns; ++j) {
        if (j) cells.push_back(gap(16, 0));
        const std::size_t k = i + std::size_t(j);
        // The cover is square, and below it come 12 px and two lines of text whose height follows
        // the user's text scale: at scale 1 a cell is 158.4 + 12 + 42 = 212.4 high. Places after
        // the last playlist are filled with empty boxes of the same size.
        cells.push_back(
            kit::sizedBox(cell, cell + 12 + 42 * textScale,
                          k < tiles.size() ? playlistTile(p, tiles[k]) : kit::sizedBox(0, 0)));
      }
      if (i) rows.push_back(gap(0, 16));
      rows.push_back(
          kit::row(std::move(cells), {.crossAxisAlignment = kit::CrossAxisAlignment::start}));
    }
    ViewPtr add;
    if (d.isOwn && profilePageActions().createPlaylist)
      add = kit::keyed(kit::Key("profile_new_playlist"),
                       kit::tooltip(translate("Новый плейлист"),
                                    tappable(
                                        [this] {
                                          // The tap can come after the page has gone, and
                                          // createPlaylist needs a live context.
                                          if (mounted())
                                            profilePageActions().createPlaylist(context());
                                        },
                                        kit::padding(6, shellIcon("add", 22, p.c.onSurface)))));
    return sectionCard(
        p, translate("Плейлисты"),
        kit::column(std::move(rows), {.crossAxisAlignment = kit::CrossAxisAlignment::start,
                                      .mainAxisSize = kit::MainAxisSize::min}),
        0, add);
  }

  ViewPtr playlistTile(const PageColors& p, const PlaylistTile& t) {
    return hoverTile(t.open, {},
                     [this, p, t](bool hovered) { return playlistTileBody(p, t, hovered); });
  }

  ViewPtr playlistTileBody(const PageColors& p, const PlaylistTile& t, bool hovered) {
    kit::BoxDecoration frame;
    frame.color = kArtworkBack;
    frame.borderRadius = kit::BorderRadius::circular(20);
    frame.border = kit::BorderSide{kit::kWhite.withOpacity(0.08), 1, {}};
    // The cover is clipped to the same radius as the frame, so its corners do not stand out over
    // the border.
    kit::Children cover{kit::fill(kit::clipRRect(kit::BorderRadius::circular(20), t.cover))};
    // The play button stays in the tree while hidden, so that it can fade. ignorePointer keeps the
    // invisible button from taking a press that is meant for the tile beneath it.
    if (t.play) {
      kit::BoxDecoration button;
      button.shape = kit::BoxShape::circle;
      button.color = p.c.primary;
      cover.push_back(kit::positioned(
          {.right = 8, .bottom = 8, .width = 40, .height = 40},
          kit::ignorePointer(
              !hovered,
              kit::animatedOpacity(
                  hovered ? 1.0 : 0.0,
                  kit::keyed(kit::Key("profile_playlist_play_" + t.key),
                             tappable(t.play, kit::decorated(button, kit::center(shellIcon(
                                                                         "play_arrow", 24,
                                                                         p.c.onPrimary, true))))),
                  {std::chrono::milliseconds(140), nullptr}))));
    }
    // A hovered tile rises a little.
    return kit::animatedSlide(
        {0, hovered ? -0.015 : 0.0},
        kit::column(
            {kit::expanded(kit::decorated(
                 frame,
                 kit::stack(std::move(cover), kit::Alignment::topLeft(), kit::StackFit::expand))),
             gap(0, 8), kit::text(t.title, accountText(14, 700, p.c.onSurface), {.maxLines = 1}),
             gap(0, 1),
             kit::text(std::to_string(t.count) + " " +
                           std::string(
                               i18n::plural(t.count, "трек", "трека", "треков", "track", "tracks")),
                       accountText(12, 400, p.muted), {.maxLines = 1})},
            {.crossAxisAlignment = kit::CrossAxisAlignment::stretch}),
        {std::chrono::milliseconds(160), kit::curves::easeOutCubic()});
  }

  void snack(const std::string& text) {
    // The test is made here so that callers coming back from a wait can use it directly.
    if (mounted()) showAccountSnack(context(), text);
  }

  // Puts the link on the clipboard, from a pushed page with the sentence around it. The own page
  // passes no text, just the link.
  void shareProfile(const std::string& handle, bool withText) {
    if (handle.empty()) {
      snack(translate("Задай ник в настройках, чтобы делиться профилем"));
      return;
    }
    const std::string name = loader_->data() ? loader_->data()->profile.name : handle;
    kit::focusManagerOf(context()).clipboard().setText(withText ? profileShareText(name, handle)
                                                                : profileLink(handle));
    snack(translate("Ссылка на профиль скопирована"));
  }

  kit::Task<void> editProfile() {
    auto self = weakThis<ProfilePageState>();
    const auto& open = profilePageActions().editProfile;
    if (!open) co_return;
    std::string bio;
    std::optional<std::string> banner;
    // Bio and banner are copied before the dialog opens, because a reload may replace the loader's
    // data while the user is typing.
    if (loader_->data()) {
      bio = loader_->data()->profile.bio.value_or("");
      banner = loader_->data()->profile.bannerUrl;
    }
    const bool saved = co_await open(context(), bio, banner);
    auto s = self.lock();
    if (!saved || !s || !s->mounted()) co_return;
    // Raising the revision is enough: this page listens to it in initState and reloads, as do the
    // others that show the profile.
    bump(profileRevision());
  }

  // Runs from the choice of tracks to publishing them. The tracks are stored first, then a
  // background that depends on them, then the page and its cache, and last the service. After each
  // wait the loader is tested again.
  kit::Task<void> editShowcase() {
    if (!loader_->data() || !loader_->data()->isOwn) co_return;
    auto self = weakThis<ProfilePageState>();
    std::shared_ptr<ProfileLoader> loader = loader_;
    const auto& open = profilePageActions().editShowcase;
    if (!open) co_return;
    auto chosen =
        co_await open(context(), loader->data()->showcaseTracks, loader->data()->favourites);
    // An empty optional means the dialog was left without saving. An empty list is a real choice:
    // it clears the showcase and goes through the steps below.
    if (!chosen || !loader->isOpen() || !loader->data()) co_return;
    co_await saveShowcase(*chosen);
    // A background pinned to the showcase follows its new first cover.
    if (const auto& apply = profilePageActions().applyProfileTheme;
        apply && appProfileTheme().value().mode == ProfileThemeMode::pinned) {
      ProfileTheme theme = appProfileTheme().value();
      const std::string art =
          chosen->empty() ? std::string() : chosen->front().artwork.value_or("");
      // Only a cover with an https address is taken over into the theme. For another kind of
      // address, or a showcase without a first cover, the old one is removed so that the
      // background does not keep a picture no longer pinned.
      if (art.rfind("https://", 0) == 0)
        theme.artworkUrl = art;
      else
        theme.artworkUrl.reset();
      try {
        co_await apply(std::move(theme));
      } catch (...) {
      }
      if (!loader->isOpen() || !loader->data()) co_return;
    }
    // The data in the loader is shared and read-only, so a copy is changed and put in its place.
    // The profile's references and the full tracks are two views of the same list and have to be
    // replaced together.
    ProfilePageData d = *loader->data();
    std::vector<ProfileTrack> refs;
    for (const auto& t : *chosen) refs.push_back(profileTrackOf(t));
    d.profile.showcase = refs;
    d.showcaseTracks = *chosen;
    auto shared = std::make_shared<const ProfilePageData>(std::move(d));
    // The cache gets the same object the page shows, so that opening the own page again starts
    // with the new showcase and not with the old one.
    ownProfilePageCache().data = shared;
    // Copied out before `shared` is moved into the loader, for the publishing step below.
    const UserProfile published = shared->profile;
    loader->show(std::move(shared));
    bump(profileRevision());
    if (profileEnv().startSync) profileEnv().startSync();
    // Publishing needs a signed-in user and runs detached: the page does not wait for it, and the
    // showcase is already stored on this machine.
    if (ApiClient* api = profileEnv().api; api && api->token())
      kit::spawn(ProfileService::publishWithStoredPrivacy(published));
    auto s = self.lock();
    if (s && s->mounted()) s->snack(translate("Витрина обновлена"));
  }

  // Joins the shown user's room, or makes one from the queue and invites
  // the user; the shell then shows the together tab.
  kit::Task<void> listenTogether() {
    if (roomBusy_ || !loader_->data()) co_return;
    // A copy, as the loader may replace its data during the requests that follow.
    const UserProfile u = loader_->data()->profile;
    const std::string handle = u.handle().empty() ? loader_->handle() : u.handle();
    RoomSession* room = profilePageActions().room ? profilePageActions().room() : nullptr;
    if (handle.empty() || !room || !profileEnv().api) co_return;
    auto self = weakThis<ProfilePageState>();
    setState([&] { roomBusy_ = true; });
    // Begins with the room known from the last look-up. The fresh answer replaces it, also with
    // "no room"; when the request fails this value remains.
    std::optional<std::string> code = roomCode_;
    try {
      code = co_await getUserRoom(*profileEnv().api, handle);
    } catch (...) {
      // The last known room stays the one to join.
    }
    if (auto s = self.lock(); s && s->mounted() && s->roomCode_ != code)
      s->setState([&] { s->roomCode_ = code; });
    std::optional<std::string> message;
    bool toTogether = false;
    try {
      if (code) {
        // Already being in that very room skips the joining. Whether to switch to the room is then
        // read from the session itself and not assumed from the call having returned.
        if (room->roomCode() != code) co_await joinRoomByCode(*room, *code);
        toTogether = room->inRoom();
      } else {
        // A room the user is already in is reused for the invitation; a new one is made only when
        // there is none.
        if (!room->inRoom()) co_await room->create();
        co_await room->invite(handle);
        message = translate("Приглашение отправлено");
        toTogether = true;
      }
    } catch (const ApiException& e) {
      // The thrown object is fetched with current_exception(), which gives it only while the
      // handler is running, so the text has to be made here and not after the block.
      message = e.code() == "network" ? translate("Не получилось — проверь интернет")
                                      : failureText(std::current_exception());
      toTogether = false;
    } catch (...) {
      message = translate("Не получилось — проверь интернет");
      toTogether = false;
    }
    auto s = self.lock();
    if (!s || !s->mounted()) co_return;
    // The button is released in the same way after success and failure; both branches above end in
    // this place instead of returning early.
    s->setState([&] { s->roomBusy_ = false; });
    if (message) s->snack(*message);
    if (!toTogether) co_return;
    // The shell's tab shows the room; a pushed page has no tab to switch
    // to, so the together sheet opens over it.
    if (s->view().options.nav && !s->view().options.pushed) {
      s->view().options.nav->select(DesktopNavTab::together);
    } else if (profilePageActions().openRoom) {
      profilePageActions().openRoom(s->context());
    } else if (s->view().options.nav) {
      s->view().options.nav->select(DesktopNavTab::together);
    }
  }

  // Sends, accepts, cancels, declines or ends a friendship, depending on the state shown and on
  // `decline`. The new state is shown before the service has answered and put back if it refuses.
  kit::Task<void> friendAction(bool decline) {
    if (friendBusy_ || !loader_->data()) co_return;
    auto self = weakThis<ProfilePageState>();
    std::shared_ptr<ProfileLoader> loader = loader_;
    // Copied together with the state it holds: `before` is needed for the wording and for going
    // back after the page has been changed.
    const UserProfile u = loader->data()->profile;
    const std::string handle = u.handle().empty() ? loader->handle() : u.handle();
    if (handle.empty()) co_return;
    const FriendState before = u.friendState;
    // Declining, unfriending and withdrawing a request are the same removal for the service and
    // differ just in the texts. What remains, accepting and sending, goes through the other
    // request.
    const bool remove =
        decline || before == FriendState::friends || before == FriendState::outgoing;
    if (remove) {
      ConfirmDialogRequest ask;
      const char* title = decline                          ? "Отклонить заявку?"
                          : before == FriendState::friends ? "Удалить из друзей?"
                                                           : "Отменить заявку?";
      const char* message = decline ? "Заявка в друзья от «{name}» будет отклонена."
                            : before == FriendState::friends
                                ? "Пользователь «{name}» будет удалён из списка друзей."
                                : "Отправленная заявка в друзья будет отменена.";
      ask.title = translate(title);
      ask.message = translate(message);
      // Two of the three messages name the user; in the one that does not, the placeholder is not
      // found and the text stays as it is.
      if (auto at = ask.message.find("{name}"); at != std::string::npos)
        ask.message.replace(at, 6, u.name);
      ask.confirmLabel = "Да";
      ask.destructive = true;
      const LayoutMetrics metrics = layoutMetricsOf(context());
      const DialogPalette palette = dialogPalette(themeContextOf(context()));
      const bool yes = co_await showConfirmDialog(context(), palette, metrics, ask);
      auto alive = self.lock();
      // The flag is tested a second time, because the first test was made before the dialog and
      // another action may have begun while it was open.
      if (!yes || !alive || !alive->mounted() || friendBusy_) co_return;
    }
    ProfilePageActions& a = profilePageActions();
    setState([&] { friendBusy_ = true; });
    auto withState = [&](FriendState state) {
      // Replaces the shown data by a copy with another friend state and leaves the rest of the
      // page alone. Used for the early display and again for taking it back.
      if (!loader->data()) return;
      ProfilePageData shown = *loader->data();
      shown.profile.friendState = state;
      loader->show(std::move(shown));
    };
    // The expected result: a removal leads to "none", answering an incoming request to "friends",
    // and in the remaining case the request is outgoing.
    withState(remove                            ? FriendState::none
              : before == FriendState::incoming ? FriendState::friends
                                                : FriendState::outgoing);
    std::string message;
    bool ok = false;
    try {
      if (remove) {
        if (!a.removeFriend) throw std::runtime_error("no friend service");
        co_await a.removeFriend(handle);
        message = decline                          ? "Заявка отклонена"
                  : before == FriendState::friends ? "Удалён из друзей"
                                                   : "Заявка отменена";
      } else {
        if (!a.respondFriendRequest) throw std::runtime_error("no friend service");
        const nlohmann::json answer = co_await a.respondFriendRequest(handle);
        // The service has the last word on what happened: when both users had asked each other,
        // the answer's state is "friends" although this side only sent a request, and the message
        // says so.
        message = answer.is_object() && answer.value("state", "") == "friends"
                      ? "Добавлен в друзья"
                      : "Заявка отправлена";
      }
      ok = true;
    } catch (const ApiException& e) {
      message = e.code() == "network" ? "Не получилось — проверь интернет"
                                      : failureText(std::current_exception());
    } catch (...) {
      message = "Не получилось — проверь интернет";
    }
    auto s = self.lock();
    // Going back needs just an open loader, while the message and the busy flag need the page
    // itself, hence the two separate tests.
    if (!ok && loader->isOpen()) withState(before);
    if (s && s->mounted()) {
      s->setState([&] { s->friendBusy_ = false; });
      s->snack(translate(message));
    }
    if (!ok) co_return;
    // The stored copies still hold the former relation, so they are cleared before the revision
    // makes other pages read again.
    clearProfileCache();
    bump(profileRevision());
    // A failed reload keeps the new state and says nothing.
    co_await loader->load(true, true);
  }

  void widthChanged(double w) {
    // Changes below half a pixel are ignored, so that rounding in the layout does not cause one
    // rebuild after another. The report comes again after the rebuild, and an unchanged width ends
    // the circle here.
    if (!std::isfinite(w) || std::abs(w - width_) < 0.5) return;
    // Reported during layout: the rebuild waits for the next turn.
    auto weak = weakThis<ProfilePageState>();
    widthTimer_ = kit::Timer::once(std::chrono::milliseconds(0), [weak, w] {
      if (auto s = weak.lock(); s && s->mounted()) s->setState([&] { s->width_ = w; });
    });
  }

  // Shared so that running coroutines can hold it beyond the page's end; dispose() closes it, and
  // isOpen() tells them so.
  std::shared_ptr<ProfileLoader> loader_;
  std::vector<kit::Subscription> subs_;
  std::shared_ptr<kit::ScrollController> scroll_ = std::make_shared<kit::ScrollController>();
  // True while the page is scrolled less than 380 px: the header's waves
  // move only then.
  kit::ValueNotifier<bool> headerVisible_{true};
  // Keeps the pending width update as a member, so it belongs to the page and not to the layout
  // call that asked for it.
  kit::Timer widthTimer_;
  // Used for the first build, before the list has reported its real width. It falls into the wide
  // layout of headerCardSizes.
  double width_ = 900;
  bool editingTiles_ = false;
  bool roomBusy_ = false;
  // The last room learned from the service, kept when a later look-up fails and dropped when the
  // page moves to another user.
  std::optional<std::string> roomCode_;
  bool friendBusy_ = false;
  // The player's current track as "source:id", empty when there is none.
  std::optional<std::string> currentKey_;
  bool playing_ = false;
  // Set when the first section is built and kept afterwards, so reloads do not play the entrance
  // again.
  std::optional<kit::Duration> entranceUntil_;
  std::shared_ptr<kit::TextEditingController> commentText_;
  std::shared_ptr<kit::FocusNode> commentFocus_;
  // Comments after the first page, in the order they were fetched. They belong to the answer
  // counted in answersSeen_ and are dropped with the next one.
  std::vector<ProfileComment> extraComments_;
  int answersSeen_ = 0;
  bool sendingComment_ = false, loadingMoreComments_ = false;
};

std::unique_ptr<kit::StateBase> ProfilePageView::createState() const {
  return std::make_unique<ProfilePageState>();
}

}  // namespace

kit::ViewPtr profilePage(ProfilePageOptions options) {
  return std::make_shared<ProfilePageView>(std::move(options));
}

}  // namespace zevo::ui
