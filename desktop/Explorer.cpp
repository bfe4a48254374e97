#include "desktop/Explorer.h"

#include "desktop/SceneButtons.h"

#include "engine/base/Log.h"
#include "engine/runtime/Director.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace tk::desktop {

namespace {

constexpr std::uint64_t kFramesPerStep = 12;
constexpr std::uint64_t kNoButtonFrames = 30 * 60;
constexpr std::uint64_t kStuckFrames = 90 * 60;
constexpr int kBacksBeforeStuck = 5;
// A dialog counts as one that cannot be closed once it stayed this long through a tap on each of
// its buttons and this many presses of back.
constexpr std::uint64_t kDialogFrames = 20 * 60;
constexpr int kDialogBacks = 2;
// The tour: a screen opened gets this long to ask the server and settle before it is looked at.
constexpr std::uint64_t kSettleFrames = 90;
// ... after the sign-in before it and this long for whatever the last screen's taps set going.
constexpr std::uint64_t kQuietFrames = 30;
constexpr std::uint64_t kSignInFrames = 10 * 60;
// What the server's clock moves before each screen of the tour: the time one milk takes to come
// back on the development server.
constexpr const char* kServerClockSeconds = "300";
// The seed world's player with a match in every versus state, a ranking and messages.
constexpr const char* kTourIdentity = "aiko";

// Touches land on whole pixels, as a recording writes them.
engine::Vec2 wholePixel(engine::Vec2 point) {
    return {std::round(point.x), std::round(point.y)};
}

// The explorer's own log sink sees every line first; one explorer at a time.
Explorer* activeExplorer = nullptr;
engine::LogSink previousSink;

} // namespace

Explorer::Explorer(long seed, std::vector<std::string> screens, std::optional<std::uint64_t> tourFrame,
                   std::uint64_t endFrame)
    : random_(static_cast<std::uint32_t>(seed)), screens_(std::move(screens)), tourFrame_(tourFrame),
      endFrame_(endFrame) {
    if (screens_.empty() || (tourFrame_ && *tourFrame_ >= endFrame_)) {
        tourFrame_.reset();
    }
    if (tourFrame_) {
        // Counted from the screen's opening; the sign-in and the quiet before it come on top.
        const std::uint64_t share = (endFrame_ - *tourFrame_) / screens_.size();
        framesPerScreen_ = std::max<std::uint64_t>(kSettleFrames + 4 * kFramesPerStep,
                                                   share > kQuietFrames + 12 ? share - kQuietFrames - 12 : 0);
    }
    activeExplorer = this;
    previousSink = engine::setLogSink([](std::string_view tag, std::string_view line) {
        if (activeExplorer) {
            activeExplorer->checkLogLine(std::string(tag), std::string(line));
        }
        if (previousSink) {
            previousSink(tag, line);
        } else {
            std::fprintf(stderr, "[%.*s] %.*s\n", int(tag.size()), tag.data(), int(line.size()), line.data());
        }
    });
}

Explorer::~Explorer() {
    activeExplorer = nullptr;
    engine::setLogSink(previousSink);
    previousSink = {};
}

void Explorer::checkLogLine(const std::string& tag, const std::string& line) {
    std::string lower = line;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    const bool error = lower.find("error") != std::string::npos ||
                       lower.find("assert") != std::string::npos || lower.find("crash") != std::string::npos;
    if (error && !serverDown_) {
        problem("an error in the log: [" + tag + "] " + line.substr(0, 160));
    }
}

void Explorer::problem(const std::string& text) {
    if (reportedProblems_.insert(text).second) {
        problems_.push_back(text);
        pictureWish_ = true;
        std::printf("tumblekit: explore: problem at frame %llu: %s\n",
                    static_cast<unsigned long long>(frame_), text.c_str());
        std::fflush(stdout);
    }
}

bool Explorer::wantsServerDown(std::uint64_t frame) const {
    if (!outage_) {
        return false;
    }
    // Without a tour the whole run is the walk.
    const std::uint64_t from = tourFrame_ ? walkFrame_ : 0;
    const std::uint64_t to = tourFrame_ ? *tourFrame_ : endFrame_;
    if ((tourFrame_ && !lookDone_) || to <= from) {
        return false;
    }
    const std::uint64_t third = (to - from) / 3;
    return frame >= from + third && frame < from + 2 * third;
}

bool Explorer::takePictureWish() {
    return std::exchange(pictureWish_, false);
}

std::string Explorer::screenClass(engine::Node* scene) {
    return desktop::screenClass(scene);
}

