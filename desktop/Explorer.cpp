#include "desktop/Explorer.h"

#include "app/AndroidLayer.h"
#include "app/kit/YesNoDialogScene.h"
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/GLView.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace tk::desktop {

namespace {

constexpr std::uint64_t kFramesPerStep = 12;
constexpr std::uint64_t kNoButtonFrames = 30 * 60;
constexpr std::uint64_t kStuckFrames = 90 * 60;
constexpr int kBacksBeforeStuck = 5;

std::string typeName(const engine::Node& node) {
    const char* raw = typeid(node).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(raw, nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(raw);
}

bool isEngineType(const std::string& name) {
    return name.rfind("engine::", 0) == 0;
}

// The explorer's own log sink sees every line first; one explorer at a time.
Explorer* activeExplorer = nullptr;
engine::LogSink previousSink;

} // namespace

Explorer::Explorer(long seed) : random_(static_cast<std::uint32_t>(seed)) {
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
        std::printf("tumblekit: explore: problem at frame %llu: %s\n",
                    static_cast<unsigned long long>(frame_), text.c_str());
        std::fflush(stdout);
    }
}

std::string Explorer::screenName(engine::Node* scene) {
    if (!scene) {
        return "(none)";
    }
    for (const auto& child : scene->getChildren()) {
        std::string name = typeName(*child);
        if (!isEngineType(name)) {
            return name;
        }
    }
    return typeName(*scene);
}

std::vector<Explorer::Button> Explorer::buttons(engine::Node* scene) const {
    std::vector<Button> found;
    const std::string screen = screenName(scene);
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    auto walk = [&](auto& self, engine::Node* node, bool inExitDialog) -> void {
        if (!node->isVisible()) {
            return;
        }
        inExitDialog = inExitDialog || (node->getTag() == AndroidLayer::kExitDialogTag &&
                                        dynamic_cast<AndroidLayer*>(node->getParent()) != nullptr);
        // Leaving the game is the one way out the explorer does not take: its run would end.
        if (inExitDialog && dynamic_cast<engine::MenuItem*>(node) &&
            node->getTag() == YesNoDialogScene::kYesTag) {
            return;
        }
        if (auto* menu = dynamic_cast<engine::Menu*>(node); menu && !menu->isEnabled()) {
            return;
        }
        if (auto* item = dynamic_cast<engine::MenuItem*>(node); item && item->isEnabled()) {
            const engine::Size& size = item->getContentSize();
            engine::Vec2 centre = item->convertToWorldSpace({size.width / 2, size.height / 2});
            if (centre.x > 0 && centre.y > 0 && centre.x < window.width && centre.y < window.height) {
                char key[64];
                std::snprintf(key, sizeof key, "@%d,%d", int(centre.x / 20) * 20, int(centre.y / 20) * 20);
                found.push_back({screen + " " + typeName(*item) + key,
                                 view ? view->convertDesignPointToFrame(centre) : centre});
            }
        }
        for (const auto& child : node->getChildren()) {
            self(self, child.get(), inExitDialog);
        }
    };
    if (scene) {
        walk(walk, scene, false);
    }
    return found;
}

std::vector<engine::InputEvent> Explorer::step(std::uint64_t frame, engine::Node* scene, int surfaceWidth,
                                               int surfaceHeight) {
    using Kind = engine::InputEvent::Kind;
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
    const std::string screen = screenName(scene);
    std::vector<Button> found = buttons(scene);
    auto& seen = reached_[screen];
    for (const Button& button : found) {
        seen.insert(button.key);
    }
    if (!found.empty()) {
        lastButtonFrame_ = frame;
        noButtonReported_ = false;
    } else if (frame - lastButtonFrame_ > kNoButtonFrames && !noButtonReported_) {
        problem("no enabled button for 30 s on " + screen);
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
        problem("neither taps nor the back key leave " + screen + " for 90 s");
        stuckSince_ = frame;
    }

    std::uniform_real_distribution<double> chance(0, 1);
    const double roll = chance(random_);
    const float wide = float(surfaceWidth), high = float(surfaceHeight);
    if (roll < 0.04) {
        inputs.push_back({Kind::Back, {}, {}});
        ++backsOnStuck_;
        return inputs;
    }
    if (roll < 0.06) {
        inputs.push_back({Kind::Menu, {}, {}});
        return inputs;
    }
    if (roll < 0.07) {
        inputs.push_back({Kind::Turn, {}, {}});
        return inputs;
    }
    if (roll < 0.20 || found.empty()) {
        // A drag across the lower part of the screen, where the board lies: a move on the board,
        // a scroll elsewhere.
        std::uniform_real_distribution<float> x(wide * 0.1f, wide * 0.9f), y(high * 0.35f, high * 0.9f);
        engine::Vec2 from(x(random_), y(random_));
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
        screens += "  " + screen + ": " + std::to_string(keys.size()) + " buttons, " +
                   std::to_string(tapped) + " tapped\n";
    }
    std::string text = "tumblekit: explore: " + std::to_string(taps_) + " taps, " +
                       std::to_string(reached_.size()) + " screens, " + std::to_string(seenButtons) +
                       " buttons reached (" + std::to_string(tappedButtons) + " tapped), " +
                       std::to_string(problems_.size()) + " problems\n" + screens;
    for (const std::string& problem : problems_) {
        text += "  problem: " + problem + "\n";
    }
    return text;
}

} // namespace tk::desktop
