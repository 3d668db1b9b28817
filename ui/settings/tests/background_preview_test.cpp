// The background row's pieces: which layers the preview draws for each mode
// and flag, the cover candidates (favourites first, one per artwork, at
// most 16), the chooser's selection and taps; goldens of the preview's
// modes and of the chooser.
#include "ui/settings/background_preview.h"

#include <glib.h>
#include <gtest/gtest.h>

#include "toolkit/ui/widgets/views.h"
#include "ui/player_screens/tests/screen_harness.h"
#include "ui/settings/tests/settings_golden.h"

namespace zevo::ui {
namespace {

// Opaque violet accent passed to each preview here. Its low 24 bits, 8B6CFF, return in the
// expected tints wherever a theme has no colour of its own.
constexpr std::uint32_t kAccent = 0xFF8B6CFF;

// Builds a track whose artwork may be none, an empty string or an address, because the candidate
// rules must tell these apart. The id also goes into the title, so "f1" becomes "Track f1".
core::Track track(std::string id, std::optional<std::string> art) {
  core::Track t;
  t.source = "soundcloud";
  t.id = id;
  t.title = "Track " + id;
  t.artwork = std::move(art);
  return t;
}

// Fills the four fields the preview depends on and leaves the rest of the theme at its defaults.
ProfileTheme th(ProfileThemeMode mode, std::optional<std::uint32_t> colour,
                std::optional<std::string> art, bool vivid) {
  ProfileTheme t;
  t.mode = mode;
  t.color = colour;
  t.artworkUrl = std::move(art);
  t.vivid = vivid;
  return t;
}

TEST(BackgroundPreview, LayersFollowTheModeAndTheVividFlag) {
  using M = ProfileThemeMode;
  // One row holds the theme and the layers expected from it. tintColor is 0xAARRGGBB, and its
  // alpha carries the tint's strength.
  struct Case {
    std::string name;
    ProfileTheme theme;
    bool cover, tint, glow, vivid;
    std::uint32_t tintColor;
  };
  const std::string art = "https://img.example/a.jpg";
  const std::nullopt_t none = std::nullopt;
  std::vector<Case> cases;
  // Off wins over everything else: this theme has a colour, an artwork and the vivid flag, yet no
  // layer is drawn and even the resulting vivid flag is false. The last 0 is a filler, since the
  // tint colour is compared only where a tint is expected.
  cases.push_back({"off stays plain even when vivid", th(M::off, 0xFF2EC4B6u, art, true), false,
                   false, false, false, 0});
  cases.push_back(
      {"colour", th(M::color, 0xFF2EC4B6u, none, false), false, true, false, false, 0x572EC4B6u});
  // Vivid keeps the colour and raises the tint's alpha from 0x57 to 0xC7, about 34% to 78%, and it
  // adds the second glow.
  cases.push_back({"vivid colour", th(M::color, 0xFF2EC4B6u, none, true), false, true, true, true,
                   0xC72EC4B6u});
  cases.push_back({"colour without one takes the accent", th(M::color, none, none, false), false,
                   true, false, false, 0x578B6CFFu});
  // The artwork modes tint more weakly than the colour mode, so the cover stays visible: alpha
  // 0x47 when plain and 0xA3 when vivid, against 0x57 and 0xC7. The hue is the accent's, as the
  // theme has no colour.
  cases.push_back(
      {"pinned", th(M::pinned, none, art, false), true, true, false, false, 0x478B6CFFu});
  cases.push_back(
      {"vivid track", th(M::track, none, art, true), true, true, true, true, 0xA38B6CFFu});
  // An empty artwork string counts as no artwork, so there is no cover layer. The alpha remains
  // 0x47 because it follows the mode, not whether a cover is drawn.
  cases.push_back({"track without artwork", th(M::track, none, std::string(), false), false, true,
                   false, false, 0x478B6CFFu});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BackgroundPreviewLayers l = backgroundPreviewLayers(c.theme, kAccent, true);
    EXPECT_EQ(l.cover, c.cover);
    EXPECT_EQ(l.tint, c.tint);
    EXPECT_EQ(l.secondGlow, c.glow);
    EXPECT_EQ(l.vivid, c.vivid);
    if (c.tint) {
      EXPECT_EQ(l.tintColor, c.tintColor);
    }
  }
  // The same pinned theme gives a cover in the table above, where the third argument is true. Only
  // that argument differs here, so it alone can hold the cover back.
  EXPECT_FALSE(backgroundPreviewLayers(th(M::pinned, none, art, false), kAccent, false).cover)
      << "no cover under a test binding";
}

// f2 and f5 drop out for having no usable artwork, f4 repeats f1's address and h1 repeats f3's.
// That leaves f1, f3 and h2, so 13 places of the 16 remain for x0 to x12, and x13 to x19 are cut.
TEST(CoverChooser, CandidatesComeFromTheFavouritesFirstOncePerArtwork) {
  std::vector<core::Track> favourites{track("f1", "https://a/1"), track("f2", std::nullopt),
                                      track("f3", "https://a/2"), track("f4", "https://a/1"),
                                      track("f5", "")};
  std::vector<core::Track> history{track("h1", "https://a/2"), track("h2", "https://a/3")};
  for (int i = 0; i < 20; ++i)
    history.push_back(track("x" + std::to_string(i), "https://b/" + std::to_string(i)));
  const auto got = coverCandidates(favourites, history);
  ASSERT_EQ(got.size(), 16u);
  EXPECT_EQ(got[0].id, "f1");
  EXPECT_EQ(got[1].id, "f3");
  EXPECT_EQ(got[2].id, "h2");
  EXPECT_EQ(got[3].id, "x0");
  EXPECT_EQ(got[15].id, "x12");
  EXPECT_TRUE(coverCandidates({}, {}).empty());
}

class BackgroundViewsTest : public ::testing::Test {
 protected:
  // Runs whatever the default GLib context has ready, without blocking, and then pumps a frame. It
  // takes three rounds because a frame can queue work whose result shows only in a later one.
  void settle() {
    for (int i = 0; i < 3; ++i) {
      while (g_main_context_iteration(nullptr, FALSE)) {
      }
      h.pump();
    }
  }
  test::ScreenHarness h;
};

// No mode here has an artwork address, so the goldens depend on no image load. The track golden
// therefore shows the tint without a cover.
TEST_F(BackgroundViewsTest, ThePreviewInEachMode) {
  using M = ProfileThemeMode;
  const std::vector<std::pair<std::string, ProfileTheme>> modes{
      {"background_preview_off", th(M::off, std::nullopt, std::nullopt, true)},
      {"background_preview_color", th(M::color, 0xFF2EC4B6u, std::nullopt, false)},
      {"background_preview_color_vivid", th(M::color, 0xFF2EC4B6u, std::nullopt, true)},
      {"background_preview_track", th(M::track, std::nullopt, std::nullopt, false)},
  };
  for (const auto& [name, theme] : modes) {
    SCOPED_TRACE(name);
    // An empty box replaces the previous preview and gets a frame of its own, so each mode is
    // built anew instead of updating the one before it.
    h.root.setView(kit::sizedBox(0.0, 0.0));
    h.pump();
    // The 400 wide surface less 20 of padding on both sides leaves exactly the preview's 360. The
    // alignment lets the preview take its own height instead of being stretched to fill the
    // surface.
    h.show(kit::padding(
               20, kit::align(kit::Alignment::topLeft(),
                              kit::sizedBox(360, std::nullopt, backgroundPreview(theme, kAccent)))),
           {400, 152});
    settle();
    EXPECT_TRUE(test::settingsGolden(h, name));
  }
}

TEST_F(BackgroundViewsTest, TheChooserRingsTheSelectedCoverAndHandsATapOn) {
  std::vector<std::string> picked;
  // Shows a fresh chooser for each set of candidates, clearing the old one first. Taps from any of
  // them land in the same picked list.
  auto show = [&](std::vector<core::Track> candidates, std::optional<std::string> selected) {
    h.root.setView(kit::sizedBox(0.0, 0.0));
    h.pump();
    h.show(kit::padding(20, coverChooser(std::move(candidates), std::move(selected),
                                         [&](const std::string& art) { picked.push_back(art); })),
           {500, 100});
    settle();
  };
  // With no candidates the chooser explains how to get some instead of showing an empty strip.
  show({}, std::nullopt);
  EXPECT_TRUE(h.shows("Добавьте треки в избранное или послушайте музыку, чтобы выбрать обложку"));
  // Covers that fail to load leave their tiles' fill: the ring alone marks the choice.
  std::vector<core::Track> three{track("1", "file:///nowhere/1.jpg"),
                                 track("2", "file:///nowhere/2.jpg"),
                                 track("3", "file:///nowhere/3.jpg")};
  // The selection is given as an artwork address, not a track id, so this rings the second tile.
  show(three, std::string("file:///nowhere/2.jpg"));
  EXPECT_TRUE(test::settingsGolden(h, "cover_chooser_selected"));
  show(three, std::string("file:///elsewhere.jpg"));
  EXPECT_TRUE(test::settingsGolden(h, "cover_chooser_none"))
      << "an address of no candidate selects nothing";
  // Tile keys count from 0, so cover_choice_2 is the third cover. Comparing the whole list also
  // proves that one tap reports once, and that the callback receives the artwork's address.
  h.tapKey(kit::Key("cover_choice_2"));
  EXPECT_EQ(picked, (std::vector<std::string>{"file:///nowhere/3.jpg"}));
}

}  // namespace
}  // namespace zevo::ui
