/*
 * Turns the service's JSON answer into an UpdateInfo and supplies the helpers for judging it
 * against the running build. parseUpdateInfo reads the fields through firstText, picks the Debian
 * package or the AppImage, and passes the chosen address to resolveUpdateUrl, which compares its
 * origin with the base URL's. Separately, platformArch names the running machine and
 * normaliseVersionCode uses such a name to take the offset off a build number, giving a value
 * comparable with baseVersionCode. The one state kept between calls is the architecture text
 * cached by platformArch.
 */
#include "ui/service/update/update_info.h"

#include <glib.h>
#include <sys/utsname.h>

#include "ui/service/service_config.h"
#include "ui/service/text_util.h"

namespace zevo::ui {
namespace {

using Json = nlohmann::json;

struct Origin {
  std::string scheme, host;
  int port = -1;
};

std::optional<Origin> originOf(GUri* uri) {
  const char* scheme = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  if (!scheme || !host || !*host) return std::nullopt;
  Origin o{text::lower(scheme), text::lower(host), g_uri_get_port(uri)};
  if (o.port < 0) o.port = o.scheme == "https" ? 443 : o.scheme == "http" ? 80 : -1;
  return o;
}

// The first present, non-null value among the keys, as trimmed text.
std::string firstText(std::initializer_list<std::pair<const Json*, const char*>> places) {
  for (const auto& [obj, key] : places) {
    if (!obj || !obj->is_object()) continue;
    auto it = obj->find(key);
    if (it == obj->end() || it->is_null()) continue;
    // An empty string is a present value and ends the search, so a "deb_url" of "" hides a
    // top-level "linux_deb_url". Values that are not strings are given as their JSON text.
    return std::string(text::trim(it->is_string() ? it->get<std::string>() : it->dump()));
  }
  return {};
}

}  // namespace

// Upper-case digits fail, which is why parseUpdateInfo lowers the hashes it reads.
bool UpdateInfo::isSha256Hex() const {
  if (sha256.size() != 64) return false;
  for (char c : sha256)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::optional<std::string> resolveUpdateUrl(const std::string& text, const std::string& baseUrl) {
  // "//host/x" also starts with "/" but would replace the base's host when resolved, so it is
  // turned away before the relative branch.
  if (text.empty() || text.starts_with("//")) return std::nullopt;
  GUri* base = g_uri_parse(baseUrl.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!base) return std::nullopt;
  GUri* uri = text.starts_with("/")
                  ? g_uri_parse_relative(base, text.c_str(), G_URI_FLAGS_NONE, nullptr)
                  : g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
  std::optional<std::string> out;
  if (uri) {
    auto a = originOf(base), b = originOf(uri);
    // Checking the base is enough, because the comparison below requires the address to have the
    // same scheme and host.
    const bool secureEnough = a && (a->scheme == "https" || isLoopbackHost(a->host));
    if (a && b && secureEnough && a->scheme == b->scheme && a->host == b->host &&
        a->port == b->port) {
      // g_uri_to_string returns memory the caller owns, so it is copied into out and then freed.
      char* s = g_uri_to_string(uri);
      out = s;
      g_free(s);
    }
    g_uri_unref(uri);
  }
  g_uri_unref(base);
  return out;
}

std::optional<UpdateInfo> parseUpdateInfo(const Json& answer, const std::string& baseUrl,
                                          bool runsFromAppImage) {
  if (!answer.is_object()) return std::nullopt;
  auto entry = answer.find("linux");
  if (entry == answer.end() || !entry->is_object()) return std::nullopt;
  const Json& l = *entry;
  long long code = 0;
  if (auto c = l.find("version_code"); c != l.end() && !c->is_null()) {
    if (!c->is_number()) throw std::runtime_error("version_code is not a number");
    // A fractional code is cut towards zero: 5.9 becomes 5, and 0.5 becomes 0 and is refused
    // below.
    code = c->is_number_integer() ? c->get<long long>() : static_cast<long long>(c->get<double>());
  }
  if (code <= 0) return std::nullopt;
  const std::string debUrl = firstText({{&l, "deb_url"}, {&answer, "linux_deb_url"}});
  const std::string debSha = text::lower(firstText({{&l, "deb_sha256"}}));
  // Keys naming the AppImage come before the generic ones, and within each pair the Linux entry
  // comes before the top level.
  const std::string appUrl = firstText(
      {{&l, "appimage_url"}, {&answer, "linux_appimage_url"}, {&l, "url"}, {&answer, "linux_url"}});
  const std::string appSha = text::lower(firstText({{&l, "appimage_sha256"}, {&l, "sha256"}}));
  const bool appImage = runsFromAppImage || debUrl.empty();
  // Only the chosen package's address is tried: a running AppImage without a usable AppImage
  // address gets no update, even if a Debian one exists.
  auto url = resolveUpdateUrl(appImage ? appUrl : debUrl, baseUrl);
  if (!url) return std::nullopt;
  UpdateInfo u;
  u.versionCode = code;
  u.versionName = firstText({{&l, "version_name"}});
  u.notes = firstText({{&l, "notes"}});
  u.channel = firstText({{&l, "channel"}});
  if (u.channel.empty()) u.channel = "stable";
  u.url = *url;
  u.sha256 = appImage ? appSha : debSha;
  u.kind = appImage ? UpdateArtifactKind::linuxAppImage : UpdateArtifactKind::linuxDeb;
  return u;
}

long long normaliseVersionCode(const std::string& buildNumber, const std::string& arch) {
  long long code = 0;
  try {
    std::size_t used = 0;
    const std::string t(text::trim(buildNumber));
    code = std::stoll(t, &used);
    // stoll stops at the first character that is not a digit, so "12a" would read as 12; comparing
    // the length used turns it into 0. Text without digits or out of range throws and also ends as
    // 0.
    if (used != t.size()) code = 0;
  } catch (...) {
    code = 0;
  }
  if (code < 1000) return code;
  const std::string a = text::lower(arch);
  // The order of these tests matters. "arm64" contains "arm" and has to be tested first, or 2123
  // would lose 1000 instead of 2000. A code too small for its architecture's offset falls through
  // to the later rules, so 2123 on x64 reaches the last line and gives 123.
  if (a.find("x64") != std::string::npos && code >= 4000) return code - 4000;
  if ((a.find("ia32") != std::string::npos || a.find("x86") != std::string::npos) && code >= 3000)
    return code - 3000;
  if (a.find("arm64") != std::string::npos && code >= 2000) return code - 2000;
  if (a.find("arm") != std::string::npos) return code - 1000;
  return code < 2000 ? code : code - 2000;
}

std::string platformArchFor(std::string_view machine) {
  const std::string m = text::lower(std::string(text::trim(machine)));
  if (m == "x86_64" || m == "amd64") return "linux x64";
  if (m.size() == 4 && m[0] == 'i' && m[1] >= '3' && m[1] <= '6' && m.substr(2) == "86")
    return "linux ia32";
  if (m == "aarch64" || m == "arm64") return "linux arm64";
  if (m.starts_with("arm")) return "linux arm";
  return "linux " + m;
}

const std::string& platformArch() {
  // The lambda runs once, on the first call; later calls return the same string, so the reference
  // stays valid.
  static const std::string arch = [] {
    struct utsname u {};
    if (uname(&u) != 0) return std::string("linux x64");
    return platformArchFor(u.machine);
  }();
  return arch;
}

std::string updateFileName(const UpdateInfo& u) {
  return u.kind == UpdateArtifactKind::linuxDeb
             ? "redadarur-update-" + std::to_string(u.versionCode) + ".deb"
             : "RedaDarur-update-" + std::to_string(u.versionCode) + ".AppImage";
}

bool hasQueryParameter(const std::string& url, const std::string& name) {
  const auto q = url.find('?');
  if (q == std::string::npos) return false;
  std::string query = url.substr(q + 1);
  if (auto h = query.find('#'); h != std::string::npos) query.resize(h);
  std::size_t start = 0;
  // With <= an empty last part is still looked at. When no "&" is left, end is the query's size,
  // so start moves one past it and the loop ends.
  while (start <= query.size()) {
    auto end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    const std::string part = query.substr(start, end - start);
    // Without "=" find gives npos and substr keeps the whole part, so a bare "t" matches "t" while
    // "tt=1" does not.
    if (part.substr(0, part.find('=')) == name) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace zevo::ui
