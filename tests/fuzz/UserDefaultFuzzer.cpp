// Fuzzes the reading of the user-defaults file: any bytes on disk either load as the store or are
// moved aside, and every typed reading of what loaded is safe.

#include "engine/runtime/FileUtils.h"
#include "engine/runtime/UserDefault.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

const std::string& folder() {
    static const std::string path = [] {
        auto made =
            std::filesystem::temp_directory_path() / ("tk_fuzz_userdefault_" + std::to_string(::getpid()));
        std::filesystem::create_directories(made);
        return made.string() + "/";
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::filesystem::remove_all(folder());
    std::filesystem::create_directories(folder());
    std::ofstream(folder() + engine::UserDefault::kFileName, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    engine::FileUtils::getInstance()->setWritablePath(folder());
    engine::UserDefault::destroyInstance();
    auto* store = engine::UserDefault::getInstance();
    for (const char* key : {"achieves", "uid", "volume", "", "a"}) {
        (void)store->getBoolForKey(key);
        (void)store->getIntegerForKey(key);
        (void)store->getFloatForKey(key);
        (void)store->getDoubleForKey(key);
        (void)store->getStringForKey(key);
    }
    store->setStringForKey("fuzz", "1");
    (void)store->flush();
    engine::UserDefault::destroyInstance();
    return 0;
}
