/*
 * Looks up the desktop's default program for the address's scheme and starts it without the app's
 * own environment variables. The launch context carries the environment changes, and a setup
 * function in the child restores the file creation mask, so this process keeps its own settings.
 * Failures are written to standard error; the caller gets no result.
 */
#include "external_launch_gtk.h"

#include "external_launch.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <sys/stat.h>

#include <iostream>

namespace quillorn::platform::gtk {

namespace {

// Takes ownership of error; null means that no program was found.
void report_failure(const std::string& address, GError* error)
{
    std::cerr << "quillorn: " << address << " cannot be opened: " << (error ? error->message : "no program for it") << "\n";
    if (error)
        g_error_free(error);
}

} // namespace

void launch_default_program(const std::string& address, mode_t file_creation_mask, const std::vector<std::string>& environment_not_inherited)
{
    char* scheme = g_uri_parse_scheme(address.c_str());
    // An address without a scheme and a scheme without a program both leave this null.
    GAppInfo* program = scheme ? g_app_info_get_default_for_uri_scheme(scheme) : nullptr;
    g_free(scheme);
    if (!program) {
        report_failure(address, nullptr);
        return;
    }

    GAppLaunchContext* context = g_app_launch_context_new();
    for (auto name : app_environment_variables)
        g_app_launch_context_unsetenv(context, std::string(name).c_str());
    for (const auto& name : environment_not_inherited)
        g_app_launch_context_unsetenv(context, name.c_str());

    // A one-element list on the stack that borrows the address's buffer, so there is nothing to
    // free.
    GList uris { const_cast<char*>(address.c_str()), nullptr, nullptr };
    GError* error = nullptr;
    bool launched = false;
    // The desktop-file call accepts a setup function for the child. The lambda captures nothing,
    // as a C callback requires, so the mask travels inside the pointer argument.
    if (G_IS_DESKTOP_APP_INFO(program)) {
        // Runs in the child between fork and exec.
        auto restore_mask = [](gpointer mask) { ::umask(static_cast<mode_t>(GPOINTER_TO_UINT(mask))); };
        launched = g_desktop_app_info_launch_uris_as_manager(G_DESKTOP_APP_INFO(program), &uris, context, G_SPAWN_SEARCH_PATH,
            restore_mask, GUINT_TO_POINTER(file_creation_mask), nullptr, nullptr, &error);
    } else {
        launched = g_app_info_launch_uris(program, &uris, context, &error);
    }
    if (!launched)
        report_failure(address, error);
    g_object_unref(context);
    g_object_unref(program);
}

} // namespace quillorn::platform::gtk
