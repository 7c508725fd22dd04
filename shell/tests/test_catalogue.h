/*
 * Builds an AssetCatalogue from pairs of key and content, and keeps the data behind it. The
 * constructor sorts the pairs, compresses each content and fills the file table; set_hashes can
 * add the hash tables afterwards. The TestCatalogue must outlive every use of the reference that
 * catalogue() returns.
 */
#pragma once

// A small catalogue built in memory, shaped like the portal's build output, so the
// resolution rules can be checked against known keys.

#include "asset_catalogue.h"
#include "brotli_codec.h"

#include <algorithm>
#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace quillorn::test_fixtures {

class TestCatalogue {
public:
    explicit TestCatalogue(std::vector<std::pair<std::string, std::string>> files)
    {
        // Pairs compare by key first, so callers may list files in any order: "/about.html" ends
        // up first and "/assets/index-abc.css" before "/assets/index-abc.js".
        std::sort(files.begin(), files.end());
        for (auto& [key, bytes] : files) {
            m_keys.push_back(key);
            m_plain.push_back(bytes);
            m_compressed.push_back(brotli_compress(bytes));
            // Built from the stored strings, not from key and bytes, which go away with the
            // parameter when the constructor returns. The size is the uncompressed one: 12 for the
            // manifest.
            m_files.push_back({ m_keys.back(), m_compressed.back(), m_plain.back().size() });
        }
        m_catalogue.files = m_files;
    }

    void set_hashes(std::vector<HashSource> global, std::vector<HashSource> for_index)
    {
        m_global = std::move(global);
        m_for_index = std::move(for_index);
        // Needs m_for_index already filled. Only "/index.html" gets hashes of its own.
        m_documents = { { "/index.html", m_for_index } };
        m_catalogue.global_hashes = m_global;
        m_catalogue.document_hashes = m_documents;
    }

    const AssetCatalogue& catalogue() const { return m_catalogue; }

private:
    std::deque<std::string> m_keys, m_plain, m_compressed; // stable addresses for the views
    std::vector<CatalogueFile> m_files;
    std::vector<HashSource> m_global, m_for_index;
    std::vector<DocumentHashes> m_documents;
    AssetCatalogue m_catalogue {};
};

inline const std::string host_document = "<!doctype html>\n<html lang=\"en\"><head></head><body><div id=\"root\"></div></body></html>\n";

inline TestCatalogue portal_like_catalogue()
{
    return TestCatalogue({
        { "/index.html", host_document },
        { "/manifest.json", "{\"name\":\"x\"}" },
        { "/assets/index-abc.js", "console.log('bundle');" },
        { "/assets/index-abc.css", "body{margin:0}" },
        { "/icons/icon-192.png", std::string("\x89PNG\r\n\x1A\n", 8) + "rest" },
        { "/docs/index.html", "<html><body>docs</body></html>" },
        { "/about.html", "<p>about</p>" },
    });
}

} // namespace quillorn::test_fixtures
