#include "core/components/shared/error.h"

#include <gtest/gtest.h>

using namespace zevo::core;

TEST(BoxedError, ProviderNotFoundHasNoCauses) {
  auto e = error_from_provider(ProviderError::not_found("x"));
  EXPECT_EQ(e.display(), "not found: x");
  EXPECT_TRUE(e.causes().empty());
  EXPECT_EQ(e.report(), "not found: x");
}

TEST(BoxedError, ReportListsCauses) {
  auto one = error_from_db(CoreError::sqlite({"disk I/O error", {"short write"}}));
  EXPECT_EQ(one.report(), "disk I/O error\n\nCaused by:\n    short write");
  auto two = error_from_string("outer").context("top");
  EXPECT_EQ(two.report(), "top\n\nCaused by:\n    outer");
  auto three = std::move(two).context("more");
  EXPECT_EQ(three.report(), "more\n\nCaused by:\n    0: top\n    1: outer");
}

TEST(CoreError, DisplayTexts) {
  struct Case {
    CoreError e;
    std::string want;
  } cases[] = {
      {CoreError::with_text(CoreError::Kind::Recommend, "a"), "рекомендации: a"},
      {CoreError::with_text(CoreError::Kind::Normalize, "b"), "выравнивание громкости: b"},
      {CoreError::with_text(CoreError::Kind::Backup, "c"), "резервная копия: c"},
      {CoreError::from_provider(ProviderError::network("t")), "network error: t"},
      {CoreError::io({"gone", {}}), "gone"},
  };
  for (auto& c : cases) EXPECT_EQ(c.e.display(), c.want);
  EXPECT_EQ(AudioError::device("x").display(), "device error: x");
  EXPECT_EQ(AudioError::load("y").display(), "failed to load track: y");
}
