/*
 * Checks how an address is turned into a file of the catalogue. A table runs whole addresses
 * through resolve_asset and compares the key of the file found, while a smaller one checks the key
 * normalisation in catalogue_key_for_path alone. The last test feeds in extreme input and asks
 * only that the result is a real entry. Throughout, an address that matches nothing must yield
 * "/index.html" and not a null file.
 */
#include "asset_resolution.h"
#include "test_catalogue.h"

#include <gtest/gtest.h>

using namespace quillorn;

namespace {

constexpr std::string_view origin = "quillorn://app.localhost";

struct ResolutionCase {
    // Owned, since most addresses are joined at run time; the expected keys are literals, which a
    // view may safely refer to.
    std::string address;
    std::string_view expected_key;
};

// GoogleTest finds this by argument type, so it must stay in the namespace of ResolutionCase. The
// cut at 80 characters keeps long addresses out of the test output.
void PrintTo(const ResolutionCase& c, std::ostream* out)
{
    *out << '"' << c.address.substr(0, 80) << '"';
}

class AssetResolution : public ::testing::TestWithParam<ResolutionCase> { };

TEST_P(AssetResolution, MatchesTheExpectedCatalogueKey)
{
    // Static, so the catalogue is built once and shared by every case of the table.
    static auto fixture = test_fixtures::portal_like_catalogue();
    const auto& [address, expected_key] = GetParam();
    auto resolved = resolve_asset(fixture.catalogue(), address, origin);
    // Stops the case here, because the next line reads through the pointer.
    ASSERT_NE(resolved.file, nullptr);
    EXPECT_EQ(resolved.file->key, expected_key) << "address: " << address;
}

const std::string app = std::string(origin);

// Expected keys show the order of the steps. Query and fragment go first, so "/../" after a "?"
// has no effect. Escapes are decoded next and backslashes count as slashes:
// "/assets/%2E%2E%5Cmanifest.json" becomes "/assets/../manifest.json", which is no key, and ends
// at the root. A path without a file of its own may match with ".html" or "/index.html" added, as
// "/about" and "/docs" do; "/manifest" gains nothing from either. The origin must match as a
// whole, not just as a prefix, as the host with a longer name shows.
INSTANTIATE_TEST_SUITE_P(Addresses, AssetResolution,
    ::testing::Values(
        ResolutionCase { app, "/index.html" },
        ResolutionCase { app + "/", "/index.html" },
        ResolutionCase { app + "/login", "/index.html" },
        ResolutionCase { app + "/courses/abc", "/index.html" },
        ResolutionCase { app + "/courses/abc/", "/index.html" },
        ResolutionCase { app + "/courses/abc/lessons/xyz", "/index.html" },
        ResolutionCase { app + "/index", "/index.html" },
        ResolutionCase { app + "/about", "/about.html" },
        ResolutionCase { app + "/docs", "/docs/index.html" },
        ResolutionCase { app + "/docs/", "/docs/index.html" },
        ResolutionCase { app + "/manifest", "/index.html" },
        ResolutionCase { app + "/manifest.json", "/manifest.json" },
        ResolutionCase { app + "/%69ndex.html", "/index.html" },
        ResolutionCase { app + "/%6danifest.json", "/manifest.json" },
        ResolutionCase { app + "/assets/index-abc.js?v=2", "/assets/index-abc.js" },
        ResolutionCase { app + "/assets/index-abc.js#top", "/assets/index-abc.js" },
        ResolutionCase { app + "/manifest.json?x=/../y#z", "/manifest.json" },
        ResolutionCase { app + "/assets\\index-abc.css", "/assets/index-abc.css" },
        ResolutionCase { app + "/assets%5Cindex-abc.css", "/assets/index-abc.css" },
        ResolutionCase { app + "//assets/./index-abc.css", "/assets/index-abc.css" },
        ResolutionCase { app + "/./assets//.//index-abc.css", "/assets/index-abc.css" },
        // ".." is never interpreted: it stays in the key and so matches nothing.
        ResolutionCase { app + "/assets/../manifest.json", "/index.html" },
        ResolutionCase { app + "/../../../../etc/passwd", "/index.html" },
        ResolutionCase { app + "/%2e%2e/%2e%2e/etc/passwd", "/index.html" },
        ResolutionCase { app + "/assets/%2E%2E%5Cmanifest.json", "/index.html" },
        // Bytes that are not UTF-8 become U+FFFD and match nothing.
        ResolutionCase { app + "/%C0%AFmanifest.json", "/index.html" },
        ResolutionCase { app + "/manifest.json%FF", "/index.html" },
        ResolutionCase { app + "/manifest%00.json", "/index.html" },
        ResolutionCase { app + "/%zz%1", "/index.html" },
        // Scheme and host are ours whatever their letter case; the path keeps its case.
        ResolutionCase { "QUILLORN://APP.LOCALHOST/manifest.json", "/manifest.json" },
        ResolutionCase { "Quillorn://App.Localhost/assets/index-abc.js", "/assets/index-abc.js" },
        ResolutionCase { app + "/MANIFEST.JSON", "/index.html" },
        // Addresses of any other origin yield the root.
        ResolutionCase { "https://example.com/manifest.json", "/index.html" },
        ResolutionCase { app + ".evil.test/manifest.json", "/index.html" },
        ResolutionCase { app + ":8080/manifest.json", "/index.html" },
        ResolutionCase { "", "/index.html" },
        ResolutionCase { "manifest.json", "/index.html" }));

TEST(CatalogueKey, DropsEmptyAndDotSegmentsAndKeepsDotDot)
{
    // Each pair is a path and its key. "a//./b/" splits into "a", "", ".", "b" and "", of which
    // "a" and "b" remain, giving "/a/b"; with no segment left the key is "/".
    const std::pair<std::string_view, std::string_view> cases[] = {
        { "a/b", "/a/b" },
        { "a\\b", "/a/b" },
        { "a//./b/", "/a/b" },
        { "./a/../b", "/a/../b" },
        { "", "/" },
        { ".", "/" },
    };
    for (auto [path, key] : cases)
        EXPECT_EQ(catalogue_key_for_path(path), key) << "path: " << path;
}

TEST(AssetResolution, AnyAddressEndsAtAFileOfTheCatalogue)
{
    auto fixture = test_fixtures::portal_like_catalogue();
    // Strings with null bytes need an explicit length, or they would end at the first null: "/",
    // the null, "/" and "manifest.json" make 1 + 1 + 1 + 13 = 16. The escapes %F0%9F%98 are three
    // bytes of a four-byte UTF-8 character.
    const std::string nasty[] = {
        std::string(5000, '/'),
        app + "/" + std::string(100000, 'a'),
        app + std::string("/\0/manifest.json", 16),
        app + "/%",
        app + "/%F0%9F%98",
        app + "/\xFF\xFE",
        std::string("\0\0\0", 3),
    };
    for (const auto& address : nasty) {
        auto resolved = resolve_asset(fixture.catalogue(), address, origin);
        ASSERT_NE(resolved.file, nullptr);
        // Compares pointers, so the file must be the catalogue's own entry and not a copy with the
        // same key.
        EXPECT_EQ(fixture.catalogue().find(resolved.file->key), resolved.file);
    }
}

} // namespace
