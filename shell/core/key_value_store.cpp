#include "key_value_store.h"

namespace quillorn {

KeyValueStore::KeyValueStore(StoreValue defaults, Precedence precedence)
    : m_defaults(defaults.is_object() ? std::move(defaults) : StoreValue::object())
    , m_precedence(precedence)
    , m_content(m_defaults)
{
}

std::vector<StoreChange> KeyValueStore::load(std::optional<std::string_view> file_text)
{
    StoreValue from_file = StoreValue::object();
    if (file_text) {
        auto parsed = StoreValue::parse(*file_text, nullptr, false);
        if (!parsed.is_discarded() && parsed.is_object())
            from_file = std::move(parsed);
    }
    StoreValue content = m_defaults;
    for (auto& [key, value] : from_file.items()) {
        if (m_precedence == Precedence::DefaultsWin && m_defaults.contains(key))
            continue;
        content[key] = value;
    }
    return replace_content(std::move(content));
}

std::string KeyValueStore::file_text(StoreFileForm form) const
{
    return m_content.dump(form == StoreFileForm::Pretty ? 2 : -1);
}

StoreChange KeyValueStore::set(std::string key, StoreValue value)
{
    m_content[key] = value;
    return { std::move(key), std::move(value), true };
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

std::optional<StoreChange> KeyValueStore::remove(std::string_view key)
{
    if (!m_content.erase(std::string(key)))
        return std::nullopt;
    return StoreChange { std::string(key), nullptr, false };
}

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
    return changes;
}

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
