#pragma once

#include "asset_catalogue.h"

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillorn {

struct AssetResponse {
    int status { 200 };
    std::vector<std::pair<std::string, std::string>> headers; // in the order they are sent
    std::string body;

    [[nodiscard]] std::string_view header(std::string_view name) const;
};

// Answers every request to the application's origin from the catalogue. It keeps no
// state between requests and decompresses afresh each time, so one instance may serve
// any number of threads at once.
class AssetServer {
public:
    AssetServer(const AssetCatalogue&, std::string origin, std::string configured_policy);

    [[nodiscard]] AssetResponse respond(std::string_view address) const;

    [[nodiscard]] const std::string& origin() const { return m_origin; }

private:
    [[nodiscard]] AssetResponse failure(std::string description) const;

    const AssetCatalogue& m_catalogue;
    std::string m_origin;
    // The header value per HTML key; both inputs are fixed for the server's life.
    std::map<std::string_view, std::string, std::less<>> m_policy_by_document;
    // For any other answer that is served as a document (a path whose extension is not
    // in the type table, say): the configured policy with the global hashes.
    std::string m_policy_for_other_documents;
};

} // namespace quillorn
