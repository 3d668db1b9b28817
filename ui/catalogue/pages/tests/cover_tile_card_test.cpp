// The cover tile: its two size sets, which artwork addresses it loads, the
// halo ticking only while its item plays and animations are allowed, a
// late tint for a replaced artwork dropped, the track card's play button
// on the player, and goldens of the card at rest and playing, wide and
// narrow.
#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/png_compare.h"
#include "tests/support/temp_dir.h"
#include "toolkit/async/clock.h"
#include "toolkit/async/completer.h"
#include "toolkit/async/main_context.h"
#include "toolkit/plugins/app_dirs.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/rendering/render_effects.h"
#include "toolkit/ui/rendering/render_paragraph.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/tests/source_tree_fonts.h"
#include "ui/catalogue/pages/cover_tile.h"
#include "ui/common/painters/animated_decor_tile.h"
#include "ui/common/painters/decor_waves_painter.h"
#include "ui/common/painters/playback_decorations.h"
#include "ui/shell/frame/shell_playback.h"
#include "ui/shell/frame/tests/shell_fixture.h"

namespace zevo::ui {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

core::Track song(std::string id) {
  core::Track t;
  t.source = "soundcloud";
  t.id = id;
  t.title = "Night Drive";
  t.artist = "Dawn Patrol";
  t.url = "http://127.0.0.1:9/stream/" + id;
  return t;
}

using FakePlayer = shell_fixture::ToldPlayback;

class CoverTileCard : public ::testing::Test {
 public:
  // The program's folders, where pictures of its own may be read from.
  static void SetUpTestSuite() {
    home_ = new zevo::test::TempDir();
    for (const char* var : {"HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
      setenv(var, home_->path().c_str(), 1);
  }
  static inline zevo::test::TempDir* home_ = nullptr;

  void SetUp() override {
    registerSourceTreeFonts();
    i18n::uiLanguage().set("ru");
    env_.clock = &clock_;
    env_.quality = &quality_;
    clock_.configure(quality_.value());
    qualitySub_ = quality_.listen([this] { clock_.configure(quality_.value()); });
  }
  void TearDown() override {
    root_.setView(nullptr);
    installShellPlayback(nullptr);
  }

  void show(kit::ViewPtr v, kit::Size window, kit::Size shot) {
    kit::MediaData media;
    media.size = window;
    media.disableAnimations = stillMedia_;
    shot_ = shot;
    root_.setView(kit::mediaScope(
        media, kit::align(kit::Alignment::topLeft(), kit::sizedBox(shot.width, std::nullopt, v))));
    frames();
  }
  void frames() {
    for (int i = 0; i < 4; ++i) {
      vclock_.advance(1ms);
      kit::drain_main_context();
      render();
    }
  }
  void render() {
    img_ = kit::CairoSurface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(shot_.width), int(shot_.height)));
    kit::CairoContext cr(cairo_create(img_.get()));
    cairo_set_source_rgb(cr.get(), 0.027, 0.027, 0.043);
    cairo_paint(cr.get());
    root_.render(cr.get(), shot_);
  }
  template <class P>
  static const P* find(kit::RenderNode* n) {
    if (auto* c = dynamic_cast<kit::RenderCustomPaint*>(n))
      if (auto* p = dynamic_cast<const P*>(c->painter())) return p;
    for (const auto& child : n->children())
      if (auto* p = find<P>(child.get())) return p;
    return nullptr;
  }
  bool orangeAt(kit::Offset at) {
    cairo_surface_flush(img_.get());
    const std::uint32_t rgb = kit::testing::pixelRgb(img_.get(), int(at.x), int(at.y));
    return ((rgb >> 16) & 0xFF) > 200 && ((rgb >> 8) & 0xFF) > 80 && ((rgb >> 8) & 0xFF) < 130;
  }
  bool haloShown() { return find<PulseRingPainter>(root_.renderRoot()) != nullptr; }
  bool hasText(const std::string& t) {
    for (const auto& s : kit::testing::textsOf(root_))
      if (s == t) return true;
    return false;
  }
  CoverTileOptions card(bool active) {
    CoverTileOptions o;
    o.title = "Night Drive";
    o.subtitle = "Dawn Patrol";
    o.active = active;
    o.onPlay = [] {};
    o.onMore = [] {};
    o.playTooltip = "Слушать";
    o.env = &env_;
    return o;
  }

