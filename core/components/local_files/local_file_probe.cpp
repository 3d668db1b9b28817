/*
 * Reads the title, artist, length, gain and embedded cover of a local audio file, and can store
 * that cover beside it. The file's first bytes pick a kind, the kind picks the TagLib class, and
 * one of that file's tags is chosen to supply the texts and to decide where pictures are looked
 * for. The add_ helpers bring the pictures of the different tag formats into one common form, from
 * which a single cover is taken. Tag pointers belong to the open TagLib file, so that object has
 * to live until the last text is read. Storing the cover is a separate step that works on the
 * probe's result and never opens the audio file.
 */
#include "core/components/local_files/local_file_probe.h"

#include <fcntl.h>
#include <unistd.h>

#include <taglib/aifffile.h>
#include <taglib/apefile.h>
#include <taglib/apeitem.h>
#include <taglib/apetag.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/flacfile.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mp4file.h>
#include <taglib/mp4tag.h>
#include <taglib/mpcfile.h>
#include <taglib/mpegfile.h>
#include <taglib/oggflacfile.h>
#include <taglib/opusfile.h>
#include <taglib/speexfile.h>
#include <taglib/tpropertymap.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/wavpackfile.h>
#include <taglib/xiphcomment.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/components/shared/text_helpers.h"

