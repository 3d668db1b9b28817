// The wave hub: one copy per user for 600 s on the monotonic clock, one
// request shared by every caller (a forced load starts its own).
#include <chrono>

#include "toolkit/async/clock.h"
#include "ui/service/api_client.h"
#include "ui/service/json_text.h"
#include "ui/service/text_util.h"
#include "ui/wave/wave_builder.h"

namespace zevo::ui {
namespace {

// Age counts from the moment the answer was stored: at 599 s the copy is still served, at exactly
// 600 s a new request goes out.
constexpr kit::Duration kHubTtl = std::chrono::seconds(600);
constexpr kit::Duration kHubTimeout = std::chrono::seconds(6);

std::string trimmedName(const Json& o) {
  return std::string(text::trim(jsonText(o, "name")));
}

}  // namespace

// Lenient by design: a bad entry is dropped and the rest of its list kept. An answer that is not
// an object gives an empty hub, which the loader stores like any other success.
WaveHub parseWaveHub(const Json& answer) {
  WaveHub hub;
  if (!answer.is_object()) return hub;
  if (auto top = answer.find("top_artists"); top != answer.end() && top->is_array()) {
    for (const auto& e : *top) {
      if (!e.is_object()) continue;
      WaveHub::TopArtist a;
      a.name = trimmedName(e);
      if (a.name.empty()) continue;
      if (auto p = e.find("plays"); p != e.end() && p->is_number()) {
        const double v = p->get<double>();
        // Fractions are cut towards zero, so 12.7 plays become 12. A non-finite number has no
        // integer value and counts as 0.
        a.plays = std::isfinite(v) ? static_cast<long long>(v) : 0;
      }
      if (auto sc = e.find("score"); sc != e.end() && sc->is_number()) a.score = sc->get<double>();
      hub.topArtists.push_back(std::move(a));
    }
  }
  if (auto sim = answer.find("similar_artists"); sim != answer.end() && sim->is_array()) {
    for (const auto& e : *sim) {
      if (!e.is_object()) continue;
      WaveHub::SimilarArtist a;
      a.name = trimmedName(e);
      if (a.name.empty()) continue;
      // The first key holding text wins, even if that text trims to nothing; a null "because"
      // falls through to "from".
      for (const char* k : {"because", "from", "reason"}) {
        if (auto it = e.find(k); it != e.end() && it->is_string()) {
          a.because = std::string(text::trim(it->get<std::string>()));
          break;
        }
      }
      hub.similarArtists.push_back(std::move(a));
    }
  }
  return hub;
}

// While hubUser_ is empty, an answer still under way fails the loader's user check and is not
// stored.
void WaveBuilder::forgetWaveHub() {
  hub_.reset();
  hubAt_.reset();
  hubUser_.reset();
  hubRequest_.reset();
}

kit::Task<std::optional<WaveHub>> WaveBuilder::fetchWaveHub(bool force) {
  WaveService& w = wave();
  ApiClient* api = w.api();
  if (!api || !w.signedIn()) co_return std::nullopt;
  const long long user = api->currentUserId();
  // Another account's copy has to go before the freshness test below, which looks at age alone.
  if (!hubUser_ || *hubUser_ != user) {
    hub_.reset();
    hubAt_.reset();
    hubUser_ = user;
  }
  const kit::Duration now = kit::clock().now();
  if (!force && hub_ && hubAt_ && now - *hubAt_ < kHubTtl) co_return hub_;
  if (!force && hubRequest_ && !hubRequest_->done()) {
    co_return co_await hubRequest_->future();
  }
  // Everything comes in as a parameter, not a capture: parameters are copied into the coroutine's
  // frame, while captures would die with the closure object.
  auto load = [](WaveBuilder* self, ApiClient* api, long long user, bool force,
                 std::shared_ptr<bool> alive) -> kit::Task<std::optional<WaveHub>> {
    std::optional<WaveHub> got;
    try {
      Json answer = co_await api->get(std::string("/api/music/wave/hub"), kHubTimeout, force);
      got = parseWaveHub(answer);
    } catch (...) {
    }
    // Tested before anything is read through self, which may be gone after the await.
    if (!*alive) co_return got;
    if (got && self->hubUser_ == user) {
      self->hub_ = got;
      self->hubAt_ = kit::clock().now();
      co_return got;
    }
    // A failed load falls back to the stored hub, however old. hubAt_ stays as it was, so an
    // expired copy is asked for again on the next call.
    co_return self->hubUser_ == user ? self->hub_ : std::nullopt;
  };
  auto request = SharedResult<std::optional<WaveHub>>::start(load(this, api, user, force, alive_));
  hubRequest_ = request;
  std::optional<WaveHub> result = co_await request->future();
  // A forced load may have put its own request here during the wait; only the one still current is
  // cleared.
  if (hubRequest_ == request) hubRequest_.reset();
  co_return result;
}

}  // namespace zevo::ui
