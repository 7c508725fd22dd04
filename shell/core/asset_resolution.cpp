#include "asset_resolution.h"

#include "percent_decoding.h"

namespace quillorn {

namespace {

constexpr std::string_view host_document_key = "/index.html";

std::string_view strip_query_and_fragment(std::string_view address)
{
    return address.substr(0, address.find_first_of("?#"));
}

// The path after the origin. Another origin, including one that merely starts with
// ours ("quillorn://app.localhost.example/"), yields an empty path.
std::string_view path_after_origin(std::string_view address, std::string_view origin)
{
    if (!address.starts_with(origin))
        return {};
    auto rest = address.substr(origin.size());
    if (!rest.empty() && rest.front() != '/')
        return {};
    return rest;
}

} // namespace

std::string catalogue_key_for_path(std::string_view path)
{
    std::string key;
    key.reserve(path.size() + 1);
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = path.size();
        auto segment = path.substr(start, end - start);
        if (!segment.empty() && segment != ".") {
            key.push_back('/');
            key.append(segment);
        }
        start = end + 1;
    }
    if (key.empty())
        key = "/";
    return key;
}

ResolvedAsset resolve_asset(const AssetCatalogue& catalogue, std::string_view address, std::string_view origin)
{
    auto raw_path = path_after_origin(strip_query_and_fragment(address), origin);
    if (raw_path.ends_with('/'))
        raw_path.remove_suffix(1);

    std::string path = percent_decode_to_utf8(raw_path);
    if (path.empty())
        path = "index.html";
    else if (path.front() == '/')
        path.erase(0, 1);

    const CatalogueFile* file = catalogue.find(catalogue_key_for_path(path));
    if (!file)
        file = catalogue.find(catalogue_key_for_path(path + ".html"));
    if (!file)
        file = catalogue.find(catalogue_key_for_path(path + "/index.html"));
    if (!file)
        file = catalogue.find(host_document_key);
    return { file, std::move(path) };
}

} // namespace quillorn
