#pragma once

// The content of one key-value store file: a JSON object whose members are the keys.
// Pure state and its file form; opening, saving and timing live in the store service.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillorn {

using StoreValue = nlohmann::ordered_json;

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
    // defaults: an object (anything else counts as none). The content starts as the
    // defaults; what load() reads is laid over them, unless the defaults are to win over
    // what the file holds.
    enum class Precedence { FileWins, DefaultsWin };
    KeyValueStore(StoreValue defaults, Precedence);

    // Replaces the content with the defaults plus the file's members. A missing,
    // unreadable or invalid file, or one whose top level is not an object, counts as an
    // empty one: a damaged store file must never stop the program.
    std::vector<StoreChange> load(std::optional<std::string_view> file_text);

    [[nodiscard]] std::string file_text(StoreFileForm) const;

    StoreChange set(std::string key, StoreValue);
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

    StoreValue m_defaults;
    Precedence m_precedence;
    StoreValue m_content = StoreValue::object();
};

} // namespace quillorn
