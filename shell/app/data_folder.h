#pragma once

#include "result.h"
#include "user_folders.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace quillorn {

// The application's own folders in the user's data folders. The web view's profile and
// its cache (which holds the portal's media cache) never go into the user's cache folder,
// which cleaners are free to wipe. On Linux everything lives in one folder. On Windows
// the profile, which can reach gigabytes of media, stays on the machine (the local
// application data), since a roaming profile copies the roaming folder at every sign-in.
struct DataFolder {
    std::filesystem::path root;            // store.json, the session token: <data>/com.quillorn.app
    std::filesystem::path web_data;        // IndexedDB, localStorage, ...: <local data>/com.quillorn.app/web-data
    std::filesystem::path web_cache;       // the Cache API store, HTTP cache: <local data>/com.quillorn.app/web-cache
};

[[nodiscard]] DataFolder data_folder_in(const platform::UserFolders&, std::string_view application_identifier);

// Creates the folders if needed and proves that files can be written there. Without
// that the web view would start and then silently lose everything the portal stores.
// On Linux the folders are the user's alone (0700); a folder left open by an older build
// has everything in it made private too (folders 0700, files 0600). Files written later
// stay private through the process's file creation mask (see run_quillorn). On Windows
// the user's profile folders are private already.
[[nodiscard]] Result<DataFolder> prepare_data_folder(DataFolder);

// Shared by the platform files of prepare_data_folder: the folder made if missing and
// found to be a folder; each platform then proves it writable its own way.
[[nodiscard]] Result<void> create_data_folder(const std::filesystem::path&);
[[nodiscard]] std::string quoted_path(const std::filesystem::path&);

} // namespace quillorn
