/*
 * Gives each test its own new folder under the system's temporary directory and deletes it,
 * contents included, when the test ends. SetUp stores the folder's path in m_path, and TearDown
 * removes whatever that path holds. The static helpers know nothing of m_path, so a test passes
 * them full paths built from it.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

// A fresh folder per test, removed afterwards.
class TemporaryFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp() where there is none (Windows): a random name, taken only if it is new.
        std::random_device random;
        for (int attempt = 0; attempt < 100 && m_path.empty(); ++attempt) {
            auto candidate = std::filesystem::temp_directory_path() / ("quillorn-test-" + std::to_string(random()));
            // False means the folder already exists, so m_path stays empty and the loop draws
            // another number.
            if (std::filesystem::create_directory(candidate))
                m_path = candidate;
        }
        ASSERT_FALSE(m_path.empty()) << "no temporary folder could be made";
    }
    void TearDown() override { std::filesystem::remove_all(m_path); }

    static std::string read(const std::filesystem::path& file)
    {
        std::ifstream stream(file, std::ios::binary);
        std::ostringstream text;
        text << stream.rdbuf();
        return text.str();
    }
    // Files and folders directly in folder.
    static std::size_t files_in(const std::filesystem::path& folder)
    {
        std::size_t count = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
            ++count;
        return count;
    }
    static void write(const std::filesystem::path& file, std::string_view text)
    {
        // Opening an ofstream creates a missing file but not the folders above it.
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }

    std::filesystem::path m_path;
};