std::string Explorer::nameOf(const std::string& screenClass) const {
    std::string names;
    for (const auto& [name, shown] : opened_) {
        if (shown == screenClass) {
            names += (names.empty() ? "" : ", ") + name;
        }
    }
    return names.empty() ? screenClass : names;
}

std::vector<Explorer::Button> Explorer::buttons(engine::Node* scene, engine::Node*& topDialog) const {
    std::vector<Button> found;
    for (const SceneButton& button : sceneButtons(scene, topDialog)) {
        found.push_back({button.key, button.point, button.dialog});
    }
    return found;
}

void Explorer::signedIn(const std::string& failure) {
    if (tour_ != Tour::SigningIn) {
        return;
    }
    if (!failure.empty()) {
        problem("the tour cannot sign in as " + std::string(kTourIdentity) + ": " + failure);
    }
    tour_ = Tour::Quiet;
    quietUntil_ = frame_ + kQuietFrames;
}

std::optional<ExplorerCommand> Explorer::takeCommand(std::uint64_t) {
    return std::exchange(command_, std::nullopt);
}

void Explorer::watchDialog(engine::Node* dialog, const std::vector<Button>& found,
                           const std::string& screen) {
    if (dialog != dialog_.dialog.get()) {
        dialog_ = {};
        if (dialog) {
            dialog_.dialog = dialog;
            dialog_.name = typeName(*dialog);
            dialog_.since = frame_;
        }
        return;
    }
    if (!dialog || dialog_.reported || serverDown_ || frame_ - dialog_.since < kDialogFrames ||
        dialog_.backs < kDialogBacks) {
        return;
    }
    std::size_t own = 0;
    for (const Button& button : found) {
        if (button.dialog == dialog) {
            ++own;
            if (!dialog_.tapped.count(button.key)) {
                return;
            }
        }
    }
    if (own > 0) {
        dialog_.reported = true;
        problem("a dialog that cannot be closed: " + dialog_.name + " on " + nameOf(screen) + " (its " +
                std::to_string(own) + " button" + (own == 1 ? "" : "s") + " and the back key leave it open)");
    }
}

