#include "content_type.h"

#include <gtest/gtest.h>

#include <string>

using namespace quillorn;

namespace {

struct TypeCase {
    std::string path;
    std::string body;
    std::string_view expected;
};

TEST(ContentType, LeadingBytesFirstThenTheExtensionTable)
{
    const std::string png = std::string("\x89PNG\r\n\x1A\n", 8) + "IHDR";
    const TypeCase cases[] = {
        // Recognised bodies win over the path.
        { "index.html", "<!doctype html><html></html>", "text/html" },
        { "courses/abc", "<!DOCTYPE html>", "text/html" },
        { "manifest", "  \n<html lang=\"en\">", "text/html" },
        { "picture.js", "<!-- comment -->", "text/html" },
        { "icons/icon-192.png", png, "image/png" },
        { "notes.txt", "%PDF-1.7\n", "application/pdf" },
        // ".svg" paths skip recognition: an SVG looks like any XML or HTML.
        { "logo.svg", "<html>", "image/svg+xml" },
        // Plain text and unknown bodies follow the extension.
        { "assets/index-abc.js", "console.log(1)", "text/javascript" },
        { "lib.mjs", "export {}", "text/javascript" },
        { "assets/index-abc.css", "body{}", "text/css" },
        { "a.less", "", "text/css" },
        { "a.sass", "", "text/css" },
        { "a.styl", "", "text/css" },
        { "manifest.json", "{\"a\":1}", "application/json" },
        { "data.jsonld", "{}", "application/ld+json" },
        { "t.csv", "a,b", "text/csv" },
        { "favicon.ico", "", "image/vnd.microsoft.icon" },
        { "clip.mp4", "", "video/mp4" },
        { "doc.rtf", "{\\rtf1", "application/rtf" },
        { "readme.txt", "plain words", "text/plain" },
        { "blob.bin", "", "application/octet-stream" },
        { "page.html", "no markup here", "text/html" },
        // A path without "." counts as all extension; unknown extensions are HTML.
        { "js", "", "text/javascript" },
        { "courses/abc", "x", "text/html" },
        { "photo.jpeg", "not really", "text/html" },
        { "ends-with-dot.", "", "text/html" },
        // "<b" must be a whole tag to count as HTML.
        { "a.css", "<bogus>", "text/css" },
        { "icons/icon-192.png", "", "text/html" },
    };
    for (const auto& [path, body, expected] : cases)
        EXPECT_EQ(content_type_for(path, body), expected) << "path: " << path;
}

} // namespace
