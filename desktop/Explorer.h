#pragma once
// The explorer: drives the game as a player with a purpose would. Every few frames it looks at the
// scene for enabled, visible menu items and toggles, taps one (those not tapped yet first), now
// and then presses back or the menu key, turns the phone or drags across the board. While a dialog
// is open it taps only the dialog's buttons, as a player would.
//
// Once the title shows, the explorer first looks at every screen of the screen table (as the tour
// below opens them, without a tap), then
// goes back to the title and walks wherever the taps lead for the first half of the run. The
// second half is a tour: for each screen of the screen table in turn the explorer moves the
// development server's clock five minutes on (a milk comes back: every play takes one), signs in
// as a player of the seed world who has something on every screen, opens the screen, lets it
// settle and taps around it for a while, so screens no tap from the title reaches in a bounded run
// (a result chain that needs a level-up, a versus round in a given state) are explored too. What
// it asks of the run (the server's clock, signing in, opening a screen) comes out as commands, so
// the run records them and a replay repeats them.
//
// It keeps which screens (by their names in the screen table, once the tour has seen which scene
// each name opens) and which buttons it reached, and every problem: a screen without an enabled
// button for 30 seconds, a dialog whose every button and the back key leave it open, a screen that
// neither taps nor back leave for 90 seconds, an error line in the log.

#include "engine/backend/SdlInput.h"
#include "engine/base/Ref.h"
#include "engine/scene/Node.h"

#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace tk::desktop {

struct ExplorerCommand {
    // AdvanceServerClock: the development server's clock goes this many seconds ahead (through its
    // admin path), so that what time gives back (a milk every five minutes) is there again.
    enum class Kind { SignIn, Open, AdvanceServerClock };
    Kind kind = Kind::Open;
    // The identity to sign in as, the screen table name to open, or the seconds.
    std::string argument;
};

class Explorer {
public:
    // `screens`: the screen table's names, in the order the tour opens them; the tour starts at
    // `tourFrame` (none: never) and shares the frames up to `endFrame` among them.
    Explorer(long seed, std::vector<std::string> screens, std::optional<std::uint64_t> tourFrame,
             std::uint64_t endFrame);
    ~Explorer();

    // The inputs for this frame, from what the scene shows (points in frame pixels).
    std::vector<engine::InputEvent> step(std::uint64_t frame, engine::Node* scene, int surfaceWidth,
                                         int surfaceHeight);
    // What the run should do before this frame's inputs (sign in, open a screen), if anything.
    std::optional<ExplorerCommand> takeCommand(std::uint64_t frame);
    // The sign-in asked for has answered ("" on success, else why not).
    void signedIn(const std::string& failure);
    // While the server is down its failures are expected: error lines in the log and a screen the
    // player cannot leave (the title after a failed sign-in) are not problems then.
    void setServerDown(bool down) { serverDown_ = down; }
    // With an outage asked for, the server is away through the middle third of the walk from the
    // title (never while the tour looks at the screens); whether it should be away at this frame.
    void planOutage() { outage_ = true; }
    bool wantsServerDown(std::uint64_t frame) const;

    int taps() const { return taps_; }
    const std::vector<std::string>& problems() const { return problems_; }
    // True once after each new problem: the run keeps a picture of the screen it happened on.
    bool takePictureWish();
    // The summary: screens with their buttons reached, taps, problems.
    std::string report() const;

private:
    struct Button {
        std::string key;
        engine::Vec2 point;
        // The dialog the button belongs to (null: none).
        engine::Node* dialog = nullptr;
    };
    struct DialogWatch {
        engine::RefPtr<engine::Node> dialog;
        std::string name;
        std::uint64_t since = 0;
        int backs = 0;
        std::set<std::string> tapped;
        bool reported = false;
    };
    std::vector<Button> buttons(engine::Node* scene, engine::Node*& topDialog) const;
    static std::string screenClass(engine::Node* scene);
    // The screen table names a scene class is known to show, joined, or the class itself.
    std::string nameOf(const std::string& screenClass) const;
    void problem(const std::string& text);
    void checkLogLine(const std::string& tag, const std::string& line);
    void watchDialog(engine::Node* dialog, const std::vector<Button>& found, const std::string& screen);
    std::vector<engine::InputEvent> monkey(const std::vector<Button>& found, int surfaceWidth,
                                           int surfaceHeight);

    std::mt19937 random_;
    std::vector<engine::InputEvent> queued_;
    std::uint64_t nextFrame_ = 0;
    std::map<std::string, std::set<std::string>> reached_; // screen class -> buttons seen
    std::map<std::string, int> tapsOf_;
    int taps_ = 0;
    std::vector<std::string> problems_;
    std::set<std::string> reportedProblems_;
    bool pictureWish_ = false;
    std::uint64_t lastButtonFrame_ = 0;
    bool noButtonReported_ = false;
    std::string stuckScreen_;
    std::uint64_t stuckSince_ = 0;
    int backsOnStuck_ = 0;
    bool serverDown_ = false;
    std::uint64_t frame_ = 0;
    DialogWatch dialog_;
    int lastInputWasBack_ = 0;
    std::string lastTapKey_;

    // The tour.
    std::vector<std::string> screens_;
    std::optional<std::uint64_t> tourFrame_;
    std::uint64_t endFrame_ = 0;
    std::uint64_t framesPerScreen_ = 0;
    enum class Tour { Waiting, Advancing, SigningIn, Quiet, Settling, Exploring, Done } tour_ = Tour::Waiting;
    std::uint64_t quietUntil_ = 0;
    bool lookPass_ = false;
    bool lookDone_ = false;
    bool outage_ = false;
    std::uint64_t walkFrame_ = 0;
    std::vector<std::string> emptyTheSecondTime_;
    std::string classBeforeOpen_;
    std::string classOpened_;
    std::size_t tourIndex_ = 0;
    std::uint64_t tourStepFrame_ = 0;
    std::optional<ExplorerCommand> command_;
    std::string signInFailure_;
    // Screen table name -> the scene class it showed once settled.
    std::map<std::string, std::string> opened_;
    // Scene classes the taps reached before the tour (the walk from the title).
    std::set<std::string> walked_;
};

} // namespace tk::desktop
