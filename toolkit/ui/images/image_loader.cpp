/*
 * Fetches pictures for views, from the memory cache first, then from a local file or the disk
 * cache, and last from the network. load() joins callers that want the same source and bucket, and
 * loadUncached() checks the source, gets the bytes, decodes them off the calling thread and fills
 * both caches. The view at the end asks the memory cache directly and spawns a load on a miss, in
 * a scope that is cancelled when its source changes or it is disposed.
 */
#include "toolkit/ui/images/image_loader.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "toolkit/async/blocking.h"
#include "toolkit/async/combinators.h"
#include "toolkit/async/gobject_ref.h"
#include "toolkit/net/http_client.h"
#include "toolkit/ui/widgets/implicit_animations.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/views.h"

namespace zevo::kit {
namespace {

// Not owned: the destructor of the loader it points to clears it.
ImageLoader* gDefault = nullptr;

// The bucket is part of the key, so one picture decoded for 128 and for 256 has two entries.
std::string cacheKey(const std::string& source, int bucket) { return source + "#" + std::to_string(bucket); }

bool readWhole(const std::filesystem::path& p, std::string& out) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return bool(in) || in.eof();
}

// "name.tmp" created exclusively (0600), then renamed over the name.
void writeWhole(const std::filesystem::path& p, const std::string& data) {
  const std::string tmp = p.string() + ".tmp";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return;  // another writer has it, or the folder is gone: skip the cache
  size_t done = 0;
  bool ok = true;
  // write() may take fewer bytes than asked, so it goes on from where the last call stopped.
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n <= 0) {
      ok = false;
      break;
    }
    done += size_t(n);
  }
  // Closing can report a write error that came late, so it counts towards success.
  ok = (::close(fd) == 0) && ok;
  // The rename shows readers a whole file or none. On failure the temporary file must go, or the
  // exclusive open would fail for this picture from then on.
  if (!ok || std::rename(tmp.c_str(), p.c_str()) != 0) ::unlink(tmp.c_str());
}

}  // namespace

ImageLoader::ImageLoader(net::HttpClient& http, ImageCache& memory, ImageLoaderOptions options)
    : http_(http), memory_(memory), options_(std::move(options)) {
  if (!options_.diskCache.empty()) {
    std::error_code ec;
    // Errors are ignored here: without the folder, reads and writes of the disk cache fail quietly
    // and pictures are still downloaded.
    std::filesystem::create_directories(options_.diskCache, ec);
    ::chmod(options_.diskCache.c_str(), 0700);
  }
}

// Suspended loads hold on to the flag behind alive_ and test it before they touch the loader's
// members again.
ImageLoader::~ImageLoader() {
  *alive_ = false;
  if (gDefault == this) gDefault = nullptr;
}

void ImageLoader::setDefault(ImageLoader* loader) { gDefault = loader; }
ImageLoader* ImageLoader::defaultLoader() { return gDefault; }

ImageRef ImageLoader::cached(const std::string& source, int bucket) { return memory_.get(cacheKey(source, bucket)); }

// The hash turns a URL of any length, slashes included, into one plain file name.
std::filesystem::path ImageLoader::diskPath(const std::string& url) const {
  return options_.diskCache /
         takeGString(g_compute_checksum_for_string(G_CHECKSUM_SHA256, url.c_str(), gssize(url.size())));
}

Task<std::string> ImageLoader::fetch(std::string url) {
  // Counts attempts, so failed downloads are included.
  ++downloads_;
  net::HttpRequest req;
  req.url = url;
  req.max_body_bytes = options_.maxDownloadBytes;
  req.timeout = std::chrono::seconds(30);
  // Awaitables are named locals: g++ 12 mishandles temporaries inside a
  // co_await expression (they can be destroyed twice).
  net::HttpResponse r;
  std::string failure;
  Task<net::HttpResponse> sending = http_.send(std::move(req));
  try {
    r = co_await std::move(sending);
  } catch (const std::exception& e) {
    failure = e.what();
  }
  if (!failure.empty()) throw ImageLoadError("download failed: " + failure);
  if (r.status != 200) throw ImageLoadError("download failed: HTTP " + std::to_string(r.status));
  co_return std::move(r.body);
}

// The source is taken by value because the coroutine may be suspended long after the caller's
// string is gone.
Task<ImageRef> ImageLoader::load(std::string source, int bucket) {
  if (ImageRef hit = cached(source, bucket)) co_return hit;
  const std::string key = cacheKey(source, bucket);
  // One decode per key: views asking meanwhile share it.
  auto make = [this, source, bucket] { return loadUncached(source, bucket); };
  Future<ImageRef> shared = decodes_.get(key, make);
  ImageRef img = co_await std::move(shared);
  co_return img;
}

