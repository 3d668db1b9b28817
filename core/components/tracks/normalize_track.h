#pragma once
// Turning raw track records (provider answers, stored list lines, outside
// links) into the playable Track the API hands out: the stream-proxy url, the
// artwork on an allowed image host, and the remembered title and artist of
// every track seen (read by the related-tracks lookup).

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "contract/track.h"
#include "core/components/shared/outside_address.h"

namespace zevo::core {

// A track as a provider or a stored list gives it; optional fields may be
// missing.
struct RawTrack {
  std::string source;
  std::string id;
  std::string title;
  std::optional<std::string> artist;
  std::optional<std::string> artwork;
  std::optional<double> duration_sec;
};

// Never fails: an absent artist becomes "", an absent duration 0; the url is
// made by stream_url; the artwork is kept only in its accepted form.
Track normalize_track(RawTrack raw);

// The stream proxy's port, filled once by start_engine. Readable from any
// thread without a lock; 0 while empty.
uint16_t proxy_port();
// Fills the cell unless it holds a port already; answers the port it holds
// afterwards (the first one stored wins).
uint16_t set_proxy_port(uint16_t port);

// "http://127.0.0.1:PORT/t/TOKEN/SOURCEHEX/IDHEX" where SOURCEHEX and IDHEX
// are the UTF-8 bytes of source and id as lower-case hex (two digits a byte)
// and TOKEN is the process's proxy token. A "local" track's url is its id, the
// file path. Port 0 while the proxy has not started.
std::string stream_url(std::string_view source, std::string_view id);
// The same into `out` (replacing what it held), for a caller that makes many.
void stream_url_into(std::string& out, std::string_view source, std::string_view id);
// stream_url for many tracks: the port and the token are read once, and each
// url is written straight into the caller's bytes.
class StreamUrls {
 public:
  StreamUrls();
  size_t length(std::string_view source, std::string_view id) const;
  // Writes length(source, id) bytes at `out`.
  void write(char* out, std::string_view source, std::string_view id) const;

 private:
  std::string prefix_;  // "http://127.0.0.1:PORT/t/TOKEN/"
};
// Lower-case hex of the bytes of `text`, two digits per byte.
std::string hex_bytes(std::string_view text);

// The host of an "https://" address (scheme exact, lower case), ASCII
// letters lowered; absent when empty or holding ':', '@' or '\\'.
std::optional<std::string> url_host(std::string_view link);
// The artwork address as the core keeps it, or absent when it is not on an
// allowed image host over https nor under an https image base that the
// environment gives a provider (kArtworkBaseVariables, read at each call).
std::optional<std::string> accepted_artwork(std::string_view source, std::string_view artwork);
// The https image bases the environment gives now (kArtworkBaseVariables).
struct ImageBases {
  std::vector<std::string> https;  // without a trailing "/"
};
ImageBases configured_image_bases();
// accepted_artwork with the bases read once, for a caller that checks many.
std::optional<std::string> accepted_artwork(std::string_view source, std::string_view artwork,
                                            const ImageBases& bases);
// What accepted_artwork makes of an address, without copying it: refused,
// kept as it stands, or kept with SoundCloud's "-large." size at `at` asked
// as "-t500x500.".
struct ArtworkForm {
  enum Kind { refused, kept, sized } kind = refused;
  size_t at = 0;
  explicit operator bool() const { return kind != refused; }
  // The accepted address's length and bytes (written at `out`).
  size_t length(std::string_view artwork) const;
  void write(char* out, std::string_view artwork) const;
};
ArtworkForm artwork_form(std::string_view source, std::string_view artwork,
                         const ImageBases& bases);
// Drops characters below U+0020 and U+007F..U+009F, keeps at most the first
// 200 remaining characters. Invalid UTF-8 bytes are dropped too.
std::string clean_text_field(std::string_view text);

// What normalize_track remembers of a track (nothing for an empty title),
// for a caller that turns rows into tracks itself.
void remember_track_info(std::string_view source, std::string_view id, std::string_view title,
                         std::string_view artist);
// remember_track_info for many tracks under one hold of the registry's lock.
class TrackInfoBatch {
 public:
  TrackInfoBatch();
  void remember(std::string_view source, std::string_view id, std::string_view title,
                std::string_view artist);
  // The registry's change count: every remember that changed an entry and
  // every emptying of the registry add one.
  uint64_t changes() const;
  // Whether the registry was emptied while this batch held it.
  bool emptied() const { return emptied_; }

 private:
  std::unique_lock<std::mutex> lock_;
  std::string key_;
  bool emptied_ = false;
};
// The title and artist normalize_track last saw for "source:id", if any.
std::optional<std::pair<std::string, std::string>> remembered_track_info(std::string_view key);

// Image hosts accepted for artwork, in the order they are tried.
inline constexpr std::string_view kArtworkDomains[] = {
    "ytimg.com",              // YouTube thumbnails
    "googleusercontent.com",  // YouTube Music artwork
    "sndcdn.com",             // SoundCloud artwork
    "bcbits.com",             // Bandcamp artwork
    "ggpht.com",              // YouTube channel art
    "mzstatic.com",           // iTunes artwork
    "dzcdn.net",              // Deezer artwork
};
// Variables that move a provider's pictures off their default host (tests
// serve them on loopback); an https base among them is accepted as a whole.
inline constexpr const char* kArtworkBaseVariables[] = {
    "ZEVO_SC_IMAGE_URL",        // SoundCloud artwork, default https://i1.sndcdn.com
    "ZEVO_YT_IMAGE_URL",        // YouTube thumbnails
    "ZEVO_BANDCAMP_IMAGE_URL",  // Bandcamp artwork
};
inline constexpr std::string_view kSoundcloudDomain = "soundcloud.com";
inline constexpr std::string_view kBandcampDomain = "bandcamp.com";

}  // namespace zevo::core
