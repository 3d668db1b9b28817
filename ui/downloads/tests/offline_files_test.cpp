// The files of downloads: the index that survives a bad member or a
// corrupt file, the serialised changes, the Music-folder copies that never
// touch a user's file, the re-download that keeps a good file, and the
// merged downloads list.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"
#include "ui/downloads/music_folder.h"
#include "ui/downloads/tests/store_fixture.h"

namespace zevo::ui {
namespace {

namespace fs = std::filesystem;
using testing::remote;
using testing::StoreFixture;
using zevo::test::read_file;
using zevo::test::write_file;

using OfflineFiles = StoreFixture;

TEST_F(OfflineFiles, ABadMemberIsSkippedAlone) {
  fs::create_directories(offlineFolder());
  write_file(
      offlineFolder() / "_index.json",
      R"({"soundcloud:1":{"source":"soundcloud","id":"1","title":"One","artist":"A","savedAt":5},)"
      R"("soundcloud:2":{"source":"soundcloud","id":"2","title":7},"x":3,)"
      R"("soundcloud:3":{"source":"soundcloud","id":"3","title":"Three","durationSec":61.5}})");
  const auto index = readOfflineIndex();
  ASSERT_EQ(index.size(), 2u);
  EXPECT_EQ(index[0].first, "soundcloud:1");
  EXPECT_EQ(index[0].second.savedAt, 5);
  EXPECT_EQ(index[1].second.durationSec, 61.5);
  // The next change keeps both good entries.
  run(addTracksToOfflineIndex({remote("4")}));
  EXPECT_EQ(readOfflineIndex().size(), 3u);
}

TEST_F(OfflineFiles, ACorruptIndexIsKeptAsideAndNeverOverwritten) {
  fs::create_directories(offlineFolder());
  write_file(offlineFolder() / "_index.json", "{\"soundcloud:1\": {\"title\": \"half");
  EXPECT_TRUE(readOfflineIndex().empty());
  EXPECT_EQ(read_file(offlineFolder() / "_index.json.bad"),
            "{\"soundcloud:1\": {\"title\": \"half");
  run(addTracksToOfflineIndex({remote("1")}));
  EXPECT_EQ(readOfflineIndex().size(), 1u);
  // A second corrupt file does not replace the first one kept.
  write_file(offlineFolder() / "_index.json", "[]");
  EXPECT_TRUE(readOfflineIndex().empty());
  EXPECT_EQ(read_file(offlineFolder() / "_index.json.bad"),
            "{\"soundcloud:1\": {\"title\": \"half");
  EXPECT_EQ(read_file(offlineFolder() / "_index.json.bad2"), "[]");
}

TEST_F(OfflineFiles, ChangesThatEndTogetherKeepBothEntries) {
  auto a = kit::start(addTracksToOfflineIndex({remote("1")}));
  auto b = kit::start(addTracksToOfflineIndex({remote("2")}));
  auto c = kit::start(addTracksToOfflineIndex({remote("3", "Скачанный трек")}));
  settle();
  ASSERT_TRUE(a.ready() && b.ready() && c.ready());
  const auto index = readOfflineIndex();
  ASSERT_EQ(index.size(), 2u);
  EXPECT_EQ(index[0].first, "soundcloud:1");
  EXPECT_EQ(index[1].first, "soundcloud:2");
}

TEST_F(OfflineFiles, ACopyNeverTakesTheNameOfAnotherFile) {
  writeAudio("soundcloud", "1", "ID3 one");
  fs::create_directories(musicDir());
  write_file(musicDir() / "Artist - Song.mp3", "the user's own file");
  EXPECT_TRUE(run(exportToMusicFolder(remote("1", "Song"))));
  EXPECT_EQ(read_file(musicDir() / "Artist - Song (2).mp3"), "ID3 one");
  EXPECT_EQ(read_file(musicDir() / "Artist - Song.mp3"), "the user's own file");
  // Exporting again replaces our own copy, under the name it recorded.
  writeAudio("soundcloud", "1", "ID3 two");
  EXPECT_TRUE(run(exportToMusicFolder(remote("1", "Song"))));
  EXPECT_EQ(read_file(musicDir() / "Artist - Song (2).mp3"), "ID3 two");
  EXPECT_FALSE(fs::exists(musicDir() / "Artist - Song (3).mp3"));
  // skipExisting leaves a recorded copy alone.
  writeAudio("soundcloud", "1", "ID3 three");
  EXPECT_TRUE(run(exportToMusicFolder(remote("1", "Song"), true)));
  EXPECT_EQ(read_file(musicDir() / "Artist - Song (2).mp3"), "ID3 two");
  // No file, no copy; a local track never.
  EXPECT_FALSE(run(exportToMusicFolder(remote("9"))));
  core::Track local = remote("/a.mp3");
  local.source = "local";
  EXPECT_FALSE(run(exportToMusicFolder(local)));
}

TEST_F(OfflineFiles, TheUsersFileSurvivesBothDeletes) {
  fs::create_directories(musicDir());
  write_file(musicDir() / "Artist - Song 1.mp3", "the user's own file");
  write_file(musicDir() / "notes.txt", "mine");
  run(store->downloadCollection(ActionScope::root(), "A", "A", {remote("1"), remote("2")}));
  ASSERT_TRUE(waitFor([&] { return recordedMusicFiles().size() == 2; }));
  EXPECT_TRUE(fs::exists(musicDir() / "Artist - Song 1 (2).mp3"));
  EXPECT_TRUE(fs::exists(musicDir() / "Artist - Song 2.mp3"));
  // One download deleted: its copy goes, the user's file of its name stays.
  run(store->removeDownloads({remote("1")}));
  EXPECT_FALSE(fs::exists(musicDir() / "Artist - Song 1 (2).mp3"));
  EXPECT_EQ(read_file(musicDir() / "Artist - Song 1.mp3"), "the user's own file");
  // Everything cleared: only the recorded copies go.
  clearMusicFolder(recordedMusicFiles());
  EXPECT_FALSE(fs::exists(musicDir() / "Artist - Song 2.mp3"));
  EXPECT_TRUE(fs::exists(musicDir() / "Artist - Song 1.mp3"));
  EXPECT_TRUE(fs::exists(musicDir() / "notes.txt"));
}

TEST_F(OfflineFiles, AFailedRedownloadStillPlaysTheOldFile) {
  run(store->downloadCollection(ActionScope::root(), "A", "A", {remote("1"), remote("2")}));
  ASSERT_TRUE(waitFor([&] { return recordedMusicFiles().size() == 2; }));
  failing = {"1"};
  messages.clear();
  run(store->redownloadAll(ActionScope::root()));
  ASSERT_TRUE(offlineAudioFile("soundcloud", "1"));
  EXPECT_EQ(read_file(*offlineAudioFile("soundcloud", "1")), "ID3 downloaded 1");
  EXPECT_EQ(downloads["2"], 2);
  EXPECT_EQ(messages, (std::vector<std::string>{"Перекачиваю треки (2)…", "Перекачано 1 из 2"}));
  for (const auto& e : fs::directory_iterator(offlineFolder()))
    EXPECT_FALSE(e.path().string().ends_with(".keep")) << e.path();
}

TEST_F(OfflineFiles, RedownloadAllWithNothingStartsNoJob) {
  run(store->redownloadAll(ActionScope::root()));
  EXPECT_EQ(messages, (std::vector<std::string>{"Нет скачанных треков"}));
  EXPECT_TRUE(jobs.empty());
}

TEST_F(OfflineFiles, TheListMergesTheListingWithTheFolder) {
  // In the listing with a placeholder, repaired from the folder's index.
  listing["soundcloud:1"] = remote("1", "Скачанный трек", "soundcloud");
  writeAudio("soundcloud", "1", "ID3");
  run(addTracksToOfflineIndex({remote("1", "Real One")}));
  // A listing line with too few fields is skipped; its file still lists.
  writeAudio("youtube", "v2", "ID3");
  run(addTracksToOfflineIndex({core::Track{"youtube", "v2", "Two", "B", std::nullopt, 0, ""}}));
  // A file of 0 bytes is not a download.
  writeAudio("soundcloud", "empty", "");
  // A placeholder nothing can repair.
  writeAudio("soundcloud", "3", "ID3");
  const auto list = run(store->listDownloads());
  waitFor([&] { return listing.contains("youtube:v2"); });
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].title, "Real One");
  EXPECT_EQ(list[0].artist, "Artist");
  std::set<std::string> titles{list[1].title, list[2].title};
  EXPECT_EQ(titles, (std::set<std::string>{"Two", "Скачанный трек"}));
  settle();
  // The repaired and the file-only tracks are registered in the listing.
  EXPECT_EQ(listing["soundcloud:1"].title, "Real One");
  EXPECT_EQ(listing["youtube:v2"].title, "Two");
  EXPECT_FALSE(listing.contains("soundcloud:3"));
}

