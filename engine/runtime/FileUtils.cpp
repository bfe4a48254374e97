/*
 * Finds and reads assets, and writes the game's own files. Reads turn a name into a full path
 * through fullPathForFilename() and load it in one go; writes resolve against the writable folder
 * and end in writeBytes(). The search paths, language and writable folder are shared settings
 * under mutex_, which is held just long enough to copy or change them, not during disk work.
 * Folders are stored with a trailing slash, so paths are built by plain joining.
 */
#include "engine/runtime/FileUtils.h"

#include "engine/base/Log.h"
#include "engine/formats/BitmapFontFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {

// Guards creating and dropping the instance; the settings inside it have their own mutex_.
std::mutex instanceMutex;
std::unique_ptr<FileUtils> instance;

// An empty name stays empty, since adding a slash would turn it into the root folder.
std::string withSlash(std::string directory) {
    if (!directory.empty() && directory.back() != '/') {
        directory.push_back('/');
    }
    return directory;
}

std::string workingDirectory() {
    char buffer[4096];
    if (getcwd(buffer, sizeof buffer)) {
        return withSlash(buffer);
    }
    // getcwd() fails when the path does not fit the buffer or the folder is gone; paths then stay
    // relative.
    return "./";
}

// Only prefixes the working directory; "." and ".." parts are kept as they are. An empty path
// gives the working directory itself.
std::string absolute(const std::string& path) {
    if (!path.empty() && path.front() == '/') {
        return path;
    }
    return workingDirectory() + path;
}

bool isRegularFile(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Keeps the slash so a name can be appended: "fonts/a.fnt" gives "fonts/", and "a.fnt" gives "".
std::string directoryOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

template <typename Buffer> bool readWhole(const std::string& path, Buffer& out) {
    out.clear();
    if (path.empty()) {
        return false;
    }
    int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    struct stat info {};
    // Checks the opened descriptor rather than the path, so type and size belong to the very file
    // being read.
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(descriptor);
        return false;
    }
    out.resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < out.size()) {
        ssize_t got = ::read(descriptor, reinterpret_cast<char*>(out.data()) + done, out.size() - done);
        // A signal interrupted the call before any byte arrived; the same read is tried again.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    ::close(descriptor);
    // The file may have become shorter since fstat(); this cuts off the unfilled tail.
    out.resize(done);
    return true;
}

} // namespace

FileUtils* FileUtils::getInstance() {
    std::lock_guard lock(instanceMutex);
    if (!instance) {
        // The constructor is private, so std::make_unique could not call it.
        instance.reset(new FileUtils());
    }
    return instance.get();
}

void FileUtils::destroyInstance() {
    std::lock_guard lock(instanceMutex);
    instance.reset();
}

// The working directory is taken once, here; a later change of directory does not move the
// default.
FileUtils::FileUtils() : writablePath_(workingDirectory() + "data/") {}

void FileUtils::addSearchPath(const std::string& directory, bool front) {
    std::string path = withSlash(absolute(directory));
    std::lock_guard lock(mutex_);
    // A folder appears once; adding it again moves it (to the front when asked).
    auto existing = std::find(searchPaths_.begin(), searchPaths_.end(), path);
    if (existing != searchPaths_.end()) {
        // Without front a known folder keeps its place: with [a/, b/], adding a/ again changes
        // nothing, while adding b/ with front gives [b/, a/]. Folders are compared as text, so
        // "x/../a/" counts as another one.
        if (!front) {
            return;
        }
        searchPaths_.erase(existing);
    }
    if (front) {
        searchPaths_.insert(searchPaths_.begin(), path);
    } else {
        searchPaths_.push_back(path);
    }
}

void FileUtils::setSearchPaths(const std::vector<std::string>& directories) {
    std::vector<std::string> paths;
    for (const std::string& directory : directories) {
        paths.push_back(withSlash(absolute(directory)));
    }
    std::lock_guard lock(mutex_);
    searchPaths_ = std::move(paths);
}

std::vector<std::string> FileUtils::getSearchPaths() const {
    std::lock_guard lock(mutex_);
    return searchPaths_;
}

void FileUtils::setLanguageFolder(const std::string& language) {
    std::lock_guard lock(mutex_);
    languageFolder_ = language;
}

std::string FileUtils::getLanguageFolder() const {
    std::lock_guard lock(mutex_);
    return languageFolder_;
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) {
        return {};
    }
    if (name.front() == '/') {
        return isRegularFile(name) ? name : std::string();
    }
    std::vector<std::string> roots;
    std::string language;
    {
        // Copies the settings so that the file checks below run without the lock.
        std::lock_guard lock(mutex_);
        roots = searchPaths_;
        language = languageFolder_;
    }
    if (roots.empty()) {
        roots.push_back(workingDirectory());
    }
    // The order of folders outranks the language. With a/ and b/, language ja and x.png, the tries
    // are a/ja/x.png, a/x.png, b/ja/x.png, b/x.png, so a plain file in a/ hides a localized one in
    // b/.
    for (const std::string& root : roots) {
        if (!language.empty()) {
            std::string localized = root + language + "/" + name;
            if (isRegularFile(localized)) {
                return localized;
            }
        }
        std::string plain = root + name;
        if (isRegularFile(plain)) {
            return plain;
        }
    }
    return {};
}

