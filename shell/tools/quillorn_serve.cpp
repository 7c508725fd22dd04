// Development server: answers HTTP on 127.0.0.1 with the same asset server the desktop
// app uses, so the portal can be opened and tested in an ordinary browser.
//
// usage: quillorn-serve [--port PORT]   (0 or no option: any free port; "--port" alone is an error)
// It prints "quillorn-serve: http://quillorn.localhost:PORT/" once it is listening.

#include "../core/app_identity.h"
#include "../core/asset_catalogue.h"
#include "../core/asset_server.h"

#include <libsoup/soup.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

namespace {

void answer_request(SoupServer*, SoupServerMessage* message, const char*, GHashTable*, gpointer user_data)
{
    const auto& server = *static_cast<const quillorn::AssetServer*>(user_data);
    GUri* uri = soup_server_message_get_uri(message);
    std::string address = server.origin() + g_uri_get_path(uri);
    if (const char* query = g_uri_get_query(uri))
        address += std::string("?") + query;

    auto response = server.respond(address);
    SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
    std::string content_type;
    for (const auto& [name, value] : response.headers) {
        if (name == "Content-Type")
            content_type = value;
        else
            soup_message_headers_replace(headers, name.c_str(), value.c_str());
    }
    // The portal changes with every build; a stale cached bundle would hide the change.
    soup_message_headers_replace(headers, "Cache-Control", "no-store");
    soup_server_message_set_status(message, response.status, nullptr);
    soup_server_message_set_response(message, content_type.c_str(), SOUP_MEMORY_COPY, response.body.data(), response.body.size());
}

// The port from "--port PORT"; no option at all means any free port. A "--port" without a
// value, or anything else, is a mistake to report rather than guess at.
std::optional<int> parse_port(int argc, char** argv)
{
    int port = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--port") != 0 || i + 1 >= argc)
            return std::nullopt;
        const char* value = argv[++i];
        char* end = nullptr;
        errno = 0;
        long parsed = std::strtol(value, &end, 10);
        if (*value == '\0' || *end != '\0' || errno != 0 || parsed < 0 || parsed > 65535)
            return std::nullopt;
        port = static_cast<int>(parsed);
    }
    return port;
}

} // namespace

int main(int argc, char** argv)
{
    auto parsed_port = parse_port(argc, argv);
    if (!parsed_port) {
        std::cerr << "usage: quillorn-serve [--port PORT]   (PORT 0 to 65535; 0 or no option: any free port)\n";
        return 2;
    }
    int port = *parsed_port;

    SoupServer* soup_server = soup_server_new("server-header", "quillorn-serve", nullptr);
    GError* error = nullptr;
    GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
    GSocketAddress* address = g_inet_socket_address_new(loopback, static_cast<guint16>(port));
    g_object_unref(loopback);
    if (!soup_server_listen(soup_server, address, static_cast<SoupServerListenOptions>(0), &error)) {
        std::cerr << "quillorn-serve: cannot listen on 127.0.0.1:" << port << ": " << error->message << "\n";
        return 1;
    }
    g_object_unref(address);

    GSList* uris = soup_server_get_uris(soup_server);
    int bound_port = g_uri_get_port(static_cast<GUri*>(uris->data));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));

    // The server is reached as quillorn.localhost, a secure context in browsers that
    // resolves to loopback; the asset server's origin must be exactly that.
    std::string origin = "http://quillorn.localhost:" + std::to_string(bound_port);
    auto asset_server = std::make_unique<quillorn::AssetServer>(
        quillorn::embedded_asset_catalogue(), origin, std::string(quillorn::content_security_policy));
    soup_server_add_handler(soup_server, nullptr, answer_request, asset_server.get(), nullptr);

    std::cout << "quillorn-serve: " << origin << "/" << std::endl;
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    g_main_loop_run(loop);
    return 0;
}
