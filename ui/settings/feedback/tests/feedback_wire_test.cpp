// The feedback calls put their bodies on the wire with the keys in the
// order the service reads them: kind, text, then the attachment's parts.
#include <gtest/gtest.h>

#include "tests/support/fake_feedback.h"
#include "ui/service/tests/service_fixture.h"
#include "ui/settings/feedback/feedback_data.h"

namespace zevo::ui {
namespace {

using Keys = std::vector<std::string>;
using testing::keysOf;

// Each test starts signed in: the fake is given the token first, then the client opens a session
// with the same token and a user whose id is 7.
class FeedbackWire : public testing::ServiceTest {
 protected:
  FeedbackWire() {
    feedback_.set_token("t-1");
    run(client_->setSession("t-1", Json{{"id", 7}}));
  }
  // The base class is built before this member, so fake_ already exists when it is passed in here.
  zevo::test::FakeFeedback feedback_{fake_};
};

TEST_F(FeedbackWire, BodiesKeepTheirKeyOrder) {
  FeedbackAttachment full;
  full.appVersion = "1.4.60+86";
  full.device = "Linux 6.1 (1280x820)";
  full.track = "Neon Rider — Night Drive [youtube:v1]";
  full.logs = "startup: core 12 ms";
  FeedbackAttachment noTrack = full;
  // Only the track is unset. The expected keys then show that a missing part drops its key instead
  // of being sent as null.
  noTrack.track.reset();
  struct Case {
    const char* name;
    std::optional<FeedbackAttachment> attachment;
    Keys submit, context;
  };
  const Case cases[] = {
      {"full attachment",
       full,
       {"kind", "text", "app_version", "device", "track", "logs"},
       {"kind", "app_version", "device", "track", "logs"}},
      {"no track",
       noTrack,
       {"kind", "text", "app_version", "device", "logs"},
       {"kind", "app_version", "device", "logs"}},
      {"no attachment", std::nullopt, {"kind", "text"}, {"kind"}},
  };
  const std::string bot = "https://t.me/helpbot";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the second case would also find the first case's requests, and the counts of
    // one below would fail.
    fake_.clear_log();
    (void)run(submitFeedback(*client_, "bug", "it broke", c.attachment));
    (void)run(postFeedbackContext(*client_, "idea", c.attachment, bot));
    const auto submit = fake_.requests_to("POST", "/api/feedback/submit");
    const auto context = fake_.requests_to("POST", "/api/feedback/context");
    ASSERT_EQ(submit.size(), 1u);
    ASSERT_EQ(context.size(), 1u);
    // Parsed as OrderedJson because nlohmann's default object sorts its keys: app_version would
    // come before kind whatever the order in the body.
    EXPECT_EQ(keysOf(OrderedJson::parse(submit[0].body)), c.submit);
    EXPECT_EQ(keysOf(OrderedJson::parse(context[0].body)), c.context);
  }
}

}  // namespace
}  // namespace zevo::ui