std::vector<engine::InputEvent> Explorer::step(std::uint64_t frame, engine::Node* scene, int surfaceWidth,
                                               int surfaceHeight) {
    frame_ = frame;
    std::vector<engine::InputEvent> inputs;
    if (!queued_.empty()) {
        inputs.push_back(queued_.front());
        queued_.erase(queued_.begin());
        return inputs;
    }
    if (frame < nextFrame_) {
        return inputs;
    }
    nextFrame_ = frame + kFramesPerStep;

    // The tour, twice: first a look at each screen without a tap, as soon as the game shows its
    // first button (the title), so that every screen is seen before taps use up what the seed
    // world holds for it (a versus round waiting for the player's turn); then, from `tourFrame_`
    // on, each screen again, explored for its share of the frames.
    if (tourFrame_ && tour_ != Tour::Done) {
        auto hold = [&] {
            lastButtonFrame_ = frame;
            stuckSince_ = frame;
            backsOnStuck_ = 0;
        };
        // Each screen opens as `--screen NAME --as aiko` opens it: signed in afresh (the taps on
        // the last one may have signed in as someone else, or signed out), then opened.
        auto signIn = [&] {
            tour_ = Tour::Advancing;
            tourStepFrame_ = frame;
            command_ = ExplorerCommand{ExplorerCommand::Kind::AdvanceServerClock, kServerClockSeconds};
            hold();
        };
        if (tour_ == Tour::Waiting && !lookDone_ && !queued_.size()) {
            engine::Node* dialog = nullptr;
            if (!buttons(scene, dialog).empty()) {
                std::printf("tumblekit: explore: a look at each of the %zu screens begins at frame %llu\n",
                            screens_.size(), static_cast<unsigned long long>(frame));
                lookPass_ = true;
                tourIndex_ = 0;
                signIn();
                return inputs;
            }
        }
        if (tour_ == Tour::Waiting && lookDone_ && frame >= *tourFrame_) {
            std::printf("tumblekit: explore: the tour of the %zu screens begins at frame %llu\n",
                        screens_.size(), static_cast<unsigned long long>(frame));
            tourIndex_ = 0;
            signIn();
            return inputs;
        }
        if (tour_ == Tour::Advancing) {
            tour_ = Tour::SigningIn;
            tourStepFrame_ = frame;
            command_ = ExplorerCommand{ExplorerCommand::Kind::SignIn, kTourIdentity};
            hold();
            return inputs;
        }
        if (tour_ == Tour::SigningIn) {
            hold();
            if (frame >= tourStepFrame_ + kSignInFrames) {
                signedIn("no answer in " + std::to_string(kSignInFrames / 60) + " s");
            }
            return inputs;
        }
        if (tour_ == Tour::Quiet) {
            hold();
            if (frame < quietUntil_) {
                return inputs;
            }
            tour_ = Tour::Settling;
            tourStepFrame_ = frame;
            command_ = ExplorerCommand{ExplorerCommand::Kind::Open, screens_[tourIndex_]};
            // The run shows a plain scene until the screen opens.
            classBeforeOpen_ = "engine::Scene";
            classOpened_.clear();
            return inputs;
        }
        if (tour_ == Tour::Settling) {
            hold();
            // The screen a name opens is the first one shown after the opening (a screen may go
            // on by itself after that); the same screen as before when none other came.
            if (classOpened_.empty() && screenClass(scene) != classBeforeOpen_) {
                classOpened_ = screenClass(scene);
            }
            if (frame < tourStepFrame_ + kSettleFrames) {
                return inputs;
            }
            const std::string shown = classOpened_.empty() ? screenClass(scene) : classOpened_;
            if (lookPass_) {
                opened_[screens_[tourIndex_]] = shown;
                if (shown == classBeforeOpen_) {
                    problem("the screen \"" + screens_[tourIndex_] + "\" opened nothing in " +
                            std::to_string(kSettleFrames) + " frames (a plain scene stayed)");
                } else if (shown.find("Dialog") != std::string::npos) {
                    // A dialog on the plain scene: the way to the screen failed (no milk left, a refusal).
                    problem("the screen \"" + screens_[tourIndex_] + "\" showed only a dialog (" + shown +
                            ")");
                }
                if (++tourIndex_ < screens_.size()) {
                    signIn();
                    return inputs;
                }
                // The walk goes on from the title.
                lookPass_ = false;
                lookDone_ = true;
                walkFrame_ = frame;
                tour_ = Tour::Waiting;
                if (std::find(screens_.begin(), screens_.end(), "title") != screens_.end()) {
                    command_ = ExplorerCommand{ExplorerCommand::Kind::Open, "title"};
                }
                return inputs;
            }
            if (shown == classBeforeOpen_) {
                emptyTheSecondTime_.push_back(screens_[tourIndex_]);
            }
            tour_ = Tour::Exploring;
        } else if (tour_ == Tour::Exploring && frame >= tourStepFrame_ + framesPerScreen_) {
            if (++tourIndex_ >= screens_.size()) {
                tour_ = Tour::Done;
            } else {
                signIn();
                return inputs;
            }
        }
    }

    const std::string screen = screenClass(scene);
    if (!tourFrame_ || tour_ == Tour::Waiting) {
        walked_.insert(screen);
    }
    engine::Node* dialog = nullptr;
    std::vector<Button> found = buttons(scene, dialog);
    auto& seen = reached_[screen];
    for (const Button& button : found) {
        seen.insert(button.key);
    }
    // A player with a dialog open can only answer it: its own buttons are the ones to tap.
    if (dialog && std::any_of(found.begin(), found.end(),
                              [dialog](const Button& button) { return button.dialog == dialog; })) {
        found.erase(std::remove_if(found.begin(), found.end(),
                                   [dialog](const Button& button) { return button.dialog != dialog; }),
                    found.end());
    }
    watchDialog(dialog, found, screen);
    if (!found.empty()) {
        lastButtonFrame_ = frame;
        noButtonReported_ = false;
    } else if (frame - lastButtonFrame_ > kNoButtonFrames && !noButtonReported_) {
        problem("no enabled button for 30 s on " + nameOf(screen));
        noButtonReported_ = true;
    }
    if (screen != stuckScreen_) {
        stuckScreen_ = screen;
        stuckSince_ = frame;
        backsOnStuck_ = 0;
    } else if (serverDown_) {
        // Without the server the way on is shut by design: the title stays after a failed sign-in.
        stuckSince_ = frame;
        backsOnStuck_ = 0;
    } else if (frame - stuckSince_ > kStuckFrames && backsOnStuck_ >= kBacksBeforeStuck && !found.empty()) {
        problem("neither taps nor the back key leave " + nameOf(screen) + " for 90 s");
        stuckSince_ = frame;
    }
    return monkey(found, surfaceWidth, surfaceHeight);
}

