#pragma once

#include "result.h"

#include <filesystem>
#include <string_view>

namespace quillorn {

// The application's own folder in the user's data folder. The web view's profile and
// its cache (which holds the portal's media cache) both live here, never in the user's
// cache folder, which cleaners are free to wipe.
struct DataFolder {
    std::filesystem::path root;            // $XDG_DATA_HOME/com.quillorn.app
    std::filesystem::path web_data;        // IndexedDB, localStorage, ...
    std::filesystem::path web_cache;       // the Cache API store, HTTP cache
};

// Where the folder is: $XDG_DATA_HOME when it is an absolute path (relative values are
// ignored, as the XDG rules say), else HOME/.local/share. Either value may be null.
[[nodiscard]] Result<DataFolder> locate_data_folder(const char* xdg_data_home, const char* home, std::string_view application_identifier);

// Creates the folders if needed and proves that files can be written there. Without
// that the web view would start and then silently lose everything the portal stores.
// The folders are the user's alone (0700); a folder left open by an older build has
// everything in it made private too (folders 0700, files 0600). Files written later stay
// private through the process's file creation mask (see run_quillorn).
[[nodiscard]] Result<DataFolder> prepare_data_folder(DataFolder);

} // namespace quillorn
