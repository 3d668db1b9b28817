// What the library page hands the queue when a collection plays, on the
// real core through the real bridge (the test runs beside libzevo_core.so).
#include "ui/library/library_data.h"
#include "ui/library/library_page.h"
#include "ui/library/tests/library_page_fixture.h"

namespace zevo::ui {
namespace {

using namespace library_testing;

// Kept alive by the same owner (not merely pointing at the same list).
template <class A, class B>
bool sameOwner(const std::shared_ptr<A>& a, const std::shared_ptr<B>& b) {
  return !a.owner_before(b) && !b.owner_before(a);
}

// "Играть" and "Перемешать" of a collection hand the queue the collection's
// own list, kept by the list of playlists or of favourites that the library
// reads share (an equal read keeps them), never by the page's whole
// snapshot: a queue playing one playlist holds no other.
TEST_F(LibraryPageOnCore, ACollectionPlaysTheLibrarysOwnListKeptByItsListAlone) {
  RecordingPlayback player;
  installShellPlayback(&player);
  const std::string id = playlistIdOf("Дорога домой");
  ASSERT_FALSE(id.empty());
  show(true, std::nullopt, {1280, 820});
  ASSERT_TRUE(showsText("3 трека · 8 мин"));
  tapText("Играть");
  root_.setView(kit::sizedBox(0, 0));  // a new navigator for the next page
  frame();
  show(false, id, {1280, 820});
  ASSERT_TRUE(showsText("2 трека · 1 ч 3 мин"));
  tapText("Играть");
  tapText("Перемешать");
  installShellPlayback(nullptr);

  ASSERT_EQ(player.shared.size(), 3u);
  const auto& snapshot = libraryCache().snapshot();
  const core::Playlist* playlist = snapshot->playlistById(id);
  ASSERT_NE(playlist, nullptr);
  EXPECT_TRUE(sameOwner(player.shared[0], snapshot->favourites.pointer()));
  EXPECT_EQ(player.shared[1].get(), &playlist->tracks);
  EXPECT_EQ(player.shared[2], player.shared[1]);
  EXPECT_TRUE(sameOwner(player.shared[1], snapshot->playlists.pointer()));
  EXPECT_EQ(player.shuffled, 1);
}

}  // namespace
}  // namespace zevo::ui
