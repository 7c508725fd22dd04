/*
 * Decides whether an address may be handed to another program. check_launch_address judges the
 * text alone: it splits off the scheme, then examines the authority of a web address or the
 * headers of a mail address. ExternalLaunchGate::consider runs that check first, then asks for a
 * user gesture and the minimum interval, and remembers the time of the launches it allows.
 */
#include "external_launch.h"

#include "ascii_case.h"
#include "percent_decoding.h"

#include <algorithm>
#include <string>

namespace quillorn {

namespace {

// Mail programs honour headers beyond the address: some attach local files ("attach",
// "attachment", and more spellings). Only the headers that cannot reach a file pass.
bool has_only_plain_mail_headers(std::string_view address)
{
    auto question = address.find('?');
    if (question == std::string_view::npos)
        return true;
    auto query = address.substr(question + 1);
    query = query.substr(0, query.find('#'));
    constexpr std::string_view plain_headers[] = { "to", "cc", "bcc", "subject", "body", "in-reply-to" };
    while (!query.empty()) {
        auto end = query.find('&');
        auto field = query.substr(0, end);
        // The name is decoded and lower-cased before the comparison, so another spelling of a
        // header cannot slip past the list. A field without "=" is taken as a name in full.
        auto name = ascii_lowercase(percent_decode_to_utf8(field.substr(0, field.find('='))));
        // An empty name, as between the two signs of "&&", names no header and is passed over.
        if (!name.empty() && std::ranges::find(plain_headers, name) == std::end(plain_headers))
            return false;
        if (end == std::string_view::npos)
            break;
        query.remove_prefix(end + 1);
    }
    return true;
}

} // namespace

std::string_view describe(LaunchVerdict verdict)
{
    switch (verdict) {
    case LaunchVerdict::Launch: return "allowed";
    case LaunchVerdict::NoUserGesture: return "the page asked without a click or key press";
    case LaunchVerdict::SchemeNotAllowed: return "only web and mail addresses are opened";
    case LaunchVerdict::UserInformation: return "the address names a user before its host";
    case LaunchVerdict::MailHeaderRefused: return "the mail address asks for more than recipients, subject and text";
    case LaunchVerdict::TooSoon: return "less than a second after the last one";
    }
    return "refused";
}

LaunchVerdict check_launch_address(std::string_view address)
{
    auto colon = address.find(':');
    if (colon == std::string_view::npos)
        return LaunchVerdict::SchemeNotAllowed;
    auto scheme = ascii_lowercase(address.substr(0, colon));
    auto rest = address.substr(colon + 1);

    if (scheme == "mailto")
        return has_only_plain_mail_headers(rest) ? LaunchVerdict::Launch : LaunchVerdict::MailHeaderRefused;
    if (scheme != "http" && scheme != "https")
        return LaunchVerdict::SchemeNotAllowed;
    if (!rest.starts_with("//"))
        return LaunchVerdict::SchemeNotAllowed;
    rest.remove_prefix(2);
    auto authority = rest.substr(0, rest.find_first_of("/?#"));
    if (authority.empty())
        return LaunchVerdict::SchemeNotAllowed;
    // A backslash may end the host for one parser and not for another.
    if (authority.find_first_of("@\\") != std::string_view::npos)
        return LaunchVerdict::UserInformation;
    return LaunchVerdict::Launch;
}

LaunchVerdict ExternalLaunchGate::consider(std::string_view address, UserGesture gesture, Clock::time_point now)
{
    if (auto verdict = check_launch_address(address); verdict != LaunchVerdict::Launch)
        return verdict;
    if (gesture != UserGesture::Present)
        return LaunchVerdict::NoUserGesture;
    if (m_last_launch && now - *m_last_launch < minimum_interval)
        return LaunchVerdict::TooSoon;
    // Refused attempts leave the time alone and so do not prolong the wait: after a launch at 0 s,
    // a try at 0.9 s is TooSoon and one at 1.0 s launches.
    m_last_launch = now;
    return LaunchVerdict::Launch;
}

} // namespace quillorn
