/*
 * Creates a uniquely named folder under the system's temp directory and makes it the engine's
 * writable path for the lifetime of the object.
 */
#pragma once
// A fresh writable folder for one test, removed with everything in it afterwards.

#include "engine/runtime/FileUtils.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tk-model-XXXXXX").string();
        // mkdtemp replaces the X characters inside pattern's own buffer, so pattern then holds the
        // real name. The trailing slash lets read and write append a bare file name.
        path_ = mkdtemp(pattern.data()) ? pattern + "/" : std::string();
        engine::FileUtils::getInstance()->setWritablePath(path_);
    }
    ~TempFolder() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string read(const std::string& name) const {
        std::ifstream in(path_ + name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(path_ + name, std::ios::binary) << text;
    }

private:
    std::string path_;
};