namespace zevo::core::local {

namespace {

struct Picture {
  bool front = false;
  std::string mime;
  std::string data;
};

// What the probe took from the chosen tag and the file.
struct Reading {
  // Borrowed from the TagLib file object and valid only while that object lives; null when no tag
  // was found.
  TagLib::Tag* tag = nullptr;
  std::vector<Picture> pictures;
};

std::string bytes(const TagLib::ByteVector& v) { return std::string(v.data(), v.size()); }

// substr clamps to the end of `s`, so a text shorter than the prefix compares unequal and nothing
// is read past its end.
bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// The size of an ID3v2 tag at the start of `head` (header included), or 0.
size_t id3v2_size(std::string_view head) {
  if (!starts_with(head, "ID3") || head.size() < 10) return 0;
  auto b = [&](size_t i) { return static_cast<size_t>(static_cast<unsigned char>(head[i]) & 0x7F); };
  // Each size byte carries seven bits, and the stored size leaves out the ten header bytes. Size
  // bytes 0, 0, 2, 1 give 2 * 128 + 1 = 257, so the result is 267.
  return 10 + ((b(6) << 21) | (b(7) << 14) | (b(8) << 7) | b(9));
}

// The first 64 bytes of the file; when it starts with an ID3v2 tag, those
// bytes followed by the 64 after the tag (FLAC files may carry one in front).
std::string read_head(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string head(64, '\0');
  ssize_t n = ::pread(fd, head.data(), head.size(), 0);
  // A short file gives a short head, and a failed read an empty one, which makes the probe stop
  // early.
  head.resize(n > 0 ? static_cast<size_t>(n) : 0);
  if (size_t skip = id3v2_size(head); skip > 0) {
    std::string after(64, '\0');
    ssize_t m = ::pread(fd, after.data(), after.size(), static_cast<off_t>(skip));
    after.resize(m > 0 ? static_cast<size_t>(m) : 0);
    // Only the ten header bytes stay in front, so the first byte behind the tag lands at offset
    // 10, where sniff_audio_kind looks for "fLaC". With a tag of 267 bytes, offset 10 of the
    // result is offset 267 of the file. A tag that reaches the end of the file leaves just the
    // header.
    head.resize(10);
    head += after;
  }
  ::close(fd);
  return head;
}

// The full item map of the tag's own kind (Tag::properties() of the base
// class knows only the basic fields).
TagLib::PropertyMap tag_properties(TagLib::Tag* tag) {
  // `tag` must not be null: the casts would all fail quietly and the last line would then
  // dereference it.
  if (auto* t = dynamic_cast<TagLib::ID3v2::Tag*>(tag)) return t->properties();
  if (auto* t = dynamic_cast<TagLib::Ogg::XiphComment*>(tag)) return t->properties();
  if (auto* t = dynamic_cast<TagLib::APE::Tag*>(tag)) return t->properties();
  if (auto* t = dynamic_cast<TagLib::MP4::Tag*>(tag)) return t->properties();
  if (auto* t = dynamic_cast<TagLib::ID3v1::Tag*>(tag)) return t->properties();
  if (auto* t = dynamic_cast<TagLib::RIFF::Info::Tag*>(tag)) return t->properties();
  return tag->properties();
}

void add_id3v2_pictures(TagLib::ID3v2::Tag* tag, std::vector<Picture>& out) {
  if (!tag) return;
  for (auto* frame : tag->frameList("APIC")) {
    auto* pic = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(frame);
    // A frame filed under this id but held in another class has no picture accessors, so it is
    // passed over.
    if (!pic) continue;
    out.push_back({pic->type() == TagLib::ID3v2::AttachedPictureFrame::FrontCover, pic->mimeType().to8Bit(true),
                   bytes(pic->picture())});
  }
}

void add_flac_pictures(const TagLib::List<TagLib::FLAC::Picture*>& list, std::vector<Picture>& out) {
  for (auto* pic : list)
    out.push_back({pic->type() == TagLib::FLAC::Picture::FrontCover, pic->mimeType().to8Bit(true), bytes(pic->data())});
}

void add_ape_pictures(TagLib::APE::Tag* tag, std::vector<Picture>& out) {
  if (!tag) return;
  for (const auto& [key, item] : tag->itemListMap()) {
    const std::string k = key.upper().to8Bit(true);
    // The prefix also lets in other covers such as "Cover Art (Back)"; only the exact front key
    // sets `front` below. The type test keeps out text items and links.
    if (!starts_with(k, "COVER ART") || item.type() != TagLib::APE::Item::Binary) continue;
    // "file name" NUL picture bytes.
    std::string v = bytes(item.binaryData());
    size_t nul = v.find('\0');
    // The MIME type stays empty because the item names none, which sends extension_for to the
    // picture's first bytes. Without a NUL the whole value counts as picture data.
    out.push_back({k == "COVER ART (FRONT)", "", nul == std::string::npos ? v : v.substr(nul + 1)});
  }
}

void add_mp4_pictures(TagLib::MP4::Tag* tag, std::vector<Picture>& out) {
  if (!tag || !tag->contains("covr")) return;
  for (const auto& art : tag->item("covr").toCoverArtList()) {
    std::string mime;
    switch (art.format()) {
      case TagLib::MP4::CoverArt::PNG: mime = "image/png"; break;
      case TagLib::MP4::CoverArt::JPEG: mime = "image/jpeg"; break;
      case TagLib::MP4::CoverArt::BMP: mime = "image/bmp"; break;
      case TagLib::MP4::CoverArt::GIF: mime = "image/gif"; break;
      default: break;
    }
    // These covers carry no role, so none is marked as front and the probe falls back to the first
    // in the list. An unlisted format leaves `mime` empty, and the data then decides the
    // extension.
    out.push_back({false, mime, bytes(art.data())});
  }
}

void add_xiph_pictures(TagLib::Ogg::XiphComment* tag, std::vector<Picture>& out) {
  if (tag) add_flac_pictures(tag->pictureList(), out);
}

// The tag of the file's kind, else the first the file has.
TagLib::Tag* first_of(std::initializer_list<TagLib::Tag*> tags) {
  // Two passes, because a tag can exist without holding anything. With an empty ID3v2 tag and a
  // filled ID3v1 tag, the first pass returns ID3v1; only when all are empty does the second return
  // the first one present. Null entries are allowed.
  for (auto* t : tags)
    if (t && !t->isEmpty()) return t;
  for (auto* t : tags)
    if (t) return t;
  return nullptr;
}

std::string extension_for(const Picture& p) {
  std::string mime;
  // The cast to unsigned char matters: tolower is undefined for negative values, which a plain
  // char above 0x7F can be.
  for (char c : p.mime) mime += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (mime == "image/png") return "png";
  if (mime == "image/jpeg" || mime == "image/jpg") return "jpg";
  if (mime == "image/bmp" || mime == "image/x-ms-bmp") return "bmp";
  if (mime == "image/gif") return "gif";
  // Any other declared type, "image/tiff" for example, is named jpg without a look at the data.
  if (!mime.empty()) return "jpg";
  // No MIME type (APE): the picture's own first bytes.
  if (starts_with(p.data, "\x89PNG")) return "png";
  if (starts_with(p.data, "BM")) return "bmp";
  if (starts_with(p.data, "GIF8")) return "gif";
  return "jpg";
}

std::optional<std::string> first_text(const TagLib::PropertyMap& props, const char* key) {
  auto it = props.find(key);
  if (it == props.end() || it->second.isEmpty()) return std::nullopt;
  // Only the first value of an item with several is used, as UTF-8. Text that is blank after
  // trimming counts as absent, which keeps the promise that title and artist are never empty.
  std::string v = it->second.front().to8Bit(true);
  std::string_view t = trim_white_space(v);
  if (t.empty()) return std::nullopt;
  return std::string(t);
}

// "-6.5 dB" -> -6.5.
std::optional<double> parse_gain(const std::string& text) {
  const char* s = text.c_str();
  char* end = nullptr;
  double v = std::strtod(s, &end);
  // strtod stops at the first character it can't use, so the unit is ignored; if it consumed
  // nothing, there was no number.
  if (end == s) return std::nullopt;
  return v;
}


}  // namespace

AudioKind sniff_audio_kind(std::string_view head, std::string_view path) {
  std::string_view h = head;
  // Tested first, since the tag hides the real start of the stream. Anything but "fLaC" behind it
  // is taken as MPEG whatever the name says; a head under ten bytes goes on to the later tests.
  if (starts_with(h, "ID3") && h.size() >= 10) {
    // read_head puts the bytes after the tag right behind its header.
    if (h.substr(10, 4) == "fLaC") return AudioKind::flac;
    return AudioKind::mpeg;
  }
  if (starts_with(h, "fLaC")) return AudioKind::flac;
  if (starts_with(h, "OggS")) {
    // Every Ogg stream opens with the same four bytes, so the codec is told by a marker searched
    // for in the whole head. With none of the four present, the extension decides.
    if (h.find("OpusHead") != std::string_view::npos) return AudioKind::ogg_opus;
    if (h.find("\x01vorbis") != std::string_view::npos) return AudioKind::ogg_vorbis;
    if (h.find("Speex") != std::string_view::npos) return AudioKind::ogg_speex;
    if (h.find("FLAC") != std::string_view::npos) return AudioKind::ogg_flac;
  }
  // The signature sits at offset 4 because an MP4 box begins with its four-byte size.
  if (h.size() >= 8 && h.substr(4, 4) == "ftyp") return AudioKind::mp4;
  if (starts_with(h, "RIFF") && h.size() >= 12 && h.substr(8, 4) == "WAVE") return AudioKind::wav;
  if (starts_with(h, "FORM") && h.size() >= 12 && (h.substr(8, 4) == "AIFF" || h.substr(8, 4) == "AIFC"))
    return AudioKind::aiff;
  if (starts_with(h, "MAC ")) return AudioKind::ape;
  if (starts_with(h, "MPCK") || starts_with(h, "MP+")) return AudioKind::mpc;
  if (starts_with(h, "wvpk")) return AudioKind::wavpack;
  // An MPEG frame starts with eleven set bits: 0xFF, then the top three bits of the next byte. For
  // 0xFB, 0xFB & 0xE0 is 0xE0, so it matches. The casts keep a signed char from spoiling the
  // comparison.
  if (h.size() >= 2 && static_cast<unsigned char>(h[0]) == 0xFF && (static_cast<unsigned char>(h[1]) & 0xE0) == 0xE0)
    return AudioKind::mpeg;
  // The extension, as a last resort.
  std::string ext;
  // The last dot counts only if no slash follows it, so a dot in a directory name gives no
  // extension.
  if (size_t dot = path.rfind('.'); dot != std::string_view::npos && path.find('/', dot) == std::string_view::npos)
    for (char c : path.substr(dot + 1)) ext += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == "mp3" || ext == "mp2" || ext == "aac") return AudioKind::mpeg;
  if (ext == "flac") return AudioKind::flac;
  if (ext == "ogg" || ext == "oga") return AudioKind::ogg_vorbis;
  if (ext == "opus") return AudioKind::ogg_opus;
  if (ext == "m4a" || ext == "mp4" || ext == "m4b" || ext == "aac") return AudioKind::mp4;
  if (ext == "wav") return AudioKind::wav;
  if (ext == "aif" || ext == "aiff") return AudioKind::aiff;
  if (ext == "ape") return AudioKind::ape;
  if (ext == "mpc") return AudioKind::mpc;
  if (ext == "wv") return AudioKind::wavpack;
  return AudioKind::unknown;
}

