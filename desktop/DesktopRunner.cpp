/*
 * Runs the phone game as a desktop program, in an SDL window or offscreen, one fixed-length frame
 * at a time. run() starts with setUp(), which settles the seed, clock and surface from the options
 * or a recording and opens the display; control then goes through GameApplication::nativeInit back
 * into loop(). A pass of the loop gathers input from the window, a replay, the explorer or
 * autoplay, records it, hands over the host's held answers, moves the clock and steps the
 * director. Seed, manual clock and frame number are the shared state that makes runs repeatable.
 * afterFrame() decides when a run is over, and run() turns the outcome into the exit code.
 */
#include "desktop/DesktopRunner.h"

#include "desktop/Atlas.h"
#include "desktop/GameInput.h"

#include "app/Gallery.h"
#include "app/GameApplication.h"
#include "app/LoadingScene.h"
#include "app/kit/AudioEngineWrapper.h"
#include "app/kit/LoadingLayer.h"
#include "app/kit/ScreenTable.h"
#include "engine/backend/SdlAudio.h"
#include "engine/backend/SdlPlatform.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/render/ImagePixels.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Audio.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/FileUtils.h"
#include "engine/runtime/Scheduler.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"
#include "engine/ui/EditBox.h"
#include "host/HostBridge.h"
#include "host/Settings.h"
#include "host/desktop/DesktopHost.h"
#include "host/desktop/HttpTransport.h"
#include "model/UserModel.h"
// A screen folder registers its screens once its library and its register header are both there.
#if TK_HAVE_PLAY_SCREENS && __has_include("play/PlayScreens.h")
#include "play/PlayScreens.h"
#define TK_REGISTER_PLAY_SCREENS 1
#endif
#if TK_HAVE_VERSUS_SCREENS && __has_include("versus/VersusScreens.h")
#include "versus/VersusScreens.h"
#define TK_REGISTER_VERSUS_SCREENS 1
#endif
#if TK_HAVE_META_SCREENS && __has_include("screens/MetaScreens.h")
#include "screens/MetaScreens.h"
#define TK_REGISTER_META_SCREENS 1
#endif
#if TK_HAVE_BOARD_SCENE
#include "tools/sim/BoardScene.h"
#include "tools/sim/SimSession.h"
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tk::desktop {

namespace {

// Game time is counted in these steps and not measured, so frame 300 is second 5 on a fast machine
// and on a slow one.
constexpr double kFrameSeconds = 1.0 / 60;
// Without a display and without screenshot options the run is headless: this long, a
// screenshot every so often into the data folder.
constexpr double kHeadlessRunSeconds = 20;
constexpr double kHeadlessScreenshotSeconds = 2;
// Used when a single screenshot is asked for without a run length: 5 s is 300 frames.
constexpr double kDefaultScreenshotAfterSeconds = 5;

// Reads the engine's clock, so it gives real time only until setUp() switches that clock to
// manual.
double nowSeconds() {
    engine::TimeValue now = engine::Clock::now();
    return double(now.seconds) + now.microseconds / 1e6;
}

// A driver named in SDL_VIDEODRIVER decides alone: with "dummy" the answer is no even when DISPLAY
// is set, and with another name it is yes even when DISPLAY is not. An empty value counts as
// unset.
bool hasDisplay() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && *driver) {
        return std::string(driver) != "offscreen" && std::string(driver) != "dummy";
    }
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

// Draws nothing of the frame itself, but what the game draws into a texture (a label's outline made
// once, a captured backdrop) it draws for real: the game keeps those textures, and a picture taken
// later shows them.
class FrameSkippingRenderer : public engine::Renderer {
public:
    explicit FrameSkippingRenderer(std::shared_ptr<engine::SdlRenderer> real) : real_(std::move(real)) {}
    // Quads pass through only while a render target is open; those meant for the frame itself are
    // dropped.
    void drawQuad(const engine::Texture2D* texture, const engine::Quad& quad,
                  engine::BlendFunc blend) override {
        if (targets_ > 0) {
            real_->drawQuad(texture, quad, blend);
        }
    }
    bool beginRenderTarget(engine::Texture2D& target, std::optional<engine::Color4B> clearColor) override {
        // A target that could not be opened is not counted, or later quads of the frame would be
        // drawn as if they belonged to a texture.
        if (!real_->beginRenderTarget(target, clearColor)) {
            return false;
        }
        // A count and not a flag, so targets may nest: after two begins and one end, quads still
        // go to the real renderer.
        ++targets_;
        return true;
    }
    void endRenderTarget() override {
        // An end without a matching begin is ignored, which keeps the count from going below zero.
        if (targets_ > 0) {
            --targets_;
            real_->endRenderTarget();
        }
    }
    // The answer changes during a frame: it is false between the begin and the end of a render
    // target, where drawing is real.
    bool drawsNothing() const override { return targets_ == 0; }

private:
    std::shared_ptr<engine::SdlRenderer> real_;
    int targets_ = 0;
};

// Reads the whole file unchanged, line ends included. ok becomes false when the file cannot be
// opened; an empty file is no failure and gives an empty text with ok true.
std::string readFile(const std::string& path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    ok = bool(in) || in.eof();
    return text.str();
}

} // namespace

// Without HOME, or with an empty one, the folder is relative; setUp() makes it absolute against
// the folder the program was started in.
std::string defaultDataFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::string(home) + "/.local/share/tumblekit";
    }
    return "tumblekit-data";
}

// May be called more than once: the static flag lets the registration happen a single time per
// process. It has to run before a name is looked up in the ScreenTable.
void registerGameScreens() {
    static bool registered = false;
    if (registered) {
        return;
    }
    registered = true;
    // Lower floors first: the meta screens may replace what the play folder lends by default.
#if TK_REGISTER_PLAY_SCREENS
    registerPlayScreens();
#endif
#if TK_REGISTER_VERSUS_SCREENS
    registerVersusScreens();
#endif
#if TK_REGISTER_META_SCREENS
    registerMetaScreens();
#endif
}

DesktopRunner::DesktopRunner(DesktopOptions options) : options_(std::move(options)) {}

