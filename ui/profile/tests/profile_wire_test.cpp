// What the own profile and its pictures put on the wire: the published body
// with its keys in the order the service reads them, and picture uploads
// that carry the client's two headers and no Content-Type.
#include <gtest/gtest.h>

#include <set>

#include "tests/support/fake_pictures.h"
#include "ui/account/profile_data/tests/profile_fixture.h"
#include "ui/profile/profile_pictures.h"
#include "ui/service/client_id.h"

namespace zevo::ui {
namespace {

using testing::ProfileTest;
using Keys = std::vector<std::string>;
using testing::keysOf;

TEST_F(ProfileTest, ThePublishedBodyKeepsItsKeyOrder) {
  signIn();
  settings_.values["profile_order"] = R"(["stats","top"])";
  const UserProfile p = UserProfile::fromJson(Json::parse(R"({
    "id": 7, "name": "Анна", "username": "anna", "bio": "hi", "tester": true,
    "theme": {"mode": "color", "color": "#112233", "accent": "#FF4081", "vivid": true},
    "stats": {"hours": 2}, "joined_at": 1600000000000})"));
  run(ProfileService::publishOwnProfile(p, {}));
  const auto sent = fake_.requests_to("PUT", "/api/profile");
  ASSERT_EQ(sent.size(), 1u);
  const OrderedJson body = OrderedJson::parse(sent[0].body);
  EXPECT_EQ(keysOf(body), (Keys{"public", "friends", "rules"}));
  EXPECT_EQ(keysOf(body["rules"]), (Keys{"comments", "activity"}));
  // Each audience is the profile's own form, in its order, with the page
  // layout after it.
  const Keys audience = keysOf(ProfileService::audienceJson(p, {}, false));
  Keys withLayout = audience;
  withLayout.push_back("block_order");
  withLayout.push_back("stats_layout");
  for (const char* who : {"public", "friends"}) {
    SCOPED_TRACE(who);
    EXPECT_EQ(keysOf(body[who]), withLayout);
    EXPECT_EQ(keysOf(body[who]["theme"]), (Keys{"mode", "color", "accent", "vivid"}));
  }
  EXPECT_EQ((Keys{audience.begin(), audience.begin() + 4}),
            (Keys{"id", "name", "username", "theme"}));
}

// What the HTTP layer adds to every request; everything else is the
// request's own.
const std::set<std::string> kTransport{"host", "content-length", "accept-encoding", "connection",
                                       "user-agent"};

std::set<std::string> ownHeaders(const zevo::test::RecordedRequest& r) {
  std::set<std::string> out;
  for (const auto& [name, value] : r.headers) {
    std::string lower = name;
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (!kTransport.contains(lower)) out.insert(lower);
  }
  return out;
}

TEST_F(ProfileTest, PictureUploadsSendOnlyTheirTwoHeaders) {
  zevo::test::FakePictures pictures(fake_);
  signIn();
  pictures.set_user("tok", R"({"id":7,"username":"anna"})");
  for (const ProfilePicture kind : {ProfilePicture::avatar, ProfilePicture::banner}) {
    const std::string path = kind == ProfilePicture::avatar ? "/api/me/avatar" : "/api/me/banner";
    SCOPED_TRACE(path);
    run(uploadPicture(*client_, kind, "JPEGBYTES"));
    const auto sent = fake_.requests_to("PUT", path);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body, "JPEGBYTES");
    EXPECT_EQ(ownHeaders(sent[0]), (std::set<std::string>{"authorization", "x-zevo-client"}));
    EXPECT_EQ(sent[0].header("Authorization"), "Bearer tok");
    EXPECT_EQ(sent[0].header("X-Zevo-Client"), clientId());
  }
}

}  // namespace
}  // namespace zevo::ui
