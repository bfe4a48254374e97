#pragma once
// The development server as a child process of the test: a fresh seeded database in a temporary
// folder, a free port, a clock that stands still until the test moves it.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

extern char** environ;

namespace integration {

class DevServer {
public:
    explicit DevServer(std::vector<std::string> options = {}) {
        folder_ =
            std::filesystem::temp_directory_path() / ("tk-devserver-" + std::to_string(getpid()) + "-" +
                                                      std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        std::filesystem::create_directories(folder_);
        std::vector<std::string> arguments = {TK_DEV_SERVER_PROGRAM, "serve",          "--port", "0",
                                              "--data-dir",          folder_.string(), "--seed"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        int output[2];
        if (pipe(output) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, output[1], 1);
        posix_spawn_file_actions_addclose(&actions, output[0]);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = 0;
        }
        posix_spawn_file_actions_destroy(&actions);
        close(output[1]);
        // A line says where it listens; reading up to it waits exactly until it does.
        lines_ = fdopen(output[0], "r");
        char line[512] = {};
        while (lines_ && baseUrl_.empty() && std::fgets(line, sizeof line, lines_)) {
            std::smatch found;
            std::string text = line;
            if (std::regex_search(text, found, std::regex("listening on (http://[^ ]+/)"))) {
                baseUrl_ = found[1];
            }
        }
    }
    ~DevServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
        // Kept open while the server runs: a write to a closed pipe would end it.
        if (lines_) {
            std::fclose(lines_);
        }
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    bool running() const { return !baseUrl_.empty(); }
    const std::string& baseUrl() const { return baseUrl_; }

private:
    pid_t pid_ = 0;
    std::FILE* lines_ = nullptr;
    std::filesystem::path folder_;
    std::string baseUrl_;
};

} // namespace integration
