#pragma once

// The one top-level window and the web view that fills it.

#include "event_loop.h"
#include "result.h"
#include "web_view_settings.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillorn::platform {

struct Size {
    int width { 0 };
    int height { 0 };
};

struct Point {
    int x { 0 };
    int y { 0 };
};

struct Monitor {
    std::string name;
    Point position;
    Size size;
    Point work_area_position;
    Size work_area_size;
    double scale_factor { 1 };
};

enum class Theme { Light, Dark };

struct WindowFlags {
    bool fullscreen { false };
    bool minimized { false };
    bool maximized { false };
    bool decorated { false };
    bool resizable { false };
    bool maximizable { false };
    bool minimizable { false };
    bool closable { false };
    bool visible { false };
    bool focused { false };
    bool enabled { false };
    bool always_on_top { false };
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

// Whether this build can be driven by WebDriver: only the test build, never the release.
[[nodiscard]] bool automation_built_in();

// The web view's own version, such as "2.50.6".
[[nodiscard]] std::string web_view_version();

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

    // What the host services may read. Logical pixels; positions are on the screen.
    [[nodiscard]] std::string title() const;
    [[nodiscard]] Point inner_position() const;
    [[nodiscard]] Point outer_position() const;
    [[nodiscard]] Size inner_size() const;
    [[nodiscard]] Size outer_size() const;
    [[nodiscard]] double scale_factor() const;
    [[nodiscard]] std::optional<Monitor> current_monitor() const;
    [[nodiscard]] std::optional<Monitor> primary_monitor() const;
    [[nodiscard]] std::vector<Monitor> monitors() const;
    [[nodiscard]] Point cursor_position() const;
    [[nodiscard]] Theme theme() const;
    [[nodiscard]] WindowFlags flags() const;
    void toggle_maximized();

    // The web view inside the window, relative to the window's inner area.
    [[nodiscard]] Point web_view_position() const;
    [[nodiscard]] Size web_view_size() const;
    // Shows or hides the web view's developer tools. Fails where the build has none.
    [[nodiscard]] Result<void> toggle_developer_tools();

    // Hands a message to the page's side of the host channel (HostChannel).
    void post_to_page(std::string_view message);
    // A script in the page's world, run before the page's own scripts, that tells the
    // page what it may know of the host without asking (whether a session token is
    // stored, say). Replacing it reaches every document that starts afterwards.
    void set_host_state_script(std::string_view source);

    struct Backend;

private:
    explicit Window(std::unique_ptr<Backend>);
    std::unique_ptr<Backend> m_backend;
};

} // namespace quillorn::platform
