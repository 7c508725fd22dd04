#pragma once

// A name-to-value lookup over a fixed table, for the code that asks the system one name
// at a time (its environment, its fonts).

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace quillorn::test_fixtures {

inline std::function<std::optional<std::string>(std::string_view)> lookup_table(std::map<std::string, std::string> table)
{
    return [table = std::move(table)](std::string_view name) -> std::optional<std::string> {
        auto found = table.find(std::string(name));
        return found == table.end() ? std::nullopt : std::optional<std::string>(found->second);
    };
}

} // namespace quillorn::test_fixtures