LocalFileInfo probe_local_file(const std::string& path) {
  LocalFileInfo info;
  const std::string head = read_head(path);
  // Covers missing, unreadable and empty files alike, before any TagLib object is made.
  if (head.empty()) return info;
  const AudioKind kind = sniff_audio_kind(head, path);

  std::unique_ptr<TagLib::File> file;
  Reading r;
  const char* p = path.c_str();
  switch (kind) {
    case AudioKind::mpeg: {
      // The second argument asks TagLib to read the audio properties too; without them the
      // sample-rate test further down would reject the file.
      auto f = std::make_unique<TagLib::MPEG::File>(p, true);
      if (f->isValid()) {
        r.tag = first_of({f->ID3v2Tag(), f->APETag(), f->ID3v1Tag()});
        // Pictures come only from the tag that also supplies the texts, so the two are not mixed
        // from different tags.
        if (r.tag == f->ID3v2Tag()) add_id3v2_pictures(f->ID3v2Tag(), r.pictures);
        if (r.tag == f->APETag()) add_ape_pictures(f->APETag(), r.pictures);
      }
      // The move hands over ownership without relocating the object, so `r.tag` stays valid as
      // long as `file` does.
      file = std::move(f);
      break;
    }
    case AudioKind::flac: {
      auto f = std::make_unique<TagLib::FLAC::File>(p, true);
      if (f->isValid()) {
        r.tag = first_of({f->xiphComment(), f->ID3v2Tag(), f->ID3v1Tag()});
        if (r.tag == f->xiphComment()) {
          // The file's own picture blocks go in ahead of those inside the comment, so among
          // several front covers a block wins. Neither is read when an ID3 tag was chosen.
          add_flac_pictures(f->pictureList(), r.pictures);
          add_xiph_pictures(f->xiphComment(), r.pictures);
        } else if (r.tag == f->ID3v2Tag()) {
          add_id3v2_pictures(f->ID3v2Tag(), r.pictures);
        }
      }
      file = std::move(f);
      break;
    }
    case AudioKind::ogg_vorbis:
    case AudioKind::ogg_opus:
    case AudioKind::ogg_speex:
    case AudioKind::ogg_flac: {
      // The four Ogg classes share this tag type, so texts and pictures can be handled once after
      // the branches.
      TagLib::Ogg::XiphComment* x = nullptr;
      if (kind == AudioKind::ogg_vorbis) {
        auto f = std::make_unique<TagLib::Ogg::Vorbis::File>(p, true);
        x = f->isValid() ? f->tag() : nullptr;
        file = std::move(f);
      } else if (kind == AudioKind::ogg_opus) {
        auto f = std::make_unique<TagLib::Ogg::Opus::File>(p, true);
        x = f->isValid() ? f->tag() : nullptr;
        file = std::move(f);
      } else if (kind == AudioKind::ogg_speex) {
        auto f = std::make_unique<TagLib::Ogg::Speex::File>(p, true);
        x = f->isValid() ? f->tag() : nullptr;
        file = std::move(f);
      } else {
        auto f = std::make_unique<TagLib::Ogg::FLAC::File>(p, true);
        x = f->isValid() ? f->tag() : nullptr;
        file = std::move(f);
      }
      r.tag = x;
      add_xiph_pictures(x, r.pictures);
      break;
    }
    case AudioKind::mp4: {
      auto f = std::make_unique<TagLib::MP4::File>(p, true);
      if (f->isValid()) {
        r.tag = f->tag();
        add_mp4_pictures(f->tag(), r.pictures);
      }
      file = std::move(f);
      break;
    }
    case AudioKind::wav: {
      auto f = std::make_unique<TagLib::RIFF::WAV::File>(p, true);
      if (f->isValid()) {
        r.tag = first_of({f->ID3v2Tag(), f->InfoTag()});
        if (r.tag == f->ID3v2Tag()) add_id3v2_pictures(f->ID3v2Tag(), r.pictures);
      }
      file = std::move(f);
      break;
    }
    case AudioKind::aiff: {
      auto f = std::make_unique<TagLib::RIFF::AIFF::File>(p, true);
      if (f->isValid()) {
        r.tag = f->tag();
        add_id3v2_pictures(f->tag(), r.pictures);
      }
      file = std::move(f);
      break;
    }
    case AudioKind::ape:
    case AudioKind::mpc:
    case AudioKind::wavpack: {
      TagLib::APE::Tag* ape = nullptr;
      TagLib::Tag* v1 = nullptr;
      if (kind == AudioKind::ape) {
        auto f = std::make_unique<TagLib::APE::File>(p, true);
        if (f->isValid()) ape = f->APETag(), v1 = f->ID3v1Tag();
        file = std::move(f);
      } else if (kind == AudioKind::mpc) {
        auto f = std::make_unique<TagLib::MPC::File>(p, true);
        if (f->isValid()) ape = f->APETag(), v1 = f->ID3v1Tag();
        file = std::move(f);
      } else {
        auto f = std::make_unique<TagLib::WavPack::File>(p, true);
        if (f->isValid()) ape = f->APETag(), v1 = f->ID3v1Tag();
        file = std::move(f);
      }
      r.tag = first_of({ape, v1});
      // If the file is invalid both pointers are null and compare equal; the helper's own null
      // check makes that call do nothing.
      if (r.tag == ape) add_ape_pictures(ape, r.pictures);
      break;
    }
    case AudioKind::unknown:
      return info;
  }
  if (!file || !file->isValid()) return info;
  // TagLib takes lenient MPEG files as valid; audio needs a sample rate.
  if (auto* props = file->audioProperties(); !props || props->sampleRate() <= 0) return info;
  // Set only after both tests have passed, and before any other field is filled, so an unreadable
  // file returns with all of them absent.
  info.readable = true;

  if (auto* props = file->audioProperties(); props && props->lengthInMilliseconds() > 0)
    info.duration_sec = props->lengthInMilliseconds() / 1000.0;

  if (r.tag) {
    const TagLib::PropertyMap map = tag_properties(r.tag);
    info.title = first_text(map, "TITLE");
    info.artist = first_text(map, "ARTIST");
    if (auto g = first_text(map, "REPLAYGAIN_TRACK_GAIN")) info.track_gain_db = parse_gain(*g);
    // Also reached when a ReplayGain item exists but holds no number. The R128 value is a whole
    // number in 1/256 dB: -512 / 256 is -2 dB, and adding 5 gives 3 dB.
    if (!info.track_gain_db)
      if (auto q = first_text(map, "R128_TRACK_GAIN"))
        if (auto v = parse_gain(*q)) info.track_gain_db = *v / 256.0 + 5.0;
  }

  // Points into `r.pictures`, so that vector must not change until the cover has been copied.
  const Picture* chosen = nullptr;
  for (const auto& pic : r.pictures)
    if (pic.front) {
      chosen = &pic;
      break;
    }
  if (!chosen && !r.pictures.empty()) chosen = &r.pictures.front();
  // If the chosen picture is empty there is no cover; the others are not tried.
  if (chosen && !chosen->data.empty()) {
    info.cover = chosen->data;
    info.cover_extension = extension_for(*chosen);
  }
  return info;
}

