#pragma once

#include "asset_catalogue.h"

#include <string>
#include <string_view>

namespace quillorn {

struct ResolvedAsset {
    const CatalogueFile* file; // null only when the catalogue lacks even "/index.html"
    std::string request_path;  // decoded path without leading "/", used for the content type
};

// Maps a request address onto a catalogue file. Any path without a file of its own
// (history-style portal routes, typos, traversal attempts) falls back to the host
// document, so a lookup never reaches anything outside the catalogue.
[[nodiscard]] ResolvedAsset resolve_asset(const AssetCatalogue&, std::string_view address, std::string_view origin);

// The catalogue key for a path: "/" + its segments, split at "/" and "\", with empty
// and "." segments dropped. ".." stays as it is and so never names a file.
[[nodiscard]] std::string catalogue_key_for_path(std::string_view path);

} // namespace quillorn
