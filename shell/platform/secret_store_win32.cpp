/*
 * Keeps the secret as one DPAPI-encrypted file and answers each operation before the call returns.
 * store() encrypts and replaces the file, lookup() reads and decrypts it, and clear() deletes it.
 * Both directions must use the same entropy, or what was stored cannot be decrypted.
 */
#include "secret_store.h"

#include "app_identity.h"
#include "atomic_file.h"
#include "win32_text.h"

#include <windows.h>

#include <dpapi.h>
#include <fstream>
#include <sstream>

namespace quillorn::platform {

namespace {

constexpr std::string_view protected_file_name = "session-token.protected";

// Lends the bytes without copying, so they must outlive the blob. The const_cast only satisfies
// DATA_BLOB's type; DPAPI reads its input blobs and does not write to them.
DATA_BLOB blob_of(std::string_view bytes)
{
    return { static_cast<DWORD>(bytes.size()), reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data())) };
}

// Takes over a buffer DPAPI allocated: copies it, wipes it and frees it with LocalFree. The blob's
// pointer dangles afterwards, so call this once per blob.
std::string taken(DATA_BLOB& blob)
{
    std::string bytes(reinterpret_cast<const char*>(blob.pbData), blob.cbData);
    SecureZeroMemory(blob.pbData, blob.cbData);
    LocalFree(blob.pbData);
    return bytes;
}

// The secret, encrypted for this user of this machine: another user, or the file copied
// to another machine, cannot read it.
class ProtectedFileStore final : public SecretStore {
public:
    ProtectedFileStore(std::string label, std::filesystem::path file)
        : m_label(win32::wide(label))
        , m_file(std::move(file))
    {
    }

    void lookup(Found found) override
    {
        std::ifstream stream(m_file, std::ios::binary);
        if (!stream) {
            std::error_code error;
            // A failed open does not say why. Only a file known to be absent counts as "nothing
            // stored"; one that exists, or cannot be checked, is an error.
            if (!std::filesystem::exists(m_file, error) && !error)
                return found(std::optional<std::string> {});
            return found(Error { "the session token's file \"" + m_file.string() + "\" cannot be read" });
        }
        std::ostringstream bytes;
        bytes << stream.rdbuf();
        std::string encrypted = bytes.str();
        DATA_BLOB input = blob_of(encrypted);
        DATA_BLOB entropy = blob_of(application_identifier);
        DATA_BLOB output {};
        // A file this user cannot decrypt (a profile copied from another machine or user)
        // holds no token for this one; the next sign-in replaces it.
        if (!CryptUnprotectData(&input, nullptr, &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output))
            return found(std::optional<std::string> {});
        found(std::optional<std::string> { taken(output) });
    }

    void store(std::string_view secret, Done done) override
    {
        DATA_BLOB input = blob_of(secret);
        DATA_BLOB entropy = blob_of(application_identifier);
        DATA_BLOB output {};
        // With CRYPTPROTECT_UI_FORBIDDEN the call fails where it would otherwise prompt the user.
        if (!CryptProtectData(&input, m_label.c_str(), &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output))
            return done(Error { "the session token cannot be encrypted: " + win32::error_text(GetLastError()) });
        done(replace_file_atomically(m_file, taken(output)));
    }

    void clear(Done done) override
    {
        std::error_code error;
        std::filesystem::remove(m_file, error);
        // remove() sets no error for a file that is not there, so clearing twice succeeds.
        if (error)
            return done(Error { "the session token's file \"" + m_file.string() + "\" cannot be removed: " + error.message() });
        done({});
    }

private:
    std::wstring m_label;
    std::filesystem::path m_file;
};

} // namespace

std::unique_ptr<SecretStore> make_desktop_secret_store(std::string label, const std::filesystem::path& profile)
{
    // front() relies on the list below never being empty. Sharing it keeps the path used here and
    // the one reported to callers the same.
    return std::make_unique<ProtectedFileStore>(std::move(label), desktop_secret_store_files(profile).front());
}

std::vector<std::filesystem::path> desktop_secret_store_files(const std::filesystem::path& profile)
{
    return { profile / protected_file_name };
}

} // namespace quillorn::platform