std::optional<std::string> write_cover_file(const std::string& path, const LocalFileInfo& info) {
  const std::string marker = path + ".cover";
  // The marker is made before the cover is looked at, so it appears even when there is no picture
  // or an oversized one. An existing marker is emptied, and a symbolic link in its place is not
  // followed.
  if (int fd = ::open(marker.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644); fd >= 0)
    ::close(fd);
  if (!info.cover || info.cover->size() > kMaxCoverBytes) return std::nullopt;
  const std::string cover_path = marker + "." + info.cover_extension;
  // Written whole: a temp file beside it, then a rename over any earlier one.
  const std::string tmp = cover_path + ".tmp";
  ::unlink(tmp.c_str());
  // O_EXCL fails if the name is taken, which is why a leftover from an earlier run is removed just
  // before.
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return std::nullopt;
  const std::string& data = *info.cover;
  size_t done = 0;
  // write may accept fewer bytes than offered, so each round continues at `done`. An error ends
  // the loop with `done` short of the size, which the next test reads as failure.
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // close runs here only when all bytes were written, and its result counts because it can report
  // a late write error. The failure branch closes only in the other case, so the descriptor is
  // closed exactly once.
  const bool ok = done == data.size() && ::close(fd) == 0;
  if (!ok || ::rename(tmp.c_str(), cover_path.c_str()) != 0) {
    if (done != data.size()) ::close(fd);
    ::unlink(tmp.c_str());
    return std::nullopt;
  }
  return "file://" + cover_path;
}

}  // namespace zevo::core::local
