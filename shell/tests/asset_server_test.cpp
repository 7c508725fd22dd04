/*
 * Tests the asset server from address to finished response, first on the embedded catalogue and
 * then on small catalogues made to fail. The embedded tests tie status, headers and body together:
 * whatever goes out as HTML must carry the content security policy, and other resources go without
 * it. One test calls a single server from several threads at once and compares the bodies with
 * those of a sequential run. The Brotli codec is checked on its own at the end.
 */
#include "app_identity.h"
#include "asset_server.h"
#include "brotli_codec.h"
#include "test_catalogue.h"

#include <gtest/gtest.h>

#include <regex>
#include <thread>

using namespace quillorn;

namespace {

// Keeps the order of the response, so comparing the whole list also catches an extra, missing or
// moved header.
std::vector<std::string> header_names(const AssetResponse& response)
{
    std::vector<std::string> names;
    for (const auto& [name, value] : response.headers)
        names.push_back(name);
    return names;
}

const std::string app = std::string(app_origin);

// The shipped catalogue as the desktop app serves it.
class EmbeddedCatalogue : public ::testing::Test {
protected:
    // GoogleTest makes a new fixture object for each test, so no test sees a server that another
    // has used.
    AssetServer server { embedded_asset_catalogue(), app, std::string(content_security_policy) };

