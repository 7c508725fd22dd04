/*
 * Parses the configured policy into directives, adds the hashes and writes it out again in the
 * same order. build_security_policy() splits both hash lists by kind, and add_hashes() extends or
 * creates the directive for each kind. Spacing is normalised on the way: empty pieces vanish and
 * directives are joined with "; ". For example, "script-src https:; img-src *" with one script
 * hash H becomes "script-src https: 'self' H; img-src *".
 */
#include "security_policy.h"

#include <algorithm>
#include <vector>

namespace quillorn {

namespace {

// One policy entry; sources keep their configured order, and added ones go behind them.
struct Directive {
    std::string name;
    std::vector<std::string> sources;
};

std::string_view trim(std::string_view text)
{
    constexpr std::string_view whitespace = " \t\r\n\f";
    auto first = text.find_first_not_of(whitespace);
    if (first == std::string_view::npos)
        return {};
    auto last = text.find_last_not_of(whitespace);
    return text.substr(first, last - first + 1);
}

std::vector<Directive> parse_policy(std::string_view policy)
{
    std::vector<Directive> directives;
    size_t start = 0;
    while (start <= policy.size()) {
        // The last piece may have no ";" after it: find() then gives npos, which min() turns into
        // the end of the text, and start moves past the size to end the loop.
        size_t end = std::min(policy.find(';', start), policy.size());
        auto piece = trim(policy.substr(start, end - start));
        start = end + 1;
        if (piece.empty())
            continue;
        Directive directive;
        size_t word_start = 0;
        while (word_start <= piece.size()) {
            size_t word_end = std::min(piece.find(' ', word_start), piece.size());
            auto word = piece.substr(word_start, word_end - word_start);
            word_start = word_end + 1;
            if (word.empty())
                continue;
            if (directive.name.empty())
                directive.name = word;
            else
                directive.sources.emplace_back(word);
        }
        directives.push_back(std::move(directive));
    }
    return directives;
}

void add_hashes(std::vector<Directive>& directives, std::string_view directive_name, const std::vector<std::string_view>& hashes)
{
    // Without hashes the directive stays as configured and does not gain 'self' either.
    if (hashes.empty())
        return;
    auto it = std::find_if(directives.begin(), directives.end(), [&](const Directive& d) { return d.name == directive_name; });
    if (it == directives.end()) {
        directives.push_back({ std::string(directive_name), {} });
        // push_back() may move the elements, so the iterator is taken afresh.
        it = directives.end() - 1;
    }
    if (std::find(it->sources.begin(), it->sources.end(), "'self'") == it->sources.end())
        it->sources.emplace_back("'self'");
    // Values are appended as they stand, so each must already carry the quotes a hash source
    // needs.
    for (auto hash : hashes)
        it->sources.emplace_back(hash);
}

} // namespace

std::string build_security_policy(std::string_view configured_policy, std::span<const HashSource> global_hashes,
    std::span<const HashSource> document_hashes)
{
    std::vector<std::string_view> script_hashes;
    std::vector<std::string_view> style_hashes;
    for (auto list : { global_hashes, document_hashes }) {
        for (const auto& hash : list)
            (hash.kind == HashKind::Script ? script_hashes : style_hashes).push_back(hash.value);
    }

    auto directives = parse_policy(configured_policy);
    add_hashes(directives, "script-src", script_hashes);
    add_hashes(directives, "style-src", style_hashes);

    std::string header;
    for (const auto& directive : directives) {
        if (!header.empty())
            header += "; ";
        header += directive.name;
        for (const auto& source : directive.sources) {
            header += ' ';
            header += source;
        }
    }
    return header;
}

} // namespace quillorn
