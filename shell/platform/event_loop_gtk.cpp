#include "event_loop.h"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <clocale>
#include <csignal>
#include <cstdlib>

namespace quillorn::platform {

Result<std::unique_ptr<EventLoop>> EventLoop::create(std::string_view program_name, std::string_view display_name)
{
    g_set_prgname(std::string(program_name).c_str());
    g_set_application_name(std::string(display_name).c_str());
    if (!gtk_init_check(nullptr, nullptr)) {
        const char* display = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        if (!display && !wayland)
            return Error { "no graphical display to open (neither DISPLAY nor WAYLAND_DISPLAY is set)" };
        return Error { std::string("the graphical display cannot be opened (") + (display ? "DISPLAY=" : "WAYLAND_DISPLAY=")
            + (display ? display : wayland) + ")" };
    }
    // Handled on the loop's thread, not in a signal handler; from here on the signals no
    // longer end the process by themselves. One that arrives before run() waits for it.
    for (int signal : { SIGTERM, SIGINT }) {
        g_unix_signal_add(signal, [](gpointer) -> gboolean {
            if (gtk_main_level() > 0)
                gtk_main_quit();
            return G_SOURCE_CONTINUE;
        }, nullptr);
    }
    return std::unique_ptr<EventLoop>(new EventLoop);
}

void EventLoop::adopt_locale_from_environment()
{
    // What the toolkit's start does on this platform, done now instead of then.
    if (!setlocale(LC_ALL, ""))
        g_warning("Locale not supported by C library.\n\tUsing the fallback 'C' locale.");
    gtk_disable_setlocale();
}

EventLoop::~EventLoop() = default;

void EventLoop::run(std::function<void()> when_ready)
{
    auto* ready = new std::function<void()>(std::move(when_ready));
    g_idle_add_full(
        G_PRIORITY_HIGH,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        ready, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    gtk_main();
}

void EventLoop::quit()
{
    if (gtk_main_level() > 0)
        gtk_main_quit();
}

void EventLoop::on_session_end(std::function<void()>)
{
    // Signals end the loop itself; run() returns and its caller runs the exit steps.
}

void EventLoop::end_session()
{
    quit();
}

EventLoop::TaskId EventLoop::run_after(std::chrono::milliseconds delay, std::function<void()> task)
{
    auto* owned = new std::function<void()>(std::move(task));
    return g_timeout_add_full(
        G_PRIORITY_DEFAULT, static_cast<guint>(delay.count()),
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        owned, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

void EventLoop::cancel(TaskId id)
{
    // An id whose task already ran names no source any more; removing it is a no-op.
    if (GSource* source = g_main_context_find_source_by_id(nullptr, static_cast<guint>(id)))
        g_source_destroy(source);
}

} // namespace quillorn::platform
