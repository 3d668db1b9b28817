#pragma once
// Loudness gains from the local stream proxy: the lookup of a track's
// "/l/" answer and the prewarm request of the next track, whose answer may
// carry the gain in "x-zevo-gain-db". Main thread only.

#include <optional>
#include <string>

#include "toolkit/async/task.h"

namespace zevo::kit::net {
class HttpClient;
}

namespace zevo::ui {

// The loudness URL of a stream-proxy track URL ("/t/…" → "/l/…"); none for
// anything else (local files, other hosts' paths, unparsable text).
std::optional<std::string> loudnessUrlFor(const std::string& trackUrl);
// "gain_db" of a 200 answer whose body is a JSON object; none otherwise.
std::optional<double> parseLoudnessAnswer(int status, const std::string& body);
// The prewarm answer's gain header when it reads as a finite number.
std::optional<double> parseGainHeader(const std::optional<std::string>& value);

class GainLookup {
 public:
  GainLookup();
  ~GainLookup();
  // Failures (network, time-out, bad JSON) answer none.
  kit::Task<std::optional<double>> loudness(std::string trackUrl);
  kit::Task<std::optional<double>> prewarm(std::string trackUrl);

 private:
  std::unique_ptr<kit::net::HttpClient> client_;
};

}  // namespace zevo::ui
