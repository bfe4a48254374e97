// tumblekit: the desktop build of the game. A window the size of a phone, or offscreen drawing
// with screenshots when there is no display; see --help.
#include "desktop/Atlas.h"
#include "desktop/DesktopOptions.h"
#include "desktop/DesktopRunner.h"
#include "engine/backend/SdlPlatform.h"
#include "host/HostBridge.h"
#include "host/Settings.h"
#include "host/desktop/DesktopHost.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    host::Settings settings = host::Settings::defaults();
    // Settings are applied from defaults, environment, TUMBLEKIT_SERVER_URL and then arguments, so
    // a later source can replace an earlier value.
    std::vector<std::string> problems = settings.applyEnvironment();
    // The development run script names the server this way.
    if (const char* server = std::getenv("TUMBLEKIT_SERVER_URL"); server && *server) {
        if (std::string why = settings.apply("server-url", server); !why.empty())
            problems.push_back(why);
    }
    std::vector<std::string> argumentProblems = settings.applyArguments(arguments);
    problems.insert(problems.end(), argumentProblems.begin(), argumentProblems.end());

    tk::desktop::DesktopOptions options;
    std::string error = tk::desktop::parseDesktopOptions(arguments, options);
    // The help text lists the screens of this build by name.
    tk::desktop::registerGameScreens();
    // Help comes before the error checks, so it exits with 0 even when a setting or option is
    // wrong.
    if (options.help) {
        std::printf("%s", tk::desktop::desktopUsage().c_str());
        return 0;
    }
    // Setting problems are printed before the option error ends the run, so one start reports both
    // kinds.
    for (const std::string& problem : problems) {
        std::fprintf(stderr, "tumblekit: %s\n", problem.c_str());
    }
    if (!error.empty()) {
        std::fprintf(stderr, "tumblekit: %s\n%s", error.c_str(), tk::desktop::desktopUsage().c_str());
        return 2;
    }
    if (!problems.empty()) {
        return 2;
    }
    // The atlas run returns before any host or runner is set up in this process.
    if (!options.atlasFolder.empty()) {
        std::error_code ignored;
        // If the link cannot be read, the program path is left empty and no exception is thrown.
        tk::desktop::AtlasOptions atlas{options.atlasFolder, options.serverProgram,
                                        std::filesystem::read_symlink("/proc/self/exe", ignored).string()};
        return tk::desktop::runAtlas(atlas);
    }
    host::setSettings(settings);
    std::string dataFolder =
        options.dataFolder.empty() ? tk::desktop::defaultDataFolder() : options.dataFolder;
    // Written back so the runner and the host use the same folder.
    options.dataFolder = dataFolder;
    auto desktopHost = std::make_shared<host::desktop::DesktopHost>(dataFolder);
    host::setHost(desktopHost);

    // The block destroys the runner while the host is still set; only then is the host drained and
    // detached and the platform shut down.
    int code = 0;
    {
        tk::desktop::DesktopRunner runner(options);
        code = runner.run();
    }
    desktopHost->drain();
    host::setHost(nullptr);
    engine::shutDownPlatform();
    return code;
}
