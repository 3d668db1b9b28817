/*
 * Opens the core library that lies beside this one, verifies it and keeps the binding in a single
 * process-long state. init() opens, compares the hash, resolves the other exports, installs the
 * reply function, publishes the state and only then sends the first call. A failed check throws
 * before state_ is set, so the binding stays uninitialised. At the end the shutdown callback runs
 * before the core's end export, and each is taken by an exchange so that it runs once.
 */
#include "ui/base/native/native_core.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include "ui/base/native/core_end.h"
#include "ui/base/native/reply_ports.h"

namespace zevo::ui::native {

// Holds the handle without closing it: the function pointers in `wire` and `api` point into the
// library and must stay valid.
struct NativeCore::State {
  void* library = nullptr;
  std::string description;
  CoreWire wire;
  CoreApi api;
  void (*shutdown_callback)() = nullptr;
};

namespace {

// Closes the library if init() throws on the way. Moving empties the source, so only one owner
// ever calls dlclose.
struct Library {
  void* handle = nullptr;
  std::string description;
  Library() = default;
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  Library(Library&& o) noexcept
      : handle(std::exchange(o.handle, nullptr)), description(std::move(o.description)) {}
  ~Library() {
    if (handle) dlclose(handle);
  }
};

[[maybe_unused]] bool is_directory(const std::string& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_regular_file(const std::string& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The path to open: beside libzevo_ui.so; in test builds ZEVO_CORE_PATH (a
// file or a directory) may name another one.
std::string core_library_path() {
#ifdef ZEVO_TEST_BUILD
  if (const char* override_path = std::getenv("ZEVO_CORE_PATH"); override_path && *override_path) {
    std::string p = override_path;
    return is_directory(p) ? p + "/" + kCoreLibraryName : p;
  }
#endif
  return own_library_directory() + "/" + kCoreLibraryName;
}

Library open_core() {
  Library lib;
  std::string path = core_library_path();
  // dlopen would search the library path for a bare name and resolve a relative one against the
  // working directory; requiring a leading slash rules out both. A relative override in a test
  // build is refused here too.
  if (path.empty() || path.front() != '/')
    throw CoreLoadError("the core library path is not absolute: " + path);
  if (!is_regular_file(path)) throw CoreLoadError("the core library is missing: " + path);
  // RTLD_NOW makes unresolved functions fail here, as a CoreLoadError, instead of at their first
  // call. RTLD_LOCAL keeps the core's exports out of the symbol lookup of libraries loaded later.
  lib.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib.handle) {
    // Reading dlerror() also clears it, so the text is fetched once and kept.
    const char* err = dlerror();
    throw CoreLoadError("cannot open " + path + ": " + (err ? err : "unknown error"));
  }
  lib.description = "by open(" + path + ")";
  return lib;
}

template <class F>
void resolve(const Library& lib, F& slot, const char* name) {
  dlerror();
  void* sym = dlsym(lib.handle, name);
  // The slots are later called without a null check, so a missing export has to stop the start
  // here.
  if (!sym)
    throw CoreLoadError(std::string("the core lacks the export ") + name +
                        " (the core library may not have been loaded correctly; opened " +
                        lib.description + ")");
  slot = reinterpret_cast<F>(sym);
}

CoreWire resolve_wire(const Library& lib) {
  CoreWire w;
  resolve(lib, w.content_hash, "core_content_hash");
  resolve(lib, w.dispatch, "core_ffi_dispatch");
  resolve(lib, w.dispatch_sync, "core_ffi_dispatch_sync");
  resolve(lib, w.alloc, "zevo_bridge_alloc");
  resolve(lib, w.resize, "zevo_bridge_resize");
  resolve(lib, w.free, "zevo_bridge_free");
  resolve(lib, w.free_sync_result, "zevo_bridge_free_sync_result");
  resolve(lib, w.set_post, "zevo_bridge_set_post");
  resolve(lib, w.shutdown_callback, "zevo_bridge_shutdown_callback");
  return w;
}

// atexit takes a function without arguments; the instance is never destroyed, so it is still there
// at exit.
void shutdown_at_exit() {
  NativeCore::instance().shutdown();
}

// The core's end export (toolkit/bridge/bridge_end.h), once the core is open.
std::atomic<void (*)()> g_core_end{nullptr};

}  // namespace

std::string own_library_directory() {
  Dl_info info{};
  // The function's own address identifies the loaded file that contains this code.
  if (dladdr(reinterpret_cast<void*>(&own_library_directory), &info) == 0 || !info.dli_fname)
    return {};
  std::string path = info.dli_fname;
  // Follows symbolic links, so the core is looked for beside the real file. If it fails, the
  // loader's path is used as it is.
  if (char* real = realpath(path.c_str(), nullptr)) {
    path = real;
    std::free(real);
  }
  auto slash = path.find_last_of('/');
  // "/opt/zevo/lib/libzevo_ui.so" gives "/opt/zevo/lib", without the trailing slash that
  // core_library_path() adds.
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string content_hash_mismatch_message(int32_t core_hash) {
  return "Content hash of the UI binding (" + std::to_string(core::kApiContentHash) +
         ") differs from the native core's (" + std::to_string(core_hash) +
         "): the two sides are out of sync and must be rebuilt together.";
}

NativeCore& NativeCore::instance() {
  static NativeCore* core = new NativeCore();  // lives as long as the process
  return *core;
}

kit::Task<void> NativeCore::init() {
  if (state_) throw BridgeStateError("the native core binding must not be initialised twice");
  Library lib = open_core();
  // Only the hash is looked up before the check, so a foreign core is
  // refused before any other export is touched.
  decltype(&core_content_hash) hash_fn = nullptr;
  resolve(lib, hash_fn, "core_content_hash");
  const int32_t hash = hash_fn();
  if (hash != core::kApiContentHash) throw BridgeStateError(content_hash_mismatch_message(hash));
  CoreWire wire = resolve_wire(lib);
  void (*end)() = nullptr;
  resolve(lib, end, "zevo_bridge_end");

  // Has to come before the first call below, whose reply arrives through this function.
  wire.set_post(&ReplyPorts::post);
  // Taking the handle out of `lib` keeps its destructor from closing the library. The core's
  // shutdown callback is only fetched here; shutdown() runs it.
  auto state = std::unique_ptr<State>(new State{std::exchange(lib.handle, nullptr), lib.description,
                                                wire, CoreApi(wire), wire.shutdown_callback()});
  state_ = std::move(state);
  // Pairs with the exchange in end_core(), which finds null and does nothing when no core was
  // opened.
  g_core_end.store(end, std::memory_order_release);
  std::atexit(&shutdown_at_exit);
  return state_->api.call<32>();
}

std::string NativeCore::description() const {
  return state_ ? state_->description : std::string();
}

const CoreApi& NativeCore::api() const {
  if (!state_)
    throw BridgeStateError(
        "the native core binding is not initialised yet: await NativeCore::init() first");
  return state_->api;
}

void NativeCore::shutdown() {
  if (!state_) return;
  // Cleared before it runs, so the exit handler finds nothing left to do after end_core().
  if (auto cb = std::exchange(state_->shutdown_callback, nullptr)) cb();
}

void end_core() {
  NativeCore::instance().shutdown();
  if (auto end = g_core_end.exchange(nullptr, std::memory_order_acq_rel)) end();
}

const CoreApi& core_api() {
  return NativeCore::instance().api();
}

}  // namespace zevo::ui::native
