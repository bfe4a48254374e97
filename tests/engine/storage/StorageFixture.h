/*
 * Isolates each storage test by pointing FileUtils at its own folder and dropping both singletons
 * before and after. The helpers use the standard library directly, so a test can plant or inspect
 * files without relying on the code it checks.
 */
#pragma once
// A fresh temporary writable folder per test, with the file and settings singletons reset.

#include "engine/runtime/FileUtils.h"
#include "engine/runtime/UserDefault.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class StorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Process id, suite and test name keep test processes running side by side apart.
        folder_ = std::filesystem::temp_directory_path() / ("tk_storage_" + std::to_string(::getpid()) + "_" +
                                                            info->test_suite_name() + "_" + info->name());
        // A run that ended before TearDown() may have left a folder of the same name.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        engine::UserDefault::destroyInstance();
        engine::FileUtils::destroyInstance();
        engine::FileUtils::getInstance()->setWritablePath(folder_.string());
    }
    void TearDown() override {
        engine::UserDefault::destroyInstance();
        engine::FileUtils::destroyInstance();
        std::filesystem::remove_all(folder_);
    }

    // An empty name gives the folder with a trailing slash.
    std::string path(const std::string& name) const { return (folder_ / name).string(); }
    void write(const std::string& name, const std::string& text) const {
        std::filesystem::create_directories((folder_ / name).parent_path());
        // The temporary stream closes at the end of the statement, so the text is written out
        // before returning.
        std::ofstream(folder_ / name, std::ios::binary) << text;
    }
    std::string read(const std::string& name) const {
        // A missing file reads as "", just like an empty one.
        std::ifstream in(folder_ / name, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::filesystem::path folder_;
};
