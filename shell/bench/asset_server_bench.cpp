// Time to answer a request, against the floor of decoding the same stored bytes with a
// bare Brotli call into a buffer of the known size. The ratio is the asset server's
// own overhead: resolution, content type, policy header and the growing buffer.

#include "app_identity.h"
#include "asset_catalogue.h"
#include "asset_resolution.h"
#include "asset_server.h"
#include "brotli_codec.h"

#include <benchmark/benchmark.h>
#include <brotli/decode.h>

#include <iostream>

using namespace quillorn;

namespace {

const std::string app = std::string(app_origin);

std::string bundle_path()
{
    for (const auto& file : embedded_asset_catalogue().files) {
        if (file.key.ends_with(".js"))
            return std::string(file.key);
    }
    return "/";
}

const AssetServer& server()
{
    static const AssetServer instance(embedded_asset_catalogue(), app, std::string(content_security_policy));
    return instance;
}

void serve(benchmark::State& state, const std::string& path)
{
    std::string address = app + path;
    for (auto _ : state) {
        auto response = server().respond(address);
        benchmark::DoNotOptimize(response.body.data());
    }
}

void bare_decode(benchmark::State& state, const std::string& path)
{
    auto resolved = resolve_asset(embedded_asset_catalogue(), app + path, app);
    auto compressed = resolved.file->compressed;
    size_t size = brotli_decompress(compressed).value().size();
    std::string out(size, '\0');
    for (auto _ : state) {
        size_t decoded_size = size;
        BrotliDecoderDecompress(compressed.size(), reinterpret_cast<const uint8_t*>(compressed.data()), &decoded_size,
            reinterpret_cast<uint8_t*>(out.data()));
        benchmark::DoNotOptimize(out.data());
    }
}

void register_pair(const std::string& label, const std::string& path)
{
    benchmark::RegisterBenchmark(("serve " + label).c_str(), serve, path);
    benchmark::RegisterBenchmark(("bare decode " + label).c_str(), bare_decode, path);
}

} // namespace

int main(int argc, char** argv)
{
    size_t stored = 0, uncompressed = 0;
    for (const auto& file : embedded_asset_catalogue().files) {
        stored += file.compressed.size();
        uncompressed += brotli_decompress(file.compressed).value().size();
    }
    std::cout << "catalogue: " << embedded_asset_catalogue().files.size() << " files, " << stored << " bytes stored, "
              << uncompressed << " bytes uncompressed\n";

    register_pair("/", "/");
    register_pair("bundle", bundle_path());
    register_pair("unknown deep path", "/courses/abc/lessons/xyz/deeper/still");

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
