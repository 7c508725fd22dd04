#pragma once

// Things the host made for a page (an image, a handle on a store), known to the page only
// by a number. Closing a handle drops the host's object; a replaced page loses them all.

#include "result.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace quillorn {

class Resource {
public:
    virtual ~Resource() = default;
};

class ResourceTable {
public:
    std::int64_t add(std::shared_ptr<Resource> resource)
    {
        std::int64_t id = m_next_id++;
        m_resources.emplace(id, std::move(resource));
        return id;
    }

    // The resource with this id, if it is of type T.
    template<typename T>
    [[nodiscard]] Result<std::shared_ptr<T>> get(std::int64_t id, std::string_view kind) const
    {
        auto found = m_resources.find(id);
        std::shared_ptr<T> typed = found == m_resources.end() ? nullptr : std::dynamic_pointer_cast<T>(found->second);
        if (!typed)
            return Error { "no " + std::string(kind) + " has the resource id " + std::to_string(id) };
        return typed;
    }

    bool close(std::int64_t id) { return m_resources.erase(id) > 0; }
    void clear() { m_resources.clear(); }
    [[nodiscard]] std::size_t size() const { return m_resources.size(); }

private:
    std::map<std::int64_t, std::shared_ptr<Resource>> m_resources;
    std::int64_t m_next_id { 1 };
};

} // namespace quillorn
