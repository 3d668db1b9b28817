/*
 * Rewrites the size part of cover addresses, with the host deciding which spelling applies.
 * normaliseArtworkUrl raises a catalogue cover to one usual size and then checks the result, while
 * upgradeArtworkUrl picks the variant for a view and checks nothing. The two are linked: the
 * SoundCloud step in upgradeArtworkUrl only recognises the "-t500x500." that normaliseArtworkUrl
 * writes. Hosts without a rule keep their address.
 */
#include "ui/catalogue/readers/artwork_urls.h"

#include <glib.h>

#include "ui/common/matching/text_match.h"
#include "ui/common/matching/text_regex.h"
#include "ui/service/outside_hosts.h"
#include "ui/service/service_config.h"
#include "ui/service/service_context.h"
#include "ui/service/text_util.h"

namespace zevo::ui {
namespace {

// Patterns are tried in the given order, and only one occurrence of the first one found is
// replaced.
bool replaceFirstOf(std::string& s, std::initializer_list<std::string_view> from,
                    std::string_view to) {
  for (std::string_view f : from) {
    const size_t at = s.find(f);
    if (at != std::string::npos) {
      s.replace(at, f.size(), to);
      return true;
    }
  }
  return false;
}

// An empty optional equals neither value, so an unknown host is simply not a Google image.
bool isGoogleImage(const std::optional<ImageHost>& h) {
  return h == ImageHost::youtubeMusicArtwork || h == ImageHost::youtubeChannelArt;
}

}  // namespace

bool isAllowedImageUrl(std::string_view address) {
  // The length is counted in bytes and tested before parsing: 600 passes, 601 does not.
  if (address.empty() || address.size() > kMaxImageUrlLength) return false;
  auto p = parseUrlParts(address);
  if (!p || p->scheme != "https" || p->host.empty()) return false;
  return imageHostAllowed(p->host);
}

std::optional<std::string> normaliseArtworkUrl(const std::optional<std::string>& address) {
  if (!address) return std::nullopt;
  std::string url(text::trim(*address));
  if (url.empty()) return std::nullopt;
  auto p = parseUrlParts(url);
  if (!p || p->scheme != "https") return std::nullopt;
  const auto host = imageHostOf(p->host);
  if (host == ImageHost::itunesArtwork) {
    replaceFirstOf(url, {"/100x100bb.", "/60x60bb.", "/30x30bb.", "/170x170bb."}, "/600x600bb.");
  } else if (isGoogleImage(host)) {
    const size_t eq = url.rfind('=');
    // Only a last "=" followed by "w" or "s" is taken as a size: an ending "=s120" becomes
    // "=w800-h800-l90-rj", and other values stay.
    if (eq != std::string::npos && eq > 0 && eq + 1 < url.size() &&
        (url[eq + 1] == 'w' || url[eq + 1] == 's'))
      url = url.substr(0, eq) + "=w800-h800-l90-rj";
  } else if (host == ImageHost::soundcloudArtwork) {
    replaceFirstOf(url, {"-large.", "-t300x300.", "-t200x200.", "-badge.", "-small.", "-t67x67."},
                   "-t500x500.");
  } else if (host == ImageHost::youtubeThumbnails) {
    // The leading slash keeps "/default.jpg" from matching inside "/mqdefault.jpg".
    replaceFirstOf(url, {"/default.jpg", "/mqdefault.jpg", "/sddefault.jpg"}, "/hqdefault.jpg");
  }
  // The check comes after the rewrite because a longer size part can push the address over the
  // length limit.
  if (!isAllowedImageUrl(url)) return std::nullopt;
  return url;
}

std::string upgradeArtworkUrl(const std::string& address, int size) {
  auto p = parseUrlParts(address);
  // A service-relative path (an avatar) is read against a placeholder host.
  if (!p && address.starts_with("/") && !address.starts_with("//"))
    p = parseUrlParts("https://relative.invalid" + address);
  if (!p) return address;
  const auto host = imageHostOf(p->host);
  std::string url = address;
  if (host == ImageHost::soundcloudArtwork && url.find("-t500x500.") != std::string::npos) {
    // A view of 100 pixels loads "-large.", 101 to 300 "-t300x300.", and anything above keeps the
    // stored 500.
    if (size <= 100)
      replaceFirstOf(url, {"-t500x500."}, "-large.");
    else if (size <= 300)
      replaceFirstOf(url, {"-t500x500."}, "-t300x300.");
    return url;
  }
  if (host == ImageHost::youtubeThumbnails) {
    static const TextRegex sized(R"(/(hq|sd|mq|maxres)default\.)");
    // 320 pixels still load "/mqdefault."; 321 load "/maxresdefault.".
    return sized.replaceFirst(url, size > 320 ? "/maxresdefault." : "/mqdefault.");
  }
  if (isGoogleImage(host)) {
    static const TextRegex sized(R"(=w\d+-h\d+)");
    if (sized.matches(url)) {
      const std::string n = std::to_string(size);
      return sized.replaceFirst(url, "=w" + n + "-h" + n);
    }
  }
  if (host == ImageHost::bandcampArtwork) {
    // Up to 160 pixels "_10.jpg" becomes "_7.jpg", from 161 to 350 "_2.jpg", and above that it
    // stays. The second pattern leaves out 2 because that is already its target.
    static const TextRegex small(R"(_(16|10|5|2)\.jpg$)"), medium(R"(_(16|10|5)\.jpg$)");
    if (size <= 160) return small.replaceFirst(url, "_7.jpg");
    if (size > 350) return url;
    return medium.replaceFirst(url, "_2.jpg");
  }
  // The query is rebuilt without its old size. At 100 pixels "/avatars/7?v=3&size=64" becomes
  // "/avatars/7?v=3&size=192", at 300 just "/avatars/7?v=3".
  if (p->path.starts_with("/avatars/")) {
    std::vector<std::string> kept;
    std::string_view q = p->query;
    while (!q.empty()) {
      const size_t amp = q.find('&');
      std::string_view part = q.substr(0, amp);
      const std::string_view name = part.substr(0, part.find('='));
      if (!part.empty() && name != "size") kept.emplace_back(part);
      // Without this exit the last part would repeat forever, since npos + 1 wraps to 0 and
      // nothing would be removed.
      if (amp == std::string_view::npos) break;
      q.remove_prefix(amp + 1);
    }
    if (size <= 192) kept.emplace_back("size=192");
    // The cut is made in the address as given, so a relative path stays relative and the
    // placeholder host never reaches the result. A fragment is dropped.
    const size_t cut = url.find_first_of("?#");
    std::string out = url.substr(0, cut);
    for (size_t i = 0; i < kept.size(); ++i) out += (i == 0 ? "?" : "&") + kept[i];
    return out;
  }
  return url;
}

std::string absoluteServiceUrl(const std::string& address) {
  if (!address.starts_with("/")) return address;
  // The configuration is read on each call, and without a configured service the path comes back
  // unchanged.
  const ServiceConfig config = ServiceConfig::fromEnvironment();
  if (!config.configured()) return address;
  return config.base_url + address;
}

void installArtworkUpgrade() {
  setArtworkUpgrade([](const std::string& url, int size) { return upgradeArtworkUrl(url, size); });
}

}  // namespace zevo::ui
