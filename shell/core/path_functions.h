#pragma once

// Lexical operations on "/"-separated paths, as the host's path service offers them to
// the page. They never look at the file system.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quillorn::paths {

// Drops empty and "." segments and folds ".." into its parent. A relative path keeps the
// ".." segments it cannot fold; ".." above "/" stays "/". The empty path is ".".
[[nodiscard]] std::string normalize(std::string_view);

// The parts joined with "/" and normalised; empty parts are skipped.
[[nodiscard]] std::string join(std::span<const std::string>);

// path made absolute against base (itself absolute), then normalised.
[[nodiscard]] std::string resolve(std::string_view base, std::string_view path);

[[nodiscard]] bool is_absolute(std::string_view);

// "/a/b" -> "/a", "a" -> ".", "/" -> "/".
[[nodiscard]] std::string directory_name(std::string_view);

// The last segment, without trailing slashes; without suffix when it ends with it.
[[nodiscard]] std::string base_name(std::string_view, std::optional<std::string_view> suffix = std::nullopt);

// From the last "." of the last segment: "a.tar.gz" -> ".gz"; ".profile" and "a" -> "".
[[nodiscard]] std::string extension_name(std::string_view);

} // namespace quillorn::paths
