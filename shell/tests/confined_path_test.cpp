#include "confined_path.h"
#include "temporary_folder.h"

using namespace quillorn;

using ConfinedPath = TemporaryFolder;

TEST_F(ConfinedPath, StaysInsideTheDataFolderAndOutOfTheWebViewsParts)
{
    auto root = m_path / "com.quillorn.app";
    std::filesystem::create_directories(root / "web-data");
    std::filesystem::create_directories(m_path / "elsewhere");
    // Links that lead out of the folder, or into the profile, from an innocent name.
    std::filesystem::create_directory_symlink(m_path / "elsewhere", root / "outside");
    std::filesystem::create_directory_symlink(root / "web-data", root / "profile");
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
        "outside/store.json",
        "profile/x.json",
    };
    for (const char* requested : refused)
        EXPECT_FALSE(confine_path(folder, requested)) << requested;
}
