#pragma once
// The binding's entry object: opens libzevo_core.so from the directory of
// libzevo_ui.so itself (never the working directory or a search path),
// checks the API content hash before any call, installs the reply post
// function, and holds the CoreApi for the life of the process.

#include <memory>
#include <string>

#include "toolkit/async/task.h"
#include "ui/base/native/core_api.h"

namespace zevo::ui::native {

inline constexpr const char* kCoreLibraryName = "libzevo_core.so";

class NativeCore {
 public:
  static NativeCore& instance();

  // Opens and checks the core and installs the binding, then calls init_app.
  // Throws at once: BridgeStateError when already initialised or when the
  // content hash differs, CoreLoadError when the library cannot be opened.
  // The returned task completes when init_app has answered. Main thread.
  kit::Task<void> init();

  bool initialised() const { return state_ != nullptr; }
  // How the library was opened, e.g. "by open(/opt/zevo/lib/libzevo_core.so)".
  std::string description() const;
  const CoreApi& api() const;

  // Runs the core's shutdown callback once: from then on the core discards
  // replies silently. Also run at process exit.
  void shutdown();

 private:
  NativeCore() = default;
  struct State;
  std::unique_ptr<State> state_;
};

// The directory that holds the running libzevo_ui.so (or executable, when
// the binding is linked statically).
std::string own_library_directory();

// The state error's text for a core whose hash differs.
std::string content_hash_mismatch_message(int32_t core_hash);

}  // namespace zevo::ui::native
