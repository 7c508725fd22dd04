#pragma once

// What the main window's web view is made with, the same on every platform: the profile
// in the data folder, the private origin served by the asset server, and the host bridge.
// A platform's start-up adds only what is its own (on Linux, what launched programs get).

#include "app_description.h"
#include "build_flavour.h"
#include "data_folder.h"
#include "host.h"
#include "web_view_settings.h"

#include <string>

namespace quillorn {

[[nodiscard]] platform::WebViewSettings main_web_view_settings(const AppDescription&, const DataFolder&, Host&, const BuildFlavour&,
    std::string page_font_style_sheet);

} // namespace quillorn
