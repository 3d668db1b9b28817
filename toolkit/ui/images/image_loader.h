#pragma once
// Loads pictures for image views: memory cache first (a hit is synchronous,
// so the view shows it without a fade), then the private disk cache, then
// the network (one download per URL however many views ask) or an allowed
// local file; decodes off the main thread at the asked size, within a time
// limit. Sources are checked by ImageSourcePolicy first. Main thread only.

#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "toolkit/async/clock.h"
#include "toolkit/async/in_flight.h"
#include "toolkit/async/task.h"
#include "toolkit/ui/images/image_cache.h"
#include "toolkit/ui/rendering/render_image.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::kit {

namespace net {
class HttpClient;
}

class ImageLoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ImageLoaderOptions {
  ImageSourcePolicy policy;
  std::filesystem::path diskCache;  // a private folder (made 0700); empty: none
  Duration decodeLimit = std::chrono::seconds(6);
  std::size_t maxDownloadBytes = 32u << 20;
};

class ImageLoader {
 public:
  ImageLoader(net::HttpClient& http, ImageCache& memory, ImageLoaderOptions options);
  ~ImageLoader();

  // The picture for `source` decoded at `bucket` if it is in memory now.
  ImageRef cached(const std::string& source, int bucket);
  // Throws ImageLoadError (refused source, failed download, bad bytes,
  // decode over its time limit).
  Task<ImageRef> load(std::string source, int bucket);

  // How many network requests were made (tests).
  int downloads() const { return downloads_; }

  // The loader image views use when they are given none.
  static void setDefault(ImageLoader* loader);
  static ImageLoader* defaultLoader();

 private:
  Task<std::string> fetch(std::string url);
  Task<ImageRef> loadUncached(std::string source, int bucket);
  std::filesystem::path diskPath(const std::string& url) const;

  net::HttpClient& http_;
  ImageCache& memory_;
  ImageLoaderOptions options_;
  InFlight<std::string, std::string> fetches_;
  InFlight<std::string, ImageRef> decodes_;
  int downloads_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

struct NetworkImageOptions {
  double width = 48, height = 48;  // logical box; the decode size follows it
  BoxFit fit = BoxFit::cover;
  ViewPtr placeholder;             // shown until the first picture arrives
  ImageLoader* loader = nullptr;   // ImageLoader::defaultLoader() when null
  Duration fade = std::chrono::milliseconds(180);
};

// A picture from a URL or an allowed file. A new source keeps the old
// picture until the new one is ready; a memory hit shows at once, a load
// fades in.
ViewPtr networkImage(std::string source, NetworkImageOptions options = {});

}  // namespace zevo::kit
