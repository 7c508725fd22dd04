#pragma once

// The host services of the grant that need nothing of the window: each registers its
// commands with the registry. The window and web-view services are in window_services.h.

#include "command_registry.h"
#include "confined_path.h"
#include "event_hub.h"
#include "image_decoder.h"
#include "resource_table.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace quillorn {

struct ApplicationFacts {
    std::string name;
    std::string version;
    std::string identifier;
    std::string web_view_version;
    std::string package_kind;
};

// app.*: the application's identity; listeners for application events.
void register_app_service(CommandRegistry&, EventHub&, ApplicationFacts);

// event.*: listen, unlisten, emit to everyone, emit to one window.
void register_event_service(CommandRegistry&, EventHub&);

// service.listen and service.unlisten on the event hub: the event service's listeners,
// which the application service offers under its own name as well.
void register_listener_commands(CommandRegistry&, EventHub&, std::string_view service);

// path.*: lexical path operations and the base folders, by name ("app_data", "home", ...).
void register_path_service(CommandRegistry&, std::map<std::string, std::string, std::less<>> base_folders);

// image.*: images as resources, from RGBA pixels, encoded bytes (base64) or a file in
// the application's data folder.
using ImageDecoder = std::function<Result<platform::RgbaImage>(std::string_view file_bytes)>;
void register_image_service(CommandRegistry&, ResourceTable&, ImageDecoder, ConfinedFolder);

// resource.close
void register_resource_service(CommandRegistry&, ResourceTable&);

// menu.* and tray.*: granted, but there is nothing on this platform to answer them with.
void register_unsupported_services(CommandRegistry&);

} // namespace quillorn