// The renderer holds an overlay callback that points at this runner, so the director must let go
// of it here. The director is peeked at because it may not exist, for instance when setUp() failed
// early.
DesktopRunner::~DesktopRunner() {
    if (engine::Director* director = engine::Director::peekInstance()) {
        director->setRenderer(nullptr);
    }
}

// The order matters: a replay overrides the options before seed and clock are applied, the
// recording's header is written from those final values, and the display opens with the final
// surface size. A false return comes after the reason was printed.
bool DesktopRunner::setUp() {
    if (options_.dataFolder.empty()) {
        options_.dataFolder = defaultDataFolder();
    }
    // Files named on the command line are relative to where the program was started.
    for (std::string* path : {&options_.screenshotFile, &options_.screenshotFolder, &options_.recordFile,
                              &options_.replayFile, &options_.dataFolder}) {
        // Empty means not asked for and has to stay empty, since later code tests these strings to
        // choose what to do.
        if (!path->empty()) {
            *path = std::filesystem::absolute(*path).lexically_normal().string();
        }
    }
    std::error_code error;
    // Makes the parent folders too. A folder that is already there is no error, and the error_code
    // form reports a failure without throwing.
    std::filesystem::create_directories(options_.dataFolder, error);
    if (error) {
        std::fprintf(stderr, "tumblekit: cannot make the data folder %s: %s\n", options_.dataFolder.c_str(),
                     error.message().c_str());
        return false;
    }
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setWritablePath(options_.dataFolder);
    files->addSearchPath(TK_SOURCE_ASSETS_DIR);
    files->addSearchPath(TK_GENERATED_ASSETS_DIR);

    surfaceWidth_ = options_.width;
    surfaceHeight_ = options_.height;
    // Without a given seed the current second is used, so two runs normally differ; the seed goes
    // into the recording so that the run can be repeated.
    seed_ = options_.seed.value_or(long(engine::Clock::nowSeconds()));
    // Has to be read before the clock turns manual below, while it still tells the real time.
    clockStart_ = nowSeconds();
    if (!options_.replayFile.empty()) {
        bool ok = false;
        std::string text = readFile(options_.replayFile, ok);
        InputRecording recording;
        // An empty text means success, as in parseDesktopOptions; an unreadable file and a
        // malformed one both end the start here.
        std::string why = ok ? readInputRecording(text, recording) : "cannot read " + options_.replayFile;
        if (!why.empty()) {
            std::fprintf(stderr, "tumblekit: %s\n", why.c_str());
            return false;
        }
        // The recording wins over --seed and --size: its taps are in pixels of its own surface,
        // and its random numbers follow from its own seed.
        seed_ = recording.seed;
        clockStart_ = recording.clockSeconds;
        surfaceWidth_ = recording.surfaceWidth;
        surfaceHeight_ = recording.surfaceHeight;
        // A recording of the board alone replays the board alone.
        if (recording.board) {
            options_.board = true;
            options_.boardSeed = recording.boardSeed;
            options_.boardItems = recording.boardItems;
        }
        // So does a recording of the gallery, from the page it started at.
        if (recording.gallery) {
            options_.gallery = true;
            options_.galleryPage = recording.galleryPage;
        }
        // And a recording of one screen that screen, signed in as before.
        if (!recording.screen.empty()) {
            options_.screen = recording.screen;
            options_.identity = recording.identity;
        }
        // Comes last because it moves the recording away; the fields copied above could not be
        // relied on afterwards.
        replayer_.emplace(std::move(recording));
    }
    engine::Random::seed(seed_);
    // From here on time moves only when it is advanced, once per frame in loop() or by an "ahead"
    // action. Rounding to whole microseconds turns a start of 1.5 s into 1500000.
    engine::Clock::setManual(
        engine::TimeValue::fromMicroseconds(std::int64_t(std::llround(clockStart_ * 1e6))));
    registerGameScreens();
    // Checked before a display is opened, so a misspelt name costs nothing and is answered with
    // the list of known names.
    if (!options_.screen.empty() && !ScreenTable::find(options_.screen)) {
        std::string names;
        for (const ScreenTable::Entry& entry : ScreenTable::entries()) {
            names += (names.empty() ? "" : ", ") + entry.name;
        }
        std::fprintf(stderr, "tumblekit: --screen: no screen named \"%s\" in this build (%s%s)\n",
                     options_.screen.c_str(), names.empty() ? "it has none" : "the screens: ", names.c_str());
        return false;
    }
    // Kept apart from the settings, which change during an outage: bringing the server back and
    // moving its clock both need the original address.
    serverAddress_ = host::settings().serverBaseUrl;
    if (options_.explore) {
        // Replaces a run length given by other options. An explorer run is also recorded even when
        // no file was named, so that what it finds can be replayed.
        options_.runSeconds = options_.exploreMinutes * 60;
        if (options_.recordFile.empty()) {
            options_.recordFile = options_.dataFolder + "/explore-inputs.txt";
        }
        // The walk from the title takes the first half of the run, the tour of every registered
        // screen the second.
        // The seed world holds a few things each screen can use once: the player's versus rounds
        // waiting for their turn (the screens that show one, then the ones that save one, use them
        // up) and milk (every play takes one). The tour opens those screens first, in that order.
        std::vector<std::string> screens, waitingScreens, savingScreens;
        for (const ScreenTable::Entry& entry : ScreenTable::entries()) {
            const bool waiting = entry.summary.find("\"your turn\"") != std::string::npos;
            const bool saving = entry.summary.find("saves") != std::string::npos;
            (saving ? savingScreens : waiting ? waitingScreens : screens).push_back(entry.name);
        }
        savingScreens.insert(savingScreens.end(), screens.begin(), screens.end());
        waitingScreens.insert(waitingScreens.end(), savingScreens.begin(), savingScreens.end());
        // With waiting {A}, saving {B} and others {C, D} the tour gets A, B, C, D; inside each
        // group the table's order is kept.
        screens = std::move(waitingScreens);
        // Ten minutes are 600 s, so 36000 frames: the walk has the first 18000 and the tour the
        // rest. Rounding guards against a division that ends just below a whole number.
        const auto frames = std::uint64_t(std::llround(*options_.runSeconds / kFrameSeconds));
        explorer_ = std::make_unique<Explorer>(seed_, std::move(screens), frames / 2, frames);
        if (options_.serverDown) {
            explorer_->planOutage();
        }
        std::printf("tumblekit: exploring for %g game minutes%s (seed %ld); the inputs go to %s\n",
                    options_.exploreMinutes,
                    options_.exploreTaps ? (" or " + std::to_string(options_.exploreTaps) + " taps").c_str()
                                         : "",
                    seed_, options_.recordFile.c_str());
    }
    if (options_.autoplay) {
        autoPlay_ = std::make_unique<AutoPlay>(options_.opponent);
    }
    // Written after a replay has been applied, so replaying and recording at once gives a new file
    // with the old run's seed, clock and surface.
    if (!options_.recordFile.empty()) {
        std::string why;
        InputRecording header;
        header.seed = seed_;
        header.clockSeconds = clockStart_;
        header.surfaceWidth = surfaceWidth_;
        header.surfaceHeight = surfaceHeight_;
        header.board = options_.board;
        // The same fallback as in showBoard(), so the header names the seed the board really gets.
        header.boardSeed = options_.boardSeed.value_or(seed_);
        header.boardItems = options_.boardItems;
        header.gallery = options_.gallery;
        header.galleryPage = options_.galleryPage;
        header.screen = options_.screen;
        header.identity = options_.identity;
        if (!recorder_.open(options_.recordFile, header, why)) {
            std::fprintf(stderr, "tumblekit: %s\n", why.c_str());
            return false;
        }
    }
    if (!openDisplay()) {
        return false;
    }
    // Offscreen, recording or replaying, the host's answers wait for the frame they belong to.
    host_ = dynamic_cast<host::desktop::DesktopHost*>(&host::bridge());
    if (host_ && (!window_ || recorder_.isOpen() || replayer_)) {
        // Called while deliverAnswer() runs a held request. It leaves "name=hash" lines in
        // observedFields_, which that method then records and compares; the fields are cleared
        // first so that two answers never mix.
        host_->setAnswerObserver([this](const std::string&, bool ok, const std::string& bodyOrError) {
            observedFields_.clear();
            for (const auto& [name, hash] :
                 host::desktop::answerFields(ok, bodyOrError, host::settings().serverBaseUrl)) {
                observedFields_.push_back(name + "=" + hash);
            }
        });
        host_->holdAnswers(true);
    } else {
        // A plain window run does not hold answers, and null tells deliverAnswers() and the end of
        // run() to leave the host alone.
        host_ = nullptr;
    }
    overlay_.setVisible(options_.overlay);
    // Set on the real renderer, so the overlay is also part of what is drawn for a picture when
    // frames are otherwise skipped.
    renderer_->setFrameOverlay([this](engine::SdlRenderer& renderer) { overlay_.draw(renderer); });
    engine::Director::getInstance()->setRenderer(renderer_);
    // The explorer skips drawing even in a window; a replay or autoplay in a window is drawn,
    // since somebody may be watching it.
    if (explorer_ || (replayer_ && !window_) || (autoPlay_ && !window_)) {
        // Nobody looks at the explorer's frames, nor at an offscreen replay's: they are drawn only
        // for a picture (a screenshot, a picture line, a problem's screen), which saves most of a
        // frame's time. What the game does does not depend on what was drawn, so a replay drawn
        // this way shows the pictures of the run it replays, drawn frame by frame.
        nullRenderer_ = std::make_shared<FrameSkippingRenderer>(renderer_);
        engine::Director::getInstance()->setRenderer(nullRenderer_);
    }
    // The hook captures this runner, so run() has to clear it before the runner goes away. Input
    // handling is told in both modes, the window only if there is one.
    engine::EditBox::setKeyboardHook([this](bool open) {
        input_.setTextInputActive(open);
        if (window_) {
            window_->setTextInput(open);
        }
    });
    return true;
}

