#pragma once
// The development server for whole plays: a child process on a seeded database in a temporary
// folder, its clock standing still, that the test may stop and start again on the same port and
// database (the server down at the end of a play, and back before the retry).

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

namespace playtest {

class PlayServer {
public:
    // A Monday noon, so a play's week is the same before and after it.
    static constexpr long long kFixedTime = 1767009600;

    // An unseeded server starts on an empty world: only the players a test makes are in it.
    explicit PlayServer(std::vector<std::string> options = {}, bool seeded = true)
        : options_(std::move(options)), seeded_(seeded) {
        folder_ =
            std::filesystem::temp_directory_path() / ("tk-playserver-" + std::to_string(getpid()) + "-" +
                                                      std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        std::filesystem::create_directories(folder_);
        start();
    }
    ~PlayServer() {
        stop();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    PlayServer(const PlayServer&) = delete;
    PlayServer& operator=(const PlayServer&) = delete;

    // Starts the server (on the port it had before, once it had one). True once it listens.
    bool start() {
        if (pid_ > 0) {
            return true;
        }
        std::vector<std::string> arguments = {
            TK_DEV_SERVER_PROGRAM, "serve",          "--port",       port_.empty() ? "0" : port_,
            "--data-dir",          folder_.string(), "--fixed-time", std::to_string(kFixedTime)};
        if (seeded_) {
            arguments.push_back("--seed");
        }
        arguments.insert(arguments.end(), options_.begin(), options_.end());
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        int output[2];
        if (pipe(output) != 0) {
            return false;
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
        lines_ = fdopen(output[0], "r");
        char line[512] = {};
        bool listening = false;
        while (lines_ && !listening && std::fgets(line, sizeof line, lines_)) {
            std::smatch found;
            std::string text = line;
            if (std::regex_search(text, found, std::regex("listening on (http://[^ ]+:([0-9]+)/)"))) {
                baseUrl_ = found[1];
                port_ = found[2];
                listening = true;
            }
        }
        return listening;
    }
    // Stops the server and waits until it has gone; the database stays.
    void stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
            pid_ = 0;
        }
        if (lines_) {
            std::fclose(lines_);
            lines_ = nullptr;
        }
    }

    bool running() const { return pid_ > 0 && !baseUrl_.empty(); }
    const std::string& baseUrl() const { return baseUrl_; }

private:
    std::vector<std::string> options_;
    bool seeded_ = true;
    pid_t pid_ = 0;
    std::FILE* lines_ = nullptr;
    std::filesystem::path folder_;
    std::string baseUrl_;
    std::string port_;
};

} // namespace playtest
