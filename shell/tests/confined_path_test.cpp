#include "confined_path.h"
#include "temporary_folder.h"

using namespace quillorn;

using ConfinedPath = TemporaryFolder;

TEST_F(ConfinedPath, StaysInsideTheDataFolderAndOutOfTheWebViewsParts)
{
    auto root = m_path / "com.quillorn.app";
    std::filesystem::create_directories(root / "web-data");
    const ConfinedFolder folder { root, { root / "web-data", root / "web-cache" } };

    const std::pair<const char*, const char*> allowed[] = {
        { "store.json", "store.json" },
        { "settings/a.json", "settings/a.json" },
        { "./x/../b.json", "b.json" },
        { "web-data-notes.json", "web-data-notes.json" },
    };
    for (auto [requested, file] : allowed) {
        auto confined = confine_path(folder, requested);
        ASSERT_TRUE(confined) << requested << ": " << confined.error();
        EXPECT_EQ(confined->lexically_normal(), (root / file).lexically_normal()) << requested;
    }

    const std::string absolute_inside = (root / "store.json").string();
    const char* refused[] = {
        "",
        "/etc/passwd",
        absolute_inside.c_str(),
        "..",
        "../store.json",
        "a/../../store.json",
        ".",
        "a/..",
        "web-data",
        "web-data/localstorage/x.sqlite3",
        "./web-cache/CacheStorage/salt",
        "x/../web-data/y",
    };
    for (const char* requested : refused)
        EXPECT_FALSE(confine_path(folder, requested)) << requested;
}

TEST_F(ConfinedPath, LinksLeadNeitherOutNorIntoTheProfile)
{
    auto root = m_path / "com.quillorn.app";
    std::filesystem::create_directories(root / "web-data");
    std::filesystem::create_directories(m_path / "elsewhere");
    // Links that lead out of the folder, or into the profile, from an innocent name.
    std::error_code error;
    std::filesystem::create_directory_symlink(m_path / "elsewhere", root / "outside", error);
    if (error)
        GTEST_SKIP() << "no symbolic links can be made here: " << error.message();
    std::filesystem::create_directory_symlink(root / "web-data", root / "profile");
    const ConfinedFolder folder { root, { root / "web-data", root / "web-cache" } };

    EXPECT_TRUE(confine_path(folder, "store.json"));
    EXPECT_FALSE(confine_path(folder, "outside/store.json"));
    EXPECT_FALSE(confine_path(folder, "profile/x.json"));
}

// What Windows makes of a name is refused on every platform: a store path must mean the
// same file on each, and never another file, a device or a stream.
TEST_F(ConfinedPath, RefusesTheFormsWindowsReadsOtherwise)
{
    auto root = m_path / "com.quillorn.app";
    std::filesystem::create_directories(root);
    const ConfinedFolder folder { root, { root / "web-data", root / "session-token" } };

    const std::pair<const char*, const char*> allowed[] = {
        { "store.json", "store.json" },
        // Both slashes separate folders.
        { "settings\\a.json", "settings/a.json" },
        { "settings\\x\\..\\b.json", "settings/b.json" },
        // Names that only look like the refused ones.
        { "console.json", "console.json" },
        { "com10.json", "com10.json" },
        { "lpt0", "lpt0" },
        { "nullable.json", "nullable.json" },
        { "a.b.json", "a.b.json" },
        { ".hidden", ".hidden" },
        { "caf\xc3\xa9.json", "caf\xc3\xa9.json" },
    };
    for (auto [requested, file] : allowed) {
        auto confined = confine_path(folder, requested);
        ASSERT_TRUE(confined) << requested << ": " << confined.error();
        auto expected = std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(file))).make_preferred();
        EXPECT_EQ(confined->lexically_normal(), (root / expected).lexically_normal()) << requested;
    }

    const char* refused[] = {
        // Drives and drive-relative paths.
        "C:\\Windows\\win.ini",
        "C:/Windows/win.ini",
        "c:store.json",
        "C:",
        // UNC paths and the device and long-path prefixes.
        "\\\\server\\share\\store.json",
        "//server/share/store.json",
        "\\\\?\\C:\\store.json",
        "\\\\.\\PhysicalDrive0",
        "\\\\?\\UNC\\server\\share",
        "\\store.json",
        // Climbing with the other slash.
        "..\\store.json",
        "a\\..\\..\\store.json",
        // Alternate data streams.
        "store.json:hidden",
        "store.json::$DATA",
        "settings:stream/a.json",
        // Devices, in any letter case and with any extension.
        "CON",
        "con",
        "nul.txt",
        "NUL.tar.gz",
        "Prn.json",
        "aux",
        "COM1",
        "com9.json",
        "LPT1",
        "lpt9.log",
        "COM\xc2\xb9",
        "conin$",
        "CONOUT$.txt",
        "settings/nul",
        "nul /x.json",
        "nul .json",
        // Trailing dots and spaces, which Windows drops.
        "store.json.",
        "store.json ",
        "store.json. .",
        "web-data./x.json",
        "web-data /x.json",
        "...",
        // Characters names cannot hold.
        "a<b.json",
        "a>b.json",
        "a\"b.json",
        "a|b.json",
        "a?b.json",
        "a*.json",
        "a\tb.json",
        // The off-limits parts in another letter case.
        "WEB-DATA/x.json",
        "Web-Data\\Local Storage\\x.sqlite3",
        "SESSION-TOKEN",
    };
    for (const char* requested : refused)
        EXPECT_FALSE(confine_path(folder, requested)) << requested;
}
