#pragma once
// The contract between the engine and the UI library.
//
// libzevo_ui.so exports the C symbol `zevo_ui_main`, of type UiEntryFunction.
// The engine calls it once, on the GTK main thread, after the view and the
// host's channels exist; it returns 0 when the UI started. The UI keeps the
// pointers it is given for the life of the process (the engine outlives the
// UI's use of them; the library is never unloaded). No exception may leave
// the entry point.
//
// Both sides are built from this tree with one compiler, so C++ types cross
// the boundary; the ABI version catches a UI built from another revision.

#include <cstdint>
#include <string>
#include <vector>

namespace zevo::kit {

class BinaryMessenger;
class ViewHost;
class PluginRegistry;

inline constexpr uint32_t kUiEntryAbiVersion = 1;
inline constexpr const char kUiEntrySymbol[] = "zevo_ui_main";
// Optional: called once, on the thread that preloads the library, as soon as
// it is loaded and before the entry point runs (see preload_libraries). Work
// that needs no main thread starts here: the UI library's own loads overlap
// with the rest of the host's start (the core's loading, the window's
// making). It must not block, touch GTK or leave an exception.
inline constexpr const char kUiPreloadSymbol[] = "zevo_ui_preload";
using UiPreloadFunction = void (*)();
// Optional: called once, on the main thread, when the program ends after its
// main loop, before the process ends without its destructors (end_ui_library,
// ui_library.h). The UI stops what works for it on other threads (the
// core's bodies) within a bound. It must not leave an exception.
inline constexpr const char kUiEndSymbol[] = "zevo_ui_end";
using UiEndFunction = void (*)();
inline constexpr const char kUiLibraryName[] = "libzevo_ui.so";

struct UiEntry {
  uint32_t abi_version = kUiEntryAbiVersion;
  // The UI's end of the host messenger (the host serves "zevo/windows" on it).
  BinaryMessenger* messenger = nullptr;
  ViewHost* view = nullptr;
  PluginRegistry* plugins = nullptr;
  // The arguments after the program name of the launch that built the window.
  const std::vector<std::string>* entry_arguments = nullptr;
  bool enable_impeller = false;
  int ui_thread_policy = 0;
};

using UiEntryFunction = int (*)(UiEntry* entry);

}  // namespace zevo::kit
