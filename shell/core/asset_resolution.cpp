#include "asset_resolution.h"

#include "ascii_case.h"
#include "percent_decoding.h"

namespace quillorn {

namespace {

constexpr std::string_view host_document_key = "/index.html";

std::string_view strip_query_and_fragment(std::string_view address)
{
    return address.substr(0, address.find_first_of("?#"));
}

// The path after the origin. Scheme and host are compared without regard to letter case,
// as the navigation policy compares them: "QUILLORN://APP.LOCALHOST/x" is ours too.
// Another origin, including one that merely starts with ours
// ("quillorn://app.localhost.example/"), yields an empty path.
std::string_view path_after_origin(std::string_view address, std::string_view origin)
{
    if (address.size() < origin.size() || !ascii_equal_ignoring_case(address.substr(0, origin.size()), origin))
        return {};
    auto rest = address.substr(origin.size());
    if (!rest.empty() && rest.front() != '/')
        return {};
    return rest;
}

} // namespace

// Writes the key for `path` into `key`, reusing its storage: resolution tries up to four
// keys per request, and this is the hot path for every deep portal route.
void write_catalogue_key(std::string& key, std::string_view path)
{
    key.clear();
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
}

std::string catalogue_key_for_path(std::string_view path)
{
    std::string key;
    write_catalogue_key(key, path);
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

    std::string key;
    std::string candidate;
    key.reserve(path.size() + 16);
    candidate.reserve(path.size() + 16);
    auto find_with_suffix = [&](std::string_view suffix) {
        candidate.assign(path);
        candidate.append(suffix);
        write_catalogue_key(key, candidate);
        return catalogue.find(key);
    };

    const CatalogueFile* file = find_with_suffix("");
    if (!file)
        file = find_with_suffix(".html");
    if (!file)
        file = find_with_suffix("/index.html");
    if (!file)
        file = catalogue.find(host_document_key);
    return { file, std::move(path) };
}

} // namespace quillorn