std::vector<engine::InputEvent> Explorer::monkey(const std::vector<Button>& found, int surfaceWidth,
                                                 int surfaceHeight) {
    using Kind = engine::InputEvent::Kind;
    std::vector<engine::InputEvent> inputs;
    std::uniform_real_distribution<double> chance(0, 1);
    const double roll = chance(random_);
    const float wide = float(surfaceWidth), high = float(surfaceHeight);
    // With a dialog open back is tried more often: it is one of the ways a dialog should close.
    const double back = dialog_.dialog ? 0.10 : 0.04;
    if (roll < back) {
        inputs.push_back({Kind::Back, {}, {}});
        ++backsOnStuck_;
        ++dialog_.backs;
        return inputs;
    }
    if (roll < back + 0.02) {
        inputs.push_back({Kind::Menu, {}, {}});
        return inputs;
    }
    if (roll < back + 0.03) {
        inputs.push_back({Kind::Turn, {}, {}});
        return inputs;
    }
    if (roll < back + 0.16 || found.empty()) {
        // A drag across the lower part of the screen, where the board lies: a move on the board,
        // a scroll elsewhere.
        std::uniform_real_distribution<float> x(wide * 0.1f, wide * 0.9f), y(high * 0.35f, high * 0.9f);
        // Whole pixels, as the recording writes them: the replay touches exactly where this run did.
        const engine::Vec2 from = wholePixel({x(random_), y(random_)});
        const int direction = int(random_() % 4);
        const engine::Vec2 way[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        inputs.push_back({Kind::TouchBegan, from, {}});
        for (int part = 1; part <= 3; ++part) {
            queued_.push_back({Kind::TouchMoved, from + way[direction] * (30.0f * float(part)), {}});
        }
        queued_.push_back({Kind::TouchEnded, from + way[direction] * 90.0f, {}});
        return inputs;
    }
    // Buttons not tapped yet weigh eight times the others.
    std::vector<double> weights;
    for (const Button& button : found) {
        weights.push_back(tapsOf_[button.key] == 0 ? 8.0 : 1.0);
    }
    std::discrete_distribution<std::size_t> pick(weights.begin(), weights.end());
    const Button& button = found[pick(random_)];
    ++tapsOf_[button.key];
    ++taps_;
    if (button.dialog && button.dialog == dialog_.dialog.get()) {
        dialog_.tapped.insert(button.key);
    }
    inputs.push_back({Kind::TouchBegan, button.point, {}});
    queued_.push_back({Kind::TouchEnded, button.point, {}});
    return inputs;
}

std::string Explorer::report() const {
    std::size_t seenButtons = 0, tappedButtons = 0;
    std::string screens;
    for (const auto& [screen, keys] : reached_) {
        seenButtons += keys.size();
        std::size_t tapped = 0;
        for (const std::string& key : keys) {
            auto found = tapsOf_.find(key);
            tapped += found != tapsOf_.end() && found->second > 0 ? 1 : 0;
        }
        tappedButtons += tapped;
        const std::string names = nameOf(screen);
        screens += "  " + screen + (names == screen ? "" : " (" + names + ")") + ": " +
                   std::to_string(keys.size()) + " buttons, " + std::to_string(tapped) + " tapped" +
                   (walked_.count(screen) ? ", walked to from the title" : "") + "\n";
    }
    std::string text = "tumblekit: explore: " + std::to_string(taps_) + " taps, " +
                       std::to_string(reached_.size()) + " screens, " + std::to_string(seenButtons) +
                       " buttons reached (" + std::to_string(tappedButtons) + " tapped), " +
                       std::to_string(problems_.size()) + " problems\n" + screens;
    if (tourFrame_) {
        std::string notOpened;
        for (const std::string& name : screens_) {
            if (!opened_.count(name)) {
                notOpened += " " + name;
            }
        }
        std::string empty;
        for (const std::string& name : emptyTheSecondTime_) {
            empty += " " + name;
        }
        text += "tumblekit: explore: the tour opened " + std::to_string(opened_.size()) + " of " +
                std::to_string(screens_.size()) + " screen names" +
                (notOpened.empty() ? "" : "; not opened:" + notOpened) + "\n";
        if (!empty.empty()) {
            text += "tumblekit: explore: opened again after the walk, these showed nothing (what the seed "
                    "world had for them was used up):" +
                    empty + "\n";
        }
        for (const auto& [name, shown] : opened_) {
            text +=
                "  opened " + name + ": " + shown + (walked_.count(shown) ? " (also walked to)" : "") + "\n";
        }
    }
    for (const std::string& problem : problems_) {
        text += "  problem: " + problem + "\n";
    }
    return text;
}

} // namespace tk::desktop
