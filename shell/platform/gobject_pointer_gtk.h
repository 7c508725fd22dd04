#pragma once

// Ownership of GLib's reference-counted objects and errors in the GTK backend.

#include <glib-object.h>

#include <memory>
#include <string>

namespace quillorn::platform::gtk {

template<typename T>
struct GObjectDeleter {
    void operator()(T* object) const
    {
        if (object)
            g_object_unref(object);
    }
};
template<typename T>
using GObjectPointer = std::unique_ptr<T, GObjectDeleter<T>>;

// The error's message; frees the error.
inline std::string take_error(GError* error)
{
    std::string message = error ? error->message : "unknown error";
    if (error)
        g_error_free(error);
    return message;
}

} // namespace quillorn::platform::gtk
