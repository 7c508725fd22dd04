/*
 * Turns a request address into a complete response: resolve_asset picks a catalogue file, the
 * Brotli codec unpacks it, and the headers are built around the result. The constructor works out
 * the policy strings once, so respond only reads members and assembles its answer in locals. Both
 * ways of failing end in a 500 with a plain text body.
 */
#include "asset_server.h"

#include "asset_resolution.h"
#include "brotli_codec.h"
#include "content_type.h"
#include "security_policy.h"

namespace quillorn {

// Names are compared byte for byte, so "content-type" does not find "Content-Type". The first
// match wins, and an absent header gives an empty view.
std::string_view AssetResponse::header(std::string_view name) const
{
    for (const auto& [key, value] : headers) {
        if (key == name)
            return value;
    }
    return {};
}

AssetServer::AssetServer(const AssetCatalogue& catalogue, std::string origin, std::string configured_policy)
    : m_catalogue(catalogue)
    , m_origin(std::move(origin))
    , m_policy_for_other_documents(build_security_policy(configured_policy, catalogue.global_hashes, {}))
{
    // The map's keys are views into the catalogue's key text, so the catalogue must outlive the
    // server.
    for (const auto& file : m_catalogue.files) {
        if (file.key.ends_with(".html")) {
            m_policy_by_document.emplace(file.key,
                build_security_policy(configured_policy, m_catalogue.global_hashes, m_catalogue.hashes_for_document(file.key)));
        }
    }
}

AssetResponse AssetServer::failure(std::string description) const
{
    AssetResponse response;
    response.status = 500;
    response.headers = {
        { "Access-Control-Allow-Origin", m_origin },
        { "Content-Type", "text/plain" },
    };
    response.body = std::move(description);
    return response;
}

AssetResponse AssetServer::respond(std::string_view address) const
{
    auto resolved = resolve_asset(m_catalogue, address, m_origin);
    if (!resolved.file)
        return failure("no file of the catalogue answers " + resolved.request_path);

    auto body = brotli_decompress(resolved.file->compressed, resolved.file->decoded_size);
    if (!body)
        return failure(std::string(resolved.file->key) + ": " + body.error());

    AssetResponse response;
    response.headers.emplace_back("Access-Control-Allow-Origin", m_origin);
    // Typed by the requested path and the decoded bytes, not by the matched key: "/notes/7" may be
    // answered by "/index.html", yet "notes/7" is what is passed here.
    auto type = content_type_for(resolved.request_path, *body);
    response.headers.emplace_back("Content-Type", type);
    // Whatever key matched, an answer the web view renders as a document carries the
    // policy: "/manifest.json//" is served as text/html, and without a policy any markup
    // in it could run scripts.
    if (auto policy = m_policy_by_document.find(resolved.file->key); policy != m_policy_by_document.end())
        response.headers.emplace_back("Content-Security-Policy", policy->second);
    else if (type == "text/html")
        response.headers.emplace_back("Content-Security-Policy", m_policy_for_other_documents);
    response.body = std::move(*body);
    return response;
}

} // namespace quillorn
