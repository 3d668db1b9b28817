/*
 * Holds the providers' default operations and the process-wide registry. The default download()
 * resolves a stream source, feeds its bytes through one sink into a PartFile and commits only when
 * the source ended properly and gave at least one byte. The registry builds its list on first use
 * under a mutex and hands out shared snapshots, so replacing the list does not disturb a caller
 * that still holds an older one. Setting another base folder drops a list the factories built, and
 * the next providers() call builds a new one.
 */
#include "core/components/shared/provider.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <system_error>

#include <fmt/core.h>

#include "core/components/shared/part_file.h"
#include "core/components/shared/text_helpers.h"

namespace zevo::core {

// An empty list is a success, so callers need no special case for a provider without this service.
ProviderResult<std::vector<ProviderTrack>> Provider::related(std::string_view) {
  return std::vector<ProviderTrack>{};
}

ProviderResult<std::vector<ProviderTrack>> Provider::charts() { return std::vector<ProviderTrack>{}; }

ProviderResult<ArtistPage> Provider::artist_page(std::string_view name, const std::optional<std::string>&) {
  return std::unexpected(ProviderError::not_found(fmt::format("{}: no artist page for {}", display_name(), name)));
}

ProviderResult<std::vector<std::string>> Provider::suggestions(std::string_view) {
  return std::vector<std::string>{};
}

ProviderResult<HeatmapData> Provider::heatmap_data(std::string_view) { return HeatmapData{}; }

namespace {

ProviderError file_failure(const char* what, const std::filesystem::path& path, std::error_code ec) {
  return ProviderError::network(fmt::format("{} {}: {}", what, path.string(), ec.message()));
}

}  // namespace

// The source is resolved before the temp file is created, so a failure there touches no file. Each
// early return after that drops the PartFile uncommitted, which removes the temp file.
ProviderResult<void> Provider::download(std::string_view id, const std::filesystem::path& dest) {
  auto stream = stream_source(id);
  if (!stream) return std::unexpected(stream.error());
  auto created = PartFile::create(dest, ".part");
  if (!created) return std::unexpected(file_failure("create", dest.string() + ".part", created.error()));
  PartFile& part = *created;
  bool write_failed = false;
  // Shared by all stream kinds. Returning false tells the source to stop, and write_failed lets
  // the code after it tell a disk failure from a failure of the source.
  auto sink = [&](std::string_view piece) {
    if (part.write(piece)) write_failed = true;
    return !write_failed;
  };
  // The empty write adds nothing; it only fetches the failure that PartFile kept from the earlier
  // write.
  auto write_failure = [&] { return std::unexpected(file_failure("write", part.temp_path(), part.write({}))); };
  switch (stream->kind) {
    case ResolvedStream::Kind::Ranged:
    // Both kinds are read here with a single GET, and no Range header is added to the provider's
    // own headers.
    case ResolvedStream::Kind::Whole: {
      HttpRequest req;
      req.url = stream->url;
      req.headers = stream->headers;
      uint64_t received = 0;
      std::optional<uint64_t> expected;
      // Stays 0 when no head arrived, so a failed connection skips the status check below and is
      // reported with the client's own error text.
      int status = 0;
      HttpBodySink body{
          [&](const HttpResponseHead& head) {
            status = head.status;
            // Refusing the head aborts the request before any of the error page's body can reach
            // the part file.
            if (head.status < 200 || head.status > 299) return false;
            expected = parse_header_u64(head.headers.get("Content-Length"));
            return true;
          },
          [&](std::string_view piece) {
            received += piece.size();
            return sink(piece);
          }};
      auto res = http_client().send(req, body);
      // The order of these checks matters: a failed write and a refused status both make send()
      // fail as Aborted. Testing `res` first would hide the real cause, such as a full disk or
      // "HTTP 404 Not Found".
      if (write_failed) return write_failure();
      if (status != 0 && (status < 200 || status > 299))
        return std::unexpected(ProviderError::network(fmt::format("HTTP {}", http_status_text(status))));
      if (!res) return std::unexpected(ProviderError::network(res.error().text));
      // With a Content-Length of 1000 and 600 bytes received, this fails with "stream ended after
      // 600 of 1000 bytes". Without a parsed length the check is skipped.
      if (expected && received != *expected)
        return std::unexpected(
            ProviderError::network(fmt::format("stream ended after {} of {} bytes", received, *expected)));
      break;
    }
    case ResolvedStream::Kind::File: {
      int fd = ::open(stream->path.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0)
        return std::unexpected(ProviderError::network(
            fmt::format("open {}: {}", stream->path.string(), std::generic_category().message(errno))));
      char buf[1 << 16];
      for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        // A signal that interrupts the read is no failure, so the read is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
          ::close(fd);
          if (n < 0) return std::unexpected(file_failure("read", stream->path, std::error_code(errno, std::generic_category())));
          break;
        }
        if (!sink({buf, static_cast<size_t>(n)})) {
          ::close(fd);
          return write_failure();
        }
      }
      break;
    }
    case ResolvedStream::Kind::Custom: {
      if (!stream->write_to) return std::unexpected(ProviderError::network("stream has no source"));
      // The provider may report either success or an error once the sink has told it to stop, so
      // write_failed is tested before its result.
      auto r = stream->write_to(sink);
      if (write_failed) return write_failure();
      if (!r) return r;
      break;
    }
  }
  // An empty file would stand at dest as audio that does not play.
  if (part.written() == 0) return std::unexpected(ProviderError::network("stream was empty"));
  // Until this point nothing has appeared at dest; the rename inside commit() replaces a file that
  // already has that name.
  if (auto ec = part.commit()) return std::unexpected(file_failure("write", dest, ec));
  return {};
}

