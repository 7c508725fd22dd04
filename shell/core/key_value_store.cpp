/*
 * Holds a JSON object in memory together with the written size of each member, so the file's size
 * is known without producing its text. load, clear and reset pass a whole new content to
 * replace_content, which lists the differences and counts the sizes afresh; set and remove touch
 * one member and adjust the sum. pretty_growth, entry_size and file_size_with mirror the layout
 * that file_text gets from dump(), so a change to the file's form must be made on both sides.
 */
#include "key_value_store.h"

#include "json_limits.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace quillorn {

namespace {

constexpr std::size_t pretty_indent = 2;

std::string mebibytes(std::size_t bytes)
{
    return std::to_string(bytes / (1024 * 1024)) + " MiB";
}

// What the two-space form adds to the compact form of a value written at a given level:
// each member or element gets a line break and its indent, each member a space after the
// colon, and each closing bracket of a filled container a line break and its indent.
std::size_t pretty_growth(const StoreValue& value, std::size_t level)
{
    std::size_t growth = 0;
    // A list of values still to visit stands in for recursion; their order does not matter, as
    // only the sum counts.
    std::vector<std::pair<const StoreValue*, std::size_t>> pending { { &value, level } };
    while (!pending.empty()) {
        auto [next, at] = pending.back();
        pending.pop_back();
        // Empty containers are written as "[]" or "{}" in both forms and add nothing.
        if (!next->is_structured() || next->empty())
            continue;
        std::size_t count = next->size();
        // For [1,2] at level 1 this is 2 * (1 + 4) + 1 + 2 = 13: the 5 bytes of the compact form
        // become 18.
        growth += count * (1 + pretty_indent * (at + 1)) + 1 + pretty_indent * at;
        if (next->is_object())
            growth += count;
        for (const auto& inner : *next)
            pending.emplace_back(&inner, at + 1);
    }
    return growth;
}

} // namespace

Result<void> check_store_object(const StoreValue& value)
{
    // Depth comes first because dump() below recurses once per level. The limit includes the
    // object itself, hence the message's smaller number for what lies below its members.
    if (nesting_depth(value, store_limits::max_file_depth) > store_limits::max_file_depth)
        return Error { "it nests arrays and objects deeper than " + std::to_string(store_limits::max_value_depth) + " levels below its members" };
    if (value.dump().size() > store_limits::max_bytes)
        return Error { "it is larger than " + mebibytes(store_limits::max_bytes) };
    return {};
}

// The starting content goes through replace_content so that the member sizes are counted as well.
// Its list of changes is dropped, because nothing existed before to differ from. That count reads
// m_form, which must be set by then.
KeyValueStore::KeyValueStore(StoreValue defaults, Precedence precedence, StoreFileForm form)
    : m_defaults(defaults.is_object() ? std::move(defaults) : StoreValue::object())
    , m_precedence(precedence)
    , m_form(form)
{
    (void)replace_content(m_defaults);
}

Result<std::vector<StoreChange>> KeyValueStore::load(std::optional<std::string_view> file_text)
{
    StoreValue from_file = StoreValue::object();
    if (file_text) {
        auto parsed = parse_json_within(*file_text, { store_limits::max_file_depth, store_limits::max_bytes });
        if (!parsed)
            return Error { parsed.error() };
        if (!parsed->is_object())
            return Error { "it holds no JSON object" };
        from_file = std::move(*parsed);
    }
    // Starting from the defaults also keeps their keys in front. Defaults {"a":1} and a file
    // {"b":2,"a":3} give {"a":3,"b":2} with FileWins and {"a":1,"b":2} with DefaultsWin.
    StoreValue content = m_defaults;
    for (auto& [key, value] : from_file.items()) {
        if (m_precedence == Precedence::DefaultsWin && m_defaults.contains(key))
            continue;
        content[key] = std::move(value);
    }
    return replace_content(std::move(content));
}

std::string KeyValueStore::file_text() const
{
    // An indent of -1 makes dump() write everything on one line.
    return m_content.dump(m_form == StoreFileForm::Pretty ? static_cast<int>(pretty_indent) : -1);
}

std::size_t KeyValueStore::file_size() const
{
    return file_size_with(m_content.size(), m_entry_bytes);
}

// One member as it stands in the file, counted rather than written: the pretty form of a
// value at the depth limit is a couple of hundred times its compact form.
std::size_t KeyValueStore::entry_size(std::string_view key, const StoreValue& value) const
{
    // The key is measured as JSON text, so its quotes and any escapes count.
    std::size_t key_size = StoreValue(key).dump().size();
    std::size_t compact = value.dump().size();
    if (m_form == StoreFileForm::Compact)
        return key_size + 1 + compact;
    // Indent, key, colon and space, then the value at level 1, inside the file's object. For "a"
    // holding [1,2] that is 2 + 3 + 2 + 5 + 13 = 25.
    return pretty_indent + key_size + 2 + compact + pretty_growth(value, 1);
}

