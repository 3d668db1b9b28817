# Third-party libraries, each behind one zevo::dep:: alias. Imported targets
# keep their headers SYSTEM, so -Werror applies to our code only.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

function(zevo_pkg alias)
  string(MAKE_C_IDENTIFIER "${alias}" var)
  pkg_check_modules(ZEVO_PKG_${var} REQUIRED IMPORTED_TARGET GLOBAL ${ARGN})
  add_library(zevo::dep::${alias} ALIAS PkgConfig::ZEVO_PKG_${var})
endfunction()

zevo_pkg(sqlite sqlite3)
zevo_pkg(zstd libzstd)
zevo_pkg(alsa alsa)
zevo_pkg(ffmpeg libavformat libavcodec libavutil libswresample)
zevo_pkg(taglib taglib)
zevo_pkg(curl libcurl)
zevo_pkg(pcre2 libpcre2-8)
zevo_pkg(openssl openssl)
zevo_pkg(glib glib-2.0 gobject-2.0 gio-2.0 gio-unix-2.0)
zevo_pkg(gtk gtk+-3.0)
zevo_pkg(gmodule gmodule-2.0)
zevo_pkg(cairo cairo pangocairo pango gdk-pixbuf-2.0)
zevo_pkg(soup libsoup-3.0)
zevo_pkg(secret libsecret-1)
zevo_pkg(notify libnotify)
zevo_pkg(appindicator ayatana-appindicator3-0.1)
zevo_pkg(rsvg librsvg-2.0)
zevo_pkg(fontconfig fontconfig pangoft2)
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
