/*
 * Prepares the root, web-data and web-cache folders in turn: each is created, proved writable with
 * a temporary file and set to mode 0700. Whether the root was open to others is noted before that,
 * since the mode change wipes out the evidence, and it decides whether the existing contents are
 * walked at the end.
 */
#include "data_folder.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace quillorn {

namespace {

Result<void> ensure_writable_folder(const std::filesystem::path& folder)
{
    if (auto created = create_data_folder(folder); !created)
        return created;

    // access(W_OK) says yes to root on a read-only mount; only a real write proves it.
    std::string probe = (folder / ".write-probe-XXXXXX").string();
    // mkostemp writes the name it chose over the six X characters, so it needs the string's own
    // buffer, and the unlink below then finds the right file.
    int descriptor = ::mkostemp(probe.data(), O_CLOEXEC);
    if (descriptor < 0)
        return Error { "the data folder " + quoted_path(folder) + " is not writable: " + std::strerror(errno) };
    ::close(descriptor);
    ::unlink(probe.c_str());
    return {};
}

constexpr auto private_folder = std::filesystem::perms::owner_all;
constexpr auto private_file = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;

// Folders made by older builds, and files the web view wrote into them, took the usual
// umask: readable by every user of the machine. Walked once, when the root is found open.
Result<void> make_contents_private(const std::filesystem::path& root)
{
    std::error_code error;
    std::filesystem::recursive_directory_iterator entries(root, std::filesystem::directory_options::skip_permission_denied, error);
    // A failed increment also turns the iterator into the end iterator, so the error code is what
    // tells a broken walk from a finished one.
    for (; !error && entries != std::filesystem::recursive_directory_iterator(); entries.increment(error)) {
        // Asks about the entry itself and not a link's target. A symbolic link is then neither
        // folder nor regular file, and the mode of what it points to is left alone.
        auto status = entries->symlink_status(error);
        if (error)
            break;
        if (std::filesystem::is_directory(status))
            std::filesystem::permissions(entries->path(), private_folder, error);
        else if (std::filesystem::is_regular_file(status))
            std::filesystem::permissions(entries->path(), private_file, error);
        if (error)
            break;
    }
    if (error)
        return Error { "the data folder " + quoted_path(root) + " cannot be made private: " + error.message() };
    return {};
}

} // namespace

Result<DataFolder> prepare_data_folder(DataFolder folder)
{
    std::error_code error;
    // The mask drops the set-id and sticky bits: mode 0755 differs from 0700 and leads to the
    // walk, 02700 does not. A root that does not exist yet has no old contents to walk.
    bool was_open = std::filesystem::exists(folder.root, error)
        && (std::filesystem::status(folder.root, error).permissions() & std::filesystem::perms::all) != private_folder;
    for (const auto& path : { folder.root, folder.web_data, folder.web_cache }) {
        if (auto writable = ensure_writable_folder(path); !writable)
            return Error { writable.error() };
        std::filesystem::permissions(path, private_folder, error);
        if (error)
            return Error { "the data folder " + quoted_path(path) + " cannot be made private: " + error.message() };
    }
    if (was_open) {
        if (auto made_private = make_contents_private(folder.root); !made_private)
            return Error { made_private.error() };
    }
    return folder;
}

} // namespace quillorn
