#pragma once
// Published playlists on top of a FakeService: POST /api/share/playlist
// stores the playlist under a new code and answers its link; GET
// /api/share/playlist/<code> answers it (name, owner, tracks); /likes and
// /like read and toggle the like of the bearer's user. Scripted playlists
// can be put in place with any JSON.
//
//   zevo::test::FakeService svc;
//   zevo::test::FakeSharedPlaylists shared(svc);
//   shared.put("c0de", R"({"name":"Night","owner":"vera","tracks":[]})");
//
// Thread safety: scripting may run on any thread while requests arrive.

#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "tests/support/fake_service.h"
#include "tests/support/route_owner.h"

namespace zevo::test {

class FakeSharedPlaylists {
 public:
  explicit FakeSharedPlaylists(FakeService& service);
  FakeSharedPlaylists(const FakeSharedPlaylists&) = delete;
  FakeSharedPlaylists& operator=(const FakeSharedPlaylists&) = delete;

  // The answer of GET /api/share/playlist/<code>, as given.
  void put(const std::string& code, std::string json);
  // Answers for this code wait this long first.
  void delay(const std::string& code, std::chrono::milliseconds by);
  void setLikes(const std::string& code, long long likes);
  // The body of the last POST /api/share/playlist.
  std::string lastPublished() const;
  // The link a published playlist gets: <base>/p/<code>.
  std::string link(const std::string& code) const;

 private:
  Reply handle(const RecordedRequest& r);

  FakeService& service_;
  mutable std::mutex mutex_;
  std::map<std::string, std::string> playlists_;             // guarded by mutex_
  std::map<std::string, std::chrono::milliseconds> delays_;  // guarded
  std::map<std::string, long long> likes_;                   // guarded
  std::set<std::pair<std::string, std::string>> liked_;      // (code, token), guarded
  std::string lastPublished_;                                // guarded
  int next_ = 1;                                             // guarded
  RouteOwner routes_{service_.server()};  // the last member: destroyed first
};

}  // namespace zevo::test
