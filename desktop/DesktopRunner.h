#pragma once
// The desktop program's run: the window or the offscreen frame, the sound engine, the host, the
// input (live, recorded or replayed), the frame loop with its screenshots and the debug overlay,
// around the game's own entry points (the same ones the phone's renderer calls).
//
// Game time is frames: every frame advances the game clock by 1/60 s, in a window as offscreen,
// so that a recorded run replays frame for frame.

#include "desktop/AutoPlay.h"
#include "desktop/DebugOverlay.h"
#include "desktop/DesktopOptions.h"
#include "desktop/Explorer.h"
#include "desktop/InputRecording.h"
#include "engine/backend/SdlInput.h"
#include "engine/backend/SdlRenderer.h"
#include "engine/backend/SdlWindow.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Application;
}
namespace host::desktop {
class DesktopHost;
}

namespace tk::desktop {

class DesktopRunner {
public:
    explicit DesktopRunner(DesktopOptions options);
    ~DesktopRunner();

    // Runs the game to its end; returns the exit code. Errors are printed to stderr.
    int run();

    // The renderer in use (tests and the simulator's frame writer).
    const std::shared_ptr<engine::SdlRenderer>& renderer() const { return renderer_; }
    std::uint64_t frame() const { return frame_; }
    // The window of a window run; null offscreen.
    const engine::SdlWindow* window() const { return window_.get(); }
    // Called after each frame with the number of frames run so far; true ends the run there
    // (tests drive a window run this way, frame by frame).
    void setFrameObserver(std::function<bool(std::uint64_t frame)> observer) {
        frameObserver_ = std::move(observer);
    }

private:
    bool setUp();
    bool openDisplay();
    int loop(engine::Application& application);
    void applyInput(const engine::InputEvent& event);
    void turn();
    void showBoard();
    // The screen of --screen, after the shared art is in and the sign-in of --as answered.
    void showScreen();
    void openScreen();
    // The gallery page in the surface's current orientation.
    void showGalleryPage();
    // Before a frame offscreen, recording or replaying: delivers every image load asked for so far.
    void settleImageLoads();
    // Before a frame offscreen, recording or replaying: hands the host's held answers to the game,
    // each on the frame after it was asked, or, replaying, on the frame the recording names.
    void deliverAnswers();
    // Runs the next held request; `expected` (replaying) is what the recording says it answered.
    void deliverAnswer(const RecordedAnswer* expected);
    void reportAnswerDifference(const std::string& what);
    // The explorer's inputs for this frame, and the server's going away and coming back.
    void exploreFrame(std::vector<engine::InputEvent>& inputs);
    // Something the run does itself, recorded as it happens and repeated by a replay: the server
    // going "down" or "up", its clock moving on ("server-clock"), a "sign-in" as an identity, "open"ing
    // a screen, the game clock going "ahead".
    void runAction(const std::string& what, const std::string& argument);
    // Replaying: the frame just drawn against the recording's picture of it, if it has one.
    void checkPicture();
    std::string picturesFolder() const;
    // After a frame: series screenshots; true when the run is over.
    bool afterFrame();
    void writeScreenshot(const std::string& path);
    // Runs that draw into nothing draw the frame now, for a picture of it.
    void drawForPicture();

    DesktopOptions options_;
    std::unique_ptr<engine::SdlWindow> window_;
    std::shared_ptr<engine::SdlRenderer> renderer_;
    engine::SdlInput input_;
    DebugOverlay overlay_;
    InputRecorder recorder_;
    std::optional<InputReplayer> replayer_;
    long seed_ = 0;
    double clockStart_ = 0;
    int surfaceWidth_ = 640;
    int surfaceHeight_ = 960;
    std::uint64_t frame_ = 0;
    double nextScreenshotSeconds_ = 0;
    int screenshotsWritten_ = 0;
    bool quit_ = false;
    int exitCode_ = 0;
    std::function<bool(std::uint64_t)> frameObserver_;

    std::unique_ptr<Explorer> explorer_;
    std::unique_ptr<AutoPlay> autoPlay_;
    // The explorer's and offscreen replays' frames draw into nothing (see drawForPicture).
    std::shared_ptr<engine::Renderer> nullRenderer_;
    int problemPictures_ = 0;
    int picturesChecked_ = 0;
    int pictureDifferences_ = 0;
    std::string serverAddress_;
    bool serverDown_ = false;

    // The desktop host when it is the one installed (answers are held in frame-fixed runs).
    host::desktop::DesktopHost* host_ = nullptr;
    std::vector<std::string> observedFields_;
    std::size_t answersHanded_ = 0;
    std::size_t nextRecordedAnswer_ = 0;
    bool lateAnswerReported_ = false;
    int answerDifferences_ = 0;
};

// The data folder when --data-dir is not given.
std::string defaultDataFolder();

// Registers every screen folder built into this program (the screen table, routes and layers);
// once, before the first screen opens and before --help lists the screens.
void registerGameScreens();

} // namespace tk::desktop
