// Deck directory and files, content extensions, range headers, locations.

#include "core/src/win_audio_imp/deck_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>

#include "core/src/win_audio_imp/track_location.h"
#include "tests/support/temp_dir.h"

namespace zevo::core::audio {
namespace {

using test::EnvGuard;
using test::TempDir;

TEST(DeckDir, NamedAfterTheUserInsideTheTemporaryDirectory) {
  TempDir dir;
  EnvGuard tmp("TMPDIR", dir.path().string()), run("XDG_RUNTIME_DIR", std::nullopt);
  // USER goes before LOGNAME, and characters unfit for the name are dropped, so "dev box" gives
  // "devbox". A USER of which nothing is left, as with "ü", leads to the bare name and not to
  // LOGNAME.
  struct Case {
    std::optional<std::string> user, logname;
    const char* name;
  } cases[] = {
      {"dev box", "x", "zevo-decks-devbox"},
      {std::nullopt, "ci_runner", "zevo-decks-ci_runner"},
      {std::nullopt, std::nullopt, "zevo-decks"},
      {"ü", "ci_runner", "zevo-decks"},
  };
  for (auto& c : cases) {
    EnvGuard u("USER", c.user), l("LOGNAME", c.logname);
    EXPECT_EQ(deck_temp_dir(), dir.path() / c.name);
  }
}

TEST(DeckDir, PrefersAPrivateRuntimeDirectory) {
  TempDir dir;
  auto run = dir / "run";
  std::filesystem::create_directory(run);
  ::chmod(run.c_str(), 0700);
  // The test does not create the "tmp" folder named here, so deck_temp_dir has to work out a path
  // without needing the folder to exist.
  EnvGuard tmp("TMPDIR", (dir / "tmp").string()), r("XDG_RUNTIME_DIR", run.string()),
      u("USER", "me");
  EXPECT_EQ(deck_temp_dir(), run / "zevo-decks-me");
  ::chmod(run.c_str(), 0755);  // shared with others: not used
  // The second call sees the new mode, so the runtime folder's permissions have to be looked at on
  // each call and not remembered from the first.
  EXPECT_EQ(deck_temp_dir(), dir / "tmp" / "zevo-decks-me");
}

TEST(DeckDir, IsCreatedPrivateAndAPlantedLinkIsRefused) {
  TempDir dir;
  auto decks = dir / "zevo-decks-me";
  ASSERT_TRUE(ensure_deck_dir(decks));
  struct stat st {};
  ASSERT_EQ(::lstat(decks.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(ensure_deck_dir(decks));  // again: fine
  auto elsewhere = dir / "elsewhere";
  std::filesystem::create_directory(elsewhere);
  auto planted = dir / "zevo-decks-other";
  std::filesystem::create_directory_symlink(elsewhere, planted);
  // The link leads to an existing folder and is still refused; following it would put deck files
  // in a place someone else picked.
  EXPECT_FALSE(ensure_deck_dir(planted));
  // A deck file name that is a link is never opened through it.
  auto target = dir / "victim";
  test::write_file(target, "keep");
  std::filesystem::create_symlink(target, decks / "deck_0_1.part");
  // The call succeeds although the name is taken by a link: the link is replaced by a new regular
  // file, and the checks below show the old target untouched.
  auto fd = create_private_file(decks / "deck_0_1.part");
  ASSERT_TRUE(fd);
  ::close(*fd);
  EXPECT_EQ(test::read_file(target), "keep");
  ASSERT_EQ(::lstat((decks / "deck_0_1.part").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Generation 1 of deck 0 is kept whatever its extension. "deck_0_12.mp3" begins with the same text
// as "deck_0_1" and must still go, so the generation is compared as a whole number and not as a
// prefix.
TEST(DeckFiles, PurgeKeepsOnlyTheNamedGenerationOfThatDeck) {
  TempDir dir;
  for (auto n : {"deck_0_1.part", "deck_0_1.mp3", "deck_0_12.mp3", "deck_1_3.aac", "other.txt"})
    test::write_file(dir / n, "x");
  purge_deck_files(dir.path(), 0, 1);
  std::set<std::string> left;
  for (auto& e : std::filesystem::directory_iterator(dir.path())) left.insert(e.path().filename());
  EXPECT_EQ(left,
            (std::set<std::string>{"deck_0_1.part", "deck_0_1.mp3", "deck_1_3.aac", "other.txt"}));
  // Without a generation to keep, each file of the deck goes.
  purge_deck_files(dir.path(), 1, std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(dir / "deck_1_3.aac"));
  // A folder that does not exist is no error; an exception here would fail the test.
  purge_deck_files(dir / "missing", 0, std::nullopt);
}

TEST(DeckFiles, ExtensionFromContentThenMediaType) {
  // Takes the bytes as a std::string, which carries its own length. A plain literal ends at its
  // first zero byte, so the samples with zeros inside pass an explicit length of 12.
  auto ext = [](std::string bytes, std::string type) {
    return std::string(extension_for_content(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
        type));
  };
  // The content wins over the media type when the two disagree.
  EXPECT_EQ(ext("\xFF\xF1", "audio/mpeg"), "aac");
  EXPECT_EQ(ext("ID3\x04", "audio/mp4"), "mp3");
  // An ID3 tag can stand before MP3 or AAC data, so here the media type decides: audio/aac gives
  // "aac", while the audio/mp4 above does not stop "mp3".
  EXPECT_EQ(ext("ID3\x04", "audio/aac"), "aac");
  // Parameters after the semicolon are cut off before the type is compared.
  EXPECT_EQ(ext("zzzz", "audio/vorbis; rate=44100"), "ogg");
  // With neither content nor type to go by, the answer falls back to "m4a".
  EXPECT_EQ(ext("", ""), "m4a");
  // The literal is split after \x20 because a hex escape takes in all hex digits that follow, and
  // the "f" of "ftyp" is one.
  EXPECT_EQ(ext(std::string("\0\0\0\x20"
                            "ftypM4A ",
                            12),
                ""),
            "m4a");
  EXPECT_EQ(ext("fLaC", ""), "flac");
  EXPECT_EQ(ext("OggS", ""), "ogg");
  EXPECT_EQ(ext(std::string("RIFF\0\0\0\0WAVE", 12), ""), "wav");
  EXPECT_EQ(ext("\x1A\x45\xDF\xA3", ""), "webm");
  EXPECT_EQ(ext("\xFF\xFB\x90", ""), "mp3");
  EXPECT_EQ(ext("....", " audio/flac "), "flac");
  EXPECT_EQ(ext("....", "Audio/MPEG"), "m4a");  // letter case is compared as given
  EXPECT_EQ(ext("....", "audio/webm"), "webm");
  EXPECT_EQ(ext("....", "audio/x-wav"), "wav");
}

TEST(Locations, FileUrlsBecomePaths) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"file:///home/u/a.mp3", "/home/u/a.mp3"},
      {"file://localhost/home/u/a.mp3", "/home/u/a.mp3"},
      {"file://home/u/a.mp3", "/home/u/a.mp3"},
      {"file:/home/u/a.mp3", "/home/u/a.mp3"},
      {"File:///home/u/a%20b.mp3", "/home/u/a b.mp3"},
      {"file:///C:/Music/a.flac", "C:/Music/a.flac"},
      {"file://server/share/a.mp3", "/server/share/a.mp3"},
      {"file:///a%2", "/a%2"},
      {"file:///a%41", "/aA"},
      {"file:///a%zz", "/a%zz"},
      {"file:///%FF", "/\xEF\xBF\xBD"},
      {"file://localhost/C:/a.mp3", "C:/a.mp3"},
      {"file:////x", "/x"},
      {"ftp://host/x", "ftp://host/x"},
      {"/plain/path.mp3", "/plain/path.mp3"},
  };
  for (auto& c : cases) EXPECT_EQ(location_to_path(c.in), c.out) << c.in;
  EXPECT_TRUE(is_remote_location("HTTPS://host/x"));
  EXPECT_TRUE(is_remote_location("Http://host/x"));
  EXPECT_FALSE(is_remote_location("ftp://host/x"));
}

}  // namespace
}  // namespace zevo::core::audio
