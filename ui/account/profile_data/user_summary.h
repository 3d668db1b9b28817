#pragma once
// The user card the service names a person by (friend lists, authors of
// comments, followers), its two handle forms, and the rules for the image
// addresses answers carry: which survive a read (resolveImageUrl, over a
// whole tree by normalizeImageUrls) and which a view may start loading
// (isUsableImageUrl of ui/common/artwork). Plain functions, main thread or not.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "ui/shell/ambient/profile_theme.h"

namespace zevo::ui {

struct UserSummary {
  long long id = 0;
  std::string name;
  std::optional<std::string> username;  // never empty
  std::optional<std::string> avatarUrl, bannerUrl;
  std::optional<ProfileTheme> theme;
  bool online = false;
  bool tester = false;
  bool operator==(const UserSummary&) const = default;

  static UserSummary fromJson(const nlohmann::json& j);
  // normalizeImageUrls first, for a card taken straight from an answer.
  static UserSummary fromRawJson(const nlohmann::json& j);
  nlohmann::ordered_json toJson() const;
};

// The id inside an "id:<n>" text; 0 for anything else.
long long parseIdHandle(const nlohmann::json& value);
// The username, else "id:" and the id (also for id 0).
std::string displayHandle(const UserSummary& user);

// The service's base address that image rules accept besides https hosts;
// the module sets it from the service configuration, tests set their own.
std::string& imageServiceBase();

// Null for a non-text; a "/avatars/" path gets the service base in front;
// the service's own origin passes with its own scheme (a loopback service
// may be http), every other allowed image host only over https.
std::optional<std::string> resolveImageUrl(const nlohmann::json& value);
// A copy of the tree with every "avatar", "avatar_url", "banner_url",
// "artwork" and "art" value resolved (null when refused) and every
// "artworks" list keeping its accepted entries as they were.
nlohmann::json normalizeImageUrls(const nlohmann::json& value);
// The same on the tree itself, which spares a copy of a large answer.
void normalizeImageUrlsInPlace(nlohmann::json& value);

}  // namespace zevo::ui
