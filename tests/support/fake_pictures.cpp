/*
 * Keeps a user object per token and changes it as pictures are uploaded or removed. An upload
 * stores the bytes twice, by kind for the test to read and by served name for later downloads, and
 * writes the new path into the user. One handler under mutex_ does all this, the same lock the
 * scripting methods take.
 */
#include "tests/support/fake_pictures.h"

namespace zevo::test {

using Json = nlohmann::json;

FakePictures::FakePictures(FakeService& service) : service_(service) {
  auto h = [this](const RecordedRequest& r) { return handle(r); };
  routes_.route("*", "/api/me/avatar", h);
  routes_.route("*", "/api/me/banner", h);
  routes_.route_prefix("GET", "/pictures/", h);
}

void FakePictures::set_user(const std::string& token, const std::string& json) {
  std::lock_guard lock(mutex_);
  // Parsing throws on malformed JSON, so a mistake in a test's literal shows up at this call.
  users_[token] = Json::parse(json);
}

Json FakePictures::user(const std::string& token) const {
  std::lock_guard lock(mutex_);
  auto it = users_.find(token);
  return it == users_.end() ? Json() : it->second;
}

std::string FakePictures::uploaded(const std::string& kind) const {
  std::lock_guard lock(mutex_);
  auto it = uploaded_.find(kind);
  return it == uploaded_.end() ? std::string() : it->second;
}

std::vector<std::string> FakePictures::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

void FakePictures::queue(const std::string& method, const std::string& path,
                         std::vector<Reply> replies) {
  std::lock_guard lock(mutex_);
  auto& q = queued_[method + " " + path];
  for (auto& r : replies) q.push_back(std::move(r));
}

void FakePictures::on_change(std::function<void(const std::string&, const Json&)> f) {
  std::lock_guard lock(mutex_);
  on_change_ = std::move(f);
}

Reply FakePictures::handle(const RecordedRequest& r) {
  std::lock_guard lock(mutex_);
  if (r.method == "GET") {
    auto it = files_.find(r.path.substr(std::string("/pictures/").size()));
    if (it == files_.end()) return FakeService::error(404, "not_found");
    return Reply::bytes(it->second, "image/jpeg");
  }
  const std::string kind = r.path == "/api/me/avatar" ? "avatar" : "banner";
  // Recorded before anything can answer, so calls() also lists requests that got a scripted reply
  // or an error.
  calls_.push_back(r.method + " " + kind);
  // Scripted replies come before the token check and change no user. With two queued for a PUT,
  // the third PUT reaches the model.
  if (auto q = queued_.find(r.method + " " + r.path); q != queued_.end() && !q->second.empty()) {
    Reply reply = std::move(q->second.front());
    q->second.pop_front();
    return reply;
  }
  const std::string auth = r.header("Authorization").value_or("");
  // A header without the "Bearer " prefix is treated like an unknown token.
  auto u = auth.rfind("Bearer ", 0) == 0 ? users_.find(auth.substr(7)) : users_.end();
  if (u == users_.end()) return FakeService::error(401, "bad_token");
  const std::string key = kind;  // the address's path on the service
  if (r.method == "PUT") {
    if (r.body.empty()) return FakeService::error(400, "empty_image");
    uploaded_[kind] = r.body;
    // The serial is shared by both kinds and gives each upload a new path: "avatar-1.jpg", then
    // "banner-2.jpg". Older files stay served, even after a DELETE.
    const std::string name = kind + "-" + std::to_string(++serial_) + ".jpg";
    files_[name] = r.body;
    u->second[key] = "/pictures/" + name;
  } else if (r.method == "DELETE") {
    u->second.erase(key);
  } else {
    return FakeService::error(405, "method");
  }
  // Reached only after a successful change, so the callback sees the same user object as the reply
  // below.
  if (on_change_) on_change_(u->first, u->second);
  return Reply::json(Json{{"user", u->second}}.dump());
}

}  // namespace zevo::test
