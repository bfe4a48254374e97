#pragma once
// Where files live. Assets are found through an ordered list of search paths (hand-written
// assets, generated art, ...); inside each, the language folder is tried before the folder
// itself. The writable folder holds everything the game writes; every write goes to a temporary
// file that is then renamed over the old one, so a crash mid-write never leaves half a file.
// Safe to use from any thread (texture loads read files on a worker).

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class FileUtils {
public:
    static FileUtils* getInstance();
    // Forgets every setting (tests); the next getInstance() starts fresh.
    static void destroyInstance();

    // Folders are kept with a trailing '/'. A relative folder is taken from the working directory.
    void addSearchPath(const std::string& directory, bool front = false);
    void setSearchPaths(const std::vector<std::string>& directories);
    std::vector<std::string> getSearchPaths() const;
    // Language folder ("ja", "en", ...) tried first inside every search path; "" for none.
    void setLanguageFolder(const std::string& language);
    std::string getLanguageFolder() const;

    // Full path of an asset or "" when no search path holds it. An absolute path names itself.
    std::string fullPathForFilename(const std::string& name) const;
    // A file named inside another file (a font's page, a sheet's texture), resolved beside that
    // file's name and then through the search paths. "" when the name is absolute or climbs out
    // with "..", so a data file can never point outside the asset folders.
    std::string fullPathBeside(const std::string& ownerName, const std::string& name) const;
    bool isFileExist(const std::string& name) const;
    bool isDirectoryExist(const std::string& path) const;

    // The contents of an asset or any path; empty when it cannot be read.
    std::string getStringFromFile(const std::string& name) const;
    std::vector<std::uint8_t> getDataFromFile(const std::string& name) const;

    // The writable folder, with a trailing '/'. Defaults to "data/" under the working directory
    // until the program sets it; created when first written to.
    std::string getWritablePath() const;
    void setWritablePath(const std::string& directory);

    // Atomic writes: a temporary file beside the target, flushed to disk, then renamed over it. A
    // relative path is taken inside the writable folder; missing folders are created. False (and
    // the old file untouched) when any step fails.
    bool writeStringToFile(const std::string& text, const std::string& path);
    bool writeDataToFile(const std::vector<std::uint8_t>& data, const std::string& path);
    bool removeFile(const std::string& path);
    // Creates the folder and its missing parents.
    bool createDirectory(const std::string& path);
    bool renameFile(const std::string& from, const std::string& to);

    // A relative path as the write functions take it: inside the writable folder.
    std::string writablePathFor(const std::string& path) const;

private:
    FileUtils();
    bool writeBytes(const char* bytes, std::size_t size, const std::string& path);

    mutable std::mutex mutex_;
    std::vector<std::string> searchPaths_;
    std::string languageFolder_;
    std::string writablePath_;
};

} // namespace engine
