#include "data_folder.h"

namespace quillorn {

DataFolder data_folder_in(const platform::UserFolders& folders, std::string_view application_identifier)
{
    auto root = folders.data / application_identifier;
    auto local = folders.local_data / application_identifier;
    return DataFolder { root, local / "web-data", local / "web-cache" };
}

} // namespace quillorn
