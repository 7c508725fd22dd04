#pragma once

// Everything the web view of the main window is created with. Plain data: the
// application fills it in, a backend realises it with its toolkit.

#include "asset_server.h"
#include "result.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <sys/types.h>
#include <string>
#include <string_view>
#include <vector>

namespace quillorn::platform {

enum class ConsoleMessages {
    Discarded,
    ToStandardError, // for measurements that read what the page logs
};

// The application's private origin. Every request to it goes to answer_request, which
// runs on worker threads, several at once; the backend finishes each request on the
// event loop's thread.
struct PrivateOrigin {
    std::string scheme; // "quillorn"
    std::string origin; // "quillorn://app.localhost"
    std::function<AssetResponse(std::string_view address)> answer_request;
};

// A call that arrived from a page through the host channel. The origin and the frame
// are the calling document's, stamped by the channel itself, never taken from the page's
// message.
struct HostCall {
    std::string origin;
    bool from_main_frame { false };
    std::string message;
};

// The page-to-host channel. bridge_script runs before the page's own scripts in a world
// of its own that page scripts cannot reach; there it finds the function
// `postToHost(message: string): Promise<string>`, which delivers message to handle_call
// on the event loop's thread and settles with the answer handle_call gives to its reply
// function, at once or later (the loop runs on meanwhile). Messages the host
// sends (Window::post_to_page) arrive in that world as calls of its global function
// `receiveFromHost(message: string)`. page_replaced is told when a new document has
// taken the place of the old one, whose listeners and handles are then gone.
struct HostChannel {
    std::string bridge_script;
    using Reply = std::function<void(Result<std::string>)>;
    std::function<void(const HostCall&, Reply)> handle_call;
    std::function<void()> page_replaced;
};

// A certificate the web view trusts for one host (the bundled demo server on loopback).
struct TrustedCertificate {
    std::string pem;
    std::string host;
};

struct ApplicationInfo {
    std::string name;
    int major { 0 }, minor { 0 }, micro { 0 };
};

struct WebViewSettings {
    std::filesystem::path data_directory;  // persistent profile: IndexedDB, localStorage, ...
    std::filesystem::path cache_directory; // the Cache API store and the HTTP cache
    PrivateOrigin private_origin;
    std::string first_address;
    std::vector<std::string> document_start_scripts; // run in the page's own world
    std::string own_pages_style_sheet; // a user style sheet for the private origin's pages; "" for none
    std::optional<HostChannel> host_channel;
    std::optional<TrustedCertificate> trusted_certificate;
    ApplicationInfo application;
    // The file creation mask of programs the page opens (the system's browser): the one
    // the app was started with, not the app's own private one.
    mode_t launch_file_creation_mask { 022 };
    ConsoleMessages console_messages { ConsoleMessages::Discarded };
    // Variables the app set for the web view; programs it launches do not inherit them.
    std::vector<std::string> environment_not_inherited;
};

} // namespace quillorn::platform
