// The autoplay on the opponent selection, on the Stage: its touches go through the desktop's input
// path, and what it opens is read from the requests the screen posts.
#include "desktop/AutoPlay.h"
#include "PlayFixture.h"
#include "desktop/GameInput.h"
#include "engine/base/Value.h"
#include "engine/scene/SpriteFrameCache.h"
#include "versus/VersusScreens.h"
#include "versus/VsModel.h"
#include "versus/VsOpponentSelectScene.h"

#include <gtest/gtest.h>

namespace tk::desktop {
namespace {

using namespace engine;

// Friends who play, each with a running match (vsid 700 + index) or none (-1).
RefPtr<Array> friends(int count, bool withMatches) {
    auto list = Array::create();
    for (int i = 0; i < count; ++i) {
        auto row = Dictionary::create();
        row->setString(std::to_string(100 + i), "uid");
        row->setString(std::to_string(5000 + i), "fid");
        row->setString("Friend" + std::string(1, char('A' + i)) + " Example", "name");
        row->setString(withMatches ? std::to_string(700 + i) : "-1", "vsid");
        list->addObject(row);
    }
    return list;
}

class AutoPlayTest : public playtest::PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        VsModel::getInstance()->reset();
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile("TextureOptionLayer.plist");
        UserModel::getInstance()->setGameUserId("7");
        registerVersusScreens();
    }
    void TearDown() override {
        VsModel::getInstance()->reset();
        PlayTest::TearDown();
    }
    // Frames of the autoplay on the running scene, until the screen posts `path` or the run ends.
    void playUntilPosted(AutoPlay& autoPlay, const std::string& path, int frames = 20 * 60) {
        for (std::uint64_t frame = 0; frame < std::uint64_t(frames) && postedCount(path) == 0 &&
                                      autoPlay.end() == AutoPlay::End::Running;
             ++frame) {
            for (const InputEvent& input : autoPlay.step(frame, stage_.runningScene())) {
                deliverInput(input, {});
            }
            stage_.step();
        }
    }
};

// A friend without a match is on the suggested board in front; one with a match only on the
// friends' board, behind its tab; a friend far down the list is scrolled into view first.
TEST_F(AutoPlayTest, TheNamedFriendsStatusButtonOpensTheirMatch) {
    struct Case {
        int suggested, playing;
        const char* opponent;
        const char* path;
        const char* field;
        const char* value;
    };
    const Case kCases[] = {
        {2, 2, "friendb", "vs4/opponent_fb/", "opponent_fid", "5001"},
        {0, 3, "FriendC", "vs4/opponentStatus/", "vsid", "702"},
        {0, 9, "friendi", "vs4/opponentStatus/", "vsid", "708"},
    };
    for (const Case& c : kCases) {
        VsModel* vs = VsModel::getInstance();
        vs->setRecommendList(friends(c.suggested, false).get());
        vs->setFriendList(friends(c.playing, true).get());
        host_->clearCalls();
        stage_.run(VsOpponentSelectScene::scene());
        AutoPlay autoPlay(c.opponent);
        playUntilPosted(autoPlay, c.path);
        EXPECT_EQ(autoPlay.end(), AutoPlay::End::Running)
            << c.opponent << ": " << ::testing::PrintToString(autoPlay.report());
        ASSERT_EQ(postedCount(c.path), 1u) << c.opponent;
        EXPECT_EQ(lastBody(c.path)->valueForKey(c.field), c.value) << c.opponent;
        failRequest();
    }
}

TEST_F(AutoPlayTest, AFriendNotListedEndsTheRunWithTheNamesListed) {
    VsModel::getInstance()->setFriendList(friends(2, true).get());
    stage_.run(VsOpponentSelectScene::scene());
    AutoPlay autoPlay("nobody");
    playUntilPosted(autoPlay, "vs4/opponentStatus/");
    EXPECT_EQ(autoPlay.end(), AutoPlay::End::Failed);
    EXPECT_EQ(autoPlay.exitCode(), 1);
    ASSERT_FALSE(autoPlay.report().empty());
    EXPECT_NE(autoPlay.report().back().find("no friend called \"nobody\" on the opponent selection (FriendA "
                                            "Example, FriendB Example)"),
              std::string::npos)
        << autoPlay.report().back();
    EXPECT_EQ(postedCount("vs4/opponentStatus/"), 0u);
}

} // namespace
} // namespace tk::desktop
