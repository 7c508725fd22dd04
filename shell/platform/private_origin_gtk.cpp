/*
 * Serves a custom URI scheme to WebKit from a PrivateOrigin, doing the work of answering on a
 * small thread pool. Each request becomes a Job: accept creates it on WebKit's thread, a worker
 * fills in the response, and finish_on_main_thread hands that to WebKit and frees the job. Only
 * the address and response are used on the worker. The workers share one m_origin without a lock,
 * so answer_request must cope with concurrent calls.
 */
#include "private_origin_gtk.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <iostream>
#include <thread>

namespace quillorn::platform::gtk {

namespace {

class PrivateOriginServer {
public:
    explicit PrivateOriginServer(PrivateOrigin origin)
        : m_origin(std::move(origin))
    {
        // hardware_concurrency may return 0 when the count is unknown, which gives 2 workers here;
        // 16 hardware threads give 4.
        int workers = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 2u, 4u));
        GError* error = nullptr;
        m_pool = g_thread_pool_new(&PrivateOriginServer::answer_on_worker, this, workers, FALSE, &error);
        if (!m_pool) {
            // Non-exclusive pools never fail to be made; if one ever does, answering on
            // the event loop's thread is slower but still correct.
            std::cerr << "quillorn: no worker pool for the private origin: " << error->message << "\n";
            g_error_free(error);
        }
    }

    ~PrivateOriginServer()
    {
        // The last argument waits for answers in progress, so no worker still reads m_origin when
        // the members are destroyed. finish_on_main_thread never uses the server, so a finish
        // already queued may run later.
        if (m_pool)
            g_thread_pool_free(m_pool, TRUE, TRUE);
    }

    void accept(WebKitURISchemeRequest* request)
    {
        // The extra reference keeps the request alive after this callback returns. The address is
        // copied now because the worker must not ask the WebKit object for it.
        auto* job = new Job { WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)), webkit_uri_scheme_request_get_uri(request), {}, this };
        if (m_pool && g_thread_pool_push(m_pool, job, nullptr))
            return;
        job->response = m_origin.answer_request(job->address);
        finish_on_main_thread(job);
    }

private:
    // A job has one holder at a time, passing from accept to a worker to finish_on_main_thread, so
    // its fields need no lock.
    struct Job {
        WebKitURISchemeRequest* request; // a reference of our own, dropped on the main thread
        std::string address;
        AssetResponse response;
        PrivateOriginServer* server;
    };

    static void answer_on_worker(gpointer data, gpointer)
    {
        auto* job = static_cast<Job*>(data);
        job->response = job->server->m_origin.answer_request(job->address);
        // WebKit objects may only be touched on the thread that runs the web context.
        g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, &PrivateOriginServer::finish_on_main_thread, job, nullptr);
    }

    static gboolean finish_on_main_thread(gpointer data)
    {
        auto* job = static_cast<Job*>(data);
        // The body moves to a heap string that the GBytes points into without copying. The string
        // is deleted with the last reference to the bytes, so it lasts as long as the stream needs
        // it.
        auto* body = new std::string(std::move(job->response.body));
        GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(), [](gpointer text) { delete static_cast<std::string*>(text); }, body);
        GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);

        WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
        webkit_uri_scheme_response_set_status(response, static_cast<guint>(job->response.status), soup_status_get_phrase(static_cast<guint>(job->response.status)));
        // The header map replaces every header, Content-Type included, so it goes in
        // twice: once for the response's MIME type and once for what fetch() sees.
        SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
        // Appending, rather than replacing, keeps headers that occur more than once.
        for (const auto& [name, value] : job->response.headers)
            soup_message_headers_append(headers, name.c_str(), value.c_str());
        if (auto type = job->response.header("Content-Type"); !type.empty())
            webkit_uri_scheme_response_set_content_type(response, std::string(type).c_str());
        webkit_uri_scheme_response_set_http_headers(response, headers); // takes the headers

        webkit_uri_scheme_request_finish_with_response(job->request, response);
        g_object_unref(response);
        g_object_unref(stream);
        g_bytes_unref(bytes);
        // Drops the reference taken in accept, which must happen on this thread and before the job
        // holding the pointer is deleted.
        g_object_unref(job->request);
        delete job;
        // Makes the main context run this callback just once; a second run would use the deleted
        // job.
        return G_SOURCE_REMOVE;
    }

    PrivateOrigin m_origin;
    GThreadPool* m_pool { nullptr };
};

} // namespace

void register_private_origin(WebKitWebContext* context, PrivateOrigin origin)
{
    // Copied before origin is moved into the server, since the name is still needed for the
    // registrations below.
    std::string scheme = origin.scheme;
    // The context owns the server through the destroy callback passed with it, so nothing else may
    // delete it.
    auto* server = new PrivateOriginServer(std::move(origin));
    webkit_web_context_register_uri_scheme(
        context, scheme.c_str(),
        [](WebKitURISchemeRequest* request, gpointer data) { static_cast<PrivateOriginServer*>(data)->accept(request); },
        server, [](gpointer data) { delete static_cast<PrivateOriginServer*>(data); });

    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    // Registered as secure, the scheme's pages are not treated as insecure content; CORS has to be
    // enabled separately for cross-origin requests to the scheme.
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

} // namespace quillorn::platform::gtk
