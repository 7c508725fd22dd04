#pragma once

// Bounds on JSON from outside the program (a file, a page): how deep arrays and objects
// may nest, and how long the text may be. Copying, comparing and writing a value recurse
// once per level, so a value is measured, without recursion, before anything copies it.

#include "result.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string_view>

namespace quillorn {

struct JsonLimits {
    std::size_t max_depth; // arrays and objects inside one another; a number or text is 0 deep
    std::size_t max_bytes; // of the text
};

// Parses text that keeps within the limits; a longer text is refused before it is read,
// and no part of the value deeper than the limit is ever built.
[[nodiscard]] Result<nlohmann::ordered_json> parse_json_within(std::string_view text, JsonLimits);

// How deep value nests, counted without recursion; counting stops one past stop_after.
[[nodiscard]] std::size_t nesting_depth(const nlohmann::ordered_json& value, std::size_t stop_after);

} // namespace quillorn
