/*
 * Loads a saved answer as raw bytes and parses it; a missing file reads as empty text, so the
 * parser throws and the test fails.
 */
#pragma once
// Saved catalogue answers of tests/fixtures/catalogue, parsed.
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace zevo::ui::test {

inline std::string catalogueFixtureText(const std::string& name) {
  std::ifstream in(std::string(ZEVO_FIXTURES_DIR) + "/catalogue/" + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline nlohmann::json catalogueFixture(const std::string& name) {
  return nlohmann::json::parse(catalogueFixtureText(name));
}

}  // namespace zevo::ui::test
