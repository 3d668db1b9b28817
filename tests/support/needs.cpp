/*
 * Turns a missing requirement into a recorded test failure where skipping is not allowed, and
 * still returns false so the caller can leave the test.
 */
#include "tests/support/needs.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace zevo::test {

bool skipping_allowed() {
  const char* ci = std::getenv("CI");
  const char* suite = std::getenv("ZEVO_TEST_RUN");
  // CI counts only when it is exactly "true", ZEVO_TEST_RUN with any non-empty value.
  return !(ci && std::string_view(ci) == "true") && !(suite && *suite);
}

bool available(bool present, const std::string& what) {
  if (!present && !skipping_allowed())
    ADD_FAILURE() << "missing " << what
                  << ": under CI or make test a test never skips for it (scripts/install-deps "
                     "installs the tools)";
  return present;
}

bool tools_present(const std::vector<std::string>& names) {
  bool all = true;
  for (const std::string& name : names) {
    gchar* found = g_find_program_in_path(name.c_str());
    // available() stands first in the &&, so tools after a missing one are still checked and
    // named.
    all = available(found != nullptr, "the tool " + name + " (not on PATH)") && all;
    g_free(found);
  }
  return all;
}

}  // namespace zevo::test
