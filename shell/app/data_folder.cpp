/*
 * Works out where the application's folders lie and creates a folder on request, with the checks
 * both platforms share.
 */
#include "data_folder.h"

namespace quillorn {

DataFolder data_folder_in(const platform::UserFolders& folders, std::string_view application_identifier)
{
    // Where both user folders are the same, web-data and web-cache lie inside root; where they
    // differ, they lie outside it.
    auto root = folders.data / application_identifier;
    auto local = folders.local_data / application_identifier;
    return DataFolder { root, local / "web-data", local / "web-cache" };
}

std::string quoted_path(const std::filesystem::path& path)
{
    return "\"" + path.string() + "\"";
}

Result<void> create_data_folder(const std::filesystem::path& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        return Error { "the data folder " + quoted_path(folder) + " cannot be created: " + error.message() };
    // Refuses a path that exists as something else, such as a file. A symbolic link to a folder
    // passes, since is_directory follows links.
    if (!std::filesystem::is_directory(folder, error))
        return Error { "the data folder " + quoted_path(folder) + " is not a folder" };
    return {};
}

} // namespace quillorn