  kit::VirtualClock vclock_;
  kit::ClockOverride use_{vclock_};
  kit::AnimationClock clock_;
  kit::ValueNotifier<kit::AnimationQuality> quality_{kit::AnimationQuality::reduced};
  bool stillMedia_ = false;  // pictures without their fade
  kit::Subscription qualitySub_;
  DecorTileEnv env_;
  kit::UiRoot root_;
  kit::Size shot_{600, 90};
  kit::CairoSurface img_;
  zevo::test::TempDir tmp_;
};

TEST(CoverTileSizesTest, NarrowBelow560AndWideFromIt) {
  EXPECT_EQ(coverTileSizes(559), (CoverTileSizes{48, 12, 11, 16, 12.5, 42}));
  EXPECT_EQ(coverTileSizes(560), (CoverTileSizes{58, 14, 14, 18.5, 13.5, 46}));
}

// A picture on disk is drawn when named by a file:// address; named by a
// bare path or another scheme it is not, and the icon stands in its place.
TEST_F(CoverTileCard, OnlyLoadableAddressesAreDrawnAsPictures) {
  stillMedia_ = true;
  fs::create_directories(kit::AppDirs::data());
  const fs::path png = kit::AppDirs::data() / "cover.png";
  {
    kit::CairoSurface pic(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 64));
    kit::CairoContext cr(cairo_create(pic.get()));
    cairo_set_source_rgb(cr.get(), 0.9, 0.4, 0.1);
    cairo_paint(cr.get());
    cairo_surface_flush(pic.get());
    ASSERT_EQ(cairo_surface_write_to_png(pic.get(), png.c_str()), CAIRO_STATUS_SUCCESS);
  }
  struct Case {
    std::string artwork;
    bool picture;
  };
  for (const Case& c : {Case{"file://" + png.string(), true}, Case{png.string(), false},
                        Case{"ftp://i/a.jpg", false}, Case{"", false}}) {
    SCOPED_TRACE(c.artwork);
    CoverTileOptions o = card(false);
    o.artwork = c.artwork;
    // No accent work for a test's addresses.
    o.accentOf = [](std::string) -> kit::Task<std::optional<kit::Color>> {
      co_return std::nullopt;
    };
    show(coverTile(o), {1000, 700}, {600, 90});
    if (c.picture) {
      // Decoded off the main thread.
      const auto end = std::chrono::steady_clock::now() + 20s;
      while (hasText("music_note") || !orangeAt({14 + 29, 45})) {
        if (std::chrono::steady_clock::now() > end) break;
        if (kit::drain_main_context() == 0) g_usleep(2000);
        render();
      }
      EXPECT_TRUE(orangeAt({14 + 29, 45}));
    }
    EXPECT_EQ(hasText("music_note"), !c.picture);
  }
}

// A pulse runs while the item plays and animations are on; the quality
// switched off stops it at once and back on resumes it; a card whose item
// stops leaves the clock.
TEST_F(CoverTileCard, TheHaloTicksOnlyWhilePlayingAndAllowed) {
  show(coverTile(card(true)), {1000, 700}, {600, 90});
  EXPECT_TRUE(haloShown());
  EXPECT_TRUE(hasText("pause"));
  EXPECT_TRUE(clock_.timerInterval().has_value());
  quality_.set(kit::AnimationQuality::off);
  frames();
  EXPECT_FALSE(haloShown());
  EXPECT_FALSE(clock_.timerInterval().has_value());
  quality_.set(kit::AnimationQuality::reduced);
  frames();
  EXPECT_TRUE(haloShown());
  EXPECT_TRUE(clock_.timerInterval().has_value());

  show(coverTile(card(false)), {1000, 700}, {600, 90});
  // The backdrop eases out on the clock before it leaves it too.
  for (int i = 0; i < 60; ++i) {
    vclock_.advance(100ms);
    frames();
  }
  EXPECT_FALSE(haloShown());
  EXPECT_TRUE(hasText("play_arrow"));
  EXPECT_FALSE(clock_.timerInterval().has_value());
}

