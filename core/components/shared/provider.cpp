#include "core/components/shared/provider.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <mutex>
#include <system_error>

#include <fmt/core.h>

namespace zevo::core {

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

// A file being written beside its final path; removed unless committed.
class PartFile {
 public:
  explicit PartFile(std::filesystem::path final_path)
      : final_(std::move(final_path)), part_(final_.string() + ".part") {}
  ~PartFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_) {
      std::error_code ec;
      std::filesystem::remove(part_, ec);
    }
  }
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;

  ProviderResult<void> open() {
    std::error_code ec;
    std::filesystem::remove(part_, ec);
    fd_ = ::open(part_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd_ < 0) return io_failure("create");
    return {};
  }
  bool write(std::string_view data) {
    while (!data.empty()) {
      ssize_t n = ::write(fd_, data.data(), data.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  }
  ProviderResult<void> commit() {
    if (::fsync(fd_) != 0 || ::close(fd_) != 0) {
      fd_ = -1;
      return io_failure("write");
    }
    fd_ = -1;
    std::error_code ec;
    std::filesystem::rename(part_, final_, ec);
    if (ec) return std::unexpected(ProviderError::network(fmt::format("rename {}: {}", part_.string(), ec.message())));
    committed_ = true;
    return {};
  }
  ProviderResult<void> io_failure(const char* what) const {
    return std::unexpected(
        ProviderError::network(fmt::format("{} {}: {}", what, part_.string(), std::generic_category().message(errno))));
  }

 private:
  std::filesystem::path final_;
  std::filesystem::path part_;
  int fd_ = -1;
  bool committed_ = false;
};

}  // namespace

ProviderResult<void> Provider::download(std::string_view id, const std::filesystem::path& dest) {
  auto stream = stream_source(id);
  if (!stream) return std::unexpected(stream.error());
  PartFile part(dest);
  if (auto r = part.open(); !r) return r;
  bool write_failed = false;
  auto sink = [&](std::string_view piece) {
    if (!part.write(piece)) write_failed = true;
    return !write_failed;
  };
  switch (stream->kind) {
    case ResolvedStream::Kind::Ranged:
    case ResolvedStream::Kind::Whole: {
      HttpRequest req;
      req.url = stream->url;
      req.headers = stream->headers;
      uint64_t received = 0;
      std::optional<uint64_t> expected;
      int status = 0;
      HttpBodySink body{
          [&](const HttpResponseHead& head) {
            status = head.status;
            if (head.status < 200 || head.status > 299) return false;
            if (auto v = head.headers.get("Content-Length")) {
              uint64_t n = 0;
              if (std::from_chars(v->data(), v->data() + v->size(), n).ec == std::errc{}) expected = n;
            }
            return true;
          },
          [&](std::string_view piece) {
            received += piece.size();
            return sink(piece);
          }};
      auto res = http_client().send(req, body);
      if (write_failed) return part.io_failure("write");
      if (status != 0 && (status < 200 || status > 299))
        return std::unexpected(ProviderError::network(fmt::format("HTTP {}", http_status_text(status))));
      if (!res) return std::unexpected(ProviderError::network(res.error().text));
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
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
          ::close(fd);
          if (n < 0) return part.io_failure("read");
          break;
        }
        if (!sink({buf, static_cast<size_t>(n)})) {
          ::close(fd);
          return part.io_failure("write");
        }
      }
      break;
    }
    case ResolvedStream::Kind::Custom: {
      if (!stream->write_to) return std::unexpected(ProviderError::network("stream has no source"));
      auto r = stream->write_to(sink);
      if (write_failed) return part.io_failure("write");
      if (!r) return r;
      break;
    }
  }
  return part.commit();
}

// Weak defaults: a provider module that is linked defines the strong one.
__attribute__((weak)) ProviderPtr make_soundcloud_provider(const std::filesystem::path&) { return nullptr; }
__attribute__((weak)) ProviderPtr make_bandcamp_provider(const std::filesystem::path&) { return nullptr; }
__attribute__((weak)) ProviderPtr make_youtube_provider(const std::filesystem::path&) { return nullptr; }

namespace {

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

std::shared_ptr<const ProviderList> providers() {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  if (!r.list) {
    std::filesystem::path dir;
    if (r.base_dir) {
      dir = *r.base_dir;
    } else if (const char* env = std::getenv("ZEVO_PROVIDERS_DIR")) {
      dir = env;
    }
    ProviderList list;
    using Override = void (*)(ProviderList*);
    if (auto hook = reinterpret_cast<Override>(::dlsym(RTLD_DEFAULT, "zevo_core_provider_override"))) {
      hook(&list);
      r.list = std::make_shared<const ProviderList>(std::move(list));
      return r.list;
    }
    for (auto factory : {&make_soundcloud_provider, &make_bandcamp_provider, &make_youtube_provider}) {
      if (auto p = make_safely(factory, dir)) list.push_back(std::move(p));
    }
    r.list = std::make_shared<const ProviderList>(std::move(list));
    r.from_factories = true;
    r.built_with = dir;
  }
  return r.list;
}

ProviderPtr find_provider(std::string_view id) {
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
  r.from_factories = false;
}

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

std::atomic<uint32_t>& preferred_stream_kbps() {
  static std::atomic<uint32_t> kbps{0};
  return kbps;
}

}  // namespace zevo::core
