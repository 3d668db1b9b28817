// A playlist whose document runs past a megabyte: the pass reads, compares
// and frees such texts off the main loop, and does with them what it does
// with short ones, also for a change that leaves the length as it was:
// nothing while both sides are in step, a push when only this side
// changed, the service's copy taken when only that side did.
#include <vector>

#include "ui/service/sync/tests/sync_fixture.h"

namespace zevo::ui::testing {
namespace {

// One letter of the text changed in place (the length stays).
std::string withLetterAt(std::string text, const std::string& after, char letter) {
  const auto at = text.find(after);
  if (at != std::string::npos) text[at + after.size()] = letter;
  return text;
}

TEST_F(SyncTest, ALongPlaylistDocumentIsKeptInStepLikeAShortOne) {
  restoreAs("tok-7", 7);
  std::vector<native::TrackInput> tracks;
  for (int i = 0; i < 30000; ++i) {
    std::string id = std::to_string(i);
    tracks.push_back(track("vid" + std::string(6 - id.size(), '0') + id));
  }
  const auto list = run(native::createPlaylist("Long"));
  run(native::savePlaylistTracks(list.id, std::move(tracks)));
  pass();
  auto pushed = data_.doc(7, "playlists");
  ASSERT_TRUE(pushed);
  ASSERT_GE(pushed->value.size(), std::size_t{1} << 20);
  EXPECT_EQ(pushed->value, exportDoc("playlists"));

  fake_.clear_log();
  pass();
  EXPECT_TRUE(fake_.requests_to("PUT", "/api/sync/playlists").empty()) << "pushed while in step";

  // Changed here: "Title vid012345" becomes "Title vid01234X".
  const std::string mine = withLetterAt(pushed->value, "Title vid01234", 'X');
  ASSERT_EQ(mine.size(), pushed->value.size());
  ASSERT_NE(mine, pushed->value);
  importDoc("playlists", mine);
  ASSERT_EQ(exportDoc("playlists"), mine);
  fake_.clear_log();
  pass();
  ASSERT_EQ(fake_.requests_to("PUT", "/api/sync/playlists").size(), 1u);
  EXPECT_EQ(data_.doc(7, "playlists")->value, mine);
  fake_.clear_log();
  pass();
  EXPECT_TRUE(fake_.requests_to("PUT", "/api/sync/playlists").empty()) << "pushed twice";

  // Changed on the service: the same title becomes "Title vid01234Y".
  const std::string theirs = withLetterAt(mine, "Title vid01234", 'Y');
  data_.set_doc(7, "playlists", theirs);
  fake_.clear_log();
  pass();
  EXPECT_TRUE(fake_.requests_to("PUT", "/api/sync/playlists").empty());
  EXPECT_EQ(exportDoc("playlists"), theirs);
  EXPECT_EQ(key("sync_base_playlists"), theirs);
  EXPECT_EQ(key("sync_rev_playlists"), std::to_string(data_.doc(7, "playlists")->rev));
}

}  // namespace
}  // namespace zevo::ui::testing