// The repair asks the SoundCloud site's oEmbed on a loopback server: a
// good answer names the placeholder; an error, an answer over 256 KiB, one
// that is not JSON or nests deeper than 8 levels changes nothing.
TEST_F(OfflineFiles, TheRepairReadsOembedAndIgnoresBadAnswers) {
  const std::string good = R"({"author_name":"Neon Rider","title":"Night Drive by Neon Rider",)"
                           R"("thumbnail_url":"https://i1.sndcdn.com/artworks-1-large.jpg"})";
  std::string deep = R"({"title":"Deep","author_name":"A","x":)";
  for (int i = 0; i < 10; ++i) deep += "[";
  for (int i = 0; i < 10; ++i) deep += "]";
  deep += "}";
  const std::string huge =
      R"({"title":"Huge","author_name":"A","pad":")" + std::string(300 * 1024, 'x') + R"("})";
  struct Case {
    const char* name;
    zevo::test::Reply reply;
    std::string title, artist, artwork;
  };
  const std::vector<Case> cases = {
      {"a good answer", zevo::test::Reply::json(good), "Night Drive", "Neon Rider",
       "https://i1.sndcdn.com/artworks-1-t500x500.jpg"},
      {"a server error", zevo::test::Reply::json(good, 500), "", "", ""},
      {"over 256 KiB", zevo::test::Reply::json(huge), "", "", ""},
      {"not JSON", zevo::test::Reply::text(200, "<html>", "text/html"), "", "", ""},
      {"nested too deep", zevo::test::Reply::json(deep), "", "", ""},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    zevo::test::TestServer server;
    server.route("GET", "/oembed", c.reply);
    zevo::test::EnvGuard site("ZEVO_SC_SITE_URL", server.base_url());
    store->fetchOembed = nullptr;
    core::Track t = remote("https://soundcloud.com/neon-rider/night-" + std::to_string(++n),
                           "Скачанный трек", "soundcloud");
    t.artwork = std::nullopt;
    listing.erase(t.key());
    run(store->recoverMetadata({t}));
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].query_param("url"), t.id);
    if (c.title.empty()) {
      EXPECT_FALSE(listing.contains(t.key()));
      continue;
    }
    ASSERT_TRUE(listing.contains(t.key()));
    EXPECT_EQ(listing[t.key()].title, c.title);
    EXPECT_EQ(listing[t.key()].artist, c.artist);
    EXPECT_EQ(listing[t.key()].artwork.value_or(""), c.artwork);
  }
}

