// tumblekit-server: the development game server. `serve` (the default) answers the game until
// SIGINT or SIGTERM; `seed` fills the database with the demonstration world.

#include <csignal>
#include <filesystem>
#include <iostream>
#include <thread>

#include "server/GameServer.h"
#include "server/Seed.h"

using namespace tk::server;

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string command = "serve";
    if (!args.empty() && (args[0] == "serve" || args[0] == "seed")) {
        command = args[0];
        args.erase(args.begin());
    }
    for (const auto& arg : args) {
        if (arg == "--help" || arg == "-h" || arg == "help") {
            std::cout << helpText();
            return 0;
        }
    }
    ServerConfig config = defaultConfig();
    std::string error = applyEnvironment(config);
    if (error.empty())
        error = applyArguments(config, args);
    if (!error.empty()) {
        std::cerr << "tumblekit-server: " << error << "\n(see tumblekit-server --help)\n";
        return 2;
    }
    if (!config.dataDir.empty()) {
        std::error_code ignored;
        std::filesystem::create_directories(config.dataDir, ignored);
    }

    // Signals are taken by one waiting thread, so stopping the server runs outside a signal handler.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    std::unique_ptr<GameServer> server;
    try {
        server = std::make_unique<GameServer>(config);
    } catch (const std::exception& failure) {
        std::cerr << "tumblekit-server: " << failure.what() << "\n";
        return 1;
    }
    if (command == "seed") {
        std::string summary = seedWorld(*server);
        std::cout << summary << " in " << config.databasePath << "\n";
        return summary.rfind("error:", 0) == 0 ? 1 : 0;
    }
    if (config.seedIfEmpty) {
        std::string summary = seedWorld(*server);
        if (summary.rfind("error:", 0) != 0)
            std::cout << summary << "\n";
    }
    int port = server->bind();
    if (port <= 0)
        return 1;
    std::cout << "tumblekit-server listening on http://" << config.host << ":" << port << "/ (database "
              << config.databasePath << ")" << std::endl;
    std::thread waiter([&] {
        int received = 0;
        sigwait(&signals, &received);
        server->stop();
    });
    server->serve();
    // serve() may also end on its own (a failed accept loop); wake the waiter so it can finish.
    pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    return 0;
}
