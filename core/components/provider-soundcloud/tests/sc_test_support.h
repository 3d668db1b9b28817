#pragma once
// Shared set-up of the SoundCloud tests: a loopback server that plays the
// API and the public site from tests/fixtures/soundcloud, and a client whose
// every address points at it.

#include <memory>
#include <string>

#include "core/components/provider-soundcloud/lib.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"

namespace zevo::test {

// A fixture file with "{{BASE}}" replaced by the server's base URL.
std::string sc_fixture(const TestServer& server, std::string_view relative);

struct ScEnv {
  ScEnv();
  TestServer server;
  TempDir dir;
  std::shared_ptr<core::soundcloud::SoundCloudClient> client;

  static constexpr const char* kClientId = "a1B2c3D4e5F6g7H8i9J0kLmNoPqRsTuV";
  // The requests whose path is `path`, oldest first.
  std::vector<RecordedRequest> requests_to(std::string_view path) const;
  void json_route(const std::string& path, std::string_view fixture_name);
};

}  // namespace zevo::test
