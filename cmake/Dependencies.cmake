# Third-party libraries, each behind one zevo::dep:: alias. Imported targets
# keep their headers SYSTEM, so -Werror applies to our code only.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

function(zevo_pkg alias)
  string(MAKE_C_IDENTIFIER "${alias}" var)
  pkg_check_modules(ZEVO_PKG_${var} REQUIRED IMPORTED_TARGET GLOBAL ${ARGN})
  add_library(zevo::dep::${alias} ALIAS PkgConfig::ZEVO_PKG_${var})
endfunction()

# A library opened at run time instead of linked: zevo::dep::<alias>_headers
# carries its headers only, and `define` the name to open (the soname of the
# library pkg-config names whose file name matches `file_regex`).
function(zevo_pkg_opened alias file_regex define)
  string(MAKE_C_IDENTIFIER "${alias}" var)
  get_target_property(libs PkgConfig::ZEVO_PKG_${var} INTERFACE_LINK_LIBRARIES)
  set(soname "")
  foreach(lib IN LISTS libs)
    get_filename_component(lib_name "${lib}" NAME)
    if(lib_name MATCHES "${file_regex}")
      file(REAL_PATH "${lib}" real)
      get_filename_component(real_name "${real}" NAME)
      string(REGEX MATCH "^.*\\.so\\.[0-9]+" soname "${real_name}")
    endif()
  endforeach()
  if(NOT soname)
    message(FATAL_ERROR "cannot tell the soname of ${alias} from ${libs}")
  endif()
  get_target_property(includes PkgConfig::ZEVO_PKG_${var} INTERFACE_INCLUDE_DIRECTORIES)
  add_library(zevo::dep::${alias}_headers INTERFACE IMPORTED GLOBAL)
  if(includes)
    set_target_properties(zevo::dep::${alias}_headers PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${includes}")
  endif()
  target_compile_definitions(zevo::dep::${alias}_headers INTERFACE ${define}="${soname}")
endfunction()

zevo_pkg(sqlite sqlite3)
zevo_pkg(zstd libzstd)
zevo_pkg(alsa alsa)
zevo_pkg(ffmpeg libavformat libavcodec libavutil libswresample)
zevo_pkg(taglib taglib)
zevo_pkg(curl libcurl)
# The core opens libcurl when it makes its first HTTP client (e.g.
# libcurl.so.4 or libcurl-gnutls.so.4).
zevo_pkg_opened(curl "^libcurl[^/]*\\.so$" ZEVO_CURL_SONAME)
zevo_pkg(pcre2 libpcre2-8)
zevo_pkg(openssl openssl)
zevo_pkg(glib glib-2.0 gobject-2.0 gio-2.0 gio-unix-2.0)
zevo_pkg(gtk gtk+-3.0)
zevo_pkg(gmodule gmodule-2.0)
zevo_pkg(cairo cairo pangocairo pango gdk-pixbuf-2.0)
zevo_pkg(soup libsoup-3.0)
zevo_pkg(secret libsecret-1)
zevo_pkg(notify libnotify)
# The UI opens each at its first use: the first HTTP exchange or WebSocket,
# the first keyring access, the first notification.
zevo_pkg_opened(soup "^libsoup-3\\.0\\.so$" ZEVO_SOUP_SONAME)
zevo_pkg_opened(secret "^libsecret-1\\.so$" ZEVO_SECRET_SONAME)
zevo_pkg_opened(notify "^libnotify\\.so$" ZEVO_NOTIFY_SONAME)
zevo_pkg(appindicator ayatana-appindicator3-0.1)
# The host opens the indicator library when the UI first asks for the tray.
zevo_pkg_opened(appindicator "^libayatana-appindicator3\\.so$" ZEVO_APPINDICATOR_SONAME)
zevo_pkg(rsvg librsvg-2.0)
zevo_pkg(fontconfig fontconfig pangoft2)
zevo_pkg(x11 x11)
zevo_pkg(xtest x11 xtst)
zevo_pkg(xdamage x11 xdamage xfixes)

find_package(Boost 1.74 REQUIRED)
add_library(zevo::dep::boost INTERFACE IMPORTED GLOBAL)
target_link_libraries(zevo::dep::boost INTERFACE Boost::headers Threads::Threads)
target_compile_definitions(zevo::dep::boost INTERFACE BOOST_ASIO_NO_DEPRECATED BOOST_BEAST_USE_STD_STRING_VIEW)

find_package(nlohmann_json 3 REQUIRED)
add_library(zevo::dep::json ALIAS nlohmann_json::nlohmann_json)
# YouTube's large answers (the provider's list pages).
find_package(simdjson 3 REQUIRED CONFIG)
add_library(zevo::dep::simdjson ALIAS simdjson::simdjson)
find_package(fmt REQUIRED)
add_library(zevo::dep::fmt ALIAS fmt::fmt)

# Tests and the fuzz build read QR symbols back with zbar.
if(ZEVO_TESTS OR ZEVO_FUZZ)
  zevo_pkg(zbar zbar)
endif()

if(ZEVO_TESTS)
  find_package(GTest REQUIRED)
  find_package(benchmark REQUIRED)
endif()
