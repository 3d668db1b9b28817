/*
 * Checks three text classifiers with tables of inputs and expected results: whether a title
 * fragment merely names a version, which tempo tag a text carries, and which speed factor it
 * spells out.
 */
#include "core/components/lyrics/version.h"

#include <gtest/gtest.h>

using namespace zevo::core::lyrics;

// "official  video" fails because whole phrases are compared byte for byte and this one has two
// spaces. "Nightcore Remix" passes through its tempo word, while "Remix" alone is in none of the
// tables.
TEST(IsVersionSuffix, Table) {
  struct Case {
    const char* text;
    bool want;
  } cases[] = {
      {"", true},
      {"   ", true},
      {"-", true},
      {"( )", true},
      {"Official Video", true},
      {"(Official Video)", true},
      {"[Lyrics]", true},
      {"\u2013 Official Audio", true},
      {"HD", true},
      {"Премьера клипа", true},
      {"official  video", false},
      {"Slowed + Reverb", true},
      {"Nightcore Remix", true},
      {"sped up", true},
      {"spedup", true},
      {"Remastered 2011", true},
      {"one two three four five six", false},
      {"Замедленная версия", true},
      {"Ускоренная", true},
      {"Yesterday", false},
      {"Remix", false},
      {"Karaoke", true},
      {"!!!", true},
      {"Bohemian Rhapsody", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_version_suffix(c.text), c.want) << c.text;
}

// The first row fixes the precedence: with both tempos named, sped up wins.
TEST(TempoTagOf, Table) {
  EXPECT_EQ(tempo_tag_of("sped up slowed"), TempoTag::SpedUp);
  EXPECT_EQ(tempo_tag_of("замедленная версия"), TempoTag::Slowed);
  EXPECT_EQ(tempo_tag_of("Ускоренная"), TempoTag::SpedUp);
  EXPECT_EQ(tempo_tag_of("Song (Slowed + Reverb)"), TempoTag::Slowed);
  EXPECT_EQ(tempo_tag_of("super slow"), TempoTag::Slowed);
  EXPECT_EQ(tempo_tag_of("Song 1.25x"), TempoTag::SpedUp);
  EXPECT_EQ(tempo_tag_of("Song x0,8"), TempoTag::Slowed);
  EXPECT_EQ(tempo_tag_of("Song"), TempoTag::Normal);
  EXPECT_EQ(tempo_tag_text(TempoTag::SpedUp), "spedup");
}

// The refused rows cover a number without a separator (2x), one too close to 1 (1.02x), one above
// 2.2 (3.5x) and no number.
TEST(SpeedFactor, Table) {
  EXPECT_DOUBLE_EQ(*speed_factor("1.25x"), 1.25);
  EXPECT_DOUBLE_EQ(*speed_factor("x0,8"), 0.8);
  EXPECT_DOUBLE_EQ(*speed_factor("Song \u00D71.5"), 1.5);
  EXPECT_DOUBLE_EQ(*speed_factor("Song 0.9 x"), 0.9);
  EXPECT_DOUBLE_EQ(*speed_factor("Song \u04450.75"), 0.75);
  EXPECT_FALSE(speed_factor("2x"));
  EXPECT_FALSE(speed_factor("1.02x"));
  EXPECT_FALSE(speed_factor("3.5x"));
  EXPECT_FALSE(speed_factor("nanx"));
  EXPECT_FALSE(speed_factor("Song"));
}
