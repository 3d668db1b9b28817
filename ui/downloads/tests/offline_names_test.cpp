// The names of downloads on disk: the copy's name and its reading back, the
// container test, the offline key against the core's own naming, and the
// user text of a failed lookup.
#include "ui/downloads/offline_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/base/i18n/translate.h"

namespace zevo::ui {
namespace {

// Cases fill these five strings by position, in the argument order of musicFileName with the
// expected name last. Reordering the members would still compile and silently swap values.
struct NameCase {
  std::string artist, ext, id, title, want;
};

// The base is cut to 110 units and trimmed after the cut: 108 letters plus ". .x" keep ". " at the
// limit, which then goes, leaving 108. Reserved device names gain "_track", while COM10 and LPT0
// pass unchanged.
TEST(MusicFileName, CleansJoinsAndCutsTheBase) {
  const std::string t150(150, 'a');
  const std::vector<NameCase> cases = {
      {" AC/DC ", "M4A!", "1", "Back: in Black?", "AC DC - Back in Black.m4a"},
      {"", "", "abc", "", "abc.m4a"},
      {"", "mp3", "1", "con", "con_track.mp3"},
      {"", "mp3", "1", "COM1", "COM1_track.mp3"},
      {"", "mp3", "1", "COM10", "COM10.mp3"},
      {"", "mp3", "1", "LPT0", "LPT0.mp3"},
      {"", "m4a", "1", t150, std::string(110, 'a') + ".m4a"},
      {"", "m4a", "1", std::string(108, 'a') + ". .x", std::string(108, 'a') + ".m4a"},
      {"", "m4a", "1", "...wrapped...", "wrapped.m4a"},
      {"Artist", "m4a", "1", "", "Artist.m4a"},
      {"", "ogg", "1", "Title", "Title.ogg"},
      {"A\tB", "flac", "1", "x\ny", "A B - x y.flac"},
      // The id fallback is outside text as well: it never names a path.
      {"", "m4a", "../x", "", "x.m4a"},
      {"", "m4a", "/", "", "track.m4a"},
      {"", "m4a", "..", "", "track.m4a"},
      {"", "m4a", "../../etc/passwd", "", "etc passwd.m4a"},
      {"", "m4a", "???", "", "track.m4a"},
      {"...", "m4a", "7", "?", "-.m4a"},
      {"", "m4a", "...", "?", "track.m4a"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(musicFileName(c.artist, c.ext, c.id, c.title), c.want)
        << c.artist << "|" << c.title << "|" << c.id;
  }
}

// Sixty emoji make 120 UTF-16 units; the limit of 110 leaves 55 of them at four bytes each, plus
// four bytes for ".m4a", so 224 bytes.
TEST(MusicFileName, CountsUtf16UnitsAndNeverSplitsACharacter) {
  std::string emoji;
  for (int i = 0; i < 60; ++i) emoji += "\xF0\x9F\x8E\xB5";  // 2 units each
  const std::string name = musicFileName("", "m4a", "1", emoji);
  EXPECT_EQ(name.size(), 55u * 4 + 4);
}

// The name splits at " - " only with text on both sides, and the "youtube - downloaded track"
// placeholder stays whole even then. No value means nothing usable was read; an empty artist means
// only a title was.
TEST(ParseMusicFileName, ReadsArtistAndTitleBack) {
  using P = std::optional<std::pair<std::string, std::string>>;
  struct Case {
    std::string name;
    P want;
  };
  const std::vector<Case> cases = {
      {"Artist - Title.m4a", P({"Artist", "Title"})},
      {"Artist - .m4a", P({"", "Artist -"})},
      {".hidden.mp3", P({"", ".hidden"})},
      {"Скачанный трек.m4a", std::nullopt},
      {"youtube - downloaded track.mp3", P({"", "youtube - downloaded track"})},
      {"  A  -  B  .ogg", P({"A", "B"})},
      {" - Title.m4a", P({"", "- Title"})},
      {".m4a", P({"", ".m4a"})},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parseMusicFileName(c.name), c.want) << c.name;
}

// An MPEG frame starts with eleven set bits, so 0xFF 0xFB is mp3 while 0xFF 0x1B is not. Unknown
// or empty input falls back to m4a.
TEST(SniffAudioExtension, GoesByTheFirstBytes) {
  struct Case {
    std::vector<std::uint8_t> head;
    std::string want;
  };
  auto b = [](std::string s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
  const std::vector<Case> cases = {
      {b("\0\0\0\x20"
         "ftypM4A "),
       "m4a"},
      {b("ID3\x04"), "mp3"},
      {{0xFF, 0xFB, 0x90}, "mp3"},
      {{0xFF, 0x1B}, "m4a"},
      {b("OggS\0"), "ogg"},
      {b("fLaC"), "flac"},
      {{0x1A, 0x45, 0xDF, 0xA3}, "webm"},
      {b("RIFF\0\0"), "wav"},
      {b("ftyp"), "m4a"},
      {{}, "m4a"},
      {b("\0\0\0\0ftyp"), "m4a"},
      {b("junk data here"), "m4a"},
  };
  for (const auto& c : cases) EXPECT_EQ(sniffAudioExtension(c.head), c.want);
}

TEST(OfflineFileKey, IsHexOfTheTrackKeyAndDecodesBack) {
  // The digits spell "youtube:ab", with 3a as the colon between source and id.
  EXPECT_EQ(offlineFileKey("youtube", "ab"), "796f75747562653a6162");
  const std::string key = offlineFileKey("soundcloud", "https://soundcloud.com/a/трек");
  // Two digits go to each UTF-8 byte, not each letter: "трек" alone takes 16.
  EXPECT_EQ(key.size(), 2 * std::string("soundcloud:https://soundcloud.com/a/трек").size());
  auto back = decodeOfflineFileKey(key);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->first, "soundcloud");
  // The id has a colon of its own after "https", so decoding must split at the first one.
  EXPECT_EQ(back->second, "https://soundcloud.com/a/трек");
  // In order: empty, odd length, not hex, no source (":ab"), no id ("you:"), a byte that is not
  // UTF-8, and no id again ("ab:").
  for (std::string bad : {"", "7", "zz", "3a6162", "796f753a", "ff3a61", "61623a"})
    EXPECT_FALSE(decodeOfflineFileKey(bad)) << bad;
  EXPECT_TRUE(decodeOfflineFileKey("613a62"));
}

TEST(PercentDecoded, RefusesMalformedSequences) {
  EXPECT_EQ(percentDecoded("A%20B"), "A B");
  EXPECT_FALSE(percentDecoded("A%2"));
  EXPECT_FALSE(percentDecoded("A%zz"));
  // The escape itself is well formed, but the byte 0xFF is never valid UTF-8.
  EXPECT_FALSE(percentDecoded("%ff"));
}

TEST(DescribeLookupError, NamesTheKindOfFailure) {
  // The expected texts are Russian, so the language is set before any lookup text is made.
  i18n::uiLanguage().set("ru");
  EXPECT_EQ(describeLookupError("по запросу ничего не нашлось"), "Ничего не нашлось");
  // Each kind is found by a fragment in any letter case, in English or Russian.
  for (const char* e : {"Error sending request", "NETWORK down", "timed out", "could not connect",
                        "DNS", "сеть недоступна"})
    EXPECT_EQ(describeLookupError(e), "Нет связи с сервисом — проверь интернет и попробуй ещё раз")
        << e;
  EXPECT_EQ(describeLookupError("bad format"), "Что-то пошло не так — попробуй ещё раз");
}

}  // namespace
}  // namespace zevo::ui
