/*
 * Assembles the settings of the main web view from the application's description, its folders, the
 * build flavour and the host. Most of the wiring is the host channel: a call from the relay script
 * goes to the bridge together with the window's label, and the answer comes back through a
 * callback that may log it before replying.
 */
#include "main_web_view_settings.h"

#include "app_identity.h"

#include <iostream>

namespace quillorn {

namespace {

// Test builds only: which commands pages called and whether the host answered them, so
// tests can prove what the portal does (and does not) ask of the host.
void log_host_call(const platform::HostCall& call, const Result<std::string>& answer)
{
    auto message = Json::parse(call.message, nullptr, false);
    // A message that does not parse, or that names no command as a string, is logged as "?".
    std::string command = message.is_object() && message.contains("command") && message["command"].is_string() ? message["command"].get<std::string>() : "?";
    std::cerr << "quillorn: host call " << command << " from " << call.origin << (call.from_main_frame ? "" : " (subframe)") << ": "
              << (answer ? "answered" : "refused: " + answer.error()) << std::endl;
}

} // namespace

// The handlers keep a reference to host, which must outlive the web view. The label, the log
// choice and the asset server are copied out, so description and flavour need not.
platform::WebViewSettings main_web_view_settings(const AppDescription& description, const DataFolder& folder, Host& host, const BuildFlavour& flavour,
    std::string page_font_style_sheet)
{
    platform::WebViewSettings settings;
    settings.data_directory = folder.web_data;
    settings.cache_directory = folder.web_cache;
    settings.private_origin = {
        description.scheme,
        description.origin,
        [server = description.asset_server](std::string_view address) { return server->respond(address); },
    };
    settings.first_address = description.first_address;
    settings.own_pages_style_sheet = std::move(page_font_style_sheet);
    // Placed ahead of the flavour's extra scripts in the list.
    settings.document_start_scripts.push_back(HostBridge::page_script());
    for (const auto& script : flavour.extra_document_start_scripts)
        settings.document_start_scripts.push_back(script);
    settings.host_channel = platform::HostChannel {
        host.bridge().relay_script(),
        [&host, label = description.window.label, log = flavour.host_calls](const platform::HostCall& call, platform::HostChannel::Reply reply) {
            // The callback owns copies of the call and the reply, so it does not depend on this
            // handler still running.
            host.bridge().handle_call({ call.origin, call.from_main_frame, label, call.message },
                [call, log, reply = std::move(reply)](Result<std::string> answer) {
                    // Logged first, because the reply below moves the answer away.
                    if (log == HostCallLog::ToStandardError)
                        log_host_call(call, answer);
                    reply(std::move(answer));
                });
        },
        [&host, label = description.window.label] { host.page_replaced(label); },
    };
    settings.trusted_certificate = description.trusted_certificate;
    settings.application = { std::string(product_name), app_version::major, app_version::minor, app_version::patch };
    settings.console_messages = flavour.console_messages;
    return settings;
}

} // namespace quillorn
