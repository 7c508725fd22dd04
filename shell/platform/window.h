#pragma once

// The one top-level window and the web view that fills it.

#include "event_loop.h"
#include "result.h"
#include "web_view_settings.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace quillorn::platform {

struct Size {
    int width { 0 };
    int height { 0 };
};

struct IconImage {
    int size { 0 };                      // pixels, square
    std::span<const std::uint8_t> png;   // embedded in the executable
};

struct WindowSettings {
    std::string label;
    std::string title;
    Size inner_size;
    Size minimum_inner_size;             // there is no maximum
    std::span<const IconImage> icons;
    // Shown until the page's first frame; the page's own background, so that the window
    // does not flash another colour while the page loads.
    std::string background_colour;       // CSS colour, e.g. "#f9fafb"
};

class Window {
public:
    // Creates the window with its web view, shows and focuses it, and starts loading the
    // first address. Closing the window quits the event loop.
    [[nodiscard]] static Result<std::unique_ptr<Window>> create(EventLoop&, const WindowSettings&, WebViewSettings);
    ~Window();

    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    struct Backend;

private:
    explicit Window(std::unique_ptr<Backend>);
    std::unique_ptr<Backend> m_backend;
};

} // namespace quillorn::platform
