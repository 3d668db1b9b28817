#pragma once
// Steps the catalogue program tests share: counting what the saved-answers
// server was asked.

#include <string>

#include "tests/support/test_server.h"

namespace zevo::ui::test {

inline int requests(const zevo::test::TestServer& server, const std::string& path) {
  int n = 0;
  for (const auto& r : server.requests()) n += r.path == path;
  return n;
}

}  // namespace zevo::ui::test
