/*
 * Builds a sheet of pictures of every listed screen, in two orientations and four languages, and
 * looks for text that does not fit. One half inspects a live scene: it walks the node tree,
 * carrying the visible region down, and collects sentences about labels. The other half runs the
 * program as a child process once or twice per picture, each time against a newly started server
 * with its own data folder, and gathers the text problems it prints. The results pile up in one
 * list, in the order the loops produce them, and the HTML page at the end relies on that order to
 * group them by screen.
 */
#include "desktop/Atlas.h"

#include "app/kit/ScreenTable.h"
#include "engine/formats/BitmapFontFile.h"
#include "engine/scene/BitmapFont.h"
#include "engine/scene/Label.h"
#include "engine/scene/LabelLineBreaker.h"
#include "engine/ui/ScrollView.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

// POSIX leaves this declaration to the program; it hands our own environment on to the spawned
// server.
extern char** environ;

namespace tk::desktop {

namespace {

namespace fs = std::filesystem;

// The code goes into file names and captions, the locale into the LANG variable of the program
// being pictured.
struct Language {
    const char* code;
    const char* locale;
};
constexpr Language kLanguages[] = {
    {"en", "en_US.UTF-8"}, {"ja", "ja_JP.UTF-8"}, {"ko", "ko_KR.UTF-8"}, {"zh", "zh_CN.UTF-8"}};
struct Orientation {
    const char* name;
    int width;
    int height;
};
constexpr Orientation kOrientations[] = {{"portrait", 640, 960}, {"landscape", 960, 640}};

// The text as a quoted line of at most 40 bytes (never cut inside a character).
std::string shortText(const std::string& text) {
    std::string shown;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t length = 1;
        engine::decodeUtf8At(text, at, length);
        // The limit counts neither the dots nor the quotes. With 39 bytes taken, a 3-byte
        // character would make 42, so it is dropped whole and the dots follow.
        if (shown.size() + length > 40) {
            shown += "...";
            break;
        }
        std::string piece = text.substr(at, length);
        // A line break becomes a space so that the message built around this text stays on one
        // line.
        shown += piece == "\n" ? " " : piece;
        at += length;
    }
    return "\"" + shown + "\"";
}

// Inside single quotes the shell expands nothing, so only the single quote itself needs care: the
// string is closed, an escaped quote added and the string opened again. The text it's becomes
// 'it'\''s'.
std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// Goes character by character, so the ampersands it writes are not escaped a second time. The
// single quote passes unchanged, so a result used as an attribute value must stand in double
// quotes, as it does in the sheet.
std::string htmlEscaped(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '&':
            escaped += "&amp;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// The part of `a` inside `b`; empty (zero size) when they do not meet.
engine::Rect overlap(const engine::Rect& a, const engine::Rect& b) {
    float left = std::max(a.getMinX(), b.getMinX()), right = std::min(a.getMaxX(), b.getMaxX());
    float bottom = std::max(a.getMinY(), b.getMinY()), top = std::min(a.getMaxY(), b.getMaxY());
    // Rectangles that only share an edge count as not meeting: spans 0 to 10 and 10 to 20 give
    // left 10 and right 10, hence size zero.
    if (right <= left || top <= bottom) {
        return {left, bottom, 0, 0};
    }
    return {left, bottom, right - left, top - bottom};
}

// `clip` is what the clipping scroll views around the label let through (the whole plane when none).
void checkLabel(const engine::Label& label, const engine::Size& window, const engine::Rect& clip,
                std::vector<std::string>& problems) {
    if (label.getString().empty()) {
        return;
    }
    const std::string name = shortText(label.getString());
    const engine::Size& box = label.getDimensions();
    // Rounding in the layout must not raise a report: in a box 200 wide, 201 still passes, while
    // 203.2 is reported as 204.
    constexpr float kSlack = 1;
    float widest = 0;
    for (const engine::Label::Line& line : label.getLines()) {
        widest = std::max(widest, line.width);
    }
    // A box dimension of zero sets no limit in that direction, so the check is passed over, here
    // and for the height below.
    if (box.width > 0 && widest > box.width + kSlack) {
        problems.push_back(name + " is " + std::to_string(int(std::ceil(widest))) + " wide in a box " +
                           std::to_string(int(box.width)) + " wide");
    }
    // The height needed is the line height times the line count: three lines of 30 need 90 and are
    // reported in a box 60 high.
    const float high = label.getLineHeight() * float(label.getStringNumLines());
    if (box.height > 0 && high > box.height + kSlack) {
        problems.push_back(name + " needs " + std::to_string(label.getStringNumLines()) + " lines (" +
                           std::to_string(int(std::ceil(high))) + " high) in a box " +
                           std::to_string(int(box.height)) + " high");
    }
    // The drawn part of the text on the screen: a row scrolled out of its list's view is not drawn,
    // and the view cuts a row half scrolled out; only what is drawn can run off the screen.
    const engine::Size& size = label.getContentSize();
    // Two opposite corners are enough for a moved or scaled label. A negative scale can swap them,
    // so the minimum and the absolute difference below rebuild a rectangle with a non-negative
    // size.
    engine::Vec2 corners[] = {label.convertToWorldSpace({0, 0}),
                              label.convertToWorldSpace({size.width, size.height})};
    engine::Rect drawn =
        overlap({std::min(corners[0].x, corners[1].x), std::min(corners[0].y, corners[1].y),
                 std::fabs(corners[1].x - corners[0].x), std::fabs(corners[1].y - corners[0].y)},
                clip);
    float left = drawn.getMinX(), right = drawn.getMaxX();
    float bottom = drawn.getMinY(), top = drawn.getMaxY();
    // Text completely outside the window is not a problem, only text the edge cuts. In a window
    // 640 wide, a label from 600 to 660 is reported and one from 700 to 800 is not.
    bool partlyOn = drawn.size.width > 0 && drawn.size.height > 0 && right > 0 && left < window.width &&
                    top > 0 && bottom < window.height;
    bool wholly = left >= -kSlack && right <= window.width + kSlack && bottom >= -kSlack &&
                  top <= window.height + kSlack;
    if (partlyOn && !wholly) {
        problems.push_back(name + " runs off the screen");
    }
    if (label.isBitmapFont()) {
        if (auto font = engine::BitmapFont::load(label.getBMFontFilePath())) {
            // A set, so a character that occurs several times in the label is reported once.
            std::set<std::string> missing;
            const std::string& text = label.getString();
            for (std::size_t at = 0; at < text.size();) {
                std::size_t length = 1;
                char32_t code = engine::decodeUtf8At(text, at, length);
                // A line break is never drawn, so it needs no glyph.
                if (code != U'\n' && !font->file().glyph(std::uint32_t(code))) {
                    missing.insert(text.substr(at, length));
                }
                // Moves on at least one byte, so the loop ends even if a decode yields length
                // zero.
                at += std::max<std::size_t>(length, 1);
            }
            for (const std::string& character : missing) {
                problems.push_back(name + ": " + label.getBMFontFilePath() + " has no glyph for \"" +
                                   character + "\" (a placeholder is drawn)");
            }
        }
    }
}

// The clip is passed by value: a scroll view narrows it for its own descendants, and its siblings
// still get the parent's.
void walk(engine::Node* node, const engine::Size& window, engine::Rect clip,
          std::vector<std::string>& problems) {
    // A hidden node hides everything below it, so the whole subtree is left out.
    if (!node || !node->isVisible()) {
        return;
    }
    if (auto* label = dynamic_cast<engine::Label*>(node)) {
        checkLabel(*label, window, clip, problems);
    }
    if (auto* view = dynamic_cast<engine::ScrollView*>(node); view && view->isClippingToBounds()) {
        // Intersecting rather than replacing keeps nested views right: an inner view shows nothing
        // that the outer one cuts off.
        clip = overlap(clip, view->getViewRect());
    }
    for (const auto& child : node->getChildren()) {
        walk(child.get(), window, clip, problems);
    }
}

// The development server on a fresh seed world in `folder`; its address, or "" when it did not start.
std::string startServer(const std::string& program, const fs::path& folder, pid_t& pid, FILE*& lines) {
    // Port 0 lets the system pick a free port, which is why the address has to be read from the
    // server's output. The time and the random seed are the same for every start.
    std::vector<std::string> arguments = {program,      "serve",         "--port", "0",
                                          "--data-dir", folder.string(), "--seed", "--fixed-time",
                                          "1767225600", "--random-seed", "7"};
    // These pointers lead into the strings of `arguments`, which must neither change nor go away
    // before the spawn.
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    int output[2];
    if (pipe(output) != 0) {
        return "";
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The server's standard output becomes the write end of the pipe, and the child does not keep
    // the read end.
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        // Zero means there is no process; stopServer relies on it to decide whether to signal and
        // wait.
        pid = 0;
    }
    posix_spawn_file_actions_destroy(&actions);
    // While this process held the write end too, the reading below would never see the end of the
    // output of a server that exits early.
    close(output[1]);
    lines = fdopen(output[0], "r");
    char line[512] = {};
    std::smatch found;
    // Waits until the address line arrives or the output ends. The stream stays open on return,
    // and the caller closes it together with stopping the process.
    while (pid && lines && std::fgets(line, sizeof line, lines)) {
        std::string text = line;
        if (std::regex_search(text, found, std::regex("listening on (http://[^ ]+/)"))) {
            return found[1];
        }
    }
    return "";
}

// The first five fields are filled by position in runAtlas, so their order matters. `failure`
// means something only when `taken` is false, while `problems` can be filled in either case.
struct Shot {
    std::string screen;
    std::string summary;
    std::string orientation;
    std::string language;
    std::string file;
    bool taken = false;
    std::string failure{};
    std::vector<std::string> problems{};
};

} // namespace

std::vector<std::string> textProblems(engine::Node* scene, const engine::Size& window) {
    std::vector<std::string> problems;
    constexpr float kFar = 1e9f;
    // Starts with a rectangle from -1e9 to 1e9 both ways, so the first real clip is taken over
    // unchanged.
    walk(scene, window, engine::Rect(-kFar, -kFar, 2 * kFar, 2 * kFar), problems);
    return problems;
}

// Returns 1 when the folder cannot be made, the first server does not start or the sheet cannot be
// written. Pictures that fail are counted and shown in the sheet but leave the result at 0.
int runAtlas(const AtlasOptions& options) {
    std::error_code error;
    fs::create_directories(options.folder, error);
    if (error) {
        std::fprintf(stderr, "tumblekit: --atlas: cannot make %s: %s\n", options.folder.c_str(),
                     error.message().c_str());
        return 1;
    }
    std::string serverProgram = options.serverProgram;
    if (serverProgram.empty()) {
        // Goes up from the program's file to its folder and to the folder above: build/desktop/app
        // leads to build/server/tumblekit-server.
        serverProgram =
            (fs::path(options.program).parent_path().parent_path() / "server" / "tumblekit-server").string();
    }
    // The process id keeps simultaneous runs apart; leftovers under the same name are cleared
    // first.
    const fs::path work = fs::temp_directory_path() / ("tumblekit-atlas-" + std::to_string(::getpid()));
    fs::remove_all(work, error);
    fs::create_directories(work / "server", error);
    // Each picture is taken against a fresh seed world: a screen that plays or buys first (the
    // result screens, the play) would otherwise find the player out of milk after a few pictures.
    pid_t server = 0;
    FILE* serverLines = nullptr;
    int worlds = 0;
    fs::path world;
    // Can be called at any time and repeatedly, since the process and the stream are reset once
    // dealt with. The wait comes before the folder is removed, so the server has ended by the time
    // its files go.
    auto stopServer = [&] {
        if (server) {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
            server = 0;
        }
        if (serverLines) {
            std::fclose(serverLines);
            serverLines = nullptr;
        }
        if (!world.empty()) {
            std::error_code ignored;
            fs::remove_all(world, ignored);
        }
    };
    auto freshServer = [&]() -> std::string {
        stopServer();
        world = work / ("world-" + std::to_string(++worlds));
        std::error_code ignored;
        fs::create_directories(world, ignored);
        std::string address = startServer(serverProgram, world, server, serverLines);
        if (address.empty()) {
            std::fprintf(stderr, "tumblekit: --atlas: the development server %s did not start\n",
                         serverProgram.c_str());
            stopServer();
        }
        return address;
    };
    // A trial start, so that a wrong server path ends the run here instead of failing every
    // picture. The loop replaces this server before taking the first one.
    if (freshServer().empty()) {
        fs::remove_all(work, error);
        return 1;
    }

    std::vector<Shot> shots;
    int runs = 0;
    for (const ScreenTable::Entry& entry : ScreenTable::entries()) {
        for (const Orientation& orientation : kOrientations) {
            for (const Language& language : kLanguages) {
                Shot shot{entry.name, entry.summary, orientation.name, language.code,
                          entry.name + "-" + orientation.name + "-" + language.code + ".png"};
                const fs::path picture = fs::path(options.folder) / shot.file;
                // An old picture left from an earlier run would otherwise pass the existence test
                // below.
                fs::remove(picture, error);
                // Signed in as the seed world's first player; a screen that signs in by itself refuses
                // that and is taken without.
                for (const char* identity : {"aiko", ""}) {
                    const std::string address = freshServer();
                    if (address.empty()) {
                        shot.failure = "the development server did not start";
                        break;
                    }
                    // LC_ALL and LC_MESSAGES take precedence over LANG, so they are emptied to let
                    // the chosen language through. Each run gets its own data folder and inherits
                    // nothing from the one before. Error output joins the pipe, so it can serve as
                    // the failure text.
                    std::string command =
                        "LANG=" + std::string(language.locale) +
                        " LC_ALL= LC_MESSAGES= " + shellQuoted(options.program) + " --data-dir " +
                        shellQuoted((work / ("data-" + std::to_string(++runs))).string()) +
                        " --server-url=" + shellQuoted(address) + " --screen " + shellQuoted(entry.name) +
                        (*identity ? std::string(" --as ") + identity : std::string()) + " --size " +
                        std::to_string(orientation.width) + "x" + std::to_string(orientation.height) +
                        " --seed 5 --after 4 --text-report" + " --screenshot " +
                        shellQuoted(picture.string()) + " 2>&1";
                    FILE* pipe = popen(command.c_str(), "r");
                    if (!pipe) {
                        shot.failure = "cannot run the program";
                        break;
                    }
                    std::string output;
                    char buffer[1024];
                    // The second attempt must not add to the problems found by the first.
                    shot.problems.clear();
                    while (std::fgets(buffer, sizeof buffer, pipe)) {
                        std::string line = buffer;
                        output += line;
                        const std::string tag = "tumblekit: text: ";
                        if (line.rfind(tag, 0) == 0) {
                            while (!line.empty() && line.back() == '\n') {
                                line.pop_back();
                            }
                            shot.problems.push_back(line.substr(tag.size()));
                        }
                    }
                    int status = pclose(pipe);
                    // Success takes a normal exit, status 0 and a picture on disk; a crash or a
                    // silent miss leads to the next identity.
                    shot.taken = WIFEXITED(status) && WEXITSTATUS(status) == 0 && fs::exists(picture);
                    if (shot.taken) {
                        shot.failure.clear();
                        break;
                    }
                    // Keeps the last 400 bytes, where a program that gave up usually says why: of
                    // 1000 bytes the first 600 are dropped. A second attempt overwrites the first
                    // one's text.
                    std::size_t cut = output.size() > 400 ? output.size() - 400 : 0;
                    shot.failure = output.substr(cut);
                }
                std::printf("tumblekit: atlas %s %s %s: %s%s\n", shot.screen.c_str(),
                            shot.orientation.c_str(), shot.language.c_str(), shot.taken ? "ok" : "failed",
                            shot.problems.empty()
                                ? ""
                                : (", " + std::to_string(shot.problems.size()) + " text problem(s)").c_str());
                // Shows progress picture by picture even when the output goes to a file or pipe.
                std::fflush(stdout);
                shots.push_back(std::move(shot));
            }
        }
    }
    stopServer();
    fs::remove_all(work, error);

    // A failed open is not tested here; the stream stays in its failed state and decides the
    // return value at the end.
    std::ofstream sheet(fs::path(options.folder) / "index.html", std::ios::trunc);
    sheet
        << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Tumblekit screens</title>\n"
           "<style>body{font-family:sans-serif;background:#222;color:#eee}"
           "table{border-collapse:collapse}td{vertical-align:top;padding:6px;border:1px solid #444}"
           "img{width:160px;display:block}img.landscape{width:240px}.bad{color:#f88}.problems{font-size:11px;"
           "max-width:240px;color:#fc6}h2{margin:18px 0 4px}</style></head><body>\n"
           "<h1>Tumblekit screens</h1>\n";
    std::size_t failed = 0, problems = 0;
    for (const Shot& shot : shots) {
        failed += shot.taken ? 0 : 1;
        problems += shot.problems.size();
    }
    sheet << "<p>" << shots.size() << " pictures of " << ScreenTable::entries().size() << " screens; "
          << failed << " not taken; " << problems << " text problems.</p>\n";
    std::size_t at = 0;
    // Each turn writes one table for a run of shots with the same screen, and the inner loop moves
    // `at` past them. It works because the shots of a screen were added one after another, eight
    // in a row.
    while (at < shots.size()) {
        const std::string screen = shots[at].screen;
        sheet << "<h2>" << htmlEscaped(screen) << "</h2><div>" << htmlEscaped(shots[at].summary)
              << "</div>\n<table><tr>";
        for (; at < shots.size() && shots[at].screen == screen; ++at) {
            const Shot& shot = shots[at];
            sheet << "<td><div>" << shot.orientation << " · " << shot.language << "</div>";
            if (shot.taken) {
                // The links hold only file names, so the folder can be moved as a whole.
                sheet << "<a href=\"" << htmlEscaped(shot.file) << "\"><img class=\"" << shot.orientation
                      << "\" src=\"" << htmlEscaped(shot.file) << "\" alt=\"" << htmlEscaped(shot.file)
                      << "\"></a>";
            } else {
                sheet << "<div class=\"bad\">not taken</div><pre class=\"problems\">"
                      << htmlEscaped(shot.failure) << "</pre>";
            }
            if (!shot.problems.empty()) {
                sheet << "<ul class=\"problems\">";
                for (const std::string& problem : shot.problems) {
                    sheet << "<li>" << htmlEscaped(problem) << "</li>";
                }
                sheet << "</ul>";
            }
            sheet << "</td>";
        }
        sheet << "</tr></table>\n";
    }
    sheet << "</body></html>\n";
    // Closing writes out what is still buffered, so a write that fails this late still shows in
    // the result below.
    sheet.close();
    std::printf("tumblekit: atlas: %zu pictures, %zu not taken, %zu text problems; the sheet is %s\n",
                shots.size(), failed, problems, (fs::path(options.folder) / "index.html").c_str());
    return sheet ? 0 : 1;
}

} // namespace tk::desktop