// Sets renderer_ and the audio engine in either mode. In automatic mode a window that fails to
// open falls back to offscreen; with --window it is an error.
bool DesktopRunner::openDisplay() {
    bool wantWindow =
        options_.mode == DesktopOptions::Mode::Window ||
        (options_.mode == DesktopOptions::Mode::Automatic && !options_.offscreenAsked() && hasDisplay());
    // A driver named in SDL_VIDEODRIVER is used as asked (tests name SDL's dummy display).
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    // Tested before trying, so the user gets a plain reason. A driver named in the environment
    // skips this test, because it may need no display at all.
    if (options_.mode == DesktopOptions::Mode::Window && !(driver && *driver) && !hasDisplay()) {
        std::fprintf(stderr, "tumblekit: --window: there is no display to open a window on (DISPLAY and "
                             "WAYLAND_DISPLAY are not set); without --window the game runs offscreen\n");
        return false;
    }
    if (wantWindow) {
        window_ = engine::SdlWindow::open("Tumblekit", surfaceWidth_, surfaceHeight_, options_.scale);
        if (window_) {
            renderer_ = window_->renderer();
            // Only a first value: loop() works the scale out anew each frame from the window's
            // real size.
            input_.setScale(window_->scale());
            // Text input stays off until an edit box opens the keyboard through the hook that
            // setUp() installs.
            window_->setTextInput(false);
            engine::setAudio(std::make_shared<engine::SdlAudio>());
            return true;
        }
        if (options_.mode == DesktopOptions::Mode::Window) {
            std::fprintf(stderr, "tumblekit: --window: cannot open a window (the reason is above); without "
                                 "--window the game runs offscreen\n");
            return false;
        }
    }
    renderer_ = engine::SdlRenderer::createOffscreen(surfaceWidth_, surfaceHeight_);
    if (!renderer_) {
        std::fprintf(stderr, "tumblekit: cannot draw offscreen (see the log)\n");
        return false;
    }
    // Headless runs stay silent: the recording engine keeps the state a real one would report.
    engine::setAudio(std::make_shared<engine::RecordingAudio>());
    // This plain run has neither a replay nor a length to end it. It gets 20 s with a picture at
    // 2, 4, and so on to 20, ten in all, because afterFrame() takes the picture before it tests
    // the time.
    if (!options_.offscreenAsked() && !options_.runSeconds && !replayer_) {
        options_.runSeconds = kHeadlessRunSeconds;
        options_.screenshotEverySeconds = kHeadlessScreenshotSeconds;
        options_.screenshotFolder = options_.dataFolder + "/screenshots";
        std::printf("tumblekit: no display; running %g game seconds offscreen, screenshots in %s\n",
                    kHeadlessRunSeconds, options_.screenshotFolder.c_str());
    }
    // A replay runs to the recording's end and takes its screenshot there; an autoplay run ends
    // with its round, and a screenshot asked for shows where it ended.
    if (!options_.screenshotFile.empty() && !options_.runSeconds && !replayer_ && !options_.autoplay) {
        options_.runSeconds = kDefaultScreenshotAfterSeconds;
    }
    if (!options_.screenshotFolder.empty()) {
        std::error_code error;
        std::filesystem::create_directories(options_.screenshotFolder, error);
        // The first picture comes after one full interval, not at the start. An interval of 0
        // makes one due on each frame.
        nextScreenshotSeconds_ = options_.screenshotEverySeconds;
    }
    return true;
}