// The first artwork's colour arrives after the second's: the card keeps
// the second. (Addresses the picture loader leaves alone: its process-wide
// cache would keep a timer of this test's clock.)
TEST_F(CoverTileCard, ALateTintOfAReplacedArtworkIsDropped) {
  std::map<std::string, kit::Completer<std::optional<kit::Color>>> asked;
  auto accentOf = [&asked](std::string url) -> kit::Task<std::optional<kit::Color>> {
    kit::Future<std::optional<kit::Color>> f = asked[url].future();
    co_return co_await std::move(f);
  };
  CoverTileOptions o = card(false);
  o.accentOf = accentOf;
  o.artwork = "ftp://i/first.jpg";
  show(coverTile(o), {1000, 700}, {600, 90});
  const kit::Color before = find<DecorWavesPainter>(root_.renderRoot())->inputs().colourA;
  o.artwork = "ftp://i/second.jpg";
  show(coverTile(o), {1000, 700}, {600, 90});
  ASSERT_EQ(asked.size(), 2u);
  const kit::Color red = kit::Color::fromARGB(0xFFFF0000), blue = kit::Color::fromARGB(0xFF0000FF);
  asked["ftp://i/second.jpg"].complete(blue);
  frames();
  asked["ftp://i/first.jpg"].complete(red);
  frames();
  const kit::Color now = find<DecorWavesPainter>(root_.renderRoot())->inputs().colourA;
  EXPECT_EQ(now, kit::Color::lerp(before, blue, 0.28));
}

// Not current: plays the track alone; current and playing: pauses; current
// and paused: resumes. A current track with the same address counts even
// with another id.
TEST_F(CoverTileCard, TheTrackCardsButtonPlaysPausesAndResumes) {
  FakePlayer player;
  installShellPlayback(&player);
  player.current = song("other");
  show(trackCoverTile(song("1")), {1000, 700}, {600, 90});
  // The button's glyph, whichever it shows.
  auto tapPlay = [&] {
    kit::RenderParagraph* glyph = nullptr;
    std::function<void(kit::RenderNode*)> walk = [&](kit::RenderNode* n) {
      if (auto* p = dynamic_cast<kit::RenderParagraph*>(n);
          p && (p->textLayout().text() == "play_arrow" || p->textLayout().text() == "pause"))
        glyph = p;
      for (auto& c : n->children()) walk(c.get());
    };
    walk(root_.renderRoot());
    ASSERT_TRUE(glyph);
    const kit::Rect r = glyph->rectIn(nullptr);
    kit::testing::FakePointer mouse(root_, 1, kit::PointerDeviceKind::mouse);
    mouse.tap({r.left + r.width() / 2, r.top + r.height() / 2});
    vclock_.advance(60ms);
    frames();
  };
  tapPlay();
  ASSERT_EQ(player.calls, (std::vector<std::string>{"queue 1 from 0 1"}));
  core::Track sameUrl = song("1");
  sameUrl.id = "another-id";
  player.set(sameUrl, true);
  frames();
  EXPECT_TRUE(hasText("pause"));
  tapPlay();
  player.set(sameUrl, false);
  frames();
  EXPECT_TRUE(hasText("play_arrow"));
  tapPlay();
  EXPECT_EQ(player.calls, (std::vector<std::string>{"queue 1 from 0 1", "pause", "play"}));
  root_.setView(nullptr);  // before the player goes
}

TEST_F(CoverTileCard, TheCardAtRestAndPlayingWideAndNarrow) {
  struct Shot {
    const char* name;
    double width;
    bool active;
  };
  for (const Shot& s :
       {Shot{"cover_tile_wide", 600, false}, Shot{"cover_tile_wide_playing", 600, true},
        Shot{"cover_tile_narrow", 400, false}}) {
    SCOPED_TRACE(s.name);
    show(coverTile(card(s.active)), {s.width, 700}, {s.width, 100});
    EXPECT_TRUE(zevo::test::matches_golden(
        img_.get(),
        fs::path(ZEVO_SOURCE_DIR) / "ui/catalogue/pages/tests/golden" / (std::string(s.name) + ".png"),
        tmp_.path(), {24, 300, {}}));
  }
}

}  // namespace
}  // namespace zevo::ui
