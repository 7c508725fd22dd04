/*
 * Keeps the session token in a file that only its owner can open. Reading tightens the file's mode
 * before taking in its content, then has the text checked by the parser. Writing builds a complete
 * temporary file beside the target and renames it into place, so a reader finds the old text or
 * the new, not a mixture.
 */
#include "token_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillorn {

namespace {

std::string quoted(const std::filesystem::path& path)
{
    return "\"" + path.string() + "\"";
}

// A single write may take only part of the text, so the front is trimmed by what was taken and the
// rest is tried again; a signal's interruption is not a failure.
Result<void> write_all(int descriptor, std::string_view text)
{
    while (!text.empty()) {
        ssize_t written = ::write(descriptor, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return Error { std::strerror(errno) };
        }
        text.remove_prefix(static_cast<size_t>(written));
    }
    return {};
}

} // namespace

Result<std::optional<std::string>> read_token_file(const std::filesystem::path& path)
{
    // With O_NOFOLLOW a symbolic link at this path fails to open, and is reported as an error
    // rather than as a missing token.
    int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor < 0) {
        if (errno == ENOENT)
            return std::optional<std::string> {};
        return Error { "the session token file " + quoted(path) + " cannot be read: " + std::strerror(errno) };
    }
    struct stat info {};
    // Mode 0644 gives 044 here, so it becomes 0600. Working on the descriptor changes the very
    // file being read, even if the path is replaced meanwhile.
    if (::fstat(descriptor, &info) == 0 && (info.st_mode & 077) != 0)
        ::fchmod(descriptor, 0600);
    std::string text;
    char buffer[4096];
    for (;;) {
        ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            // Saved first, because close may overwrite errno.
            int error = errno;
            ::close(descriptor);
            return Error { "the session token file " + quoted(path) + " cannot be read: " + std::strerror(error) };
        }
        if (count == 0)
            break;
        text.append(buffer, static_cast<size_t>(count));
    }
    ::close(descriptor);
    auto token = parse_token_file(text);
    if (!token)
        return Error { quoted(path) + ": " + token.error() };
    return std::optional<std::string> { std::move(*token) };
}

Result<void> write_token_file(const std::filesystem::path& path, std::string_view token)
{
    auto text = format_token_file(token);
    if (!text)
        return Error { text.error() };
    // Made 0600 from the first byte on, whatever the process's file creation mask.
    std::string temporary = path.string() + ".XXXXXX";
    // The temporary file shares the target's folder, since rename cannot cross file systems.
    int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0)
        return Error { "the session token file " + quoted(path) + " cannot be written: " + std::strerror(errno) };
    auto written = write_all(descriptor, *text);
    // The content is flushed before the rename, so the new name does not come to stand for
    // unwritten data.
    bool synced = written && ::fchmod(descriptor, 0600) == 0 && ::fsync(descriptor) == 0;
    int error = errno;
    ::close(descriptor);
    if (!written || !synced || ::rename(temporary.c_str(), path.c_str()) != 0) {
        // When syncing succeeded, the rename is what failed, and its errno replaces the one saved
        // earlier.
        if (synced)
            error = errno;
        ::unlink(temporary.c_str());
        return Error { "the session token file " + quoted(path) + " cannot be written: " + (written ? std::strerror(error) : written.error()) };
    }
    return {};
}

Result<void> remove_token_file(const std::filesystem::path& path)
{
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        return Error { "the session token file " + quoted(path) + " cannot be removed: " + std::strerror(errno) };
    return {};
}

} // namespace quillorn
