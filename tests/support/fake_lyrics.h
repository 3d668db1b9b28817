#pragma once
// The service's lyric-line search on top of a FakeService:
// GET /api/music/lyric-hit?q=… answers {"hit": {"track": …, "line": …}}
// for the first added line that holds the query's words in order (letter
// case, punctuation and spacing aside), else {"hit": null}. It answers only
// signed-in requests: without "Authorization: Bearer <token>" of a token
// given to set_token it says 401 {"error":"bad_token"}.
//
//   zevo::test::FakeService svc;
//   zevo::test::FakeLyrics lyrics(svc);
//   lyrics.set_token("tok-1");
//   lyrics.add_hit("Waiting for a ride in the dark", track_json);
//
// Thread safety: scripting may run on any thread while requests arrive.

#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/fake_service.h"
#include "tests/support/route_owner.h"

namespace zevo::test {

class FakeLyrics {
 public:
  explicit FakeLyrics(FakeService& service);
  FakeLyrics(const FakeLyrics&) = delete;
  FakeLyrics& operator=(const FakeLyrics&) = delete;

  void set_token(std::string token);
  // A line of a song the search finds, with the track in the service's form.
  void add_hit(std::string line, nlohmann::json track);
  // The queries asked so far, as received.
  std::vector<std::string> queries() const;

  // The query's words: lower-case ASCII letters and digits (other bytes,
  // such as Cyrillic, kept as they are), split at anything else.
  static std::string normalised(const std::string& text);

 private:
  Reply handle(const RecordedRequest& r);

  mutable std::mutex mutex_;
  std::string token_;
  struct Hit {
    std::string line, key;
    nlohmann::json track;
  };
  std::vector<Hit> hits_;
  std::vector<std::string> queries_;
  RouteOwner routes_;  // the last member: destroyed first
};

}  // namespace zevo::test
