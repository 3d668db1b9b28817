#pragma once
// A scripted provider for tests: every answer is set by the test, every call
// is counted, and a latency or a fault can be injected per operation.
//
//   auto sc = std::make_shared<zevo::test::FakeProvider>("soundcloud");
//   sc->set_search("q", {FakeProvider::track("soundcloud", "1", "Song")});
//   sc->set_stream("1", FakeProvider::ranged(server.url("/audio/1")));
//   zevo::core::install_providers({sc});
//
// Thread safety: scripting and operations may run on any thread at once.
// Unscripted operations answer NotFound ("fake: no answer for ...").

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/components/shared/provider.h"

namespace zevo::test {

class FakeProvider : public core::Provider {
 public:
  template <class T>
  using R = core::ProviderResult<T>;
  using Tracks = std::vector<core::ProviderTrack>;

  // display_name defaults to the id.
  explicit FakeProvider(std::string id, std::string display_name = {});

  static core::ProviderTrack track(std::string source, std::string id, std::string title,
                                   std::optional<std::string> artist = std::nullopt, double duration_sec = 0);
  // One track per id, titled "title " + id, by "artist".
  static Tracks tracks(const std::string& source, const std::vector<std::string>& ids);
  // A Ranged stream of that URL.
  static core::ResolvedStream ranged(std::string url, std::optional<double> gain_db = std::nullopt);
  static core::ProviderError network(std::string text) { return core::ProviderError::network(std::move(text)); }

  // A query (or id) of "*" answers every query without an answer of its own.
  void set_search(std::string query, R<Tracks> answer);
  void set_details(std::string id, R<core::ProviderTrack> answer);
  void set_related(std::string id, R<Tracks> answer);
  void set_stream(std::string id, R<core::ResolvedStream> answer);
  void set_charts(R<Tracks> answer);
  void set_artist_page(R<core::ArtistPage> answer);
  void set_suggestions(std::string query, R<std::vector<std::string>> answer);
  void set_heatmap(std::string id, R<core::HeatmapData> answer);

  // Every operation named (e.g. "search") waits this long before answering.
  void set_latency(std::string op, std::chrono::milliseconds delay);
  // Every operation named throws std::runtime_error("fake fault in OP").
  void set_fault(std::string op);

  // How many times an operation ran, and the arguments it got, in order.
  int calls(std::string_view op) const;
  std::vector<std::string> arguments(std::string_view op) const;

  std::string id() const override { return id_; }
  std::string display_name() const override { return name_; }
  R<Tracks> search(std::string_view query) override;
  R<core::ProviderTrack> track_details(std::string_view id) override;
  R<Tracks> related(std::string_view id) override;
  R<core::ResolvedStream> stream_source(std::string_view id) override;
  R<Tracks> charts() override;
  R<core::ArtistPage> artist_page(std::string_view name, const std::optional<std::string>& artist_id) override;
  R<std::vector<std::string>> suggestions(std::string_view query) override;
  R<core::HeatmapData> heatmap_data(std::string_view id) override;

 private:
  template <class T>
  R<T> answer(const char* op, std::string_view arg, std::map<std::string, R<T>, std::less<>>& table);
  void enter(const char* op, std::string_view arg);

  std::string id_;
  std::string name_;
  mutable std::mutex mutex_;
  // All guarded by mutex_.
  std::map<std::string, R<Tracks>, std::less<>> search_;
  std::map<std::string, R<core::ProviderTrack>, std::less<>> details_;
  std::map<std::string, R<Tracks>, std::less<>> related_;
  std::map<std::string, R<core::ResolvedStream>, std::less<>> streams_;
  std::map<std::string, R<Tracks>, std::less<>> charts_;
  std::map<std::string, R<core::ArtistPage>, std::less<>> artist_;
  std::map<std::string, R<std::vector<std::string>>, std::less<>> suggestions_;
  std::map<std::string, R<core::HeatmapData>, std::less<>> heatmap_;
  std::map<std::string, std::chrono::milliseconds, std::less<>> latency_;
  std::set<std::string, std::less<>> faults_;
  std::map<std::string, std::vector<std::string>, std::less<>> log_;
};

}  // namespace zevo::test

// Defines `scripted()`, one process-wide FakeProvider with the given id and
// name, and exports the hook through which the core's provider registry
// takes it instead of the real provider of that id.
#define ZEVO_TEST_SCRIPTED_PROVIDER(provider_id, display_name)                                        \
  namespace {                                                                                         \
  std::shared_ptr<zevo::test::FakeProvider>& scripted() {                                             \
    static auto* p = new std::shared_ptr<zevo::test::FakeProvider>(                                   \
        std::make_shared<zevo::test::FakeProvider>(provider_id, display_name));                       \
    return *p;                                                                                        \
  }                                                                                                   \
  }                                                                                                   \
  extern "C" __attribute__((visibility("default"))) void zevo_core_provider_override(                 \
      zevo::core::ProviderList* out) {                                                                \
    out->push_back(scripted());                                                                       \
  }
