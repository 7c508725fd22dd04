#include "json_limits.h"

#include <string>
#include <utility>
#include <vector>

namespace quillorn {

namespace {

// The parser's messages quote the bytes they stopped at; keep the line printable.
std::string printable(std::string_view text)
{
    std::string shown;
    for (unsigned char c : text)
        shown += (c >= 0x20 && c < 0x7f) ? static_cast<char>(c) : '?';
    return shown;
}

} // namespace

Result<nlohmann::ordered_json> parse_json_within(std::string_view text, JsonLimits limits)
{
    using Json = nlohmann::ordered_json;
    if (text.size() > limits.max_bytes)
        return Error { "it is larger than " + std::to_string(limits.max_bytes) + " bytes" };

    // The parser itself keeps its nesting on the heap; what it would build deeper than the
    // limit is dropped (returning false) before it exists.
    bool too_deep = false;
    Json::parser_callback_t within_depth = [&](int depth, Json::parse_event_t event, Json&) {
        if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start)
            && static_cast<std::size_t>(depth) + 1 > limits.max_depth) {
            too_deep = true;
            return false;
        }
        return !too_deep;
    };
    try {
        Json parsed = Json::parse(text, within_depth, true);
        if (too_deep)
            return Error { "it nests arrays and objects deeper than " + std::to_string(limits.max_depth) + " levels" };
        return parsed;
    } catch (const Json::exception& failure) {
        return Error { "it is not valid JSON: " + printable(failure.what()) };
    }
}

std::size_t nesting_depth(const nlohmann::ordered_json& value, std::size_t stop_after)
{
    std::size_t deepest = 0;
    std::vector<std::pair<const nlohmann::ordered_json*, std::size_t>> pending { { &value, 0 } };
    while (!pending.empty()) {
        auto [next, above] = pending.back();
        pending.pop_back();
        if (!next->is_structured())
            continue;
        std::size_t depth = above + 1;
        deepest = std::max(deepest, depth);
        if (deepest > stop_after)
            return deepest;
        for (const auto& inner : *next)
            pending.emplace_back(&inner, depth);
    }
    return deepest;
}

} // namespace quillorn