    // Looks the bundle up by its folder and extension, so that no file name is fixed here. The
    // first match in catalogue order counts; an empty string means there is none, which the caller
    // must check.
    std::string bundle_key() const
    {
        for (const auto& file : embedded_asset_catalogue().files) {
            if (file.key.starts_with("/assets/") && file.key.ends_with(".js"))
                return std::string(file.key);
        }
        return {};
    }
};

TEST_F(EmbeddedCatalogue, EveryPortalPathGetsTheHostDocumentWithThePolicy)
{
    // The page's bundle and the media pieces worker: every script of the catalogue is named.
    auto hashes = embedded_asset_catalogue().global_hashes;
    ASSERT_EQ(hashes.size(), 2u);
    std::string named_scripts;
    for (const auto& hash : hashes) {
        // A SHA-256 digest has 32 bytes, which Base64 writes as 43 characters and one "=". The
        // single quotes belong to the value, as the policy needs them around a hash.
        ASSERT_TRUE(std::regex_match(std::string(hash.value), std::regex("'sha256-[A-Za-z0-9+/]{43}='")));
        // The leading space lets the list follow 'self' directly in the search below. The hashes
        // must stand in the policy in catalogue order, with nothing between them.
        named_scripts += " " + std::string(hash.value);
    }

    // The empty path is the bare origin. The others are routes of the page without a file of that
    // exact name, so the host document must answer with 200 and not 404.
    for (auto path : { "", "/", "/login", "/courses/abc", "/courses/abc/", "/courses/abc/lessons/xyz", "/progress/", "/index", "/manifest" }) {
        auto response = server.respond(app + path);
        EXPECT_EQ(response.status, 200) << path;
        EXPECT_EQ(header_names(response), (std::vector<std::string> { "Access-Control-Allow-Origin", "Content-Type", "Content-Security-Policy" }));
        EXPECT_EQ(response.header("Access-Control-Allow-Origin"), app);
        EXPECT_EQ(response.header("Content-Type"), "text/html") << path;
        EXPECT_NE(response.header("Content-Security-Policy").find("script-src 'self'" + named_scripts), std::string_view::npos);
        EXPECT_TRUE(response.body.starts_with("<!doctype html>")) << path;
        EXPECT_NE(response.body.find("<div id=\"root\"></div>"), std::string::npos);
    }
}

TEST_F(EmbeddedCatalogue, ResourcesCarryTheirTypeAndNoPolicy)
{
    auto bundle = bundle_key();
    ASSERT_FALSE(bundle.empty());
    std::string stylesheet = bundle.substr(0, bundle.size() - 3) + ".css";
    struct Case {
        std::string path;
        std::string_view type;
    };
    // The query on the bundle must affect neither the lookup nor the type.
    const Case cases[] = {
        { bundle + "?v=2", "text/javascript" },
        { "/manifest.json", "application/json" },
        { "/icons/icon-192.png", "image/png" },
        { "/icons/icon-512.png", "image/png" },
    };
    // Comparing the full list of names is what proves that no policy is sent with these.
    for (const auto& [path, type] : cases) {
        auto response = server.respond(app + path);
        EXPECT_EQ(response.status, 200) << path;
        EXPECT_EQ(header_names(response), (std::vector<std::string> { "Access-Control-Allow-Origin", "Content-Type" })) << path;
        EXPECT_EQ(response.header("Content-Type"), type) << path;
        EXPECT_FALSE(response.body.empty()) << path;
    }
    // The document names exactly the bundle the catalogue holds.
    auto document = server.respond(app + "/").body;
    EXPECT_NE(document.find("<script type=\"module\" crossorigin src=\"" + bundle + "\"></script>"), std::string::npos);
}

// Any key can come back as a document: "/manifest.json//" keeps the key but ends in
// "json/", whose extension the type table does not know. Every such answer must carry the
// policy, or markup inside it could run its own scripts.
TEST_F(EmbeddedCatalogue, EveryAnswerServedAsADocumentCarriesThePolicy)
{
    // A copy: header() views into the response, which is gone after this statement.
    const std::string expected_policy { server.respond(app + "/").header("Content-Security-Policy") };
    // With an empty policy here, the comparisons below would also accept answers whose policy is
    // empty.
    ASSERT_FALSE(expected_policy.empty());
    int documents_outside_html_keys = 0;
    for (const auto& file : embedded_asset_catalogue().files) {
        // Suffixes that may leave the key findable while changing how the address ends: slashes,
        // plain or escaped, dot segments, a query and a fragment. They are joined straight to the
        // key, so "%2F/" gives "/manifest.json%2F/".
        for (auto suffix : { "", "/", "//", "///", "/%2F", "%2F/", "/.", "/./", "?x=1", "//#top" }) {
            auto address = app + std::string(file.key) + suffix;
            auto response = server.respond(address);
            // Only HTML answers matter here; other types rightly come without a policy.
            if (response.header("Content-Type") != "text/html")
                continue;
            EXPECT_EQ(response.header("Content-Security-Policy"), expected_policy) << address;
            // The bool adds 1 for a document whose key is not an .html file, and 0 otherwise.
            documents_outside_html_keys += !file.key.ends_with(".html");
        }
    }
    // The fault this guards against needs such answers to exist at all.
    EXPECT_GT(documents_outside_html_keys, 0);
    auto manifest = server.respond(app + "/manifest.json//");
    EXPECT_EQ(manifest.header("Content-Type"), "text/html");
    EXPECT_EQ(manifest.header("Content-Security-Policy"), expected_policy);
}

TEST(AssetServer, ManyThreadsGetByteIdenticalBodies)
{
    AssetServer server { embedded_asset_catalogue(), app, std::string(content_security_policy) };
    std::vector<std::string> addresses;
    for (const auto& file : embedded_asset_catalogue().files)
        addresses.push_back(app + std::string(file.key));
    // A route without a file, so that the fallback to the host document runs in parallel too.
    addresses.push_back(app + "/courses/abc");

    // Fetched before any thread starts, as the reference for all of them. The threads only read
    // both lists, so these need no lock.
    std::vector<std::string> expected;
    for (const auto& address : addresses)
        expected.push_back(server.respond(address).body);

    constexpr int thread_count = 8;
    constexpr int rounds = 50;
    // One counter per thread, so no two threads write to the same element. They are read only
    // after the joins.
    std::vector<int> mismatches(thread_count, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < thread_count; ++t) {
        // t is captured by value because the loop goes on changing it while the thread runs.
        threads.emplace_back([&, t] {
            for (int round = 0; round < rounds; ++round) {
                for (size_t i = 0; i < addresses.size(); ++i) {
                    // Each thread starts at a different place, so different files are asked for at
                    // the same time: with 10 addresses, thread 3 goes 3, 4, up to 9, then 0, 1, 2.
                    if (server.respond(addresses[(i + t) % addresses.size()]).body != expected[(i + t) % addresses.size()])
                        ++mismatches[t];
                }
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (int t = 0; t < thread_count; ++t)
        EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

TEST(AssetServer, AnUndecodableFileGivesA500WithTheReason)
{
    const std::string broken = "not a brotli stream";
    // The key exists, so the lookup succeeds and the failure comes from decoding.
    const CatalogueFile files[] = { { "/index.html", broken } };
    AssetCatalogue catalogue { files, {}, {} };
    AssetServer server { catalogue, app, "default-src 'self'" };

    auto response = server.respond(app + "/");
    EXPECT_EQ(response.status, 500);
    // The error goes out as plain text, so it has no policy, but it still carries the origin
    // header.
    EXPECT_EQ(header_names(response), (std::vector<std::string> { "Access-Control-Allow-Origin", "Content-Type" }));
    EXPECT_EQ(response.header("Content-Type"), "text/plain");
    // The reason must name the file that could not be decoded.
    EXPECT_NE(response.body.find("/index.html"), std::string::npos);
}

TEST(AssetServer, ACatalogueWithoutAHostDocumentGivesA500)
{
    test_fixtures::TestCatalogue fixture(std::vector<std::pair<std::string, std::string>> { { "/manifest.json", "{}" } });
    AssetServer server { fixture.catalogue(), app, "default-src 'self'" };
    // A file with a key of its own does not need the host document; only the route below falls
    // back to it and fails.
    EXPECT_EQ(server.respond(app + "/manifest.json").status, 200);
    auto response = server.respond(app + "/login");
    EXPECT_EQ(response.status, 500);
    EXPECT_EQ(response.header("Access-Control-Allow-Origin"), app);
}

TEST(BrotliCodec, RoundTripsAndRejectsTruncatedStreams)
{
    std::string large;
    // Gives a fixed pattern that repeats every 251 bytes: 0, 138, 25 and so on. The largest
    // product, 199999 * 7919, is about 1.58 billion and still fits an int; from roughly 271000
    // rounds on it would overflow.
    for (int i = 0; i < 200000; ++i)
        large += static_cast<char>((i * 7919) % 251);
    // The empty string must come back as an empty value, not as an error.
    for (const std::string& original : { std::string(), std::string("a"), large }) {
        auto decoded = brotli_decompress(brotli_compress(original));
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(*decoded, original);
    }
    auto compressed = brotli_compress(large);
    // Half of a valid stream starts correctly and then runs out of input. The error must say
    // "truncated", so that a cut stream can be told from other failures.
    auto truncated = brotli_decompress(std::string_view(compressed).substr(0, compressed.size() / 2));
    ASSERT_FALSE(truncated.has_value());
    EXPECT_NE(truncated.error().find("truncated"), std::string::npos);
}

} // namespace