Task<ImageRef> ImageLoader::loadUncached(std::string source, int bucket) {
  // The policy is applied before any file or network access, the disk cache included.
  const ImageSourceKind kind = classifyImageSource(source, options_.policy);
  if (kind == ImageSourceKind::refused) throw ImageLoadError("image source not allowed: " + source);
  auto alive = alive_;
  std::string bytes;
  std::filesystem::path disk;
  bool fromDisk = false;
  // For local files disk stays empty, which keeps them out of the disk cache further down.
  if (kind == ImageSourceKind::file) {
    std::string path = source.rfind("file://", 0) == 0 ? source.substr(7) : source;
    if (!readWhole(path, bytes)) throw ImageLoadError("cannot read " + path);
  } else {
    if (!options_.diskCache.empty()) {
      disk = diskPath(source);
      fromDisk = readWhole(disk, bytes);
    }
    if (!fromDisk) {
      auto make = [this, source] { return fetch(source); };
      // Keyed by source alone, unlike the decodes: two buckets of one picture wait for the same
      // download.
      Future<std::string> download = fetches_.get(source, make);
      bytes = co_await std::move(download);
      if (!*alive) throw ImageLoadError("loader gone");
    }
  }
  // Holds its own copy of the bytes, so a decode that is still running after the time limit
  // depends on neither this coroutine nor the loader.
  auto decode = [bytes, bucket]() -> std::variant<ImageRef, DecodeError> { return decodeImage(bytes, bucket); };
  std::variant<ImageRef, DecodeError> result;
  bool late = false;
  Task<std::variant<ImageRef, DecodeError>> decoding = timeout(run_blocking(decode), options_.decodeLimit);
  try {
    result = co_await std::move(decoding);
  } catch (const TimeoutError&) {
    late = true;
  }
  if (late) throw ImageLoadError("decoding took too long: " + source);
  if (!*alive) throw ImageLoadError("loader gone");
  if (auto* err = std::get_if<DecodeError>(&result)) {
    // The next load then finds no file and downloads the picture again.
    if (fromDisk) std::filesystem::remove(disk);  // a damaged cache file: forget it
    throw ImageLoadError("cannot decode " + source + ": " + err->message);
  }
  ImageRef img = std::get<ImageRef>(result);
  // Reached after a successful decode, so bytes that are no picture are not stored, and bytes that
  // came from the disk are not written back.
  if (!disk.empty() && !fromDisk) writeWhole(disk, bytes);
  memory_.put(cacheKey(source, bucket), img);
  co_return img;
}

namespace {

class NetworkImageView : public StatefulView {
 public:
  NetworkImageView(std::string s, NetworkImageOptions o) : source(std::move(s)), options(std::move(o)) {}
  std::string source;
  NetworkImageOptions options;

  class S : public State<NetworkImageView> {
   public:
    void initState() override {
      fade_ = std::make_unique<AnimationController>(schedulerOf(context()), view().options.fade);
      // Starts fully shown. The controller has to exist before request(), which sets its value on
      // a memory hit.
      fade_->setValue(1);
      fadeSub_ = fade_->listen([this] { setState(); });
      request();
    }
    void didUpdateView(const NetworkImageView& old) override {
      fade_->setDuration(view().options.fade);
      // A new width or fit just lays out the picture already held; a load starts for a new source
      // alone.
      if (old.source != view().source) request();
    }
    void dispose() override {
      scope_.cancel();
      fadeSub_.cancel();
    }
    ViewPtr build(BuildContext&) override {
      const NetworkImageOptions& o = view().options;
      // The placeholder gets the same box as the picture, so given sizes keep the layout steady
      // when the picture arrives.
      if (!image_) return sizedBox(o.width, o.height, o.placeholder);
      ViewPtr pic = sizedBox(o.width, o.height,
                             ::zevo::kit::image(image_, {.width = o.width, .height = o.height, .fit = o.fit}));
      // At full strength the opacity layer is left out altogether.
      return fade_->value() >= 1 ? pic : opacity(fade_->value(), pic);
    }

   private:
    ImageLoader* loader() const { return view().options.loader ? view().options.loader : ImageLoader::defaultLoader(); }
    void request() {
      // Stops the load of the previous source, which could otherwise finish late and replace the
      // newer picture.
      scope_.cancel();
      ImageLoader* l = loader();
      if (!l) return;
      const NetworkImageOptions& o = view().options;
      // The larger side picks the bucket: 200 × 120 at ratio 2 asks for 256 * 2 = 512.
      const int bucket = decodeBucket(std::max(o.width, o.height), mediaOf(context()).pixelRatio);
      if (ImageRef hit = l->cached(view().source, bucket)) {
        image_ = hit;  // at once, no fade
        fade_->setValue(1);
        return;
      }
      scope_.spawn(fetch(l, view().source, bucket));
    }
    Task<void> fetch(ImageLoader* l, std::string source, int bucket) {
      ImageRef img;
      Task<ImageRef> loading = l->load(source, bucket);
      try {
        img = co_await std::move(loading);
      } catch (const std::exception&) {
        // Keeps what it shows (the old picture or the placeholder).
      }
      if (!img) co_return;
      // The view may have left the tree during the wait, and setState() and context() need it
      // mounted.
      if (!mounted()) co_return;
      setState([&] { image_ = img; });
      // The picture is already set at this point, so the fade either jumps to its end or runs
      // again from 0.
      if (mediaOf(context()).disableAnimations)
        fade_->setValue(1);
      else
        fade_->forward(0.0);
    }
    ImageRef image_;
    std::unique_ptr<AnimationController> fade_;
    Subscription fadeSub_;
    TaskScope scope_;  // last: chains die before the state they use
  };
  std::unique_ptr<StateBase> createState() const override { return std::make_unique<S>(); }
};

}  // namespace

ViewPtr networkImage(std::string source, NetworkImageOptions options) {
  return std::make_shared<NetworkImageView>(std::move(source), std::move(options));
}

}  // namespace zevo::kit
