// The peak memory of reading large service answers through the real client
// (ApiClient on loopback, answers sent from files), against parsing the
// same text into a whole tree in the same run. Prints, per answer, the
// resting size, the peak and the rise in MiB.
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "tests/support/large_answers.h"
#include "tests/support/temp_dir.h"
#include "toolkit/async/task.h"
#include "toolkit/json/bounded_json.h"
#include "ui/library/shared_playlist_data.h"
#include "ui/service/api_client.h"
#include "ui/service/service_status.h"
#include "ui/service/sync/sync_service.h"
#include "ui/service/tests/service_fixture.h"

using namespace zevo;
using namespace zevo::ui;

namespace {

// Writes each generated answer to a file, serves it on loopback and measures two reads of it: one
// through ApiClient, then a plain parse of the text still in memory. All the texts stay loaded
// throughout, so they are part of each resting size, and the rise is the figure to compare. The
// results are printed without a verdict.
constexpr std::size_t kMB = 1'000'000;

// The fields go into the request as they are; the dense answers leave them null.
struct Answer {
  const char* name;
  std::string text;
  std::shared_ptr<const kit::JsonFields> fields;
};

// Takes KiB, so 2048 gives 2.0. The answer sizes above are decimal: 15,900,000 bytes are about
// 15.2 MiB.
double mib(long kb) {
  return double(kb) / 1024.0;
}

}  // namespace

int main() {
  test::TempDir dir;
  Answer answers[] = {
      {"dense 10 MB", test::dense_answer(10 * kMB), nullptr},
      {"dense 15.9 MB", test::dense_answer(15'900'000), nullptr},
      {"shared playlist 15.9 MB (20,000 padded tracks)",
       test::padded_playlist_answer(20'000, 15'900'000), sharedPlaylistFields()},
      {"sync state 15.9 MB (a 4 MB document, dense pad)",
       test::padded_sync_answer(4 * kMB, 15'900'000), syncStateFields()},
  };
  // Declared before the client, as are the monitor and proxy it points to, so they are destroyed
  // after it.
  test::AnswerFileServer server;
  ServiceStatusMonitor monitor{ServiceStatusMonitor::Options{.under_test_harness = true}};
  SystemProxy proxy{ui::testing::directProxyOptions()};
  ApiClient::Options o;
  o.config = ServiceConfig::parse(server.base_url());
  o.etagDirectory = dir / "zevo_json_cache";
  o.secrets = std::make_shared<ui::testing::MemorySecrets>();
  o.status = &monitor;
  o.proxy = &proxy;
  ApiClient client(std::move(o));

  std::printf("%-50s %28s %28s\n", "answer", "client: rest/peak/rise MiB",
              "whole tree: rest/peak/rise");
  int n = 0;
  for (Answer& a : answers) {
    const std::string path = "/api/answer" + std::to_string(n++);
    // Cuts off "/api/", so /api/answer0 is stored as answer0.json.
    const auto file = dir / (path.substr(5) + ".json");
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is served.
    std::ofstream(file, std::ios::binary) << a.text;
    server.serve(path, file);
    std::string outcome = "read";
    const auto viaClient = test::measure_answer([&] {
      ApiRequestOptions ro;
      ro.noCache = true;
      ro.allowStale = false;
      ro.fields = a.fields;
      try {
        (void)kit::block_on(client.request("GET", path, ro));
      } catch (const ApiException& e) {
        // A refusal is kept as a result, and the row still shows the memory used up to it.
        outcome = "refused (" + e.code() + ")";
      }
    });
    const auto wholeTree = test::measure_answer([&] {
      // With exceptions off, text that fails to parse gives a discarded value instead of ending
      // the run.
      auto tree = nlohmann::json::parse(a.text, nullptr, false);
      (void)tree.is_discarded();
    });
    std::printf("%-50s %8.1f %8.1f %8.1f   %8.1f %8.1f %8.1f   %s\n", a.name,
                mib(viaClient.rest_kb), mib(viaClient.peak_kb), mib(viaClient.rise_kb()),
                mib(wholeTree.rest_kb), mib(wholeTree.peak_kb), mib(wholeTree.rise_kb()),
                outcome.c_str());
    if (!viaClient.error.empty()) std::printf("  %s\n", viaClient.error.c_str());
  }
  return 0;
}