// Returns 0 for a run without complaints, 1 for a failed start, a failed screenshot or an
// unfinished autoplay round, 3 for a replay that differed, 4 for problems the explorer found, or
// autoplay's own code. A code that is already set is not replaced by a later one.
int DesktopRunner::run() {
    if (!setUp()) {
        return 1;
    }
    // Must be in place before nativeInit, which runs the game through it and comes back when the
    // loop has ended.
    engine::Application::setRunLoop([this](engine::Application& application) { return loop(application); });
    // The phone's renderer calls this when its surface is first created; it runs the game.
    GameApplication::nativeInit(surfaceWidth_, surfaceHeight_);
    // The stored function captures this runner, so it is taken out as soon as the game has run.
    engine::Application::setRunLoop({});
    if (host_) {
        // What was asked after the last frame goes to the host's workers, as in any other run.
        host_->setAnswerObserver({});
        host_->holdAnswers(false);
    }
    // frame_ is now the number of completed frames, which gives the recording its end.
    recorder_.finish(frame_);
    engine::audio().end();
    GameApplication::shutdown();
    engine::EditBox::setKeyboardHook({});
    // Settings belong to the process and not to this runner, so a run that stops in the middle of
    // an outage must put the address back.
    if (serverDown_) {
        host::Settings up = host::settings();
        up.serverBaseUrl = serverAddress_;
        host::setSettings(up);
    }
    if (explorer_) {
        std::printf("%s", explorer_->report().c_str());
        std::printf("tumblekit: explore: replay with --replay %s\n", options_.recordFile.c_str());
        if (!explorer_->problems().empty() && exitCode_ == 0) {
            exitCode_ = 4;
        }
        explorer_.reset();
    }
    if (autoPlay_) {
        for (const std::string& line : autoPlay_->report()) {
            std::printf("%s\n", line.c_str());
        }
        // Still running means that something else stopped the loop first, such as the time limit
        // or a quit, so the round has no result to report.
        if (autoPlay_->end() == AutoPlay::End::Running) {
            std::printf("tumblekit: autoplay: the run ended at frame %llu before the round was played\n",
                        static_cast<unsigned long long>(frame_));
            exitCode_ = exitCode_ ? exitCode_ : 1;
        } else if (exitCode_ == 0) {
            exitCode_ = autoPlay_->exitCode();
        }
        std::fflush(stdout);
        autoPlay_.reset();
    }
    if (replayer_) {
        std::printf("tumblekit: replay ended at frame %llu\n", static_cast<unsigned long long>(frame_));
        // Differences do not stop a replay; they are counted on the way and become the exit code
        // here.
        if (answerDifferences_ > 0) {
            std::fprintf(stderr, "tumblekit: replay: %d answer%s differed from the recording\n",
                         answerDifferences_, answerDifferences_ == 1 ? "" : "s");
            exitCode_ = exitCode_ ? exitCode_ : 3;
        }
        if (pictureDifferences_ > 0) {
            std::fprintf(stderr, "tumblekit: replay: %d picture%s differed from the recording\n",
                         pictureDifferences_, pictureDifferences_ == 1 ? "" : "s");
            exitCode_ = exitCode_ ? exitCode_ : 3;
        }
        if (picturesChecked_ > 0) {
            std::printf("tumblekit: replay: %d picture%s drawn, in %s\n", picturesChecked_,
                        picturesChecked_ == 1 ? "" : "s", picturesFolder().c_str());
        }
    }
    return exitCode_;
}

