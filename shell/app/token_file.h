#pragma once

// The session token's file, where no secret service answers: one file in the data
// folder, readable and writable by the user alone, replaced whole on every write so a
// crash leaves either the old token or the new one. Linux only (token_file_posix.cpp):
// Windows writes no token in the clear (token_file_win32.cpp refuses).

#include "result.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quillorn {

// The file's text: a first line naming the format, then the token. A token is one line
// of printable text; anything else is refused rather than stored half.
[[nodiscard]] Result<std::string> format_token_file(std::string_view token);
[[nodiscard]] Result<std::string> parse_token_file(std::string_view text);

// Reading a missing file gives no token. A file that others can read is still read, but
// made private first.
[[nodiscard]] Result<std::optional<std::string>> read_token_file(const std::filesystem::path&);
[[nodiscard]] Result<void> write_token_file(const std::filesystem::path&, std::string_view token);
// Removing a missing file is no error.
[[nodiscard]] Result<void> remove_token_file(const std::filesystem::path&);

} // namespace quillorn
