#pragma once
// A card of one artist, album or mix in a result list: its picture (a
// circle for a person, a rounded square otherwise; the placeholder icon on a
// tint when there is no usable picture), the title, a muted subtitle, and
// optionally a pill play button and a "more" button for further actions
// (also a secondary click). The card lightens while hovered and shows an
// equaliser mark while its item plays. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

// Colours as 0xAARRGGBB.
struct MediaCardPalette {
  std::uint32_t background = 0xFF1D1B20, hover = 0xFF2B2930;
  std::uint32_t onSurface = 0xFFE6E0E9, onSurfaceVariant = 0xFFCAC4D0;
  std::uint32_t primary = 0xFFD0BCFF, onPrimary = 0xFF381E72;
  std::uint32_t placeholder = 0xFF36343B;
  bool operator==(const MediaCardPalette&) const = default;
};

struct MediaCardOptions {
  std::string title;
  std::string subtitle;
  std::optional<std::string> imageUrl;
  bool circle = false;
  std::string placeholderIcon = "album";  // icon font ligature
  bool playing = false;
  // The play button with this label (translated); none: no button.
  std::optional<std::string> playLabel;
  std::function<void()> onPlay;
  std::function<void()> onTap;
  // Further actions: none shows no "more" button.
  std::function<void()> onMore;
  MediaCardPalette palette;
};

kit::ViewPtr mediaCard(MediaCardOptions options);

}  // namespace zevo::ui
