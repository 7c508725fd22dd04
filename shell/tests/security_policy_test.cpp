/*
 * Checks how a Content-Security-Policy header is built from a configured policy and two lists of
 * hashes, one global and one for the document. Most results are parsed back into a map, so the
 * order of directives doesn't matter there but the order of sources within a directive does. The
 * final test compares the raw text, as the map can't show the separators.
 */
#include "app_identity.h"
#include "security_policy.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <vector>

using namespace quillorn;

namespace {

using DirectiveMap = std::map<std::string, std::vector<std::string>>;

// Splits at semicolons, then at white space: the first word is the directive and the others are
// its sources.
DirectiveMap parse(const std::string& header)
{
    DirectiveMap directives;
    std::stringstream pieces(header);
    std::string piece;
    while (std::getline(pieces, piece, ';')) {
        std::stringstream words(piece);
        std::string name, word;
        words >> name;
        // This makes an entry even when no source follows. An empty piece lands under the name "",
        // so a stray ";;" in a built header shows up as an extra directive and fails the
        // comparison.
        auto& sources = directives[name];
        while (words >> word)
            sources.push_back(word);
    }
    return directives;
}

const HashSource bundle_hash { HashKind::Script, "'sha256-AAAA'" };

TEST(SecurityPolicy, OnlyScriptSrcGainsSelfAndTheBundleHash)
{
    auto configured = parse(std::string(content_security_policy));
    auto built = parse(build_security_policy(content_security_policy, std::span(&bundle_hash, 1), {}));

    // The loop visits only the configured names, so this check is what catches an added directive.
    // It also means the configured policy must have its own script-src, since a policy without one
    // gains it.
    ASSERT_EQ(built.size(), configured.size());
    for (const auto& [name, sources] : configured) {
        if (name == "script-src")
            EXPECT_EQ(built[name], (std::vector<std::string> { "'self'", "'sha256-AAAA'" }));
        else
            EXPECT_EQ(built[name], sources) << name;
    }
}

TEST(SecurityPolicy, HashesAreAddedWhereTheyBelong)
{
    // The kind of a hash picks its directive: of the document's two, CCCC goes to style-src and
    // DDDD goes to script-src behind the global ones. A directive made for a hash starts with
    // 'self', as the new style-src shows. With no hashes, script-src 'none' gains no 'self'.
    const HashSource global[] = { bundle_hash, { HashKind::Script, "'sha256-BBBB'" } };
    const HashSource document[] = { { HashKind::Style, "'sha256-CCCC'" }, { HashKind::Script, "'sha256-DDDD'" } };
    struct Case {
        std::string policy;
        std::span<const HashSource> global;
        std::span<const HashSource> document;
        DirectiveMap expected;
    };
    const Case cases[] = {
        // A policy without script-src gains one, with 'self' first.
        { "default-src 'self'", std::span(global, 1), {},
            { { "default-src", { "'self'" } }, { "script-src", { "'self'", "'sha256-AAAA'" } } } },
        // 'self' is not added twice; global hashes come before the document's own.
        { "script-src 'self' https:", global, document,
            { { "script-src", { "'self'", "https:", "'sha256-AAAA'", "'sha256-BBBB'", "'sha256-DDDD'" } },
                { "style-src", { "'self'", "'sha256-CCCC'" } } } },
        // Without hashes the policy is only normalised: trimmed pieces, single spaces.
        { "  default-src   'none' ;script-src 'none';; ", {}, {},
            { { "default-src", { "'none'" } }, { "script-src", { "'none'" } } } },
    };
    for (const auto& [policy, global_list, document_list, expected] : cases)
        EXPECT_EQ(parse(build_security_policy(policy, global_list, document_list)), expected) << policy;
}

TEST(SecurityPolicy, HeaderIsWrittenWithSemicolonSpaceSeparators)
{
    // The input has no space after its semicolon and the output has one, with no semicolon at the
    // end.
    EXPECT_EQ(build_security_policy("default-src 'self';script-src 'self'", std::span(&bundle_hash, 1), {}),
        "default-src 'self'; script-src 'self' 'sha256-AAAA'");
}

} // namespace
