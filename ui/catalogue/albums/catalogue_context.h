#pragma once
// The process-wide catalogue: one MusicSearch on the outside HTTP client
// and the native core, one album cache file in the app support folder, one
// AlbumResolver on the service client. Made on first use (never before the
// first frame); main thread only.

#include "ui/catalogue/albums/album_resolver.h"

namespace zevo::ui {

AlbumResolver& albumResolver();
// Whether albumResolver() was made already (nothing is made by asking).
bool albumResolverMade();

}  // namespace zevo::ui
