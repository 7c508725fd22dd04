#include "private_origin_win32.h"

#include "ui_thread_win32.h"
#include "win32_text.h"
#include "window_backend_win32.h"

#include <shlwapi.h>

#include <algorithm>
#include <iostream>

namespace quillorn::platform {

namespace win32 {

namespace {

const wchar_t* reason_phrase(int status)
{
    switch (status) {
    case 200:
        return L"OK";
    case 400:
        return L"Bad Request";
    case 404:
        return L"Not Found";
    default:
        return L"Internal Server Error";
    }
}

// CreateWebResourceResponse takes the headers as one text, a line per header.
std::wstring header_lines(const AssetResponse& response)
{
    std::string lines;
    for (const auto& [name, value] : response.headers) {
        if (!lines.empty())
            lines += "\r\n";
        lines += name + ": " + value;
    }
    return quillorn::win32::wide(lines);
}

// For a request whose address cannot be read. Left unanswered, it would go on to the
// network under the app's own host name.
AssetResponse refusal(const std::string& origin)
{
    AssetResponse response;
    response.status = 400;
    response.headers = { { "Access-Control-Allow-Origin", origin } };
    return response;
}

} // namespace

// One request on its way: the COM objects stay on the event loop's thread's side (they
// are only touched in accept() and finish()); the worker sees only the address and the
// answer.
struct PrivateOriginServer::Job {
    ComPtr<ICoreWebView2WebResourceRequestedEventArgs> arguments;
    ComPtr<ICoreWebView2Deferral> deferral; // none when answered within accept()
    std::string address;
    AssetResponse response;
};

PrivateOriginServer::PrivateOriginServer(PrivateOrigin origin, ComPtr<ICoreWebView2Environment> environment)
    : m_origin(std::move(origin))
    , m_environment(std::move(environment))
{
    unsigned count = std::clamp(std::thread::hardware_concurrency(), 2u, 4u);
    for (unsigned index = 0; index < count; ++index)
        m_workers.emplace_back([this] { work(); });
}

PrivateOriginServer::~PrivateOriginServer()
{
    *m_alive = false;
    {
        std::lock_guard lock(m_lock);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (auto& worker : m_workers)
        worker.join();
}

void PrivateOriginServer::work()
{
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(m_lock);
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_stopping)
                return;
            task = std::move(m_queue.front());
            m_queue.pop_front();
        }
        task();
    }
}

void PrivateOriginServer::accept(ICoreWebView2WebResourceRequestedEventArgs* arguments)
{
    auto job = std::make_shared<Job>();
    job->arguments = arguments;
    ComPtr<ICoreWebView2WebResourceRequest> request;
    LPWSTR address = nullptr;
    // Every request must get an answer here or through the deferral: one left without
    // either goes on to the network.
    if (FAILED(arguments->get_Request(&request)) || FAILED(request->get_Uri(&address))) {
        job->response = refusal(m_origin.origin);
        finish(*job);
        return;
    }
    job->address = take_text(address);
    if (FAILED(arguments->GetDeferral(&job->deferral))) {
        job->response = m_origin.answer_request(job->address);
        finish(*job);
        return;
    }
    {
        std::lock_guard lock(m_lock);
        m_queue.push_back([this, job, alive = m_alive] {
            job->response = m_origin.answer_request(job->address);
            run_on_ui_thread([this, job, alive] {
                if (*alive)
                    finish(*job);
            });
        });
    }
    m_wake.notify_one();
}

void PrivateOriginServer::finish(Job& job)
{
    ComPtr<IStream> body;
    body.Attach(SHCreateMemStream(reinterpret_cast<const BYTE*>(job.response.body.data()), static_cast<UINT>(job.response.body.size())));
    ComPtr<ICoreWebView2WebResourceResponse> response;
    HRESULT made = m_environment->CreateWebResourceResponse(body.Get(), job.response.status, reason_phrase(job.response.status),
        header_lines(job.response).c_str(), &response);
    if (SUCCEEDED(made))
        job.arguments->put_Response(response.Get());
    else
        std::cerr << "quillorn: no response could be made for " << job.address << "\n";
    if (job.deferral)
        job.deferral->Complete();
}

} // namespace win32

Result<void> Window::Backend::serve_private_origin()
{
    private_origin = std::make_unique<win32::PrivateOriginServer>(settings.private_origin, environment);
    std::wstring filter = quillorn::win32::wide(settings.private_origin.origin + "/*");
    if (FAILED(web_view->AddWebResourceRequestedFilter(filter.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL)))
        return Error { "the web view refuses the request filter for " + settings.private_origin.origin };
    EventRegistrationToken token {};
    web_view->add_WebResourceRequested(
        win32::make_handler<ICoreWebView2WebResourceRequestedEventHandler>([this](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* arguments) {
            private_origin->accept(arguments);
            return S_OK;
        }).Get(),
        &token);
    return {};
}

} // namespace quillorn::platform
