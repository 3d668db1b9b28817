/*
 * Turns track data into file names and back, and classifies audio headers and error texts, all
 * without touching the disk. Two naming schemes live here: a reversible hex key for the offline
 * folder, and a readable "artist - title" name for the Music folder that loses forbidden
 * characters. Readable names are worked on as UTF-32, so each step sees whole code points, and
 * become UTF-8 again at the end. Text passes through validUtf8 before GLib functions that need
 * valid input.
 */
#include "ui/downloads/offline_names.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "ui/base/i18n/translate.h"
#include "ui/common/helpers/shared_functions.h"

namespace zevo::ui {
namespace {

std::string validUtf8(std::string_view s) {
  // With a length given, GLib also rejects a NUL inside the text, so decode can rely on the
  // terminator as the end.
  if (g_utf8_validate(s.data(), gssize(s.size()), nullptr)) return std::string(s);
  gchar* v = g_utf8_make_valid(s.data(), gssize(s.size()));
  std::string out(v);
  g_free(v);
  return out;
}

std::u32string decode(std::string_view utf8) {
  std::u32string out;
  const std::string s = validUtf8(utf8);
  for (const char* p = s.c_str(); *p; p = g_utf8_next_char(p)) out.push_back(g_utf8_get_char(p));
  return out;
}

std::string encode(const std::u32string& s) {
  std::string out;
  // g_unichar_to_utf8 writes at most 6 bytes and no terminator, so the returned length is needed.
  char buf[8];
  for (char32_t c : s) out.append(buf, std::size_t(g_unichar_to_utf8(gunichar(c), buf)));
  return out;
}

bool isSpace(char32_t c) {
  // U+FEFF is no space to GLib, yet it is invisible; without it a title could look empty and still
  // count as text.
  return g_unichar_isspace(gunichar(c)) || c == 0x00A0 || c == 0xFEFF;
}

std::u32string trimmed(std::u32string s) {
  std::size_t a = 0, b = s.size();
  while (a < b && isSpace(s[a])) ++a;
  while (b > a && isSpace(s[b - 1])) --b;
  return s.substr(a, b - a);
}

// Dots and spaces are tested in one loop, so a mixed end such as ". ." goes completely.
std::u32string stripDotsAndSpace(std::u32string s) {
  std::size_t a = 0, b = s.size();
  while (a < b && (s[a] == U'.' || isSpace(s[a]))) ++a;
  while (b > a && (s[b - 1] == U'.' || isSpace(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

// Steps 2 of the name rule: forbidden characters to spaces, runs of
// whitespace to one space, trimmed, dots and whitespace off both ends.
std::u32string cleaned(std::u32string s) {
  static constexpr std::u32string_view kForbidden = U"<>:\"/\\|?*";
  std::u32string collapsed;
  bool space = false;
  for (char32_t c : s) {
    if (c < 0x20 || c == 0x7F || kForbidden.find(c) != std::u32string_view::npos) c = U' ';
    if (isSpace(c)) {
      space = true;
      continue;
    }
    // The space is written only when a visible character follows, so runs shrink to one and the
    // ends get none. "a / b" becomes "a b".
    if (space && !collapsed.empty()) collapsed.push_back(U' ');
    space = false;
    collapsed.push_back(c);
  }
  return stripDotsAndSpace(trimmed(collapsed));
}

// Windows reserves these names in any letter case. Only the whole name counts: "con" and "lpt1"
// match, "con man" and "com0" do not.
bool reservedDeviceName(const std::u32string& s) {
  std::string up;
  for (char32_t c : s) {
    if (c > 0x7F) return false;
    up.push_back(char(g_ascii_toupper(char(c))));
  }
  if (up == "CON" || up == "PRN" || up == "AUX" || up == "NUL") return true;
  return up.size() == 4 && (up.starts_with("COM") || up.starts_with("LPT")) && up[3] >= '1' &&
         up[3] <= '9';
}

// The first `limit` UTF-16 code units, never splitting a pair.
std::u32string firstUtf16Units(const std::u32string& s, std::size_t limit) {
  std::size_t units = 0, n = 0;
  for (; n < s.size(); ++n) {
    const std::size_t w = s[n] > 0xFFFF ? 2 : 1;
    // With 109 units taken and a limit of 110, an emoji of two units is left out whole, and the
    // result has 109.
    if (units + w > limit) break;
    units += w;
  }
  return s.substr(0, n);
}

std::size_t utf16Length(const std::u32string& s) {
  std::size_t units = 0;
  for (char32_t c : s) units += c > 0xFFFF ? 2 : 1;
  return units;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string folded(std::string_view s) {
  gchar* f = g_utf8_casefold(validUtf8(s).c_str(), -1);
  std::string out(f);
  g_free(f);
  return out;
}

}  // namespace

// Hex digits keep slashes and other special characters of an id out of the file name. Source "a"
// and id "1" give "613a31", where 3a is the colon.
std::string offlineFileKey(std::string_view source, std::string_view id) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve((source.size() + id.size() + 1) * 2);
  auto put = [&](std::string_view s) {
    for (unsigned char c : s) {
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  };
  put(source);
  put(":");
  put(id);
  return out;
}

std::optional<std::pair<std::string, std::string>> decodeOfflineFileKey(std::string_view stem) {
  if (stem.empty() || stem.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  bytes.reserve(stem.size() / 2);
  for (std::size_t i = 0; i < stem.size(); i += 2) {
    const int hi = hexValue(stem[i]), lo = hexValue(stem[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    bytes.push_back(char(hi * 16 + lo));
  }
  if (!g_utf8_validate(bytes.data(), gssize(bytes.size()), nullptr)) return std::nullopt;
  // Split at the first colon, so an id may contain colons but a source may not if it is to come
  // back unchanged. Both sides must be non-empty: "613a" gives none.
  const auto colon = bytes.find(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == bytes.size()) return std::nullopt;
  return std::pair{bytes.substr(0, colon), bytes.substr(colon + 1)};
}

// Artist "AC/DC" and title "T.N.T." with "m4a" give "AC DC - T.N.T.m4a": the slash becomes a space
// and the title's last dot is stripped before the extension is added.
std::string musicFileName(std::string_view artist, std::string_view extension, std::string_view id,
                          std::string_view title) {
  const std::u32string a = trimmed(decode(artist)), t = trimmed(decode(title));
  std::u32string base;
  if (!a.empty() && !t.empty()) {
    base = a + U" - " + t;
  } else if (!t.empty()) {
    base = t;
  } else if (!a.empty()) {
    base = a;
  } else {
    base = decode(id);
  }
  base = cleaned(std::move(base));
  // The id is outside text too: it is cleaned like the base, so a fallback
  // never names a path ("../x", "/") or a dot entry.
  if (base.empty()) base = cleaned(decode(id));
  if (base.empty()) base = U"track";
  // Runs after the cleaning, which can itself lay such a name bare: "con." has become "con" by now
  // and ends up as "con_track".
  if (reservedDeviceName(base)) base += U"_track";
  if (utf16Length(base) > 110) {
    base = firstUtf16Units(base, 110);
    // The cut may fall right behind a space or dot, so the end is stripped once more.
    std::size_t b = base.size();
    while (b > 0 && (base[b - 1] == U'.' || isSpace(base[b - 1]))) --b;
    base.resize(b);
  }
  std::string ext;
  for (char c : extension) {
    // Only ASCII letters and digits survive, so ".MP3" becomes "mp3" and the extension cannot
    // bring in a separator.
    if (g_ascii_isalnum(c)) ext.push_back(char(g_ascii_tolower(c)));
  }
  if (ext.empty()) ext = "m4a";
  return encode(base) + "." + ext;
}

std::optional<std::pair<std::string, std::string>> parseMusicFileName(std::string_view name) {
  std::u32string s = decode(name);
  // A dot at the very start is no extension mark, so ".name" stays whole.
  if (const auto dot = s.rfind(U'.'); dot != std::u32string::npos && dot > 0) s.resize(dot);
  s = trimmed(std::move(s));
  if (s.empty()) return std::nullopt;
  // The first separator decides: "A - B - C.mp3" gives artist "A" and title "B - C".
  const auto split = s.find(U" - ");
  if (split != std::u32string::npos && split > 0 && split + 3 < s.size()) {
    const std::string artist = encode(trimmed(s.substr(0, split)));
    const std::string title = encode(trimmed(s.substr(split + 3)));
    if (!title.empty() && !isPlaceholderTrackInfo(title, artist)) return std::pair{artist, title};
  }
  // Without a usable pair the whole stem is taken as the title, with an empty artist.
  const std::string whole = encode(s);
  if (!isPlaceholderTrackInfo(whole, "")) return std::pair{std::string(), whole};
  return std::nullopt;
}

std::string sniffAudioExtension(std::span<const std::uint8_t> h) {
  // The length is checked before the compare, so a short or empty header matches nothing and falls
  // through to "m4a".
  auto at = [&](std::size_t off, std::string_view magic) {
    return h.size() >= off + magic.size() &&
           std::memcmp(h.data() + off, magic.data(), magic.size()) == 0;
  };
  if (h.size() >= 8 && at(4, "ftyp")) return "m4a";
  if (at(0, "ID3")) return "mp3";
  // An MP3 frame without a tag starts with eleven set bits: FF FB passes, as FB & E0 is E0.
  if (h.size() >= 2 && h[0] == 0xFF && (h[1] & 0xE0) == 0xE0) return "mp3";
  if (at(0, "OggS")) return "ogg";
  if (at(0, "fLaC")) return "flac";
  if (at(0, "\x1A\x45\xDF\xA3")) return "webm";
  if (at(0, "RIFF")) return "wav";
  return "m4a";
}

std::optional<std::string> percentDecoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    // Both digits must be there: "50%25" gives "50%", while "100%" gives none.
    if (i + 2 >= text.size()) return std::nullopt;
    const int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(char(hi * 16 + lo));
    i += 2;
  }
  // Checked after decoding, since escapes can produce any byte; a "%00" is refused here too.
  if (!g_utf8_validate(out.data(), gssize(out.size()), nullptr)) return std::nullopt;
  return out;
}

std::string describeLookupError(std::string_view errorText) {
  const std::string f = folded(errorText);
  // Tested before the network words, so a text that holds both is reported as an empty result.
  if (f.find(folded("ничего не нашлось")) != std::string::npos)
    return i18n::translate("Ничего не нашлось");
  // The plain ASCII words are already lower case and need no folding to match the folded text.
  static const std::array<std::string, 6> kNetwork = {
      folded("error sending request"), "network", "timed out", "connect", "dns", folded("Сеть")};
  for (const auto& n : kNetwork) {
    if (f.find(n) != std::string::npos)
      return i18n::translate("Нет связи с сервисом — проверь интернет и попробуй ещё раз");
  }
  return i18n::translate("Что-то пошло не так — попробуй ещё раз");
}

}  // namespace zevo::ui