// The order inside a pass is what recordings rely on: actions, inputs, answers, clock, game step,
// picture. Moving one of these would make old recordings play differently.
int DesktopRunner::loop(engine::Application&) {
    engine::Director* director = engine::Director::getInstance();
    // One start scene is chosen: the board wins over the gallery, and the gallery over a single
    // screen. With none of them the game begins with its own first scene.
    if (options_.board) {
        showBoard();
    } else if (options_.gallery) {
        showGalleryPage();
    } else if (!options_.screen.empty()) {
        showScreen();
    }
    std::uint64_t frequency = engine::platformTicksPerSecond();
    std::uint64_t lastFrameStart = 0;
    while (!quit_ && !director->isEnded()) {
        std::uint64_t frameStart = engine::platformTicks();
        if (window_) {
            // The frame fills the window whatever shape the window manager gave it.
            int windowWide = 0, windowHigh = 0;
            window_->size(windowWide, windowHigh);
            // Each axis has its own scale, since the window may be stretched: a 320 x 960 window
            // over a 640 x 960 surface gives 0.5 across and 1 down.
            input_.setScale(float(windowWide) / float(surfaceWidth_),
                            float(windowHigh) / float(surfaceHeight_));
        }
        if (window_) {
            input_.pollEvents();
        }
        std::vector<engine::InputEvent> live = input_.takeEvents();
        std::vector<engine::InputEvent> inputs;
        for (engine::InputEvent& input : live) {
            // Closing the window and toggling the overlay belong to the desktop program and not to
            // the game. They work during a replay and are never recorded.
            if (input.kind == engine::InputEvent::Kind::Quit) {
                quit_ = true;
            } else if (input.kind == engine::InputEvent::Kind::ToggleOverlay) {
                overlay_.toggle();
            } else if (!replayer_) {
                inputs.push_back(std::move(input));
            }
        }
        // Actions go before inputs, as exploreFrame() does them when the run is recorded, so a tap
        // in the same frame meets the same state.
        if (replayer_) {
            for (const RecordedAction& action : replayer_->actionsFor(frame_)) {
                runAction(action.what, action.argument);
            }
            inputs = replayer_->inputsFor(frame_);
        }
        if (explorer_) {
            exploreFrame(inputs);
        }
        if (autoPlay_) {
            std::vector<engine::InputEvent> more = autoPlay_->step(frame_, director->getRunningScene());
            inputs.insert(inputs.end(), more.begin(), more.end());
        }
        // Inputs of all sources pass here, so each is recorded under the frame it is applied in.
        // Recording comes first because applying may turn the surface or change the page.
        for (const engine::InputEvent& input : inputs) {
            recorder_.record(frame_, input);
            applyInput(input);
        }
        // A quit leaves before the game step, so this frame is not counted in frame_.
        if (quit_) {
            break;
        }
        // Follows the condition under which setUp() holds answers. Both steps come before the
        // game's update, so the update sees their results in this same frame.
        if (!window_ || recorder_.isOpen() || replayer_) {
            deliverAnswers();
            settleImageLoads();
        }
        std::uint64_t updateStart = engine::platformTicks();
        // The clock runs on in background, so coming back reports the time spent away; the
        // frame loop itself is stopped then.
        engine::Clock::advance(kFrameSeconds);
        bool drew = false;
        if (director->isAnimating()) {
            director->mainLoop(float(kFrameSeconds));
            drew = true;
        }
        // Taken before pictures are checked or written, so that saving files does not show up in
        // the overlay as work of the game.
        std::uint64_t frameEnd = engine::platformTicks();
        if (drew && replayer_) {
            // Uses frame_ before it is raised, the same number the frame's inputs and answers
            // carry.
            checkPicture();
        }
        if (explorer_ && explorer_->takePictureWish()) {
            char name[64];
            std::snprintf(name, sizeof name, "/explore-problem-%d.png", ++problemPictures_);
            writeScreenshot(options_.dataFolder + name);
            std::printf("tumblekit: explore: the screen of the problem: %s%s\n", options_.dataFolder.c_str(),
                        name);
        }
        // From here on frame_ counts finished frames: after the first pass it is 1, and
        // afterFrame() reckons the game time from that.
        ++frame_;
        // With frames skipped there is no drawing to time, so the overlay gets no figures.
        if (drew && !nullRenderer_) {
            FrameTimes times;
            times.drawSeconds = renderer_->lastDrawSeconds();
            // The draw time is taken out of the whole step. The two are measured separately, so a
            // tiny negative rest is possible and is cut to zero.
            times.updateSeconds =
                std::max(0.0, double(frameEnd - updateStart) / double(frequency) - times.drawSeconds);
            times.workSeconds = double(frameEnd - frameStart) / double(frequency);
            // The first frame has no predecessor and reports 0.
            times.intervalSeconds =
                lastFrameStart ? double(frameStart - lastFrameStart) / double(frequency) : 0.0;
            overlay_.addFrame(times, DebugOverlay::countNodes(director->getRunningScene()),
                              renderer_->quadsLastFrame());
        }
        lastFrameStart = frameStart;
        // The observer is not called on the frame in which afterFrame() already ends the run.
        if (afterFrame() || (frameObserver_ && frameObserver_(frame_))) {
            break;
        }
        if (window_) {
            // Real time pacing: one frame each 1/60 s (vsync may have waited already).
            double spent = double(engine::platformTicks() - frameStart) / double(frequency);
            engine::platformDelay(kFrameSeconds - spent);
        }
    }
    if (explorer_ && director->isEnded()) {
        std::printf("tumblekit: explore: the game ended itself at frame %llu\n",
                    static_cast<unsigned long long>(frame_));
    }
    return exitCode_;
}

void DesktopRunner::settleImageLoads() {
    // Game time is frames, and offscreen they follow each other as fast as the machine draws: the
    // loader's thread would finish at a frame that depends on the machine. Waiting here until every
    // image asked for is in makes a run show the same screen at the same frame, so recordings
    // replay and screenshots repeat. The wait is bounded: a stuck load only costs time.
    engine::TextureCache* textures = engine::TextureCache::getInstance();
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    // Each round: the decoders finish what was asked, then the completions run (and may ask for more).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (textures->getPendingAsyncCount() > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Gives up when the time is over or the decoders did not finish in it; the frame then goes
        // on with images still pending.
        if (left.count() <= 0 || !textures->waitForAsyncDecodes(left)) {
            break;
        }
        // The pending count is read again after this, so images requested by a completion are
        // waited for in the same frame.
        scheduler->runQueuedFunctions();
    }
}

void DesktopRunner::exploreFrame(std::vector<engine::InputEvent>& inputs) {
    // The server's address leads nowhere while the explorer wants it away.
    if (explorer_->wantsServerDown(frame_) != serverDown_) {
        runAction("server", serverDown_ ? "up" : "down");
    }
    // Asked after the outage switch, so the explorer decides while already knowing the server's
    // state in this frame.
    std::vector<engine::InputEvent> more = explorer_->step(
        frame_, engine::Director::getInstance()->getRunningScene(), surfaceWidth_, surfaceHeight_);
    if (std::optional<ExplorerCommand> command = explorer_->takeCommand(frame_)) {
        const char* what = command->kind == ExplorerCommand::Kind::SignIn               ? "sign-in"
                           : command->kind == ExplorerCommand::Kind::AdvanceServerClock ? "server-clock"
                                                                                        : "open";
        // Goes through runAction() and not straight to the screen table, so that the command is
        // recorded and a replay can repeat it without an explorer.
        runAction(what, command->argument);
    }
    // Appended behind live input; loop() records and applies them together.
    inputs.insert(inputs.end(), more.begin(), more.end());
}

