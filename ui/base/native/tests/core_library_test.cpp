// The binding against the real libzevo_core.so of this build, opened with
// dlopen the way the UI opens it: every row answers once, through the
// main-loop reply path, with a value or an error of its row (never a fault,
// a reply the UI cannot decode, or the stand-in of a body never built).
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <thread>

#include "tests/support/temp_dir.h"
#include "toolkit/async/main_context.h"
#include "toolkit/async/task.h"
#include "ui/base/native/native_core.h"
#include "ui/base/native/tests/sample_values.h"

namespace zevo::ui::native {
namespace {

const std::string kCorePath = std::string(ZEVO_BIN_DIR) + "/libzevo_core.so";

class CoreLibrary : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    home_ = new zevo::test::TempDir();
    for (const char* var : {"HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
      setenv(var, home_->path().c_str(), 1);
    setenv("ZEVO_CORE_PATH", kCorePath.c_str(), 1);
  }

  // Runs `task` on the main context until it ends or the deadline passes.
  template <class T>
  static bool run(kit::Task<T> task, std::chrono::seconds limit = std::chrono::seconds(30)) {
    kit::Future<T> f = kit::start(std::move(task));
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!f.ready() && std::chrono::steady_clock::now() < deadline) kit::drain_main_context();
    return f.ready();
  }

  static void init_once() {
    auto& core = NativeCore::instance();
    if (core.initialised()) return;
    ASSERT_TRUE(run(core.init()));
  }