// Weak defaults: a provider module that is linked defines the strong one.
__attribute__((weak)) ProviderPtr make_soundcloud_provider(const std::filesystem::path&) { return nullptr; }
// The linker prefers a strong definition over a weak one, so these bodies run only where no strong
// one is linked.
__attribute__((weak)) ProviderPtr make_bandcamp_provider(const std::filesystem::path&) { return nullptr; }
__attribute__((weak)) ProviderPtr make_youtube_provider(const std::filesystem::path&) { return nullptr; }

namespace {

// A null list means "build on the next providers() call". from_factories and built_with let
// set_provider_base_dir tell a list made for another folder from one that was installed.
struct Registry {
  std::mutex mutex;
  std::shared_ptr<const ProviderList> list;  // guarded by mutex; null until built
  bool from_factories = false;                    // guarded by mutex: list came from the factories
  std::filesystem::path built_with;               // guarded by mutex: the folder they were given
  std::optional<std::filesystem::path> base_dir;  // guarded by mutex
};

Registry& registry() {
  static Registry* r = new Registry;  // never destroyed: tasks may outlive main
  return *r;
}

// A factory that throws counts as a failed creation.
ProviderPtr make_safely(ProviderPtr (*factory)(const std::filesystem::path&), const std::filesystem::path& dir) {
  try {
    return factory(dir);
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

// The whole build runs under the lock, so threads that arrive together wait and share one list.
// The factories and the override hook must not call providers(), find_provider() or
// provider_base_dir(): these lock the same non-recursive mutex.
std::shared_ptr<const ProviderList> providers() {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  if (!r.list) {
    std::filesystem::path dir;
    // The same choice as in provider_base_dir(), repeated because calling that function here would
    // lock the mutex twice.
    if (r.base_dir) {
      dir = *r.base_dir;
    } else if (const char* env = std::getenv("ZEVO_PROVIDERS_DIR")) {
      dir = env;
    }
    ProviderList list;
    using Override = void (*)(ProviderList*);
    // The symbol is looked up at run time, so the core links without it. An empty list from the
    // hook is kept too, as only a null list triggers a build.
    if (auto hook = reinterpret_cast<Override>(::dlsym(RTLD_DEFAULT, "zevo_core_provider_override"))) {
      hook(&list);
      r.list = std::make_shared<const ProviderList>(std::move(list));
      return r.list;
    }
    for (auto factory : {&make_soundcloud_provider, &make_bandcamp_provider, &make_youtube_provider}) {
      // A null provider is left out, so code that walks the list can use each entry built here
      // without a null check.
      if (auto p = make_safely(factory, dir)) list.push_back(std::move(p));
    }
    r.list = std::make_shared<const ProviderList>(std::move(list));
    r.from_factories = true;
    r.built_with = dir;
  }
  return r.list;
}

ProviderPtr find_provider(std::string_view id) {
  // The local snapshot keeps the list alive during the loop without holding the lock, and the
  // returned pointer keeps the provider alive after it.
  auto list = providers();
  for (const auto& p : *list) {
    if (p->id() == id) return p;
  }
  return nullptr;
}

void install_providers(ProviderList list) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  r.list = std::make_shared<const ProviderList>(std::move(list));
  // Marks the list as installed, so a later change of the base folder does not discard it.
  r.from_factories = false;
}

// Setting the folder the list was built with again keeps that list and its provider objects.
void set_provider_base_dir(std::filesystem::path dir) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  // Providers made before the folder was known are made again on next use;
  // snapshots already handed out keep the old ones alive.
  if (r.list && r.from_factories && r.built_with != dir) r.list.reset();
  r.base_dir = std::move(dir);
}

std::filesystem::path provider_base_dir() {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  if (r.base_dir) return *r.base_dir;
  if (const char* env = std::getenv("ZEVO_PROVIDERS_DIR")) return env;
  return {};
}

// Every caller gets the same atomic; C++ makes the first-use initialisation of a local static
// thread-safe.
std::atomic<uint32_t>& preferred_stream_kbps() {
  static std::atomic<uint32_t> kbps{0};
  return kbps;
}

}  // namespace zevo::core