// Carries out what is not an input event, for the explorer and for replayed lines alike. It is
// recorded first, under the current frame, so a replay performs it at the same point. A name that
// matches none of the branches is recorded and has no other effect.
void DesktopRunner::runAction(const std::string& what, const std::string& argument) {
    recorder_.recordAction({frame_, what, argument});
    const auto frame = static_cast<unsigned long long>(frame_);
    if (what == "server") {
        // Any argument other than "down" brings the server back.
        serverDown_ = argument == "down";
        host::Settings changed = host::settings();
        changed.serverBaseUrl = serverDown_ ? "http://127.0.0.1:9/" : serverAddress_;
        host::setSettings(changed);
        if (explorer_) {
            explorer_->setServerDown(serverDown_);
        }
        std::printf("tumblekit: the server is %s at frame %llu\n", serverDown_ ? "down" : "up again", frame);
    } else if (what == "sign-in") {
        std::printf("tumblekit: signing in as %s at frame %llu\n", argument.c_str(), frame);
        // The argument is copied into the callback because the answer may come frames later. A
        // failure is printed and passed to the explorer, and the run goes on.
        ScreenTable::signIn(argument, [this, argument](const std::string& failure) {
            if (!failure.empty()) {
                std::printf("tumblekit: the sign-in as %s failed: %s\n", argument.c_str(), failure.c_str());
            }
            if (explorer_) {
                explorer_->signedIn(failure);
            }
        });
    } else if (what == "open") {
        const ScreenTable::Entry* entry = ScreenTable::find(argument);
        // Unlike a wrong --screen at the start, an unknown name here is reported and the run
        // continues.
        if (!entry) {
            std::fprintf(stderr, "tumblekit: frame %llu: no screen named \"%s\" in this build\n", frame,
                         argument.c_str());
            return;
        }
        std::printf("tumblekit: screen %s at frame %llu\n", argument.c_str(), frame);
        // As when the program starts on it: no screen pushed earlier waits under it, and a quiet
        // screen shows while it asks the server what it needs.
        engine::Director* director = engine::Director::getInstance();
        // Has to come before replaceScene, which swaps just the top scene; pushed screens would
        // otherwise stay beneath the new one.
        director->popToRootScene();
        auto waiting = engine::Scene::create();
        waiting->addChild(engine::LayerColor::create({0, 0, 0, 255}));
        director->replaceScene(waiting);
        entry->open();
    } else if (what == "server-clock") {
        // The development server's own admin path (it answers only on the loopback address).
        host::desktop::HttpResult moved =
            host::desktop::httpPost(serverAddress_ + "admin4/clock/", "{\"advance\": \"" + argument + "\"}",
                                    host::desktop::HttpLimits{});
        if (moved.ok) {
            std::printf("tumblekit: the server's clock moved %s s ahead at frame %llu\n", argument.c_str(),
                        frame);
        } else {
            std::printf("tumblekit: the server's clock stays (%s)\n", moved.error.c_str());
        }
    } else if (what == "ahead") {
        engine::Clock::advance(std::strtod(argument.c_str(), nullptr));
    }
}

std::string DesktopRunner::picturesFolder() const {
    return options_.dataFolder + "/pictures";
}

// Works only on frames for which the recording has a picture line. The drawn picture is saved
// whether it matches or not, so a difference can be looked at.
void DesktopRunner::checkPicture() {
    const RecordedPicture* expected = replayer_->pictureAt(frame_);
    if (!expected) {
        return;
    }
    // Must come before readFrame(): an offscreen replay has not drawn this frame yet.
    drawForPicture();
    std::shared_ptr<engine::ImagePixels> pixels = renderer_->readFrame();
    if (!pixels) {
        return;
    }
    ++picturesChecked_;
    const std::string hash = pictureHash(pixels->width, pixels->height, pixels->rgba.data());
    // Stored with the hash drawn now, so recording while replaying gives a file whose picture
    // lines match the present state.
    recorder_.recordPicture({frame_, hash});
    char name[64];
    std::snprintf(name, sizeof name, "/frame-%06llu.png", static_cast<unsigned long long>(frame_));
    std::error_code error;
    std::filesystem::create_directories(picturesFolder(), error);
    renderer_->saveFrame(picturesFolder() + name);
    // A recorded hash of "-" asks for the picture without a comparison; it still counts as drawn.
    if (expected->hash != "-" && expected->hash != hash) {
        ++pictureDifferences_;
        std::fprintf(stderr,
                     "tumblekit: replay, frame %llu: the picture differs from the recording (drawn %s, "
                     "recorded %s; see %s%s)\n",
                     static_cast<unsigned long long>(frame_), hash.c_str(), expected->hash.c_str(),
                     picturesFolder().c_str(), name);
    }
}

// Decides which held requests are answered in this frame. Without usable recorded answers, all of
// them are; with them, the recording sets the frame and the order.
void DesktopRunner::deliverAnswers() {
    if (!host_) {
        return;
    }
    // Pictures arrive on the frame after they were asked for.
    host_->runHeldDownloads();
    const std::vector<RecordedAnswer>* recorded = replayer_ ? &replayer_->recording().answers : nullptr;
    // A recording from before answers were recorded, or one written by hand without them (a
    // journey's script), replays them by the rule of an unrecorded run.
    if (recorded && (replayer_->recording().version < 2 || recorded->empty())) {
        recorded = nullptr;
    }
    if (!recorded) {
        // The count is read again after each answer, so a request made while one is handled is
        // answered in the same frame too.
        while (host_->heldRequestCount() > 0) {
            deliverAnswer(nullptr);
        }
        return;
    }
    // "At or before" lets late ones catch up: an answer recorded at frame 120 for a request that
    // comes at 123 is reported at 120 and handed over at 123.
    while (nextRecordedAnswer_ < recorded->size() && (*recorded)[nextRecordedAnswer_].frame <= frame_) {
        const RecordedAnswer& expected = (*recorded)[nextRecordedAnswer_];
        if (host_->heldRequestCount() == 0) {
            // Not asked yet: it is handed over as soon as the game asks, a frame late or more.
            if (!lateAnswerReported_) {
                char frames[96];
                std::snprintf(frames, sizeof frames, "recorded at frame %llu, not asked for by then",
                              static_cast<unsigned long long>(expected.frame));
                reportAnswerDifference("answer " + std::to_string(nextRecordedAnswer_ + 1) + " (" +
                                       expected.label + ") " + frames);
                // Reported once per answer; otherwise each frame of waiting would count as another
                // difference.
                lateAnswerReported_ = true;
            }
            return;
        }
        // The index moves on before the answer runs, and the flag is cleared so that the next late
        // answer gets its own report.
        ++nextRecordedAnswer_;
        lateAnswerReported_ = false;
        deliverAnswer(&expected);
    }
    // Requests beyond the recording are answered only after the recorded ones are used up. Until
    // then an extra request stays held and takes the next recorded turn, where its label shows the
    // mismatch.
    if (nextRecordedAnswer_ >= recorded->size()) {
        while (host_->heldRequestCount() > 0) {
            // The number is one ahead because deliverAnswer() raises the count only while handing
            // the answer over.
            reportAnswerDifference("answer " + std::to_string(answersHanded_ + 1) + " (" +
                                   host_->nextHeldRequest() + ") is not in the recording");
            deliverAnswer(nullptr);
        }
    }
}

