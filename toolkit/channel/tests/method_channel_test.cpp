// Method channels over the in-process messenger pair.
#include <glib.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "tests/support/main_loop.h"
#include "toolkit/channel/local_messenger.h"
#include "toolkit/channel/method_channel.h"

namespace zevo::kit {
namespace {

using zevo::test::pump_until;

// Runs whatever is ready on the default main context, without blocking, until an iteration
// dispatches nothing. It serves tests that expect no event, where pump_until would have no
// condition to wait for.
void pump_idle() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

TEST(MethodChannel, CallAndSuccessReplyCrossTheMessenger) {
  LocalMessengerPair pair;
  MethodChannel host(pair.host(), "zevo/windows");
  MethodChannel ui(pair.ui(), "zevo/windows");
  std::optional<MethodCall> seen;
  host.set_method_call_handler([&](const MethodCall& call, MethodResult result) {
    seen = call;
    result.success(EncodableMap{{"focused", true}});
  });
  std::optional<MethodResponse> response;
  ui.invoke_method("getWindowState", {}, [&](MethodResponse r) { response = std::move(r); });
  // invoke_method returns before the handler has run; the call is delivered only when the main
  // loop is pumped. The reply can't come before the handler, so once response is set, seen is set
  // too and may be dereferenced.
  EXPECT_FALSE(seen) << "delivery must not be inline";
  ASSERT_TRUE(pump_until([&] { return response.has_value(); }));
  EXPECT_EQ(seen->method, "getWindowState");
  EXPECT_TRUE(seen->arguments.is_null());
  const auto& ok = std::get<MethodSuccess>(*response);
  EXPECT_EQ(ok.result.as_map()->find("focused")->as_bool(), true);
}

TEST(MethodChannel, ErrorReplyCarriesCodeAndMessage) {
  LocalMessengerPair pair;
  MethodChannel host(pair.host(), "c");
  MethodChannel ui(pair.ui(), "c");
  host.set_method_call_handler([](const MethodCall&, MethodResult result) {
    result.error("invalid_args", "Expected int 'ht' in 10..17");
    result.success();  // ignored: one answer per call
  });
  std::optional<MethodResponse> response;
  ui.invoke_method("startWindowResize", 9, [&](MethodResponse r) { response = std::move(r); });
  ASSERT_TRUE(pump_until([&] { return response.has_value(); }));
  const auto& e = std::get<MethodError>(*response);
  EXPECT_EQ(e.code, "invalid_args");
  // message is an optional, so this comparison also fails if the text was lost on the way.
  EXPECT_EQ(e.message, "Expected int 'ht' in 10..17");
}

// Covers two ways to get no answer: no handler on the channel at all, and a handler that returns
// without using its result.
TEST(MethodChannel, UnhandledAndDroppedCallsAnswerNotImplemented) {
  LocalMessengerPair pair;
  MethodChannel ui(pair.ui(), "nobody");
  std::optional<MethodResponse> r1, r2;
  ui.invoke_method("x", {}, [&](MethodResponse r) { r1 = std::move(r); });

  MethodChannel host(pair.host(), "dropper");
  MethodChannel ui2(pair.ui(), "dropper");
  // The MethodResult is destroyed unanswered here. That alone has to send the empty reply, or the
  // caller's callback would never run.
  host.set_method_call_handler([](const MethodCall&, MethodResult) {});
  ui2.invoke_method("y", {}, [&](MethodResponse r) { r2 = std::move(r); });
  ASSERT_TRUE(pump_until([&] { return r1 && r2; }));
  EXPECT_TRUE(std::holds_alternative<MethodNotImplemented>(*r1));
  EXPECT_TRUE(std::holds_alternative<MethodNotImplemented>(*r2));
}

TEST(MethodChannel, HandlerMayRemoveItselfAndDestroyItsChannel) {
  LocalMessengerPair pair;
  auto host = std::make_unique<MethodChannel>(pair.host(), "c");
  MethodChannel ui(pair.ui(), "c");
  int calls = 0;
  // The handler removes itself and then destroys its channel while it is still running. The result
  // is its own by-value parameter, so it must still deliver "bye" with the channel gone.
  host->set_method_call_handler([&](const MethodCall&, MethodResult result) {
    ++calls;
    host->set_method_call_handler({});
    host.reset();
    result.success("bye");
  });
  std::optional<MethodResponse> first, second;
  ui.invoke_method("quitApp", {}, [&](MethodResponse r) { first = std::move(r); });
  ASSERT_TRUE(pump_until([&] { return first.has_value(); }));
  EXPECT_EQ(std::get<MethodSuccess>(*first).result, EncodableValue("bye"));
  // The same method again, now with no handler behind the name: the answer is not implemented and
  // calls stays at 1.
  ui.invoke_method("quitApp", {}, [&](MethodResponse r) { second = std::move(r); });
  ASSERT_TRUE(pump_until([&] { return second.has_value(); }));
  EXPECT_TRUE(std::holds_alternative<MethodNotImplemented>(*second));
  EXPECT_EQ(calls, 1);
}

TEST(MethodChannel, CallsArriveInOrderAndBothDirectionsWork) {
  LocalMessengerPair pair;
  MethodChannel host(pair.host(), "c");
  MethodChannel ui(pair.ui(), "c");
  std::vector<std::string> at_ui;
  ui.set_method_call_handler([&](const MethodCall& call, MethodResult result) {
    // describe puts text in quotes and prints null bare, so the last entry shows that a call made
    // without arguments arrives with a null.
    at_ui.push_back(call.method + "=" + describe(call.arguments));
    result.success();
  });
  host.invoke_method("onDeepLink", "redadarur://p/1");
  host.invoke_method("onDeepLink", "redadarur://p/2");
  host.invoke_method("onTrayShow");
  ASSERT_TRUE(pump_until([&] { return at_ui.size() == 3; }));
  EXPECT_EQ(at_ui[0], "onDeepLink=\"redadarur://p/1\"");
  EXPECT_EQ(at_ui[1], "onDeepLink=\"redadarur://p/2\"");
  EXPECT_EQ(at_ui[2], "onTrayShow=null");
}

TEST(MethodChannel, UndecodableCallIsAnsweredEmpty) {
  LocalMessengerPair pair;
  MethodChannel host(pair.host(), "c");
  bool handled = false;
  host.set_method_call_handler([&](const MethodCall&, MethodResult r) {
    handled = true;
    r.success();
  });
  std::optional<std::vector<uint8_t>> reply;
  // Sent through the raw messenger, since the method codec would never write these bytes: 03
  // announces an int32, but only one of its four bytes follows. The empty reply is what
  // decode_envelope reads as not implemented.
  pair.ui().send("c", {0x03, 0x01}, [&](std::vector<uint8_t> b) { reply = std::move(b); });
  ASSERT_TRUE(pump_until([&] { return reply.has_value(); }));
  EXPECT_TRUE(reply->empty());
  EXPECT_FALSE(handled);
}

TEST(MethodChannel, PendingDeliveriesDieWithThePair) {
  // The flags live outside the inner block because the callbacks hold references to them and the
  // checks come after the pair is gone.
  bool replied = false, handled = false;
  {
    LocalMessengerPair pair;
    MethodChannel host(pair.host(), "c");
    MethodChannel ui(pair.ui(), "c");
    host.set_method_call_handler([&](const MethodCall&, MethodResult r) {
      handled = true;
      r.success();
    });
    ui.invoke_method("x", {}, [&](MethodResponse) { replied = true; });
  }
  // Nothing pumped the loop inside the block, so the call was still waiting when the pair was
  // destroyed. A delivery that outlived the pair would run here and set a flag.
  pump_idle();
  EXPECT_FALSE(handled);
  EXPECT_FALSE(replied);
}

}  // namespace
}  // namespace zevo::kit
