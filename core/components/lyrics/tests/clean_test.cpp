/*
 * Tables of inputs and expected results for cleaning titles, spotting noise and reading version
 * and tempo tags. The same words play different roles across the functions: a tempo mark is noise
 * to the cleaner but a result for title_tags. The loops print the input on failure, which
 * identifies the row.
 */
#include "core/components/lyrics/clean.h"

#include <gtest/gtest.h>

using namespace zevo::core::lyrics;

TEST(CleanTitle, Table) {
  struct Case {
    const char* text;
    // Decides whether version marks such as Remix or Live survive; marks such as Official Video go
    // either way.
    bool keep;
    const char* want;
  } cases[] = {
      {"Song (Official Video) [HD]", true, "Song"},
      {"Song (Official Video) [HD]", false, "Song"},
      {"\u00ABSong\u00BB", true, "Song"},
      {"Song (Remix)", true, "Song (Remix)"},
      {"Song (Remix)", false, "Song"},
      {"Song (Live)", true, "Song (Live)"},
      {"Song (Live)", false, "Song"},
      {"Song (Remastered)", true, "Song"},
      {"Song (Remastered)", false, "Song"},
      {"Song feat. Other Artist", true, "Song"},
      {"Song, ft. Other", true, "Song"},
      {"- feat. X", true, "feat. X"},
      {"Song ft", true, "Song"},
      {"Song - Official Video", true, "Song"},
      {"Artist - Song", true, "Artist - Song"},
      {"Song official music video", true, "Song"},
      {"Song HD", true, "Song"},
      {"HD", true, "HD"},
      {"Shd", true, "Shd"},
      {"(Intro)", true, "Intro"},
      {"a (b)", true, "a b"},
      {"[HD]", true, "HD"},
      {"", true, ""},
      {"Song (unfinished", true, "Song (unfinished"},
      {"Song)", true, "Song)"},
      {"Song - Live", false, "Song"},
      {"Song - Live", true, "Song - Live"},
      {"\"Song\" (Official Audio) - Lyrics", true, "Song"},
  };
  // Several rows pin the limits of the cleaning. "HD" alone stays, since removing it would leave
  // nothing, and "Shd" shows that the mark must be a word of its own. Unpaired brackets are left
  // as they are.
  for (const auto& c : cases)
    EXPECT_EQ(clean_title(c.text, c.keep), c.want) << c.text << " keep=" << c.keep;
}

TEST(IsNoiseName, Table) {
  // The rows pair near misses: "123" is noise but "12" is not, and a lower-case first letter makes
  // "artist" noise while "Artist" passes.
  struct Case {
    const char* text;
    bool want;
  } cases[] = {
      {"", true},       {"   ", true},    {"Some Channel", true}, {"Artist Name", false},
      {"dj_mix", true}, {"artist", true}, {"Artist", false},      {"Band2024", true},
      {"ABC12", false}, {"123", true},    {"12", false},          {"Архив Песен", true},
      {"ёлка", true},   {"Ёлка", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_noise_name(c.text), c.want) << c.text;
}

TEST(IsNoiseBracket, Table) {
  EXPECT_TRUE(is_noise_bracket("Sped Up"));
  EXPECT_TRUE(is_noise_bracket("feat. X"));
  EXPECT_TRUE(is_noise_bracket("Official Music Video"));
  EXPECT_TRUE(is_noise_bracket("OST"));
  // Live and Remix name a different recording, so they must not be dropped as noise.
  EXPECT_FALSE(is_noise_bracket("Live"));
  EXPECT_FALSE(is_noise_bracket("Remix"));
}

TEST(TitleTags, Table) {
  auto t = title_tags("Song (Live) [Part II]", std::nullopt);
  EXPECT_EQ(t.tags, (TagSet{"live", "part:2"}));
  EXPECT_EQ(t.tempo, TempoTag::Normal);
  EXPECT_FALSE(t.speed_percent);
  // A bare Live at the end may be part of the name; it counts only in brackets or after a dash.
  EXPECT_TRUE(title_tags("Song Live", std::nullopt).tags.empty());
  EXPECT_EQ(title_tags("Song - Live", std::nullopt).tags, (TagSet{"live"}));
  EXPECT_EQ(title_tags("Song (Sped Up)", std::nullopt).tempo, TempoTag::SpedUp);
  EXPECT_EQ(title_tags("Song (Slowed + Reverb)", std::nullopt).tempo, TempoTag::Slowed);
  // 1.25x is read as 125 percent, and a speed above 100 also sets the tempo.
  auto fast = title_tags("Song 1.25x", std::nullopt);
  EXPECT_EQ(fast.speed_percent, 125);
  EXPECT_EQ(fast.tempo, TempoTag::SpedUp);
  // The x may come first and the decimal mark may be a comma: "x0,8" is 80 percent.
  auto slow = title_tags("Song x0,8", std::nullopt);
  EXPECT_EQ(slow.speed_percent, 80);
  EXPECT_EQ(slow.tempo, TempoTag::Slowed);
  // Twice the speed is not accepted as a tempo mark, so neither field is set.
  auto two = title_tags("Song 2x", std::nullopt);
  EXPECT_FALSE(two.speed_percent);
  EXPECT_EQ(two.tempo, TempoTag::Normal);
  // The second text supplies the tempo when the title has none; in the next check the title's own
  // mark wins.
  EXPECT_EQ(title_tags("Song", std::string("Nightcore Channel")).tempo, TempoTag::SpedUp);
  EXPECT_EQ(title_tags("Song (Slowed)", std::string("Nightcore Channel")).tempo, TempoTag::Slowed);
  EXPECT_EQ(title_tags("Song", std::string("Fan 0.8x")).speed_percent, 80);
}

TEST(CollectVersionTags, Table) {
  struct Case {
    const char* text;
    // Matters for words like "live", which count as a tag only inside brackets.
    bool in_brackets;
    TagSet want;
  } cases[] = {
      {"Rocky III", false, {"part:3"}},
      {"Part 5", false, {}},
      {"Acoustic Version", false, {"acoustic"}},
      {"live", false, {}},
      {"live", true, {"live"}},
      {"pt. 2", false, {"part:2"}},
      {"часть 2", false, {"part:2"}},
      {"ч. 4", false, {"part:4"}},
      {"Ремикс VIP", false, {"remix", "vip"}},
      {"акустика", false, {"acoustic"}},
  };
  for (const auto& c : cases) {
    // A fresh set for each row keeps the tags of one row out of the next.
    TagSet got;
    collect_version_tags(c.text, c.in_brackets, got);
    EXPECT_EQ(got, c.want) << c.text;
  }
}
