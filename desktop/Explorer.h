#pragma once
// The explorer: drives the game from the title as a player with a purpose would. Every few frames
// it looks at the scene for enabled, visible menu items and toggles, taps one (those not tapped yet
// first), now and then presses back or the menu key, turns the phone or drags across the board.
// It keeps which screens and buttons it reached and every problem: a screen without an enabled
// button for 30 seconds, a screen that neither taps nor back leave (a dialog that cannot be
// closed), an error line in the log.

#include "engine/backend/SdlInput.h"
#include "engine/base/Random.h"
#include "engine/scene/Node.h"

#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace tk::desktop {

class Explorer {
public:
    explicit Explorer(long seed);
    ~Explorer();

    // The inputs for this frame, from what the scene shows (points in frame pixels).
    std::vector<engine::InputEvent> step(std::uint64_t frame, engine::Node* scene, int surfaceWidth,
                                         int surfaceHeight);
    // While the server is down its failures are expected: error lines in the log and a screen the
    // player cannot leave (the title after a failed sign-in) are not problems then.
    void setServerDown(bool down) { serverDown_ = down; }

    int taps() const { return taps_; }
    const std::vector<std::string>& problems() const { return problems_; }
    // The summary: screens with their buttons reached, taps, problems.
    std::string report() const;

private:
    struct Button {
        std::string key;
        engine::Vec2 point;
    };
    std::vector<Button> buttons(engine::Node* scene) const;
    static std::string screenName(engine::Node* scene);
    void problem(const std::string& text);
    void checkLogLine(const std::string& tag, const std::string& line);

    std::mt19937 random_;
    std::vector<engine::InputEvent> queued_;
    std::uint64_t nextFrame_ = 0;
    std::map<std::string, std::set<std::string>> reached_; // screen -> buttons seen
    std::map<std::string, int> tapsOf_;
    int taps_ = 0;
    std::vector<std::string> problems_;
    std::set<std::string> reportedProblems_;
    std::uint64_t lastButtonFrame_ = 0;
    bool noButtonReported_ = false;
    std::string stuckScreen_;
    std::uint64_t stuckSince_ = 0;
    int backsOnStuck_ = 0;
    bool serverDown_ = false;
    std::uint64_t frame_ = 0;
};

} // namespace tk::desktop
