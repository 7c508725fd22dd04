#pragma once

// The private origin's request handler on WebView2: every request the filter lets through
// is answered by the asset server on a worker thread, and the answer is made into the
// web view's response back on the event loop's thread, where WebView2's objects live.

#include "web_view_settings.h"
#include "webview2_com_win32.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace quillorn::platform::win32 {

class PrivateOriginServer {
public:
    PrivateOriginServer(PrivateOrigin, ComPtr<ICoreWebView2Environment>);
    ~PrivateOriginServer();

    PrivateOriginServer(const PrivateOriginServer&) = delete;
    PrivateOriginServer& operator=(const PrivateOriginServer&) = delete;

    // On the event loop's thread: takes the request's deferral and answers later, or
    // answers at once when the runtime gives no deferral or no address.
    void accept(ICoreWebView2WebResourceRequestedEventArgs*);

private:
    struct Job;
    void work();
    void finish(Job&);

    PrivateOrigin m_origin;
    ComPtr<ICoreWebView2Environment> m_environment;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_queue;
    bool m_stopping { false };
    std::vector<std::thread> m_workers;
    // Shared with answers still on their way back, so that one arriving after the server
    // is gone finds it gone.
    std::shared_ptr<bool> m_alive { std::make_shared<bool>(true) };
};

} // namespace quillorn::platform::win32
