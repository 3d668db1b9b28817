/*
 * Builds the loopback world of the SoundCloud tests: the constructor sets up the site routes and
 * points a client at the server, and tests then add API answers from fixtures whose links lead
 * back to it.
 */
#include "core/components/provider-soundcloud/tests/sc_test_support.h"

namespace zevo::test {

std::string sc_fixture(const TestServer& server, std::string_view relative) {
  std::string text = read_file(fixture(std::string("soundcloud/") + std::string(relative)));
  const std::string mark = "{{BASE}}";
  // Each search restarts at the front and ends when no mark is left.
  for (size_t pos; (pos = text.find(mark)) != std::string::npos;)
    text.replace(pos, mark.size(), server.base_url());
  return text;
}

ScEnv::ScEnv() {
  server.route("GET", "/site/",
               Reply::text(200, read_file(fixture("soundcloud/site/index.html")), "text/html"));
  server.serve_dir("/site/assets/", fixture("soundcloud/site/assets"));
  core::soundcloud::SoundCloudClient::Options opts;
  opts.endpoints = core::soundcloud::SoundCloudEndpoints::all_at(server.base_url());
  // The cache lies in the test's own folder, so nothing carries over between tests.
  opts.cache_dir = dir / "sc-cache";
  opts.timeout = std::chrono::milliseconds(5000);
  client = std::make_shared<core::soundcloud::SoundCloudClient>(opts);
}

std::vector<RecordedRequest> ScEnv::requests_to(std::string_view path) const {
  std::vector<RecordedRequest> out;
  for (auto& r : server.requests()) {
    if (r.path == path) out.push_back(r);
  }
  return out;
}

void ScEnv::json_route(const std::string& path, std::string_view fixture_name) {
  server.route("GET", path, Reply::json(sc_fixture(server, fixture_name)));
}

}  // namespace zevo::test