// Hands over one held request, records the answer and, given an expected one, compares the two.
// The caller makes sure that a request is held.
void DesktopRunner::deliverAnswer(const RecordedAnswer* expected) {
    RecordedAnswer answer;
    answer.frame = frame_;
    // Read before the request runs, since afterwards it is no longer the next one.
    answer.label = host_->nextHeldRequest();
    observedFields_.clear();
    host_->runHeldRequests(1);
    ++answersHanded_;
    answer.fields = observedFields_;
    recorder_.recordAnswer(answer);
    if (!expected) {
        return;
    }
    const std::string which = "answer " + std::to_string(answersHanded_) + " (" + answer.label + ")";
    // An answer to another request has other fields, so comparing them would only add noise; the
    // label alone is reported.
    if (expected->label != answer.label) {
        reportAnswerDifference(which + " was recorded as an answer to " + expected->label);
        return;
    }
    // "coins=1f" gives "coins"; a field without "=" is taken whole as its name.
    auto nameOf = [](const std::string& field) { return field.substr(0, field.find('=')); };
    std::string differing;
    auto add = [&differing](const std::string& name, const char* how) {
        differing += (differing.empty() ? "" : ", ") + name + how;
    };
    // Two passes, for the changed or new fields and then for the missing ones. Recorded coins=1,
    // lives=2 against coins=3, gems=4 gives "coins, gems (new), lives (missing)".
    for (const std::string& field : answer.fields) {
        auto same = std::find_if(expected->fields.begin(), expected->fields.end(),
                                 [&](const std::string& other) { return nameOf(other) == nameOf(field); });
        if (same == expected->fields.end()) {
            add(nameOf(field), " (new)");
        } else if (*same != field) {
            add(nameOf(field), "");
        }
    }
    for (const std::string& field : expected->fields) {
        auto same = std::find_if(answer.fields.begin(), answer.fields.end(),
                                 [&](const std::string& other) { return nameOf(other) == nameOf(field); });
        if (same == answer.fields.end()) {
            add(nameOf(field), " (missing)");
        }
    }
    // However many fields differ, the answer counts as one difference.
    if (!differing.empty()) {
        reportAnswerDifference(which + " differs from the recording in " + differing);
    }
}

void DesktopRunner::reportAnswerDifference(const std::string& what) {
    ++answerDifferences_;
    std::fprintf(stderr, "tumblekit: replay, frame %llu: %s\n", static_cast<unsigned long long>(frame_),
                 what.c_str());
}

// Called with frame_ already raised. Returns true when the run is over, after writing the final
// screenshot if one was asked for.
bool DesktopRunner::afterFrame() {
    double gameSeconds = double(frame_) * kFrameSeconds;
    // Half a frame of tolerance absorbs rounding: second 2 is due at frame 120 even if 120 times
    // 1/60 comes out slightly below 2.
    constexpr double kHalfFrame = kFrameSeconds / 2;
    if (!options_.screenshotFolder.empty() && gameSeconds + kHalfFrame >= nextScreenshotSeconds_) {
        char name[64];
        // The time is padded to seven characters, so names sort by time; the first picture at
        // second 2 is "/screenshot-0001-0002.00s.png".
        std::snprintf(name, sizeof name, "/screenshot-%04d-%07.2fs.png", ++screenshotsWritten_, gameSeconds);
        writeScreenshot(options_.screenshotFolder + name);
        // Added to the planned time and not to the present one, so that small delays do not add up
        // over a long run.
        nextScreenshotSeconds_ += options_.screenshotEverySeconds;
    }
    // A time limit ends offscreen runs only; a window stays open until it is closed or one of the
    // other conditions ends the run.
    bool timeUp = !window_ && options_.runSeconds && gameSeconds + kHalfFrame >= *options_.runSeconds;
    // Three ends that hold with a window too: the recording is played out, the explorer has made
    // its taps (0 means no limit), or autoplay has come to a result.
    bool replayDone = (replayer_ && replayer_->isFinished(frame_)) ||
                      (explorer_ && options_.exploreTaps && explorer_->taps() >= options_.exploreTaps) ||
                      (autoPlay_ && autoPlay_->end() != AutoPlay::End::Running);
    if (timeUp || replayDone) {
        if (!options_.screenshotFile.empty()) {
            writeScreenshot(options_.screenshotFile);
            // The texts are checked on the scene just pictured and against the current surface,
            // whose sides may have been swapped by a turn.
            if (options_.textReport) {
                for (const std::string& problem :
                     textProblems(engine::Director::getInstance()->getRunningScene(),
                                  engine::Size(float(surfaceWidth_), float(surfaceHeight_)))) {
                    std::printf("tumblekit: text: %s\n", problem.c_str());
                }
                std::fflush(stdout);
            }
        }
        return true;
    }
    return false;
}

