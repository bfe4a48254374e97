// The item selection, its rare offer and the save's dialogs as a player sees them, in portrait and landscape:
// every picture found in the art pack and every text inside the window. With TK_PICTURES_DIR set the frames
// are also written there as PNG files, to be looked at.
#include "PlayFixture.h"

#include "app/LoadingScene.h"
#include "app/kit/YesNoDialogScene.h"
#include "engine/backend/FrameCapture.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"
#include "engine/ui/MenuItem.h"
#include "net/JsonConverter.h"
#include "play/GameSaver.h"
#include "play/GameScene2.h"
#include "play/ItemSelectScene.h"
#include "play/RareItemModel.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>

namespace playtest {
namespace {

using engine::Node;

// Walks the tree depth first and appends one message for each fault instead of stopping at the
// first, so a single run shows every fault in a frame. An invisible node ends the walk for its
// whole subtree, because its children are not drawn either. The list is only added to, so the
// caller passes in an empty one.
void collectProblems(const Node& node, const engine::Size& window, std::vector<std::string>& problems) {
    if (!node.isVisible()) {
        return;
    }
    if (const auto* sprite = dynamic_cast<const engine::Sprite*>(&node); sprite && sprite->isPlaceholder()) {
        problems.push_back("a picture is missing");
    }
    if (const auto* label = dynamic_cast<const engine::Label*>(&node); label && !label->getString().empty()) {
        // Two opposite corners are taken to world space, so the scale and position of every parent
        // count. The min and max below keep the test right when a flip swaps the corners. One unit
        // of slack absorbs rounding: in a window 640 wide a right edge at 640.8 passes and one at
        // 641.5 is reported.
        const engine::Size size = label->getContentSize();
        const engine::Vec2 low = label->convertToWorldSpace({0, 0});
        const engine::Vec2 high = label->convertToWorldSpace({size.width, size.height});
        if (std::min(low.x, high.x) < -1 || std::max(low.x, high.x) > window.width + 1 ||
            std::min(low.y, high.y) < -1 || std::max(low.y, high.y) > window.height + 1) {
            problems.push_back("\"" + label->getString() + "\" reaches out of the window");
        }
    }
    for (const auto& child : node.getChildren()) {
        collectProblems(*child, window, problems);
    }
}

class ItemSelectPicturesTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        // The images and sheets come from the loading scene's own lists, so a picture added there
        // reaches this test without a change here.
        for (const std::string& image : LoadingScene::imageQueue()) {
            engine::TextureCache::getInstance()->addImage(image);
        }
        for (const std::string& sheet : LoadingScene::spriteSheets()) {
            engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        }
        // Level 4, set after the list, leaves n4 locked because it needs level 5, while the other
        // three are open, so both looks of a slot are in the frames. The item names are matched
        // letter by letter in expectNamesInTheirSlots(), so a name changed here must be changed
        // there too.
        UserModel* user = UserModel::getInstance();
        user->setItems(JsonConverter::sharedConverter()
                           ->arrayFrom(R"([
          {"item_id":"n4","need_lv":"5","pearl_qty":"3","item_name":"Double Bonus","effect_str":"Doubles the level bonus of the result"},
          {"item_id":"n3","need_lv":"3","pearl_qty":"2","item_name":"Ten More","effect_str":"The play lasts 70 seconds"},
          {"item_id":"n2","need_lv":"2","pearl_qty":"2","item_name":"Paint Splash Blocks","effect_str":"Paint splashes appear in the play"},
          {"item_id":"n1","need_lv":"1","pearl_qty":"1","item_name":"Roulette","effect_str":"Three roulette blocks to start"}])")
                           .get());
        user->setLv(4);
    }
    void TearDown() override {
        // The offer lives in a shared instance that outlasts the test, so it is emptied here or
        // the next test would start with it.
        RareItemModel::getInstance()->clear();
        PlayTest::TearDown();
    }
    // Frame and design resolution get the same size, so one design unit is one frame unit. Both
    // are set before the notification goes out, so whoever lays itself out again on hearing it
    // reads the new window size. The 0.7 seconds let the new layout come to rest before anything
    // is measured.
    void turn(float width, float height) {
        stage_.director().getOpenGLView()->setFrameSize(width, height);
        stage_.director().getOpenGLView()->setDesignResolutionSize(width, height,
                                                                   engine::ResolutionPolicy::ShowAll);
        engine::NotificationCenter::getInstance()->postNotification(AndroidLayer::kOrientationChanged);
        stage_.advance(0.7);
    }
    // Each item's name is no wider than the effect text under it, so it keeps clear of the
    // panel's rim and of the next slot's name.
    void expectNamesInTheirSlots() {
        const std::set<std::string> items = {"Double Bonus", "Ten More", "Paint Splash Blocks", "Roulette"};
        std::vector<const engine::Label*> names;
        // A std::function, because the lambda has to call itself for the children.
        std::function<void(const Node&)> walk = [&](const Node& node) {
            if (const auto* label = dynamic_cast<const engine::Label*>(&node);
                label && items.count(label->getString())) {
                names.push_back(label);
            }
            for (const auto& child : node.getChildren()) {
                walk(*child);
            }
        };
        walk(*stage_.runningScene());
        // The count catches a missing name as well as one drawn twice. A failed ASSERT leaves only
        // this helper; the calling test goes on.
        ASSERT_EQ(names.size(), 4u);
        for (const engine::Label* label : names) {
            // A name may be broken into several lines, so the widest line counts and not the
            // label's own box.
            float widest = 0;
            for (const engine::Label::Line& line : label->getLines()) {
                widest = std::max(widest, line.width);
            }
            const engine::Label* effect = nullptr;
            for (const auto& sibling : label->getParent()->getChildren()) {
                // The effect text has no tag to find it by. It is recognised among the name's
                // siblings as the other label whose dimensions are 60 high, so a change of that
                // height in the slot's layout must be repeated here.
                if (auto* other = dynamic_cast<const engine::Label*>(sibling.get());
                    other && other != label && other->getDimensions().height == 60) {
                    effect = other;
                }
            }
            ASSERT_NE(effect, nullptr);
            EXPECT_LE(widest * label->getScale(), effect->getDimensions().width * effect->getScale() + 0.5f)
                << label->getString();
        }
    }
    // The check runs with or without the pictures folder, and a frame with faults is still
    // written, so it can be looked at. The name becomes the file name, so each call needs a
    // different one or it overwrites an earlier frame.
    void look(const std::string& name) {
        const engine::Size window = stage_.director().getWinSize();
        std::vector<std::string> problems;
        collectProblems(*stage_.runningScene(), window, problems);
        EXPECT_TRUE(problems.empty()) << name << ": " << ::testing::PrintToString(problems);
        if (const char* folder = std::getenv("TK_PICTURES_DIR")) {
            auto capture = engine::FrameCapture::create(int(window.width), int(window.height));
            ASSERT_TRUE(capture);
            capture->write(*stage_.runningScene(), std::string(folder) + "/" + name + ".png");
        }
    }
};

