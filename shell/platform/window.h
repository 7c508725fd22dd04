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
};

// Whether this build can be driven by WebDriver: only the test build, never the release.
[[nodiscard]] bool automation_built_in();

class Window {
public:
    // Creates the window with its web view, shows and focuses it, and starts loading the
    // first address. Closing the window quits the event loop.
    [[nodiscard]] static Result<std::unique_ptr<Window>> create(EventLoop&, const WindowSettings&, WebViewSettings);
    ~Window();

    // Brings the window to the front (a second start of the app asked for it).
    void present();

    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    struct Backend;

private:
    explicit Window(std::unique_ptr<Backend>);
    std::unique_ptr<Backend> m_backend;
};

} // namespace quillorn::platform
