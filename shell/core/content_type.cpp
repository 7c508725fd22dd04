/*
 * Picks the media type of a served body, trying its bytes first and its path second.
 * content_type_for asks sniff_content_type, which tests fixed signatures, then container formats,
 * then HTML tags, and turns to content_type_for_extension when that gives an empty view. Nothing
 * here holds state, and the views returned are either empty or point at string literals, so they
 * outlive the body and path passed in.
 */
#include "content_type.h"

#include <array>
#include <utility>

namespace quillorn {

namespace {

bool is_html_whitespace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

char ascii_upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Only the text is folded, so the prefix must be given in upper case: a lower-case letter in it
// would never match.
bool starts_with_ignoring_case(std::string_view text, std::string_view upper_prefix)
{
    if (text.size() < upper_prefix.size())
        return false;
    for (size_t i = 0; i < upper_prefix.size(); ++i) {
        if (ascii_upper(text[i]) != upper_prefix[i])
            return false;
    }
    return true;
}

// The opening tags by which a browser recognises an HTML document: the tag must be
// followed by a space or ">", so "<Bogus" is not "<B".
bool looks_like_html(std::string_view body)
{
    size_t start = 0;
    while (start < body.size() && is_html_whitespace(body[start]))
        ++start;
    // For a body of nothing but whitespace, start equals the size; substr then gives an empty
    // view, which no tag matches.
    auto text = body.substr(start);
    static constexpr std::array<std::string_view, 17> tags = {
        "<!DOCTYPE HTML", "<HTML", "<HEAD", "<SCRIPT", "<IFRAME", "<H1", "<DIV", "<FONT",
        "<TABLE", "<A", "<STYLE", "<TITLE", "<B", "<BODY", "<BR", "<P", "<!--",
    };
    for (auto tag : tags) {
        if (!starts_with_ignoring_case(text, tag))
            continue;
        // A body that ends right after the tag does not count. A failed check goes on to the later
        // tags: "<body>" fails at "<B", because "o" follows, and is then recognised by "<BODY".
        if (text.size() > tag.size()) {
            char next = text[tag.size()];
            if (next == ' ' || next == '>')
                return true;
        }
    }
    return false;
}

struct Signature {
    std::string_view prefix;
    std::string_view type;
};

} // namespace

std::string_view sniff_content_type(std::string_view body)
{
    using namespace std::string_view_literals;
    // The sv suffix keeps the zero bytes inside a prefix. Built from a plain literal, the icon's
    // prefix would end at its first byte, be empty and so match every body.
    static constexpr std::array<Signature, 12> signatures = { {
        { "\x89PNG\r\n\x1A\n"sv, "image/png" },
        { "\xFF\xD8\xFF"sv, "image/jpeg" },
        { "GIF87a"sv, "image/gif" },
        { "GIF89a"sv, "image/gif" },
        { "%PDF-"sv, "application/pdf" },
        { "\x00\x00\x01\x00"sv, "image/vnd.microsoft.icon" },
        { "wOFF"sv, "font/woff" },
        { "wOF2"sv, "font/woff2" },
        { "OggS\x00"sv, "application/ogg" },
        { "ID3"sv, "audio/mpeg" },
        { "\x1A\x45\xDF\xA3"sv, "video/webm" },
        { "PK\x03\x04"sv, "application/zip" },
    } };
    for (const auto& signature : signatures) {
        if (body.starts_with(signature.prefix))
            return signature.type;
    }
    // Bytes 4 to 7 hold a length that differs from file to file, so they are skipped. The size is
    // tested first because substr(8) throws on a body shorter than 8 bytes.
    if (body.size() >= 12 && body.starts_with("RIFF") && body.substr(8, 4) == "WEBP")
        return "image/webp";
    if (body.size() >= 12 && body.starts_with("RIFF") && body.substr(8, 4) == "WAVE")
        return "audio/wav";
    // The brand after "ftyp" is not read, so every file of this family is reported as MP4.
    if (body.size() >= 12 && body.substr(4, 4) == "ftyp")
        return "video/mp4";
    if (looks_like_html(body))
        return "text/html";
    return {};
}

std::string_view content_type_for_extension(std::string_view request_path)
{
    auto dot = request_path.rfind('.');
    // Without a dot the whole path is looked up, so a path of just "css" gives "text/css". The
    // last dot may also sit in a folder's name: "v1.2/page" yields "2/page", which is not in the
    // table.
    auto extension = dot == std::string_view::npos ? request_path : request_path.substr(dot + 1);
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> table = { {
        { "css", "text/css" },
        { "less", "text/css" },
        { "sass", "text/css" },
        { "styl", "text/css" },
        { "csv", "text/csv" },
        { "html", "text/html" },
        { "ico", "image/vnd.microsoft.icon" },
        { "js", "text/javascript" },
        { "mjs", "text/javascript" },
        { "json", "application/json" },
        { "jsonld", "application/ld+json" },
        { "mp4", "video/mp4" },
        { "rtf", "application/rtf" },
        { "svg", "image/svg+xml" },
        { "txt", "text/plain" },
        { "bin", "application/octet-stream" },
    } };
    for (const auto& [known, type] : table) {
        if (extension == known)
            return type;
    }
    return "text/html";
}

std::string_view content_type_for(std::string_view request_path, std::string_view body)
{
    if (!request_path.ends_with(".svg")) {
        auto sniffed = sniff_content_type(body);
        if (!sniffed.empty())
            return sniffed;
    }
    return content_type_for_extension(request_path);
}

} // namespace quillorn
