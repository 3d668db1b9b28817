/*
 * Hands the catalogue's two requests to the native binding's functions and awaits them, so
 * whatever they throw reaches the awaiting caller unchanged.
 */
#include "ui/catalogue/albums/catalogue_native.h"

#include "ui/base/native/core_api.h"

namespace zevo::ui {

kit::Task<std::vector<Track>> NativeCatalogue::searchProvider(std::string provider,
                                                              std::string query) {
  // The parameters are by value, so the caller's strings need not outlive the wait.
  co_return co_await native::searchProvider(std::move(provider), std::move(query));
}

kit::Task<Track> NativeCatalogue::trackFromLink(std::string source, std::string id,
                                                std::string title, std::string artist,
                                                std::optional<std::string> artwork) {
  co_return co_await native::trackFromLink(std::move(source), std::move(id), std::move(title),
                                           std::move(artist), std::move(artwork));
}

}  // namespace zevo::ui