// "{}" when empty; else the braces, the separators and, pretty, a line break after "{".
std::size_t KeyValueStore::file_size_with(std::size_t entries, std::size_t entry_bytes) const
{
    if (entries == 0)
        return 2;
    if (m_form == StoreFileForm::Compact)
        return 2 + entry_bytes + (entries - 1);
    // The 4 covers both braces and two line breaks, after "{" and before "}"; each separator is a
    // comma and a line break. A lone "a": 1 takes 8 bytes, so its file takes 12.
    return 4 + entry_bytes + 2 * (entries - 1);
}

Result<StoreChange> KeyValueStore::set(std::string key, const StoreValue& value)
{
    // Measured before anything copies it: a copy of a value too deep would overflow the stack.
    if (nesting_depth(value, store_limits::max_value_depth) > store_limits::max_value_depth)
        return Error { "the value of \"" + key + "\" nests arrays and objects deeper than " + std::to_string(store_limits::max_value_depth) + " levels" };
    std::size_t size = entry_size(key, value);
    if (size > store_limits::max_bytes)
        return Error { "the value of \"" + key + "\" is larger than " + mebibytes(store_limits::max_bytes) };
    auto before = m_entry_sizes.find(key);
    bool is_new = before == m_entry_sizes.end();
    // A replaced member's old size comes off before the new one goes on: with a sum of 100, a
    // member growing from 10 to 12 bytes gives 102.
    std::size_t entry_bytes = m_entry_bytes - (is_new ? 0 : before->second) + size;
    if (file_size_with(m_content.size() + (is_new ? 1 : 0), entry_bytes) > store_limits::max_bytes)
        return Error { "the value of \"" + key + "\" would make the store larger than " + mebibytes(store_limits::max_bytes) };

    // Every refusal lies above this line, so a refused value changes nothing. The content, the
    // member's size and the sum must change together, or file_size() would no longer match
    // file_text().
    m_content[key] = value;
    m_entry_sizes[key] = size;
    m_entry_bytes = entry_bytes;
    return StoreChange { std::move(key), value, true };
}

std::optional<StoreValue> KeyValueStore::get(std::string_view key) const
{
    auto found = m_content.find(std::string(key));
    if (found == m_content.end())
        return std::nullopt;
    return *found;
}

bool KeyValueStore::has(std::string_view key) const
{
    return m_content.contains(std::string(key));
}

// Removes the key even if it has a default, which returns only with reset() or load(). An absent
// key gives no change to announce.
std::optional<StoreChange> KeyValueStore::remove(std::string_view key)
{
    if (!m_content.erase(std::string(key)))
        return std::nullopt;
    if (auto size = m_entry_sizes.find(key); size != m_entry_sizes.end()) {
        m_entry_bytes -= size->second;
        m_entry_sizes.erase(size);
    }
    return StoreChange { std::string(key), nullptr, false };
}

// Unlike reset(), this drops the defaults from the content too.
std::vector<StoreChange> KeyValueStore::clear()
{
    return replace_content(StoreValue::object());
}

std::vector<StoreChange> KeyValueStore::reset()
{
    return replace_content(m_defaults);
}

// Announces every key that went away or whose value differs afterwards.
std::vector<StoreChange> KeyValueStore::replace_content(StoreValue content)
{
    std::vector<StoreChange> changes;
    // Both comparisons need the old content, so they run before it is overwritten. Going from
    // {"a":1,"b":2} to {"b":2,"c":3} reports "a" as gone, then "c" as set, and leaves out the
    // unchanged "b".
    for (auto& [key, value] : m_content.items()) {
        if (!content.contains(key))
            changes.push_back({ key, nullptr, false });
    }
    for (auto& [key, value] : content.items()) {
        auto before = m_content.find(key);
        if (before == m_content.end() || *before != value)
            changes.push_back({ key, value, true });
    }
    m_content = std::move(content);
    // The sizes are counted from nothing, so no entry of the old content lingers in the map or the
    // sum.
    m_entry_sizes.clear();
    m_entry_bytes = 0;
    for (auto& [key, value] : m_content.items()) {
        std::size_t size = entry_size(key, value);
        m_entry_sizes.emplace(key, size);
        m_entry_bytes += size;
    }
    return changes;
}

// keys(), values() and entries() walk the content in the same order, so their positions correspond
// as long as the store is not changed in between.
std::vector<std::string> KeyValueStore::keys() const
{
    std::vector<std::string> keys;
    for (auto& [key, value] : m_content.items())
        keys.push_back(key);
    return keys;
}

std::vector<StoreValue> KeyValueStore::values() const
{
    std::vector<StoreValue> values;
    for (auto& [key, value] : m_content.items())
        values.push_back(value);
    return values;
}

std::vector<std::pair<std::string, StoreValue>> KeyValueStore::entries() const
{
    std::vector<std::pair<std::string, StoreValue>> entries;
    for (auto& [key, value] : m_content.items())
        entries.emplace_back(key, value);
    return entries;
}

} // namespace quillorn
