/*
 * Exercises the desktop secret store on Windows, first directly and then beneath the session token
 * service, using real files in a temporary folder. The callbacks run before the calling method
 * returns, so a helper collects each answer in a local without any waiting. Once a token is
 * stored, the folder is searched for its bytes to show that no file holds it readably, while a new
 * store on the same folder can still read it back.
 */
#include "host.h"
#include "secret_store.h"
#include "session_token_service.h"
#include "temporary_folder.h"

#include <optional>

using namespace quillorn;

namespace {

// Every file under the folder that holds text, in any form a careless writer might use.
std::vector<std::filesystem::path> files_holding(const std::filesystem::path& folder, std::string_view text)
{
    std::vector<std::filesystem::path> found;
    // Each char is widened by itself, which gives correct UTF-16 for ASCII tokens such as the ones
    // used here, but not for multi-byte text.
    std::wstring wide(text.begin(), text.end());
    // With two-byte wchar_t on Windows, "AB" becomes the bytes 41 00 42 00, the form a wide string
    // would have if written straight to disk.
    std::string as_utf16(reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(wchar_t));
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        // Binary mode matters on Windows: in text mode a 1A byte ends the reading and line ends
        // are converted, so part of an encrypted file could go unsearched.
        std::ifstream stream(entry.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
        if (bytes.find(text) != std::string::npos || bytes.find(as_utf16) != std::string::npos)
            found.push_back(entry.path());
    }
    return found;
}

// Works with calls that answer before they return, since the callback writes to a local here. The
// answer type can't be deduced from a lambda and has to be named at the call.
template<typename Answer>
Answer answered(std::function<void(std::function<void(Answer)>)> call)
{
    std::optional<Answer> answer;
    call([&answer](Answer given) { answer.emplace(std::move(given)); });
    if (!answer)
        ADD_FAILURE() << "the store on Windows answers before it returns";
    return std::move(*answer);
}

} // namespace

class ProtectedSessionToken : public TemporaryFolder {
protected:
    std::unique_ptr<platform::SecretStore> store() { return platform::make_desktop_secret_store("Quillorn session", m_path); }
    // A failed lookup is recorded as a test failure and then looks like an absent token to the
    // caller.
    std::optional<std::string> lookup(platform::SecretStore& secrets)
    {
        auto found = answered<Result<std::optional<std::string>>>([&](auto answer) { secrets.lookup(answer); });
        EXPECT_TRUE(found) << found.error();
        return found ? *found : std::nullopt;
    }
};

TEST_F(ProtectedSessionToken, RoundTripsWithoutTheTokenEverOnDiskInTheClear)
{
    const std::string token = "eyJhbGciOiJIUzI1NiJ9.student-42.signature";
    auto secrets = store();
    EXPECT_EQ(lookup(*secrets), std::nullopt) << "nothing is stored at first";

    ASSERT_TRUE(answered<Result<void>>([&](auto done) { secrets->store(token, done); }));
    auto files = platform::desktop_secret_store_files(m_path);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(files[0]));
    EXPECT_EQ(files_holding(m_path, token), std::vector<std::filesystem::path> {});
    // The temporary store lives until the end of this full expression, long enough for its lookup
    // to answer.
    EXPECT_EQ(lookup(*store()), token) << "a new store (a later run) reads it back";

    ASSERT_TRUE(answered<Result<void>>([&](auto done) { secrets->store("second-token", done); }));
    EXPECT_EQ(lookup(*secrets), "second-token");
    EXPECT_EQ(files_in(m_path), 1u) << "replaced in place, nothing left beside it";

    ASSERT_TRUE(answered<Result<void>>([&](auto done) { secrets->clear(done); }));
    EXPECT_FALSE(std::filesystem::exists(files[0]));
    EXPECT_EQ(lookup(*secrets), std::nullopt);
    EXPECT_TRUE(answered<Result<void>>([&](auto done) { secrets->clear(done); })) << "clearing nothing is no error";
}

// A file this user cannot decrypt (copied from another machine, or damaged) holds no
// token: the student signs in again instead of being locked out.
TEST_F(ProtectedSessionToken, AFileThisUserCannotDecryptHoldsNoToken)
{
    // The file's path can be asked for before anything was stored, so the unreadable content is in
    // place before the first store is made.
    write(platform::desktop_secret_store_files(m_path).front(), "not encrypted for this user");
    auto secrets = store();
    EXPECT_EQ(lookup(*secrets), std::nullopt);
    // The unreadable file must not block a later store, which takes its place.
    ASSERT_TRUE(answered<Result<void>>([&](auto done) { secrets->store("fresh-token", done); }));
    EXPECT_EQ(lookup(*secrets), "fresh-token");
}

// The page's commands through the session token service, as the app wires them.
TEST_F(ProtectedSessionToken, TheServiceKeepsTheTokenOnlyEncrypted)
{
    std::vector<std::string> warnings;
    // The fallback file lies in the same folder as the encrypted one, so the search below covers
    // both places where the token could end up.
    SessionTokenService service(store(), m_path / session_token_file, [&](std::string_view warning) { warnings.emplace_back(warning); });
    service.start();
    EXPECT_EQ(service.token_stored(), false);

    ASSERT_TRUE(answered<Result<void>>([&](auto done) { service.set("page-token-1", done); }));
    auto token = answered<Result<std::optional<std::string>>>([&](auto answer) { service.get(answer); });
    ASSERT_TRUE(token) << token.error();
    EXPECT_EQ(*token, "page-token-1");
    EXPECT_EQ(service.token_stored(), true);
    EXPECT_EQ(files_holding(m_path, "page-token-1"), std::vector<std::filesystem::path> {});
    EXPECT_FALSE(std::filesystem::exists(m_path / session_token_file)) << "no clear fallback file";

    ASSERT_TRUE(answered<Result<void>>([&](auto done) { service.clear(done); }));
    EXPECT_EQ(service.token_stored(), false);
    // Falling back to the clear file would have warned, so an empty list also shows that the
    // encrypted store did the work.
    EXPECT_EQ(warnings, std::vector<std::string> {});
}
