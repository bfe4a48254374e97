// Fuzzes the reading of the picture cache's index ("urls.txt"): any bytes on disk give entries
// whose keys and values hold no line break, and setting an entry rewrites a file that reads back.

#include "engine/runtime/FileUtils.h"
#include "model/TextWriterUtil.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

const std::string& folder() {
    static const std::string path = [] {
        auto made = std::filesystem::temp_directory_path() / ("tk_fuzz_urls_" + std::to_string(::getpid()));
        std::filesystem::create_directories(made);
        return made.string() + "/";
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::ofstream(folder() + "urls.txt", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    engine::FileUtils::getInstance()->setWritablePath(folder());
    auto index = TextWriterUtil::create("urls.txt");
    if (!index) {
        std::abort();
    }
    auto entries = index->getAllStrings();
    for (const auto& [key, value] : entries) {
        if (key.find('\n') != std::string::npos || value.find('\n') != std::string::npos) {
            std::abort();
        }
        (void)index->getStringForKey(key);
    }
    if (index->setString("fuzzkey", "http://img/fuzz") &&
        index->getStringForKey("fuzzkey") != "http://img/fuzz") {
        std::abort();
    }
    return 0;
}
