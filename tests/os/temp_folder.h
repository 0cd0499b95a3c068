// A fresh temporary folder for each test, made the current directory for the
// test's duration (some calls take paths relative to it) and removed after.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "px_os_test_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_);
    }

    void TearDown() override {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(folder_);
    }

    // The absolute path of `name` inside the folder, written the Windows way.
    std::string WinPath(const std::string& name) const { return folder_.string() + "\\" + name; }
    std::filesystem::path LocalPath(const std::string& name) const { return folder_ / name; }

    void WriteText(const std::string& name, const std::string& text) const {
        std::ofstream out(LocalPath(name), std::ios::binary);
        out << text;
    }

    std::string ReadText(const std::string& name) const {
        std::ifstream in(LocalPath(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::set<std::string> FolderEntries() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    std::filesystem::path folder_;
    std::filesystem::path previous_;
};