// SoundCloud's oEmbed title ends in " by " and the author, in any case; the
// repair cuts it where it begins in the title, also when lower-casing
// changes the length of the letters in bytes.
TEST_F(OfflineFiles, TheRepairCutsTheAuthorTailWhereItBegins) {
  struct Case {
    const char* title;
    const char* author;
    const char* expected;
  } cases[] = {
      {"Night Drive by Neon Rider", "Neon Rider", "Night Drive"},
      {"Night Drive BY NEON RIDER", "Neon Rider", "Night Drive"},
      {"Песня by Артист", "АРТИСТ", "Песня"},
      // "Ⱥ" takes two bytes and its lower case "ⱥ" three.
      {"Песня by Ⱥrtist", "ⱥrtist", "Песня"},
      {"Песня by ⱥⱥ", "ȺȺ", "Песня"},
      // "İ" lower-cases to "i" and a combining dot above.
      {"Şarkı by İİ", "i\u0307i\u0307", "Şarkı"},
      {"Şarkı by i\u0307lhan", "İlhan", "Şarkı"},
      {"Stand by Me", "Ben E. King", "Stand by Me"},
      {"by Neon Rider", "Neon Rider", "by Neon Rider"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const std::string answer =
        nlohmann::json{{"title", c.title},
                       {"author_name", c.author},
                       {"thumbnail_url", "https://i1.sndcdn.com/artworks-1-large.jpg"}}
            .dump();
    store->fetchOembed = [answer](std::string) -> kit::Task<std::optional<std::string>> {
      co_return answer;
    };
    core::Track t =
        remote("https://soundcloud.com/a/t-" + std::to_string(++n), "Скачанный трек", "soundcloud");
    t.artwork = std::nullopt;
    run(store->recoverMetadata({t}));
    ASSERT_TRUE(listing.contains(t.key()));
    EXPECT_EQ(listing[t.key()].title, c.expected);
    EXPECT_EQ(listing[t.key()].artist, c.author);
  }
}

}  // namespace
}  // namespace zevo::ui
