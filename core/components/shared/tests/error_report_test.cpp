// The report text of errors with causes: numbering and continued lines.
#include <gtest/gtest.h>

#include "core/components/shared/error.h"

namespace zevo::core {
namespace {

TEST(ErrorReport, ManyCausesAreNumberedInAFieldOfFive) {
  std::vector<std::string> causes;
  for (int i = 0; i < 11; ++i) causes.push_back("c" + std::to_string(i));
  std::string r = error_with_causes("top", causes).report();
  EXPECT_NE(r.find("\n    0: c0\n    1: c1"), std::string::npos) << r;
  EXPECT_NE(r.find("\n   10: c10"), std::string::npos) << r;
}

TEST(ErrorReport, FurtherLinesOfACauseAreIndented) {
  EXPECT_EQ(error_with_causes("top", {"a\nb"}).report(), "top\n\nCaused by:\n    a\n    b");
  EXPECT_EQ(error_with_causes("top", {"a\nb", "c"}).report(),
            "top\n\nCaused by:\n    0: a\n       b\n    1: c");
}

TEST(ErrorReport, MessageErrorsAreTheirTextAlone) {
  EXPECT_EQ(error_from_static("").report(), "");
  EXPECT_EQ(error_from_provider(ProviderError::not_found("x")).report(), "not found: x");
}

}  // namespace
}  // namespace zevo::core
