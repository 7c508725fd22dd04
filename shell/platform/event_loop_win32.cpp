/*
 * Runs the start-up thread's message loop and brings posted tasks and timers to it as messages for
 * one message-only window, whose procedure runs them. create() has to come first, because posting,
 * timers and quitting go through the loop_state it publishes; run() then dispatches until WM_QUIT.
 * Other threads enter only through run_on_ui_thread, and task_window_lock keeps the window in
 * existence while they post. The remaining state is used on the loop's own thread without a lock.
 */
#include "event_loop.h"

#include "ui_thread_win32.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

#include <windows.h>

namespace quillorn::platform {

namespace {

// lparam carries a heap-allocated std::function, which the receiver of the message owns.
constexpr UINT run_task_message = WM_APP + 1;
constexpr wchar_t task_window_class[] = L"QuillornLoopTasks";

// The loop's state: one loop per process, on the thread that made it.
struct LoopState {
    HWND task_window { nullptr };
    DWORD thread { 0 };
    // Tasks still due, by timer id; an id that is absent has run or was cancelled.
    std::map<UINT_PTR, std::function<void()>> timed_tasks;
    UINT_PTR next_timer { 1 };
    std::function<void()> session_end_steps;
    // Keeps a second quit() from posting WM_QUIT again, which could end a message loop started
    // later on this thread.
    bool quitting { false };
};
LoopState* loop_state = nullptr;
std::mutex task_window_lock; // guards loop_state->task_window against posting threads

LRESULT CALLBACK task_window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == run_task_message) {
        // Takes over the ownership that run_on_ui_thread released into the message.
        std::unique_ptr<std::function<void()>> task(reinterpret_cast<std::function<void()>*>(lparam));
        (*task)();
        return 0;
    }
    if (message == WM_TIMER && loop_state) {
        // A Windows timer repeats until it is killed, but each task is to run once.
        KillTimer(window, wparam);
        // KillTimer does not withdraw a WM_TIMER already queued, so one may arrive after cancel();
        // it finds no entry and does nothing.
        auto found = loop_state->timed_tasks.find(wparam);
        if (found == loop_state->timed_tasks.end())
            return 0;
        // Moved out and erased before the call, so the task can itself use run_after() or cancel()
        // on a map that no longer holds it.
        auto task = std::move(found->second);
        loop_state->timed_tasks.erase(found);
        task();
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

} // namespace

Result<std::unique_ptr<EventLoop>> EventLoop::create(std::string_view, std::string_view)
{
    // Sizes are logical pixels on every monitor: the window follows each monitor's scale.
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    // WebView2 objects live in a single-threaded apartment on this thread.
    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // S_FALSE, meaning COM was already started here in the same mode, passes as success. A thread
    // already in the multithreaded apartment fails.
    if (FAILED(com))
        return Error { "COM cannot be started on the start-up thread (" + std::to_string(static_cast<long>(com)) + ")" };

    WNDCLASSEXW window_class { sizeof window_class };
    window_class.lpfnWndProc = task_window_procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = task_window_class;
    RegisterClassExW(&window_class);
    // HWND_MESSAGE makes a window that is never shown and receives no broadcasts.
    HWND task_window = CreateWindowExW(0, task_window_class, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, window_class.hInstance, nullptr);
    if (!task_window)
        return Error { "the event loop's message window cannot be made (error " + std::to_string(GetLastError()) + ")" };

    static LoopState state;
    state = {};
    state.task_window = task_window;
    state.thread = GetCurrentThreadId();
    {
        // Published only once the fields are filled in: from here on other threads can post.
        std::lock_guard lock(task_window_lock);
        loop_state = &state;
    }
    return std::unique_ptr<EventLoop>(new EventLoop);
}

void EventLoop::adopt_locale_from_environment()
{
    // Windows programs take the user's locale from the system, not the environment.
}

EventLoop::~EventLoop()
{
    // Held over both steps, so no thread can post to the window between its destruction and the
    // clearing of the pointer.
    std::lock_guard lock(task_window_lock);
    if (loop_state) {
        DestroyWindow(loop_state->task_window);
        loop_state = nullptr;
    }
}

void EventLoop::run(std::function<void()> when_ready)
{
    // Queued rather than called, so when_ready runs from a dispatched message and a quit() inside
    // it ends the loop below.
    win32::run_on_ui_thread(std::move(when_ready));
    MSG message;
    // GetMessageW returns 0 for WM_QUIT and -1 for an error; both end the loop.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void EventLoop::quit()
{
    if (loop_state && !loop_state->quitting) {
        loop_state->quitting = true;
        PostQuitMessage(0);
    }
}

void EventLoop::on_session_end(std::function<void()> exit_steps)
{
    if (loop_state)
        loop_state->session_end_steps = std::move(exit_steps);
}

// The slot is emptied before the steps are called, so a repeated call, even one made while they
// run, finds nothing left to run.
void EventLoop::end_session()
{
    if (!loop_state)
        return;
    // Windows may end the process as soon as the session-end message is answered, before
    // run() could return: the exit steps run here, once.
    if (auto steps = std::exchange(loop_state->session_end_steps, nullptr))
        steps();
    quit();
}

EventLoop::TaskId EventLoop::run_after(std::chrono::milliseconds delay, std::function<void()> task)
{
    // Ids count up from 1 and are not reused within a loop, so cancelling a finished task cannot
    // hit a newer one.
    UINT_PTR id = loop_state->next_timer++;
    loop_state->timed_tasks.emplace(id, std::move(task));
    SetTimer(loop_state->task_window, id, static_cast<UINT>(delay.count()), nullptr);
    return id;
}

void EventLoop::cancel(TaskId id)
{
    if (loop_state && loop_state->timed_tasks.erase(static_cast<UINT_PTR>(id)))
        KillTimer(loop_state->task_window, static_cast<UINT_PTR>(id));
}

namespace win32 {

// The task passes to the window procedure only if posting succeeds; with no loop, or on failure,
// it is deleted here without having run.
void run_on_ui_thread(std::function<void()> task)
{
    auto* owned = new std::function<void()>(std::move(task));
    std::lock_guard lock(task_window_lock);
    if (!loop_state || !PostMessageW(loop_state->task_window, run_task_message, 0, reinterpret_cast<LPARAM>(owned)))
        delete owned;
}

// A nested loop for waiting on the loop's thread: other tasks and timers also run inside this
// call. done is tested only between messages, so what makes it true must come with a message, or
// GetMessageW goes on blocking.
bool pump_messages_until(const std::function<bool()>& done)
{
    MSG message;
    while (!done()) {
        BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got <= 0) {
            // The WM_QUIT taken here was meant for run() as well; posting it again lets the outer
            // loop end once the caller has returned.
            PostQuitMessage(static_cast<int>(message.wParam));
            return false;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return true;
}

} // namespace win32

} // namespace quillorn::platform
