// Edge cases of the shared text, path and header helpers.
#include "core/components/shared/text_helpers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/support/temp_dir.h"

namespace zevo::core {
namespace {

using Lines = std::vector<std::string_view>;

TEST(TextHelpers, SplitLines) {
  EXPECT_EQ(split_lines(""), Lines{});
  EXPECT_EQ(split_lines("x\r\ny\r\n"), (Lines{"x", "y"}));
  EXPECT_EQ(split_lines("\n"), (Lines{""}));
  // A CR is dropped only together with the LF behind it, so a final CR stays, as does one in
  // mid-line.
  EXPECT_EQ(split_lines("x\r"), (Lines{"x\r"}));
  EXPECT_EQ(split_lines("x\n\ny"), (Lines{"x", "", "y"}));
  EXPECT_EQ(split_lines("a\rb\n"), (Lines{"a\rb"}));
}

TEST(TextHelpers, ContainsText) {
  EXPECT_TRUE(contains_text("", ""));
  EXPECT_FALSE(contains_text("a", "ab"));
  EXPECT_TRUE(contains_text("ab", "ab"));
  EXPECT_FALSE(contains_text("ab", "aB"));
  // A one-byte pattern takes the find path and longer ones the searcher; the dot is a plain byte,
  // not a wildcard.
  EXPECT_TRUE(contains_text("x.m4a?y", "."));
  EXPECT_TRUE(contains_text("i.ytimg.com/vi", "ytimg"));
}

TEST(TextHelpers, EncodeStoredText) {
  EXPECT_EQ(encode_stored_text("a\r\nb"), "a  b");
  // The literals are split because a hex escape takes every hex digit that follows: \x1Fb would be
  // read as one escape.
  EXPECT_EQ(encode_stored_text("a\x1F" "b\x1E" "c"), "a b c");
  EXPECT_EQ(encode_stored_text("Привет"), "Привет");
}

TEST(TextHelpers, ReplaceLineBreaks) {
  // CR and LF count separately, so a CRLF pair gives two replacements.
  EXPECT_EQ(replace_line_breaks("a\r\nb", " "), "a  b");
  EXPECT_EQ(replace_line_breaks("a\nb\rc", ""), "abc");
}

TEST(TextHelpers, AsciiIequals) {
  EXPECT_TRUE(ascii_iequals("Content-Length", "content-length"));
  EXPECT_TRUE(ascii_iequals("", ""));
  EXPECT_FALSE(ascii_iequals("abc", "abcd"));
  // These are 0x5B and 0x7B, 0x20 apart just like a letter and its other case, so folding by that
  // bit alone would match them.
  EXPECT_FALSE(ascii_iequals("[", "{"));           // only letters fold
  // Both words are 12 bytes long, so the byte comparison, not the length check, tells them apart.
  EXPECT_FALSE(ascii_iequals("ПРИВЕТ", "привет"));  // no folding past ASCII
  EXPECT_TRUE(ascii_iequals("Привет", "Привет"));
}

TEST(TextHelpers, RangeFromStart) {
  EXPECT_TRUE(is_range_from_start(std::nullopt));
  EXPECT_TRUE(is_range_from_start("  bytes=0-\t"));
  EXPECT_TRUE(is_range_from_start("\xC2\xA0" "bytes=0-\xE3\x80\x80"));  // NBSP, ideographic space
  EXPECT_FALSE(is_range_from_start("Bytes=0-"));
  // An end position makes the value differ from the exact text bytes=0-, whatever the file's size.
  EXPECT_FALSE(is_range_from_start("bytes=0-99"));
  EXPECT_FALSE(is_range_from_start("bytes=5-"));
}

TEST(TextHelpers, ContentRangeFromStart) {
  EXPECT_TRUE(content_range_from_start(" bytes 0-99/100"));
  EXPECT_FALSE(content_range_from_start(std::nullopt));
  EXPECT_FALSE(content_range_from_start("bytes 1-99/100"));
  // The dash is part of the prefix, so a bare 0 does not match.
  EXPECT_FALSE(content_range_from_start("bytes 0"));
}

TEST(TextHelpers, ParseHeaderU64) {
  EXPECT_EQ(parse_header_u64("+42"), 42u);
  EXPECT_EQ(parse_header_u64(" 7 "), 7u);
  // The largest value passes; the next one, ending in 6, is refused instead of wrapping to 0.
  EXPECT_EQ(parse_header_u64("18446744073709551615"), UINT64_MAX);
  for (const char* bad : {"18446744073709551616", "", "+", "-", "-1", "1x", "0x10", "1 2"})
    EXPECT_EQ(parse_header_u64(std::string_view(bad)), std::nullopt) << bad;
  EXPECT_EQ(parse_header_u64(std::nullopt), std::nullopt);
}

TEST(TextHelpers, SplitPathSegment) {
  using P = std::pair<std::string, std::string>;
  EXPECT_EQ(split_path_segment("t/abc/def"), (P{"t", "abc/def"}));
  // Either side may be empty; it is a missing slash that gives nullopt.
  EXPECT_EQ(split_path_segment("t/"), (P{"t", ""}));
  EXPECT_EQ(split_path_segment("/x"), (P{"", "x"}));
  EXPECT_EQ(split_path_segment("none"), std::nullopt);
  EXPECT_EQ(split_path_segment(std::nullopt), std::nullopt);
}

TEST(TextHelpers, KeepFirstSyncLine) {
  std::set<std::string> seen;
  EXPECT_TRUE(keep_first_sync_line("favorites", seen, "youtube\x1F" "abc\x1F" "Title"));
  // The first two fields are the same, so the key youtube:abc is already in seen; the differing
  // title plays no part.
  EXPECT_FALSE(keep_first_sync_line("favorites", seen, "youtube\x1F" "abc\x1F" "Other"));
  EXPECT_TRUE(seen.count("youtube:abc"));
  EXPECT_FALSE(keep_first_sync_line("favorites", seen, ""));
  std::set<std::string> followed;
  EXPECT_TRUE(keep_first_sync_line("followed", followed, "sc\x1F" "name\x1F" "avatar"));
  EXPECT_TRUE(followed.count("sc\x1F" "name"));
  // Without a separator the whole line is the key.
  EXPECT_TRUE(keep_first_sync_line("followed", followed, "single"));
  EXPECT_FALSE(keep_first_sync_line("followed", followed, "single"));
  std::set<std::string> history;
  // Other kinds use the whole line as the key, so a shared first field does not make a duplicate.
  EXPECT_TRUE(keep_first_sync_line("history", history, "a\x1F" "b"));
  EXPECT_TRUE(keep_first_sync_line("history", history, "a\x1F" "c"));
}

TEST(TextHelpers, CanonicalPath) {
  zevo::test::TempDir dir;
  std::filesystem::create_directory(dir / "a");
  EXPECT_EQ(canonical_path((dir / "a" / ".." / "a").string()),
            std::filesystem::canonical(dir / "a").string());
  EXPECT_EQ(canonical_path((dir / "missing").string()), std::nullopt);
  // The explicit length of 3 keeps the NUL and the b in the string; a plain literal would stop
  // after the a.
  EXPECT_EQ(canonical_path(std::string("a\0b", 3)), std::nullopt);
  EXPECT_EQ(canonical_path(std::nullopt), std::nullopt);
}

TEST(TextHelpers, RegularFilePathStaysInsideTheBase) {
  zevo::test::TempDir dir;
  const auto media = dir / "media";
  const auto media2 = dir / "media2";
  std::filesystem::create_directories(media / "sub");
  std::filesystem::create_directories(media2);
  std::ofstream(media / "sub" / "x.mp3") << "x";
  std::ofstream(media2 / "x.mp3") << "x";
  std::ofstream(dir / "secret") << "x";
  std::filesystem::create_symlink(dir / "secret", media / "link");
  auto pair = [&](const std::filesystem::path& c) {
    return std::optional(std::pair(media.string(), c.string()));
  };
  // The pair comes back as it was passed in, not in resolved form.
  EXPECT_EQ(regular_file_path(pair(media / "sub" / "x.mp3")), pair(media / "sub" / "x.mp3"));
  // media2 starts with the text of media, so a bare prefix test would accept it; the character
  // after the base has to be a slash.
  EXPECT_EQ(regular_file_path(pair(media2 / "x.mp3")), std::nullopt);
  EXPECT_EQ(regular_file_path(pair(media / ".." / "secret")), std::nullopt);
  EXPECT_EQ(regular_file_path(pair(media / "link")), std::nullopt);  // leads out of the base
  EXPECT_EQ(regular_file_path(pair(media / "sub")), std::nullopt);   // a directory
  EXPECT_EQ(regular_file_path(pair(media / "nothing")), std::nullopt);
  EXPECT_EQ(regular_file_path(std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace zevo::core
