#include "navigation_policy.h"

#include "ascii_case.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

namespace quillorn {

namespace {

struct Origin {
    std::string scheme;    // lower case
    std::string authority; // lower case; empty for schemes without "//"
    bool has_user_info { false }; // or anything else that makes the host ambiguous
};

// Only as much of URL parsing as telling origins apart needs. The scheme must start
// with a letter and hold only letters, digits, "+", "-" and "."; anything else is no
// URL at all, so it cannot be mistaken for ours.
std::optional<Origin> origin_of(std::string_view address)
{
    auto colon = address.find(':');
    if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(address[0])))
        return std::nullopt;
    auto scheme = address.substr(0, colon);
    if (!std::ranges::all_of(scheme, [](unsigned char c) { return std::isalnum(c) || c == '+' || c == '-' || c == '.'; }))
        return std::nullopt;

    Origin origin { ascii_lowercase(scheme), {}, false };
    auto rest = address.substr(colon + 1);
    if (!rest.starts_with("//"))
        return origin;
    rest.remove_prefix(2);
    auto authority = rest.substr(0, rest.find_first_of("/?#"));
    // A backslash ends the host only in web schemes; in ours it may hide user information.
    if (authority.find_first_of("@\\") != std::string_view::npos)
        origin.has_user_info = true;
    origin.authority = ascii_lowercase(authority);
    return origin;
}

} // namespace

bool is_same_origin(std::string_view address, std::string_view origin)
{
    auto candidate = origin_of(address);
    auto expected = origin_of(origin);
    if (!candidate || !expected || candidate->has_user_info)
        return false;
    return candidate->scheme == expected->scheme && !expected->authority.empty() && candidate->authority == expected->authority;
}

std::string own_spelling(std::string_view address, std::string_view origin)
{
    return std::string(origin) + std::string(address.substr(std::min(origin.size(), address.size())));
}

NavigationDecision decide_navigation(std::string_view address, std::string_view app_origin, Frame frame)
{
    if (is_same_origin(address, app_origin))
        return address.starts_with(app_origin) ? NavigationDecision::Allow : NavigationDecision::LoadOwnSpelling;

    auto origin = origin_of(address);
    if (!origin)
        return NavigationDecision::Refuse;
    // Object URLs the portal made itself (a PDF shown inline) carry its origin inside.
    if (origin->scheme == "blob") {
        bool ours = is_same_origin(address.substr(5), app_origin);
        return ours && frame == Frame::Nested ? NavigationDecision::Allow : NavigationDecision::Refuse;
    }
    if (origin->scheme == "http" || origin->scheme == "https")
        return origin->authority.empty() ? NavigationDecision::Refuse : NavigationDecision::OpenInBrowser;
    if (origin->scheme == "mailto")
        return NavigationDecision::OpenInBrowser;
    return NavigationDecision::Refuse;
}

} // namespace quillorn
