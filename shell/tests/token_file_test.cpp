/*
 * Checks that a session token survives formatting, parsing, writing and reading, and that unfit
 * tokens and damaged files are refused. The first two tests work on text in memory. The others use
 * a fixture that gives each test a new folder and a path in it, m_file, where nothing exists until
 * the test puts something there.
 */
#include "token_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>

using namespace quillorn;

TEST(TokenFile, FormatRoundTripsOneLineTokensAndRefusesEverythingElse)
{
    struct Case {
        std::string token;
        bool accepted;
    };
    // The length 8 in the nul case keeps all of "nul", the zero byte and "byte"; without it the
    // string would end at the zero and the case would test plain "nul".
    const Case cases[] = {
        { "eyJhbGciOiJIUzI1NiJ9.eyJpZCI6MX0.c2lnbmF0dXJl", true },
        { "a", true },
        { "with spaces and ünïcode", true },
        { "", false },
        { "two\nlines", false },
        { "carriage\rreturn", false },
        { std::string("nul\0byte", 8), false },
        { "tab\there", false },
    };
    for (const auto& test : cases) {
        auto text = format_token_file(test.token);
        EXPECT_EQ(text.has_value(), test.accepted) << test.token;
        if (!text)
            continue;
        auto parsed = parse_token_file(*text);
        ASSERT_TRUE(parsed) << parsed.error();
        EXPECT_EQ(*parsed, test.token);
    }
}

TEST(TokenFile, DamagedFilesAreErrorsNotTokens)
{
    // In order: nothing at all, no header, a header with no token, a token without its final
    // newline, a header with 2 instead of 1, and an empty token line.
    for (std::string_view text : { "", "token-without-header\n", "quillorn-session-token 1\n", "quillorn-session-token 1\ncut", "quillorn-session-token 2\nx\n",
             "quillorn-session-token 1\n\n" }) {
        EXPECT_FALSE(parse_token_file(text)) << text;
    }
}

class TokenFileOnDisk : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quillorn-token-XXXXXX").string();
        // mkdtemp writes the name it chose over the X's, so pattern must be writable and holds the
        // real folder afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        m_file = m_folder / "session-token";
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    unsigned mode() const
    {
        struct stat info {};
        EXPECT_EQ(::stat(m_file.c_str(), &info), 0);
        // Drops the file type but keeps the set-id and sticky bits, so a comparison with 0600
        // covers those too.
        return info.st_mode & 07777;
    }

    std::filesystem::path m_folder;
    std::filesystem::path m_file;
};

TEST_F(TokenFileOnDisk, IsTheUsersAloneWhateverTheMaskAndIsReplacedWhole)
{
    // With a mask of 0 the system strips no permission bits, so 0600 has to come from
    // write_token_file itself. The old mask is put back before the first assertion, as a failing
    // ASSERT returns at once and would leave it changed for later tests.
    mode_t old_mask = ::umask(0);
    auto first = write_token_file(m_file, "first-token");
    ::umask(old_mask);
    ASSERT_TRUE(first) << first.error();
    EXPECT_EQ(mode(), 0600u);
    EXPECT_EQ(read_token_file(m_file).value(), std::optional<std::string>("first-token"));

    ASSERT_TRUE(write_token_file(m_file, "second-token"));
    EXPECT_EQ(read_token_file(m_file).value(), std::optional<std::string>("second-token"));
    EXPECT_EQ(mode(), 0600u);
    // Nothing but the file itself is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder), std::filesystem::directory_iterator()), 1);

    ASSERT_TRUE(remove_token_file(m_file));
    EXPECT_FALSE(std::filesystem::exists(m_file));
    // An absent file is a successful read holding no token, unlike a damaged one, which is an
    // error.
    EXPECT_EQ(read_token_file(m_file).value(), std::nullopt);
    EXPECT_TRUE(remove_token_file(m_file)) << "removing an absent token is no error";
}

TEST_F(TokenFileOnDisk, AFileLeftReadableByOthersIsMadePrivateWhenRead)
{
    ASSERT_TRUE(write_token_file(m_file, "token"));
    ::chmod(m_file.c_str(), 0644);
    EXPECT_EQ(read_token_file(m_file).value(), std::optional<std::string>("token"));
    EXPECT_EQ(mode(), 0600u);
}

TEST_F(TokenFileOnDisk, AnInvalidTokenLeavesTheStoredOneInPlace)
{
    ASSERT_TRUE(write_token_file(m_file, "kept"));
    EXPECT_FALSE(write_token_file(m_file, "two\nlines"));
    EXPECT_EQ(read_token_file(m_file).value(), std::optional<std::string>("kept"));
}

TEST_F(TokenFileOnDisk, ALinkIsNotFollowed)
{
    auto target = m_folder / "elsewhere";
    // The target holds a header and a token line, so the refusal comes from the link and not from
    // the text.
    std::ofstream(target) << "quillorn-session-token 1\nfrom-elsewhere\n";
    std::filesystem::create_symlink(target, m_file);
    EXPECT_FALSE(read_token_file(m_file));
}
