#pragma once
// The service's update announcement (GET /api/app/version): its Linux
// entry, the address rule that keeps packages on the service's own origin,
// and the comparison of build numbers.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace zevo::ui {

enum class UpdateArtifactKind { linuxDeb, linuxAppImage };

struct UpdateInfo {
  long long versionCode = 0;
  std::string versionName, notes, url, sha256, channel;
  UpdateArtifactKind kind = UpdateArtifactKind::linuxDeb;

  // versionCode below 2000, else versionCode - 2000.
  long long baseVersionCode() const {
    return versionCode < 2000 ? versionCode : versionCode - 2000;
  }
  // 64 characters of 0-9 and a-f.
  bool isSha256Hex() const;
  bool operator==(const UpdateInfo&) const = default;
};

// An address on the base URL's scheme, host (any case) and port only; "/x"
// is resolved against the base, "//x" and anything unparseable refused.
// Plain http is refused unless the host is a loopback address: a package
// checked only against a hash from the same unprotected answer could be
// anybody's.
std::optional<std::string> resolveUpdateUrl(const std::string& text, const std::string& baseUrl);

// The announcement's Linux build, or none (no "linux" object, no positive
// version code, no usable address). The AppImage is chosen when running
// from one or when there is no Debian address. Throws when "version_code"
// is not a number.
std::optional<UpdateInfo> parseUpdateInfo(const nlohmann::json& answer, const std::string& baseUrl,
                                          bool runsFromAppImage);

// A build number's comparable code without the per-architecture offset;
// `arch` is the platform text in lower case (e.g. "linux x64").
long long normaliseVersionCode(const std::string& buildNumber, const std::string& arch);

// The platform text of a processor name as uname(2) gives it: "linux x64"
// for x86_64, "linux ia32" for i386..i686, "linux arm64" for aarch64 or
// arm64, "linux arm" for other arm names, else "linux " and the name in
// lower case. Build numbers carry the offset of the architecture they were
// built for, so the running machine's decides which offset to take off.
std::string platformArchFor(std::string_view machine);
// platformArchFor of the running machine ("linux x64" when uname fails).
const std::string& platformArch();

// "redadarur-update-<code>.deb" or "RedaDarur-update-<code>.AppImage".
std::string updateFileName(const UpdateInfo& update);

// Whether an address carries a query parameter named `name`.
bool hasQueryParameter(const std::string& url, const std::string& name);

}  // namespace zevo::ui
