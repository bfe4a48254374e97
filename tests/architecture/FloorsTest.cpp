// The floors of the house, read from the sources: a file includes headers of its own floor or
// the floors below, never above. Floors, bottom first: engine, host, model, app/kit, services,
// net, the screen base (app/), puzzle, then the screens (play, screens, versus), where play and
// versus reach screens/ only through app/kit/Routes, versus may use play, and screens/ may use
// both. The board (puzzle/) plays no sound itself: its owner hands it a sound sink. Inside the
// engine, engine/backend (the SDL side) plugs into the rest and no other engine folder includes
// it: the engine builds and runs without SDL. The programs (desktop, android, tools, bench, tests)
// stand above every floor; the desktop program reaches SDL only through engine/backend; the
// development server shares no code with the client.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Floor {
    const char* folder;
    int level;
};

// Longest folder first wins: app/kit/ before app/.
const Floor kFloors[] = {{"engine/", 0},   {"host/", 1},    {"model/", 2}, {"app/kit/", 3},
                         {"services/", 4}, {"net/", 5},     {"app/", 6},   {"puzzle/", 7},
                         {"play/", 8},     {"screens/", 8}, {"versus/", 8}};

std::optional<Floor> floorOf(const std::string& path) {
    std::optional<Floor> best;
    for (const Floor& floor : kFloors) {
        std::string folder = floor.folder;
        if (path.rfind(folder, 0) == 0 && (!best || folder.size() > std::string(best->folder).size())) {
            best = floor;
        }
    }
    return best;
}

bool startsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// Why the include runs against the floors, or "" when it does not. `system` marks an include in
// angle brackets.
std::string wrongArrow(const std::string& file, const std::string& header, bool system = false) {
    if (system) {
        if (startsWith(file, "desktop/") && (startsWith(header, "SDL") || startsWith(header, "SDL2/"))) {
            return "the desktop program reaches SDL through engine/backend";
        }
        return "";
    }
    const bool serverFile = startsWith(file, "server/");
    const bool serverHeader = startsWith(header, "server/");
    if (serverFile != serverHeader &&
        (serverFile ? floorOf(header).has_value() : !startsWith(file, "tests/"))) {
        return "the development server and the client share no code";
    }
    auto from = floorOf(file);
    auto to = floorOf(header);
    if (!from || !to) {
        return "";
    }
    if (to->level > from->level) {
        return std::string("a header of a higher floor (") + to->folder + " above " + from->folder + ")";
    }
    if (startsWith(file, "play/") && (startsWith(header, "screens/") || startsWith(header, "versus/"))) {
        return "play/ reaches the other screens through app/kit/Routes";
    }
    if (startsWith(file, "versus/") && startsWith(header, "screens/")) {
        return "versus/ reaches screens/ through app/kit/Routes";
    }
    if (startsWith(file, "engine/") && !startsWith(file, "engine/backend/") &&
        startsWith(header, "engine/backend/")) {
        return "the engine draws and loads through engine/render; only the programs plug in its SDL backend";
    }
    if (startsWith(file, "puzzle/") &&
        (header == "app/kit/AudioEngineWrapper.h" || header == "engine/runtime/Audio.h")) {
        return "the board's sounds go through the sound sink its owner sets";
    }
    return "";
}

std::vector<std::string> wrongArrowsIn(const fs::path& root) {
    static const std::regex include(R"re(^\s*#\s*include\s*(["<])([^">]+)[">])re");
    std::vector<std::string> found;
    for (const char* top : {"engine", "host", "model", "app", "services", "net", "puzzle", "play", "screens",
                            "versus", "server", "desktop"}) {
        if (!fs::exists(root / top)) {
            continue;
        }
        for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
            const std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) {
                continue;
            }
            const std::string file = fs::relative(entry.path(), root).generic_string();
            std::ifstream in(entry.path());
            std::string line;
            int number = 0;
            while (std::getline(in, line)) {
                ++number;
                std::smatch match;
                if (!std::regex_search(line, match, include)) {
                    continue;
                }
                const bool system = match[1] == "<";
                const std::string header = match[2];
                if (!system && header.find('/') == std::string::npos) {
                    continue; // beside the file: its own folder
                }
                if (std::string why = wrongArrow(file, header, system); !why.empty()) {
                    found.push_back(file + ":" + std::to_string(number) + " includes " + header + ": " + why);
                }
            }
        }
    }
    return found;
}

} // namespace

TEST(Floors, TheRulesJudgeArrowsAsTheHouseIsBuilt) {
    struct Case {
        const char* file;
        const char* header;
        bool wrong;
        bool system = false;
    };
    const Case kCases[] = {
        {"engine/scene/Sprite.cpp", "engine/render/ImagePixels.h", false},
        {"engine/scene/Label.cpp", "engine/backend/SdlBackend.h", true},
        {"engine/ui/ScrollView.cpp", "engine/backend/SdlRenderer.h", true},
        {"engine/runtime/Director.h", "engine/backend/SdlWindow.h", true},
        {"engine/testing/Stage.cpp", "engine/backend/SdlInput.h", true},
        {"engine/backend/SdlRenderer.h", "engine/render/Renderer.h", false},
        {"desktop/DesktopRunner.h", "engine/backend/SdlWindow.h", false},
        {"desktop/main.cpp", "SDL.h", true, true},
        {"desktop/DesktopRunner.cpp", "SDL2/SDL_events.h", true, true},
        {"desktop/DesktopRunner.cpp", "chrono", false, true},
        {"engine/backend/SdlInput.cpp", "SDL.h", false, true},
        {"engine/scene/Sprite.cpp", "host/HostBridge.h", true},
        {"host/jni/JniHost.cpp", "app/GameApplication.h", true},
        {"app/kit/Routes.cpp", "app/AndroidLayer.h", true},
        {"app/AndroidLayer.cpp", "app/kit/Routes.h", false},
        {"net/NetworkManager.cpp", "services/GPlusWrapper.h", false},
        {"services/GPlusWrapper.cpp", "net/JsonExt.h", true},
        {"puzzle/PuzzleBoard2.cpp", "app/kit/AudioEngineWrapper.h", true},
        {"puzzle/PuzzleBoardLayer.cpp", "engine/runtime/Audio.h", true},
        {"play/GameScene2.cpp", "app/kit/AudioEngineWrapper.h", false},
        {"play/GameScene2.cpp", "screens/MainScene.h", true},
        {"play/GameScene2.cpp", "versus/VsModel.h", true},
        {"versus/VsStatusScene.cpp", "play/GameScene2.h", false},
        {"versus/VsStatusScene.cpp", "screens/MainScene.h", true},
        {"screens/MainScene.cpp", "versus/VsModel.h", false},
        {"screens/MainScene.cpp", "play/ItemSelectScene.h", false},
        {"server/Game.cpp", "net/JsonConverter.h", true},
        {"net/JsonConverter.cpp", "server/Json.h", true},
        {"tests/fuzz/ServerRequestFuzzer.cpp", "server/Json.h", false},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(!wrongArrow(c.file, c.header, c.system).empty(), c.wrong) << c.file << " -> " << c.header;
    }
}

TEST(Floors, NoIncludeRunsUpTheFloors) {
    std::vector<std::string> wrong = wrongArrowsIn(TK_SOURCE_DIR);
    for (const std::string& arrow : wrong) {
        ADD_FAILURE() << arrow;
    }
    EXPECT_TRUE(wrong.empty());
}
