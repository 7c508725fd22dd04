/*
 * Finds files by binary search and per-document hashes by linear scan, handing out views into the
 * catalogue's own storage.
 */
#include "asset_catalogue.h"

#include <algorithm>

namespace quillorn {

const CatalogueFile* AssetCatalogue::find(std::string_view key) const
{
    auto it = std::lower_bound(files.begin(), files.end(), key,
        [](const CatalogueFile& file, std::string_view wanted) { return file.key < wanted; });
    // lower_bound yields the first key not below the wanted one, which on a miss is a neighbour.
    if (it == files.end() || it->key != key)
        return nullptr;
    return &*it;
}

std::span<const HashSource> AssetCatalogue::hashes_for_document(std::string_view key) const
{
    for (const auto& document : document_hashes) {
        if (document.key == key)
            return document.hashes;
    }
    return {};
}

} // namespace quillorn
