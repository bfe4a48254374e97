#include "desktop/AutoPlay.h"

#include "engine/runtime/Director.h"
#include "engine/runtime/GLView.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/ScrollView.h"
#include "net/JsonExt.h"
#include "play/ExtraTimeDialog.h"
#include "play/GameScene2.h"
#include "play/RareItemDialog.h"
#include "puzzle/ScoreLayers.h"
#include "versus/VsGameResultScene.h"
#include "versus/VsGameResultStatusScene.h"
#include "versus/VsItemSelectScene.h"
#include "versus/VsMatch.h"
#include "versus/VsModel.h"
#include "versus/VsOpponentSelectScene.h"
#include "versus/VsStatusScene.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

namespace tk::desktop {

namespace {

constexpr std::uint64_t kFramesPerSecond = 60;
// A screen is pressed once it has shown this long: its entry animation has brought its buttons
// in (the status's play button grows in after 2.2 s). The match after the round is read as late,
// so a screenshot of the run's end shows that screen whole.
constexpr std::uint64_t kStatusSettleFrames = 3 * kFramesPerSecond;
constexpr std::uint64_t kSettleFrames = 3 * kFramesPerSecond / 2;
// A press that did not move the screen on is repeated after this long, so many times at most.
constexpr std::uint64_t kRepressFrames = 10 * kFramesPerSecond;
constexpr int kMostPresses = 3;
// Drags to bring a friend's row into the list's view, at most.
constexpr int kMostScrolls = 12;
// The longest a screen may show before the run counts as stuck: a play is 60 s with its opening,
// time up and a closing bonus that may last 40 s more; any other screen moves on long before.
constexpr std::uint64_t kPlayFrames = 200 * kFramesPerSecond;
constexpr std::uint64_t kScreenFrames = 60 * kFramesPerSecond;
// A screen the autoplay has nothing to press on (the main screen a failed opening fell back to).
constexpr std::uint64_t kForeignScreenFrames = 5 * kFramesPerSecond;
// A dialog it has no answer for ends the run once it has shown this long (it may be on its way out).
constexpr std::uint64_t kDialogFrames = kFramesPerSecond;
// A whole round, from the sign-in to the match after it, takes a few game minutes at most.
constexpr std::uint64_t kRunFrames = 15 * 60 * kFramesPerSecond;
const std::string kTag = "tumblekit: autoplay: ";

template <typename T> T* shown(engine::Node* screen) {
    return dynamic_cast<T*>(screen);
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

void collectTexts(engine::Node* node, std::string& texts) {
    if (!node->isVisible()) {
        return;
    }
    if (auto* label = dynamic_cast<engine::Label*>(node); label && !label->getString().empty()) {
        texts += (texts.empty() ? "\"" : " / \"") + label->getString() + "\"";
    }
    for (const auto& child : node->getChildren()) {
        collectTexts(child.get(), texts);
    }
}

std::string scoreText(int score, bool hidden) {
    return hidden ? "hidden" : score < 0 ? "-----" : std::to_string(score);
}

} // namespace

AutoPlay::AutoPlay(std::string opponent) : opponent_(std::move(opponent)) {}

int AutoPlay::exitCode() const {
    switch (end_) {
    case End::Running:
    case End::Played:
        return 0;
    case End::NothingToPlay:
        return 2;
    case End::Failed:
        break;
    }
    return 1;
}

std::string AutoPlay::matchLine(const std::string& vsid, const std::string& selfName,
                                const std::string& opponentName, const VsMatchView& match) {
    std::string line = "match " + (vsid.empty() ? "-1" : vsid) + " (" + selfName + " against " +
                       opponentName + "): " + (match.situation().empty() ? "no match" : match.situation());
    for (int round = 0; round < VsMatchView::kRounds; ++round) {
        const VsRoundView& shown = match.round(round);
        line += "; round " + std::to_string(round + 1) + " " + scoreText(shown.self, false) + " : " +
                scoreText(shown.opponent, shown.hidden);
    }
    const VsRoundView& total = match.total();
    line += "; total " + std::to_string(std::max(0, total.self)) + " : " +
            std::to_string(std::max(0, total.opponent));
    line += "; points " + std::to_string(total.selfPoints) + " : " + std::to_string(total.opponentPoints);
    return line;
}

void AutoPlay::finish(End end, const std::string& line) {
    if (end_ != End::Running) {
        return;
    }
    end_ = end;
    report_.push_back(kTag + line);
}

const SceneButton* AutoPlay::find(engine::MenuItem* item) const {
    if (!item) {
        return nullptr;
    }
    for (const SceneButton& button : buttons_) {
        if (button.item == item) {
            return &button;
        }
    }
    return nullptr;
}

void AutoPlay::tap(const SceneButton& button) {
    using Kind = engine::InputEvent::Kind;
    inputs_.push_back({Kind::TouchBegan, button.point, {}});
    // The finger is lifted on the next frame, as the explorer's taps are.
    queued_.push_back({Kind::TouchEnded, button.point, {}});
    lastPress_ = frame_;
    ++presses_;
}

std::vector<engine::InputEvent> AutoPlay::step(std::uint64_t frame, engine::Node* scene) {
    frame_ = frame;
    inputs_ = std::move(queued_);
    queued_.clear();
    if (end_ != End::Running) {
        return std::move(inputs_);
    }
    engine::Node* screen =
        scene && !scene->getChildren().empty() ? scene->getChildren().front().get() : nullptr;
    if (screen != screen_) {
        screen_ = screen;
        screenName_ = screenClass(scene);
        screenSince_ = frame;
        lastPress_ = 0;
        playPressed_ = 0;
        scrolls_ = 0;
        presses_ = 0;
    }
    buttons_ = sceneButtons(scene, topDialog_);
    const std::uint64_t showing = frame - screenSince_;

    // A dialog it cannot answer: the game has something to say (a failed request, a refusal).
    if (topDialog_ != dialogSeen_) {
        dialogSeen_ = topDialog_;
        dialogSince_ = frame;
    }
    if (topDialog_ && frame - dialogSince_ >= kDialogFrames) {
        const std::string texts = unansweredDialog(screen, topDialog_);
        if (!texts.empty()) {
            finish(End::Failed, "the game shows a message on " + screenName_ + ": " + texts);
            return std::move(inputs_);
        }
    }

    const bool playing = shown<GameScene2>(screen) != nullptr;
    if (frame >= kRunFrames) {
        finish(End::Failed, "no round was played within " +
                                std::to_string(kRunFrames / kFramesPerSecond / 60) + " game minutes (on " +
                                screenName_ + ")");
        return std::move(inputs_);
    }
    if (showing >= (playing ? kPlayFrames : kScreenFrames)) {
        finish(End::Failed, screenName_ + " did not move on for " +
                                std::to_string(showing / kFramesPerSecond) + " seconds");
        return std::move(inputs_);
    }
    if (shown<VsGameResultStatusScene>(screen)) {
        onStatus(screen, true);
    } else if (shown<VsStatusScene>(screen)) {
        onStatus(screen, false);
    } else if (shown<VsOpponentSelectScene>(screen)) {
        onOpponentSelect(screen);
    } else if (shown<VsItemSelectScene>(screen)) {
        onItemSelect(screen);
    } else if (playing) {
        onPlay(screen);
    } else if (shown<VsGameResultScene>(screen)) {
        onRoundResult(screen);
    } else if (screen && screenName_.rfind("engine::", 0) != 0 && showing >= kForeignScreenFrames) {
        // The game's own screen, but none a versus round passes through.
        // The item selection sends a player without milk to the exchange.
        finish(End::Failed, "the run reached " + screenName_ + ", where there is no versus round to play" +
                                (screenName_ == "ExchangeScene" ? " (the player has no milk left)" : ""));
    }
    return std::move(inputs_);
}

std::string AutoPlay::unansweredDialog(engine::Node* screen, engine::Node* dialog) {
    // The two offers a round meets have their answers below (declined both).
    if (auto* items = shown<VsItemSelectScene>(screen); items && dialog == items->getRareDialog()) {
        return "";
    }
    if (auto* play = shown<GameScene2>(screen); play && dialog == play->extensionDialog()) {
        return "";
    }
    std::string texts;
    collectTexts(dialog, texts);
    return texts.empty() ? typeName(*dialog) : texts;
}

void AutoPlay::onOpponentSelect(engine::Node* node) {
    auto* screen = shown<VsOpponentSelectScene>(node);
    // After a press the screen gets a second to show what it did (the other board, the request).
    if (frame_ - screenSince_ < kSettleFrames || (presses_ > 0 && frame_ - lastPress_ < kFramesPerSecond)) {
        return;
    }
    if (opponent_.empty()) {
        finish(End::Failed, "the opponent selection needs the friend to play: --opponent NAME");
        return;
    }
    // The friend, on the recommended board (friends without a running match) or the friends' board.
    VsModel* vs = VsModel::getInstance();
    const std::string wanted = lower(opponent_);
    std::string everyone;
    auto indexIn = [&](const engine::Array* list) -> int {
        int index = 0;
        for (const auto& row : list ? *list : engine::Array()) {
            auto* candidate = engine::refCast<engine::Dictionary>(row.get());
            const std::string name = candidate ? JsonExt::textValue(candidate->objectForKey("name")) : "";
            if (!name.empty() && lower(name).rfind(wanted, 0) == 0) {
                return index;
            }
            if (everyone.find(name) == std::string::npos) {
                everyone += (everyone.empty() ? "" : ", ") + name;
            }
            ++index;
        }
        return -1;
    };
    int type = OpponentContents::kRecommended;
    int index = indexIn(vs->getRecommendList());
    if (index < 0 || screen->getFrontType() != type) {
        const int friendIndex = indexIn(vs->getFriendList());
        if (friendIndex >= 0) {
            type = OpponentContents::kFriends;
            index = friendIndex;
        }
    }
    if (index < 0) {
        finish(End::Failed, "no friend called \"" + opponent_ + "\" on the opponent selection (" +
                                (everyone.empty() ? "no friends listed" : everyone) + ")");
        return;
    }
    if (presses_ >= kMostPresses * 2) {
        finish(End::Failed, "the opponent selection did not open the match with " + opponent_);
        return;
    }
    if (screen->getFrontType() != type) {
        if (const SceneButton* tab = find(screen->getTab(type))) {
            tap(*tab);
        }
        return;
    }
    engine::MenuItem* status = nullptr;
    for (engine::MenuItem* item : screen->getContents(type)->getStatusButtons()) {
        if (item->getTag() == index * 10 + type) {
            status = item;
        }
    }
    // Only the part of the list inside its view takes touches: a row outside it is scrolled in
    // first, by a finger's drag across the list.
    engine::ScrollView* view = screen->getView(type);
    if (!status || !view) {
        return;
    }
    const engine::Size& size = status->getContentSize();
    const engine::Vec2 centre = status->convertToWorldSpace({size.width / 2, size.height / 2});
    const engine::Vec2 low = view->convertToWorldSpace({0, 0});
    const engine::Vec2 high =
        view->convertToWorldSpace({view->getViewSize().width, view->getViewSize().height});
    if (centre.y < low.y || centre.y > high.y) {
        if (++scrolls_ > kMostScrolls) {
            finish(End::Failed, "the row of " + opponent_ + " did not scroll into the opponent list's view");
            return;
        }
        const float middle = (low.y + high.y) / 2;
        // Up brings the rows below into view; at most half the view a drag.
        const float way = std::clamp(middle - centre.y, -(high.y - low.y) / 2, (high.y - low.y) / 2);
        drag(engine::Vec2((low.x + high.x) / 2, middle - way / 2), engine::Vec2(0, way));
        return;
    }
    if (const SceneButton* button = find(status)) {
        tap(*button);
    }
}

void AutoPlay::drag(engine::Vec2 from, engine::Vec2 way) {
    using Kind = engine::InputEvent::Kind;
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    auto frame = [view](engine::Vec2 design) {
        const engine::Vec2 point = view ? view->convertDesignPointToFrame(design) : design;
        return engine::Vec2(std::round(point.x), std::round(point.y));
    };
    inputs_.push_back({Kind::TouchBegan, frame(from), {}});
    for (int part = 1; part <= 4; ++part) {
        queued_.push_back({Kind::TouchMoved, frame(from + way * (float(part) / 4)), {}});
    }
    queued_.push_back({Kind::TouchEnded, frame(from + way), {}});
    lastPress_ = frame_;
}

void AutoPlay::onStatus(engine::Node* node, bool afterRound) {
    auto* screen = shown<VsStatusScene>(node);
    if (frame_ - screenSince_ < kStatusSettleFrames || screen->isLeaving()) {
        return;
    }
    VsModel* vs = VsModel::getInstance();
    const VsMatchView& match = screen->getMatch();
    const std::string line = matchLine(vs->getVsid(), vs->getSelfName(), vs->getOpponentName(), match);
    if (afterRound) {
        if (playedScore_ >= 0) {
            report_.push_back(kTag + "played a round: score " + std::to_string(playedScore_) + " (" +
                              std::to_string(player_.moves()) + " moves)");
        }
        finish(End::Played, line);
        return;
    }
    if (match.situation() != VsModel::kYourTurn) {
        finish(End::NothingToPlay, "nothing to play: " + line);
        return;
    }
    if (presses_ > 0 && frame_ - lastPress_ < kRepressFrames) {
        return;
    }
    if (presses_ >= kMostPresses) {
        finish(End::Failed, "the status screen's play button did not lead to the item selection: " + line);
        return;
    }
    if (const SceneButton* play = find(screen->getPlayButton())) {
        tap(*play);
    }
}

void AutoPlay::onItemSelect(engine::Node* node) {
    auto* screen = shown<VsItemSelectScene>(node);
    // A second after any press for the screen to show what it did.
    if (frame_ - screenSince_ < kSettleFrames || (lastPress_ > 0 && frame_ - lastPress_ < kFramesPerSecond)) {
        return;
    }
    if (presses_ >= kMostPresses * 2) {
        finish(End::Failed, "the item selection's play button did not start the round");
        return;
    }
    // The rare offer costs pearls: declined, as a player saving them would.
    if (RareItemDialog* offer = screen->getRareDialog(); offer && offer->isVisible()) {
        if (const SceneButton* close = find(offer->getCloseButton())) {
            tap(*close);
        }
        return;
    }
    if (playPressed_ > 0 && frame_ - playPressed_ < kRepressFrames) {
        return;
    }
    if (const SceneButton* play = find(screen->getPlayButton())) {
        tap(*play);
        playPressed_ = frame_;
    }
}

void AutoPlay::onPlay(engine::Node* node) {
    auto* play = shown<GameScene2>(node);
    if (play != play_) {
        play_ = play;
        player_ = ScriptedPlayer();
    }
    playedScore_ = int(play->scoreBoard()->getScore());
    // The paid extension at time up is declined.
    if (ExtraTimeDialog* offer = play->extensionDialog()) {
        if (frame_ - dialogSince_ < kDialogFrames / 2 || frame_ - lastPress_ < kDialogFrames) {
            return;
        }
        for (const SceneButton& button : buttons_) {
            if (button.dialog == offer && button.item->getTag() == ExtraTimeDialog::kCloseTag) {
                tap(button);
                return;
            }
        }
        return;
    }
    const std::optional<ScriptedPlayer::Touch> touch = player_.step(*play);
    if (!touch) {
        return;
    }
    using Kind = engine::InputEvent::Kind;
    using Phase = ScriptedPlayer::Touch::Phase;
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    // On a whole pixel, as a recording writes it.
    engine::Vec2 point = view ? view->convertDesignPointToFrame(touch->point) : touch->point;
    point = {std::round(point.x), std::round(point.y)};
    inputs_.push_back({touch->phase == Phase::Began   ? Kind::TouchBegan
                       : touch->phase == Phase::Moved ? Kind::TouchMoved
                                                      : Kind::TouchEnded,
                       point,
                       {}});
}

void AutoPlay::onRoundResult(engine::Node* node) {
    auto* screen = shown<VsGameResultScene>(node);
    if (presses_ > 0 && frame_ - lastPress_ < kRepressFrames) {
        return;
    }
    if (presses_ >= kMostPresses) {
        finish(End::Failed, "the round's result did not lead to the match after it");
        return;
    }
    // The close button shows once the score has counted up.
    if (const SceneButton* close = find(screen->getCloseButton())) {
        tap(*close);
    }
}

} // namespace tk::desktop
