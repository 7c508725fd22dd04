/*
 * Builds and takes apart path strings. join() and resolve() only concatenate and leave the
 * clean-up to normalize(), while directory_name(), base_name() and extension_name() cut the text
 * at its last slash or dot and do not fold "." or ".." segments.
 */
#include "path_functions.h"

#include <vector>

namespace quillorn::paths {

namespace {

// The size check keeps the root, so "///" becomes "/" and not the empty path.
std::string_view trim_trailing_slashes(std::string_view path)
{
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    return path;
}

} // namespace

bool is_absolute(std::string_view path)
{
    return !path.empty() && path.front() == '/';
}

std::string normalize(std::string_view path)
{
    bool absolute = is_absolute(path);
    std::vector<std::string_view> segments;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        std::string_view segment = path.substr(start, end - start);
        if (segment.empty() || segment == ".") {
        } else if (segment == "..") {
            // A ".." kept at the front of a relative path must not be popped by the next one:
            // "../a/../../b" becomes "../../b". In an absolute path a ".." with nothing to fold is
            // dropped.
            if (!segments.empty() && segments.back() != "..")
                segments.pop_back();
            else if (!absolute)
                segments.push_back(segment);
        } else {
            segments.push_back(segment);
        }
        start = end + 1;
    }
    std::string normal = absolute ? "/" : "";
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (i > 0)
            normal += '/';
        normal += segments[i];
    }
    return normal.empty() ? "." : normal;
}

std::string join(std::span<const std::string> parts)
{
    std::string joined;
    for (const auto& part : parts) {
        if (part.empty())
            continue;
        // The parts "/a" and "/b" give "/a//b", then "/a/b": an absolute later part does not start
        // afresh as it does in resolve().
        if (!joined.empty())
            joined += '/';
        joined += part;
    }
    return normalize(joined);
}

std::string resolve(std::string_view base, std::string_view path)
{
    if (is_absolute(path))
        return normalize(path);
    return normalize(std::string(base) + "/" + std::string(path));
}

std::string directory_name(std::string_view path)
{
    path = trim_trailing_slashes(path);
    std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return ".";
    if (slash == 0)
        return "/";
    // "/a//b" is cut to "/a/", which still has a slash to trim.
    return std::string(trim_trailing_slashes(path.substr(0, slash)));
}

std::string base_name(std::string_view path, std::optional<std::string_view> suffix)
{
    path = trim_trailing_slashes(path);
    if (path == "/")
        return "";
    std::size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // A name equal to the suffix is kept whole, so the result does not become empty.
    if (suffix && !suffix->empty() && name.size() > suffix->size() && name.ends_with(*suffix))
        name.remove_suffix(suffix->size());
    return std::string(name);
}

std::string extension_name(std::string_view path)
{
    std::string name = base_name(path);
    std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return "";
    return name.substr(dot);
}

} // namespace quillorn::paths
