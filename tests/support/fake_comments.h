#pragma once
// Walls of comments on top of a FakeSocial's users: GET, POST
// /api/u/<handle>/comments (newest first, pages of 50 before an id),
// DELETE /api/comments/<id> (its author or the wall's owner) and POST
// /api/comments/<id>/like (a toggle). A wall answers once opened; each is
// an exact route, so it wins over a profile fake's /api/u/ prefix.
//
//   zevo::test::FakeComments walls(svc, social);
//   walls.open_wall("vera", 9);
//   walls.add("vera", 8, "Привет");
//
// Thread safety: scripting may run on any thread while requests arrive.

#include <deque>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/fake_service.h"
#include "tests/support/fake_social.h"
#include "tests/support/route_owner.h"

namespace zevo::test {

class FakeComments {
 public:
  FakeComments(FakeService& service, FakeSocial& social);
  FakeComments(const FakeComments&) = delete;
  FakeComments& operator=(const FakeComments&) = delete;

  // The wall of the user `owner` under `handle` (its username or "id:<n>").
  void open_wall(const std::string& handle, long long owner);
  void set_closed(const std::string& handle, bool closed);
  // A comment by `author` (milliseconds `at`; 0: now); its id.
  long long add(const std::string& handle, long long author, std::string text, long long at = 0);
  // One-shot replies for "METHOD path" (query left out) before the model.
  void queue(const std::string& method, const std::string& path, std::vector<Reply> replies);
  // The wall's comments, newest first, as the service sends them to `viewer`.
  std::vector<nlohmann::json> comments(const std::string& handle, long long viewer = 0) const;

 private:
  struct Comment {
    long long id = 0, author = 0, at = 0;
    std::string text;
    std::vector<long long> likers;
  };
  struct Wall {
    std::string handle;
    long long owner = 0;
    bool closed = false;
    std::vector<Comment> comments;  // oldest first
  };
  Reply wall_request(const std::string& handle, const RecordedRequest& r);
  Reply comment_request(const RecordedRequest& r);
  nlohmann::json json_locked(const Wall& w, const Comment& c, long long viewer) const;
  Wall* wall_locked(const std::string& handle);
  std::optional<Reply> queued_locked(const RecordedRequest& r);

  FakeService& service_;
  FakeSocial& social_;
  mutable std::mutex mutex_;
  std::vector<Wall> walls_;                          // guarded
  long long next_id_ = 1;                            // guarded
  std::map<std::string, std::deque<Reply>> queued_;  // guarded
  RouteOwner routes_{service_.server()};  // the last member: destroyed first
};

}  // namespace zevo::test
