// A UI library for the loader tests: answers "ping" on channel "test/ui" with
// the entry arguments it was started with. Its preload hook writes the id of
// the thread it runs on to the pipe KIT_TEST_PRELOAD_FD names, if any.
#include <unistd.h>

#include <cstdlib>

#include "toolkit/channel/method_channel.h"
#include "toolkit/engine/ui_entry.h"
#include "toolkit/engine/view_host.h"

namespace {
zevo::kit::MethodChannel* channel = nullptr;
std::vector<std::string> args;
}  // namespace

extern "C" __attribute__((visibility("default"))) int zevo_ui_main(zevo::kit::UiEntry* entry) {
  using namespace zevo::kit;
  if (entry->abi_version != kUiEntryAbiVersion) return 2;
  args = *entry->entry_arguments;
  channel = new MethodChannel(*entry->messenger, "test/ui");
  channel->set_method_call_handler([](const MethodCall&, MethodResult result) {
    EncodableList list;
    for (const auto& a : args) list.emplace_back(a);
    result.success(list);
  });
  entry->view->schedule_frame();
  return 0;
}

extern "C" __attribute__((visibility("default"))) void zevo_ui_preload() {
  if (const char* fd = std::getenv("KIT_TEST_PRELOAD_FD")) {
    const pid_t tid = gettid();
    (void)!write(std::atoi(fd), &tid, sizeof tid);
  }
}