// With frames skipped the real renderer holds an old picture, so the scene is drawn once more
// through it and the skipping one is put back. In other runs the frame is already drawn and
// nothing happens.
void DesktopRunner::drawForPicture() {
    if (nullRenderer_) {
        // A frame nobody looked at: drawn now, for the picture.
        engine::Director* director = engine::Director::getInstance();
        director->setRenderer(renderer_);
        director->drawScene();
        director->setRenderer(nullRenderer_);
    }
}

void DesktopRunner::writeScreenshot(const std::string& path) {
    drawForPicture();
    if (!renderer_->saveFrame(path)) {
        std::fprintf(stderr, "tumblekit: cannot write the screenshot %s\n", path.c_str());
        // The run goes on after a failed picture, but its exit code tells of it.
        exitCode_ = 1;
    }
}

void DesktopRunner::applyInput(const engine::InputEvent& event) {
    // In the gallery the menu key turns the page and never reaches the game. After the last page
    // comes the first: with 5 pages, page 4 leads to 0.
    if (options_.gallery && event.kind == engine::InputEvent::Kind::Menu) {
        options_.galleryPage = (options_.galleryPage + 1) % app::galleryPageCount();
        showGalleryPage();
        return;
    }
    // The function passed along performs a turn of the phone. A gallery page is built for one
    // orientation, so it is created again after the turn.
    deliverInput(event, [this] {
        turn();
        if (options_.gallery) {
            showGalleryPage();
        }
    });
}

void DesktopRunner::turn() {
    // Swapped first, because the calls below take the new size: 640 x 960 becomes 960 x 640. The
    // drawing surface changes before the game hears of it, so its new layout has the right frame
    // to draw into.
    std::swap(surfaceWidth_, surfaceHeight_);
    if (window_) {
        window_->resizeFrame(surfaceWidth_, surfaceHeight_);
    } else {
        renderer_->setFrameSize(surfaceWidth_, surfaceHeight_);
    }
    GameApplication::nativeSurfaceChange(surfaceWidth_, surfaceHeight_);
}

void DesktopRunner::showGalleryPage() {
    int pages = app::galleryPageCount();
    // Page numbers start at 0, so a gallery of 5 pages refuses 5. Ending through quit_ lets loop()
    // stop at its next check.
    if (options_.galleryPage >= pages) {
        std::fprintf(stderr, "tumblekit: --page: the gallery has pages 0 to %d\n", pages - 1);
        quit_ = true;
        exitCode_ = 1;
        return;
    }
    // A square surface counts as landscape.
    bool landscape = surfaceWidth_ >= surfaceHeight_;
    std::printf("tumblekit: gallery page %d of %d: %s (%s)\n", options_.galleryPage, pages,
                app::galleryPageName(options_.galleryPage).c_str(), landscape ? "landscape" : "portrait");
    engine::Director::getInstance()->replaceScene(app::createGalleryScene(options_.galleryPage, landscape));
}

// Jumps past the game's opening screens, so it has to load what they would have loaded; then it
// signs in if an identity was given and opens the screen.
void DesktopRunner::showScreen() {
    // What the loading screen would have loaded on the way to the title, here at once.
    auto* textures = engine::TextureCache::getInstance();
    for (const std::string& image : LoadingScene::imageQueue()) {
        textures->addImage(image);
    }
    for (const std::string& sheet : LoadingScene::spriteSheets()) {
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    }
    for (const std::string& effect : LoadingScene::preloadedEffects()) {
        AudioEngineWrapper::sharedEngine()->preloadEffect(effect);
    }
    // A quiet screen under the busy indicator while the sign-in runs; the first screen's own
    // steps (splash, loading, title) stay out of the way.
    auto waiting = engine::Scene::create();
    waiting->addChild(engine::LayerColor::create({0, 0, 0, 255}));
    engine::Director::getInstance()->replaceScene(waiting);
    if (options_.identity.empty()) {
        openScreen();
        return;
    }
    LoadingLayer::showLoadingLayer(true);
    std::printf("tumblekit: signing in as %s for the screen %s\n", options_.identity.c_str(),
                options_.screen.c_str());
    // The screen opens from the callback, since it needs the signed-in user. A failed sign-in ends
    // the program with code 1, unlike a "sign-in" action during a run.
    ScreenTable::signIn(options_.identity, [this](const std::string& failure) {
        LoadingLayer::hideLoadingLayer();
        if (!failure.empty()) {
            std::fprintf(stderr, "tumblekit: --as %s: %s\n", options_.identity.c_str(), failure.c_str());
            quit_ = true;
            exitCode_ = 1;
            return;
        }
        std::printf("tumblekit: signed in as %s (uid %s)\n", options_.identity.c_str(),
                    UserModel::getInstance()->getGameUserId().c_str());
        openScreen();
    });
}

// Looks the name up again and does not keep the entry from setUp(), because this may run long
// after, from the sign-in's callback.
void DesktopRunner::openScreen() {
    const ScreenTable::Entry* entry = ScreenTable::find(options_.screen);
    if (!entry) {
        quit_ = true;
        exitCode_ = 1;
        return;
    }
    std::printf("tumblekit: screen %s\n", entry->name.c_str());
    entry->open();
}

// Builds the puzzle's board without the rest of the game, so its sprite sheets have to be in the
// cache before the scene is created.
void DesktopRunner::showBoard() {
#if TK_HAVE_BOARD_SCENE
    // The sheets the board's pictures come from, as the loading screen would have added them.
    for (const char* sheet : {"Blocks.plist", "popEffects.plist", "GameBackTextures.plist",
                              "GameFlontTexture.plist", "GamePouseTexture.plist"}) {
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    }
    tk::sim::BoardSceneOptions board;
    board.seed = options_.boardSeed.value_or(seed_);
    // With no items named, the scene keeps the default of its own options.
    if (!options_.boardItems.empty()) {
        board.items = tk::sim::parseItems(options_.boardItems);
    }
    engine::Director::getInstance()->replaceScene(tk::sim::createBoardScene(board));
#else
    std::fprintf(stderr, "tumblekit: --board: the board scene is not part of this build\n");
    // The loop has not begun yet when this runs, so it ends without a single frame.
    quit_ = true;
    exitCode_ = 1;
#endif
}

} // namespace tk::desktop
