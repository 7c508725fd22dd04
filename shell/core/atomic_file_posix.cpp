/*
 * Replaces a file by writing a temporary sibling, flushing it and renaming it over the target. A
 * failure between creating the sibling and renaming it unlinks it again, and the old file keeps
 * its name and content. The error number is saved before that cleanup, whose own calls may
 * overwrite errno.
 */
#include "atomic_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace quillorn {

namespace {

Error failure(std::string what, const std::filesystem::path& path, int error_number)
{
    return Error { what + " \"" + path.string() + "\": " + std::strerror(error_number) };
}

// write() may take fewer bytes than offered, so the loop drops what was written and offers the
// rest; a call that a signal interrupted is repeated.
bool write_all(int descriptor, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

Result<void> replace_file_atomically(const std::filesystem::path& path, std::string_view bytes)
{
    std::filesystem::path folder = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
    std::error_code created;
    std::filesystem::create_directories(folder, created);
    if (created)
        return Error { "cannot create the folder \"" + folder.string() + "\": " + created.message() };

    // A dot file in the same folder: rename() is atomic only within one file system.
    std::string temporary = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    // The six X's are replaced in place, so temporary then holds the real name that rename and
    // unlink need.
    int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0)
        return failure("cannot create a file beside", path, errno);

    // The flush has to precede the rename, or the new name could reach the disk ahead of its
    // bytes.
    if (!write_all(descriptor, bytes) || ::fsync(descriptor) != 0) {
        int error_number = errno;
        ::close(descriptor);
        ::unlink(temporary.c_str());
        return failure("cannot write", path, error_number);
    }
    if (::close(descriptor) != 0) {
        int error_number = errno;
        ::unlink(temporary.c_str());
        return failure("cannot write", path, error_number);
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        int error_number = errno;
        ::unlink(temporary.c_str());
        return failure("cannot replace", path, error_number);
    }
    // The new name itself must reach the disk too, or a crash could bring back the old file.
    int folder_descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The file is already replaced here, so a folder that cannot be opened does not turn the
    // result into an error.
    if (folder_descriptor >= 0) {
        ::fsync(folder_descriptor);
        ::close(folder_descriptor);
    }
    return {};
}

} // namespace quillorn