TEST_F(ItemSelectPicturesTest, TheScreenAndTheRareOfferFitBothOrientations) {
    for (bool rare : {false, true}) {
        RareItemModel* offer = RareItemModel::getInstance();
        // Emptied at the start of each round, so the round without an offer does not depend on
        // what ran before it.
        offer->clear();
        if (rare) {
            offer->setExists(true);
            offer->setItem_id("r2");
            offer->setPearl_qty(4);
            // The ¥n is the line break mark used in the item data. ItemSelectSceneTest expects it
            // to be shown as a real new line.
            offer->setEffect_str("Stops the clock for ten seconds,¥nby a tap or at time up");
        }
        // Portrait is set before the scene is built, which also undoes the landscape of the round
        // before. The later turn then checks a screen that lays itself out again while it is
        // showing, not one built in landscape.
        turn(640, 960);
        stage_.run(ItemSelectScene::scene());
        stage_.advance(0.7);
        const std::string name = rare ? "rare-offer" : "item-select";
        look(name);
        expectNamesInTheirSlots();
        turn(960, 640);
        look(name + "-LS");
        expectNamesInTheirSlots();
    }
}

TEST_F(ItemSelectPicturesTest, TheSaveDialogsFitBothOrientations) {
    turn(640, 960);
    auto scene = GameScene2::createScene(PlaySetup{});
    stage_.run(scene);
    // Lets the opening of the play pass before the result is saved.
    stage_.advance(2.5);
    auto* play = dynamic_cast<GameScene2*>(scene->getChildren().front().get());
    ASSERT_TRUE(play);
    PlayOutcome outcome;
    outcome.score = 123456;
    auto saver = GameSaver::saveGameResult(play, outcome);
    // One request fails and another is answered with code 0. The dialog about the failed save has
    // to be up after both, so the good answer must not hide the failure.
    failRequest();
    reply(answer(0));
    ASSERT_TRUE(play->getChildByTag(GameSaver::kFailDialogTag));
    stage_.advance(1.0);
    look("save-failed");
    turn(960, 640);
    look("save-failed-LS");
    auto* dialog = play->getChildByTag<YesNoDialogScene>(GameSaver::kFailDialogTag);
    // The handler is called directly with the dialog's No button as its sender, which leads on to
    // the warning dialog.
    saver->reSendResultData(dialog->getNoButton());
    stage_.advance(1.0);
    ASSERT_TRUE(play->getChildByTag(GameSaver::kWarningDialogTag));
    // The window is still in landscape here, so the warning is looked at in that orientation first
    // and then turned back. This covers the turn from landscape to portrait as well.
    look("save-warning-LS");
    turn(640, 960);
    look("save-warning");
}

} // namespace
} // namespace playtest
