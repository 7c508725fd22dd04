// Time to answer a request, against the floor of decoding the same stored bytes with a
// bare Brotli call. The ratio is the asset server's own overhead: resolution, content
// type, headers and the response buffer.

#include "app_identity.h"
#include "asset_catalogue.h"
#include "asset_resolution.h"
#include "asset_server.h"
#include "brotli_codec.h"

#include <benchmark/benchmark.h>
#include <brotli/decode.h>

#include <iostream>
#include <memory>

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

// The floor: one-shot decode of the same stored bytes into a fresh, uninitialised buffer
// of the known size. A fresh buffer because a server answering many threads at once has
// no buffer to reuse; uninitialised so the floor holds nothing the server could skip.
void bare_decode(benchmark::State& state, const std::string& path)
{
    auto resolved = resolve_asset(embedded_asset_catalogue(), app + path, app);
    auto compressed = resolved.file->compressed;
    size_t size = resolved.file->decoded_size;
    for (auto _ : state) {
        std::unique_ptr<uint8_t[]> out(new uint8_t[size]);
        size_t decoded_size = size;
        BrotliDecoderDecompress(compressed.size(), reinterpret_cast<const uint8_t*>(compressed.data()), &decoded_size, out.get());
        benchmark::DoNotOptimize(out.get());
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
        uncompressed += brotli_decompress(file.compressed, file.decoded_size).value().size();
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