  static zevo::test::TempDir* home_;
};
zevo::test::TempDir* CoreLibrary::home_ = nullptr;

TEST_F(CoreLibrary, InitialisesOnceAndOpensTheGivenFile) {
  init_once();
  EXPECT_EQ(NativeCore::instance().description(), "by open(" + kCorePath + ")");
  EXPECT_THROW((void)NativeCore::instance().init(), BridgeStateError);
}

// Arguments that would touch the working directory or the network get
// harmless values; every other row gets the generic samples.
template <int Id, class... A>
std::tuple<A...> arguments_for(const std::filesystem::path& dir) {
  std::tuple<A...> args = [&]<size_t... I>(std::index_sequence<I...>) {
    return std::tuple<A...>{zevo::test::sample<A>(Id * 10 + static_cast<int>(I))...};
  }
  (std::index_sequence_for<A...>{});
  const std::string base = dir.string();
  if constexpr (Id == 3) args = {base + "/old", base + "/patch", base + "/out"};
  if constexpr (Id == 26) std::get<0>(args) = base + "/missing.flac";
  if constexpr (Id == 33) std::get<0>(args) = base + "/data";
  if constexpr (Id == 55) std::get<0>(args) = base + "/offline";
  if constexpr (Id == 72) args = {0, base + "/missing.mp3", 0.0};
  if constexpr (Id == 77) std::get<0>(args) = std::nullopt;
  return args;
}

struct Outcome {
  std::set<int> answered;
  std::vector<std::string> problems;
};

template <int Id, class R, class... A>
kit::Task<void> call_row(Outcome& out, std::filesystem::path dir, R (*)(A...)) {
  const std::string name(core::ApiRow<Id>::name);
  try {
    auto args = arguments_for<Id, A...>(dir);
    auto call = [](auto&&... a) { return core_api().call<Id>(a...); };
    if constexpr (std::is_void_v<R>) {
      co_await std::apply(call, args);
    } else {
      (void)co_await std::apply(call, args);
    }
    out.answered.insert(Id);
  } catch (const BridgeError& e) {
    // An error of a fallible row (a missing file, no network, no library);
    // the stand-in of a body that was never built is no answer.
    if (e.message() == "не реализовано")
      out.problems.push_back(name + ": answered the stand-in \"не реализовано\"");
    else
      out.answered.insert(Id);
  } catch (const BridgeDecodeError& e) {
    // An error reply of a row that cannot fail: only the stand-in of a
    // body that was never built sends one.
    out.problems.push_back(name + ": " + e.what());
  } catch (const std::exception& e) {
    out.problems.push_back(name + ": " + e.what());
  }
}

template <int... I>
kit::Task<void> call_all_rows(Outcome& out, std::filesystem::path dir,
                              std::integer_sequence<int, I...>) {
  std::vector<kit::Task<void>> calls;
  // Rows run one after another, in id order, like a session of the UI.
  auto one = [&]<int Id>() -> kit::Task<void> {
    if constexpr (core::ApiRow<Id>::mode == core::ApiMode::sync) {
      co_return;
    } else {
      co_await call_row<Id>(out, dir, static_cast<typename core::ApiRow<Id>::Fn*>(nullptr));
    }
  };
  ((co_await one.template operator()<I + 1>()), ...);
}

TEST_F(CoreLibrary, EveryRowIsAnsweredOnceThroughTheMainLoop) {
  init_once();
  zevo::test::TempDir dir;
  Outcome out;
  ASSERT_TRUE(run(
      call_all_rows(out, dir.path(), std::make_integer_sequence<int, core::kApiFunctionCount>{}),
      std::chrono::seconds(120)));
  for (const auto& p : out.problems) ADD_FAILURE() << p;
  EXPECT_EQ(out.answered.size(), static_cast<size_t>(core::kApiFunctionCount - 1));
  EXPECT_EQ(ReplyPorts::instance().open_count(), 0u);
}

kit::Task<void> poll_many(int n, int& answered) {
  for (int i = 0; i < n; ++i) {
    PlayerStatus s = co_await winAudioStubStatus();
    (void)s;
    ++answered;
  }
}

TEST_F(CoreLibrary, ConcurrentCallersOnTheMainLoopAreEachAnswered) {
  init_once();
  constexpr int kCallers = 8;
  constexpr int kEach = 500;
  std::vector<int> answered(kCallers, 0);
  std::vector<kit::Future<void>> done;
  for (int c = 0; c < kCallers; ++c) done.push_back(kit::start(poll_many(kEach, answered[c])));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (auto& f : done)
    while (!f.ready() && std::chrono::steady_clock::now() < deadline) kit::drain_main_context();
  for (int c = 0; c < kCallers; ++c) EXPECT_EQ(answered[c], kEach) << "caller " << c;
  EXPECT_EQ(ReplyPorts::instance().open_count(), 0u);
}

TEST_F(CoreLibrary, GreetThroughTheSyncDispatcher) {
  init_once();
  const CoreWire& w = core_api().wire();
  const uint8_t args[] = {4, 0, 0, 0, 'a', 'b', 'c', 'd'};
  uint8_t* buf = w.alloc(sizeof args);
  std::memcpy(buf, args, sizeof args);
  ZevoSyncResult r = w.dispatch_sync(22, buf, sizeof args, sizeof args);
  ASSERT_EQ(r.len, 17);
  const uint8_t expected[] = {0,   12,  0,   0,   0,   'H', 'e', 'l', 'l',
                              'o', ',', ' ', 'a', 'b', 'c', 'd', '!'};
  EXPECT_EQ(std::memcmp(r.data, expected, 17), 0);
  w.free_sync_result(r.data, r.len);
}

TEST_F(CoreLibrary, ExportsTheHashAndTheStamp) {
  std::string cmd = "nm -D --defined-only " + kCorePath;
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
  ASSERT_TRUE(p);
  std::string table;
  char line[512];
  while (fgets(line, sizeof line, p.get())) table += line;
  for (const char* want :
       {" T core_content_hash\n", " R ZEVO_CORE_STAMP\n", " T core_ffi_dispatch\n",
        " T core_ffi_dispatch_sync\n", " T core_deliver_callback_output\n",
        " T zevo_bridge_set_post\n", " T zevo_bridge_alloc\n", " T zevo_bridge_resize\n",
        " T zevo_bridge_free\n", " T zevo_bridge_free_sync_result\n",
        " T zevo_bridge_shutdown_callback\n", " T zevo_bridge_end\n"})
    EXPECT_NE(table.find(want), std::string::npos) << want;

  void* lib = dlopen(kCorePath.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_TRUE(lib);
  auto hash = reinterpret_cast<int32_t (*)()>(dlsym(lib, "core_content_hash"));
  ASSERT_TRUE(hash);
  EXPECT_EQ(hash(), -658656941);
  auto* stamp = static_cast<const char*>(dlsym(lib, "ZEVO_CORE_STAMP"));
  ASSERT_TRUE(stamp);
  EXPECT_EQ(std::string(stamp, 19), "ZEVOJXK:-658656941;");
  dlclose(lib);
}

// libcurl and the TLS, SSH, LDAP and Kerberos libraries it brings were most
// of the core's load, which the UI's start-up waits for: the first request
// opens it, here the local music service's probe, which runs in the
// background once the library is open. This test binary links no libcurl of
// its own.
TEST_F(CoreLibrary, OpensLibcurlWithTheFirstRequest) {
  auto curlLoaded = [] {
    void* lib = dlopen(ZEVO_CURL_SONAME, RTLD_LAZY | RTLD_NOLOAD);
    if (lib) dlclose(lib);
    return lib != nullptr;
  };
  // Nothing listens there: the probe fails at once and starts nothing.
  setenv("QUORVANE_API_URL", "http://127.0.0.1:1", 1);
  void* core = dlopen(kCorePath.c_str(), RTLD_LAZY | RTLD_LOCAL);
  ASSERT_TRUE(core) << dlerror();
  EXPECT_FALSE(curlLoaded());
  init_once();
  EXPECT_FALSE(curlLoaded());
  zevo::test::TempDir dir;
  ASSERT_TRUE(run(initLibrary((dir.path() / "data").string())));
  bool loaded = curlLoaded();
  for (int i = 0; i < 1000 && !loaded; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    loaded = curlLoaded();
  }
  EXPECT_TRUE(loaded);
  dlclose(core);
}

}  // namespace
}  // namespace zevo::ui::native
