#pragma once

// The portal's files as the shell carries them: each file Brotli-compressed under its
// "/"-rooted key, plus the hash sources the security policy admits. The catalogue is
// read-only for the whole run, so any number of threads may read it without locking.

#include <cstddef>
#include <span>
#include <string_view>

namespace quillorn {

enum class HashKind { Script, Style };

struct HashSource {
    HashKind kind;
    std::string_view value; // "'sha256-<base64>'"
};

struct CatalogueFile {
    std::string_view key;        // "/assets/index-abc.js"
    std::string_view compressed; // a complete Brotli stream
    size_t decoded_size { 0 };   // the file's own length, so a request decodes into one buffer
};

struct DocumentHashes {
    std::string_view key;
    std::span<const HashSource> hashes;
};

struct AssetCatalogue {
    std::span<const CatalogueFile> files; // sorted by key
    std::span<const HashSource> global_hashes;
    std::span<const DocumentHashes> document_hashes;

    [[nodiscard]] const CatalogueFile* find(std::string_view key) const;
    [[nodiscard]] std::span<const HashSource> hashes_for_document(std::string_view key) const;
};

// The catalogue generated from dist/ at build time.
const AssetCatalogue& embedded_asset_catalogue();

} // namespace quillorn
