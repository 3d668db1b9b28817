/*
 * Keeps two fixed tables, one of site base URLs and one of image domains, and answers questions
 * about addresses from them. outsideBase picks a site's row, and an environment value replaces the
 * default only after acceptableOutsideBase agrees. imageHostAllowed tries the image domains
 * through imageHostOf and hostBelongsTo, then the host of the configured service. Both paths take
 * URLs apart with parseUrlParts, which lowers scheme and host; a bare host argument must already
 * be in lower case.
 */
#include "ui/service/outside_hosts.h"

#include <glib.h>

#include <cstdlib>
#include <set>

#include "ui/service/service_config.h"
#include "ui/service/service_log.h"
#include "ui/service/text_util.h"

namespace zevo::ui {
namespace {

constexpr OutsideSiteInfo kSites[] = {
    {OutsideSite::itunes, "ZEVO_ITUNES_URL", "https://itunes.apple.com"},
    {OutsideSite::deezer, "ZEVO_DEEZER_URL", "https://api.deezer.com"},
    {OutsideSite::youtubeMusic, "ZEVO_YT_MUSIC_URL", "https://music.youtube.com"},
    {OutsideSite::youtubeWeb, "ZEVO_YT_WEB_URL", "https://www.youtube.com"},
    {OutsideSite::soundcloud, "ZEVO_SC_SITE_URL", "https://soundcloud.com"},
    {OutsideSite::lrclib, "ZEVO_LRCLIB_URL", "https://lrclib.net"},
    {OutsideSite::musixmatch, "ZEVO_MUSIXMATCH_URL", "https://apic-desktop.musixmatch.com"},
    {OutsideSite::netease, "ZEVO_NETEASE_URL", "https://music.163.com"},
    {OutsideSite::genius, "ZEVO_GENIUS_URL", "https://genius.com"},
};

// The position in this table is the ImageHost value: imageHostDomain indexes with it and
// imageHostOf casts the index back, so a new domain needs its enumerator at the same place.
constexpr std::string_view kImageDomains[] = {
    "ytimg.com",              // YouTube thumbnails
    "googleusercontent.com",  // YouTube Music artwork
    "ggpht.com",              // YouTube channel art
    "sndcdn.com",             // SoundCloud artwork
    "bcbits.com",             // Bandcamp artwork
    "mzstatic.com",           // iTunes artwork
    "dzcdn.net",              // Deezer artwork
    "scdn.co",                // Spotify artwork
    "yandex.net",             // Yandex Music artwork
};

}  // namespace

std::optional<UrlParts> parseUrlParts(std::string_view url) {
  // G_URI_FLAGS_ENCODED leaves percent escapes as written, so %2F in a path does not turn into a
  // slash.
  GUri* uri = g_uri_parse(std::string(url).c_str(), G_URI_FLAGS_ENCODED, nullptr);
  if (!uri) return std::nullopt;
  UrlParts p;
  // GLib owns these strings and frees them with uri, so each one is copied before g_uri_unref.
  if (const char* s = g_uri_get_scheme(uri)) p.scheme = text::lower(s);
  if (const char* h = g_uri_get_host(uri)) p.host = text::lower(h);
  if (const char* a = g_uri_get_path(uri)) p.path = a;
  if (const char* q = g_uri_get_query(uri)) p.query = q;
  g_uri_unref(uri);
  if (p.scheme.empty() || p.host.empty()) return std::nullopt;
  return p;
}

std::span<const OutsideSiteInfo> outsideSites() {
  return kSites;
}

bool acceptableOutsideBase(std::string_view url) {
  auto p = parseUrlParts(url);
  if (!p) return false;
  if (p->scheme == "https") return true;
  return p->scheme == "http" && isLoopbackHost(p->host);
}

std::string outsideBase(OutsideSite site) {
  const OutsideSiteInfo* info = &kSites[0];
  for (const auto& s : kSites)
    if (s.site == site) info = &s;
  const char* value = std::getenv(info->envName);
  if (!value || !*value) return info->defaultBase;
  std::string base(text::trim(value));
  if (!acceptableOutsideBase(base)) {
    // Once per variable and value, so a bad setting does not flood the log.
    static auto* logged = new std::set<std::string>();
    if (logged->insert(std::string(info->envName) + "=" + base).second) {
      // Scheme and host only: what is wrong shows, a password in the address does not.
      const auto parts = parseUrlParts(base);
      const std::string shown = parts ? parts->scheme + "://" + parts->host : "no address";
      serviceLog(std::string("[Outside] ") + info->envName + " (" + shown +
                 ") is not an https address (or http on loopback); using " + info->defaultBase);
    }
    return info->defaultBase;
  }
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

std::string_view imageHostDomain(ImageHost host) {
  return kImageDomains[static_cast<int>(host)];
}

std::span<const std::string_view> imageHostDomains() {
  return kImageDomains;
}

bool hostBelongsTo(std::string_view host, std::string_view domain) {
  if (host == domain) return true;
  // For i.ytimg.com and ytimg.com the sizes are 11 and 9, so index 1 must hold the dot, and it
  // does. For notytimg.com index 2 holds a t, so the host is refused although its ending matches.
  // The size test comes first and keeps the index from wrapping below zero.
  return host.size() > domain.size() && host.ends_with(domain) &&
         host[host.size() - domain.size() - 1] == '.';
}

std::optional<ImageHost> imageHostOf(std::string_view host) {
  for (size_t i = 0; i < std::size(kImageDomains); ++i)
    if (hostBelongsTo(host, kImageDomains[i])) return static_cast<ImageHost>(i);
  return std::nullopt;
}

bool imageHostAllowed(std::string_view host) {
  if (host.empty()) return false;
  if (imageHostOf(host)) return true;
  // Read on each call, but only for hosts outside the fixed list.
  const ServiceConfig config = ServiceConfig::fromEnvironment();
  if (!config.configured()) return false;
  auto service = parseUrlParts(config.base_url);
  // parseUrlParts never returns an empty host, so the domain compared here is never empty.
  return service && hostBelongsTo(host, service->host);
}

}  // namespace zevo::ui