std::string FileUtils::fullPathBeside(const std::string& ownerName, const std::string& name) const {
    if (!formats::isContainedRelativePath(name)) {
        return {};
    }
    std::string owner = directoryOf(ownerName);
    if (!owner.empty() && owner.front() == '/') {
        // The owner was named by full path: stay in its folder only.
        std::string beside = owner + name;
        return isRegularFile(beside) ? beside : std::string();
    }
    // For owner "fonts/menu.fnt" and name "page.png", "fonts/page.png" is looked up in every
    // search path before plain "page.png". With no owner folder the first lookup was already the
    // plain one, so it is not repeated.
    std::string found = fullPathForFilename(owner + name);
    return found.empty() && !owner.empty() ? fullPathForFilename(name) : found;
}

bool FileUtils::isFileExist(const std::string& name) const {
    return !fullPathForFilename(name).empty();
}

// A relative path is taken from the working directory here, not from the search paths or the
// writable folder.
bool FileUtils::isDirectoryExist(const std::string& path) const {
    struct stat info {};
    return ::stat(absolute(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string FileUtils::getStringFromFile(const std::string& name) const {
    std::string text;
    // A name that is not found gives an empty path, which readWhole() refuses; the caller cannot
    // tell a missing file from an empty one.
    readWhole(fullPathForFilename(name), text);
    return text;
}

std::vector<std::uint8_t> FileUtils::getDataFromFile(const std::string& name) const {
    std::vector<std::uint8_t> data;
    readWhole(fullPathForFilename(name), data);
    return data;
}

std::string FileUtils::getWritablePath() const {
    std::lock_guard lock(mutex_);
    return writablePath_;
}

void FileUtils::setWritablePath(const std::string& directory) {
    std::string path = withSlash(absolute(directory));
    std::lock_guard lock(mutex_);
    writablePath_ = path;
}

// Takes mutex_ through getWritablePath(), so it must not be called with that lock held: std::mutex
// is not recursive.
std::string FileUtils::writablePathFor(const std::string& path) const {
    if (!path.empty() && path.front() == '/') {
        return path;
    }
    return getWritablePath() + path;
}

bool FileUtils::createDirectory(const std::string& path) {
    std::string full = withSlash(writablePathFor(path));
    // For "/g/data/save/" the parts are "/g", "/g/data" and "/g/data/save". The search starts at 1
    // to skip the leading slash, and the trailing slash brings in the last folder.
    for (std::size_t slash = full.find('/', 1); slash != std::string::npos;
         slash = full.find('/', slash + 1)) {
        std::string part = full.substr(0, slash);
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
            logf("FileUtils", "cannot create folder %s: %s", part.c_str(), std::strerror(errno));
            return false;
        }
    }
    // EEXIST also comes up when a plain file has that name, so the result is checked once more.
    return isDirectoryExist(full);
}

bool FileUtils::writeStringToFile(const std::string& text, const std::string& path) {
    return writeBytes(text.data(), text.size(), path);
}

bool FileUtils::writeDataToFile(const std::vector<std::uint8_t>& data, const std::string& path) {
    return writeBytes(reinterpret_cast<const char*>(data.data()), data.size(), path);
}

// Zero bytes are valid: the loop is skipped and an empty file replaces the target.
bool FileUtils::writeBytes(const char* bytes, std::size_t size, const std::string& path) {
    static std::atomic<unsigned> writeCounter{0};
    std::string target = writablePathFor(path);
    std::string folder = directoryOf(target);
    if (!folder.empty() && !isDirectoryExist(folder) && !createDirectory(folder)) {
        return false;
    }
    // One temporary name per write, so concurrent writers of one file never share a temporary.
    std::string temporary =
        target + formatText(".tmp%d-%u", static_cast<int>(::getpid()), writeCounter.fetch_add(1));
    int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0) {
        logf("FileUtils", "cannot write %s: %s", target.c_str(), std::strerror(errno));
        return false;
    }
    std::size_t done = 0;
    int failure = 0;
    while (done < size) {
        ssize_t wrote = ::write(descriptor, bytes + done, size - done);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            // A write of zero bytes sets no errno, so a full disk is reported in its place.
            failure = wrote < 0 ? errno : ENOSPC;
            break;
        }
        done += static_cast<std::size_t>(wrote);
    }
    // The data must reach the disk before the rename; otherwise a crash could leave the new name
    // on incomplete contents.
    if (failure == 0 && ::fsync(descriptor) != 0) {
        failure = errno;
    }
    // The descriptor is closed even after a failure, but the first error is the one kept for the
    // log.
    if (::close(descriptor) != 0 && failure == 0) {
        failure = errno;
    }
    if (failure == 0 && ::rename(temporary.c_str(), target.c_str()) == 0) {
        return true;
    }
    // No failure so far means that rename() itself failed, and errno still holds its reason.
    if (failure == 0) {
        failure = errno;
    }
    logf("FileUtils", "cannot write %s: %s", target.c_str(), std::strerror(failure));
    ::unlink(temporary.c_str());
    return false;
}

bool FileUtils::removeFile(const std::string& path) {
    return ::unlink(writablePathFor(path).c_str()) == 0;
}

// An existing target is replaced, as POSIX rename() does. Missing folders are not created here.
bool FileUtils::renameFile(const std::string& from, const std::string& to) {
    return ::rename(writablePathFor(from).c_str(), writablePathFor(to).c_str()) == 0;
}

} // namespace engine
