#pragma once

// The content of one key-value store file: a JSON object whose members are the keys.
// Pure state and its file form; opening, saving and timing live in the store service.

#include "result.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillorn {

using StoreValue = nlohmann::ordered_json;

// What a store accepts from a page and reads from a file. Copying, comparing and writing
// a value recurse once per level, so the depth keeps a 1 MiB stack safe; the two-space
// indent of the file grows with depth, so the depth also bounds how much larger the file
// is than its data.
namespace store_limits {
inline constexpr std::size_t max_value_depth = 128; // arrays and objects inside one another in one value
inline constexpr std::size_t max_file_depth = max_value_depth + 1; // the file's object around the values
inline constexpr std::size_t max_bytes = 64 * 1024 * 1024; // a file as written, and so any value in it
} // namespace store_limits

// What every change announces: the key, its new value and whether it still exists.
struct StoreChange {
    std::string key;
    StoreValue value; // null when the key is gone
    bool exists { false };
};

enum class StoreFileForm {
    Pretty,  // indented by two spaces: the form of "store.json"
    Compact, // one line
};

class KeyValueStore {
public:
    // defaults: an object (anything else counts as none) within the file's limits. The
    // content starts as the defaults; what load() reads is laid over them, unless the
    // defaults are to win over what the file holds.
    enum class Precedence { FileWins, DefaultsWin };
    KeyValueStore(StoreValue defaults, Precedence, StoreFileForm);

    // Replaces the content with the defaults plus the file's members; no text means no
    // file. Text that is not a JSON object within the limits is refused and the content
    // stays as it was.
    [[nodiscard]] Result<std::vector<StoreChange>> load(std::optional<std::string_view> file_text);

    [[nodiscard]] std::string file_text() const;
    // What file_text() would give, in bytes, kept up to date without writing it.
    [[nodiscard]] std::size_t file_size() const;

    // Refuses a value past the limits, or one that would make the file larger than the limit.
    [[nodiscard]] Result<StoreChange> set(std::string key, const StoreValue&);
    [[nodiscard]] std::optional<StoreValue> get(std::string_view key) const;
    [[nodiscard]] bool has(std::string_view key) const;
    std::optional<StoreChange> remove(std::string_view key);
    std::vector<StoreChange> clear();
    // Back to the defaults: keys without a default go, the others get their default.
    std::vector<StoreChange> reset();

    [[nodiscard]] std::vector<std::string> keys() const;
    [[nodiscard]] std::vector<StoreValue> values() const;
    [[nodiscard]] std::vector<std::pair<std::string, StoreValue>> entries() const;
    [[nodiscard]] std::size_t size() const { return m_content.size(); }

private:
    std::vector<StoreChange> replace_content(StoreValue);
    [[nodiscard]] std::size_t entry_size(std::string_view key, const StoreValue&) const;
    [[nodiscard]] std::size_t file_size_with(std::size_t entries, std::size_t entry_bytes) const;

    StoreValue m_defaults;
    Precedence m_precedence;
    StoreFileForm m_form;
    StoreValue m_content = StoreValue::object();
    std::map<std::string, std::size_t, std::less<>> m_entry_sizes; // each member as written
    std::size_t m_entry_bytes { 0 };                                // their sum
};

// Whether a value from outside (a page's defaults) keeps within a file's limits.
[[nodiscard]] Result<void> check_store_object(const StoreValue&);

} // namespace quillorn
