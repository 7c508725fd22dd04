// Any request address must end at a file of the catalogue: the matched key exists and
// the body is exactly one of the catalogue's files, whatever bytes arrive.

#include "app_identity.h"
#include "asset_catalogue.h"
#include "asset_resolution.h"
#include "asset_server.h"
#include "brotli_codec.h"

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

namespace {

const quillorn::AssetServer& server()
{
    static const quillorn::AssetServer instance(quillorn::embedded_asset_catalogue(), std::string(quillorn::app_origin),
        std::string(quillorn::content_security_policy));
    return instance;
}

const std::set<std::string>& catalogue_bodies()
{
    static const std::set<std::string> bodies = [] {
        std::set<std::string> all;
        for (const auto& file : quillorn::embedded_asset_catalogue().files)
            all.insert(quillorn::brotli_decompress(file.compressed).value());
        return all;
    }();
    return bodies;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto& catalogue = quillorn::embedded_asset_catalogue();
    std::string input(reinterpret_cast<const char*>(data), size);

    // Both raw addresses and paths under our own origin.
    for (const std::string& address : { input, std::string(quillorn::app_origin) + "/" + input }) {
        auto resolved = quillorn::resolve_asset(catalogue, address, quillorn::app_origin);
        if (!resolved.file || catalogue.find(resolved.file->key) != resolved.file)
            std::abort();
        auto response = server().respond(address);
        if (response.status != 200 || !catalogue_bodies().contains(response.body))
            std::abort();
    }
    return 0;
}
