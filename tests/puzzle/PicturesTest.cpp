// The board's pictures on the engine's null backend: score board text, popups, combo label, fever
// trails, and the board scene played with drags.

#include "engine/runtime/Audio.h"
#include "engine/testing/Stage.h"
#include "puzzle/PuzzleBoardLayer.h"
#include "puzzle/ScoreLayers.h"
#include "puzzle/SplineEffect.h"
#include "tools/sim/BoardScene.h"
#include "tools/sim/SimRunner.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// The label must follow both ways the score can change, addScore and setScore, so its text is read
// after each.
TEST(ScoreBoardLayer, AddsPointsAndGroupsDigitsWithCommas) {
    engine::testing::Stage stage;
    auto board = ScoreBoardLayer::create();
    ASSERT_TRUE(board);
    board->addScore(3, 1, false);
    EXPECT_EQ(board->getScore(), 330u);
    EXPECT_EQ(board->label()->getString(), "330");
    // setScore replaces the total: added to the 330 already there, the label would read 1,234,897.
    // Seven digits also need two commas, which shows that the grouping repeats from the right.
    board->setScore(1234567);
    EXPECT_EQ(board->label()->getString(), "1,234,567");
}

TEST(ScorePointLayer, RisesFiftyPixelsAndLeavesAfterItsLife) {
    engine::testing::Stage stage;
    auto scene = engine::Scene::create();
    stage.run(scene);
    // This reference keeps the popup alive after it leaves the scene, so getParent can still be
    // asked once the scene has let go of it.
    auto popup = ScorePointLayer::create();
    popup->setPosition({100, 200});
    scene->addChild(popup.get());
    popup->setScoreWithStartAnimation(450);
    EXPECT_EQ(popup->label()->getString(), "450");
    float highest = 0;
    int frames = 0;
    // The limit of 120 frames is two seconds. A popup that stayed would end the loop there and
    // fail the duration check below instead of hanging the test.
    while (popup->getParent() != nullptr && frames < 120) {
        stage.step();
        ++frames;
        // The step just made may have removed the popup, so the parent is checked again before its
        // height counts.
        if (popup->getParent() != nullptr)
            highest = std::max(highest, popup->getPositionY());
        // Frame 25 is about 0.42 s in: the overshoot is over and the popup rests at 200 + 50,
        // still before it leaves.
        if (frames == 25) {
            EXPECT_FLOAT_EQ(popup->getPositionY(), 250);
        }
    }
    EXPECT_GT(highest, 250); // the overshoot
    // The tolerance admits 0.48 to 0.58 s, which is a removal at frame 29 to 34.
    EXPECT_NEAR(frames / 60.0, 0.53, 0.05);
}

TEST(ComboLayer, ShowsTheComboLessOneFromTwoOn) {
    engine::testing::Stage stage;
    auto combo = ComboLayer::create();
    // One less than 1 would be a combo of 0, so the label stays hidden; an argument of 2 is the
    // first to give a text.
    combo->animation(1);
    EXPECT_FALSE(combo->label()->isVisible());
    combo->animation(2);
    EXPECT_EQ(combo->label()->getString(), "1Combo");
}

TEST(SplineEffect, TrailCoversItsLengthAndAlternates) {
    // 602 holds exactly seven tiles of 86, and the trail takes two more than that.
    EXPECT_EQ(SplineEffect::tileCount(602, 86), 9);
    engine::testing::Stage stage;
    auto trail = SplineEffect::create(1, 602);
    ASSERT_TRUE(trail);
    EXPECT_EQ(trail->firstTiles().size(), trail->secondTiles().size());
    // Each half second swaps the two sets of tiles: the first call hides the first set and shows
    // the second, the next brings the first back.
    trail->updateSprites(0.5f);
    EXPECT_FALSE(trail->firstTiles()[0]->isVisible());
    EXPECT_TRUE(trail->secondTiles()[0]->isVisible());
    trail->updateSprites(0.5f);
    EXPECT_TRUE(trail->firstTiles()[0]->isVisible());
}

TEST(PuzzleBoardLayer, KeepsOnePicturePerBlockThroughCascades) {
    engine::testing::Stage stage;
    auto layer = PuzzleBoardLayer::create();
    ASSERT_TRUE(layer);
    tk::puzzle::PuzzleBoard2& board = layer->board();
    board.setSoundSink([](const std::string&) {});
    board.createBoard();
    layer->syncPictures();
    EXPECT_EQ(layer->spriteCount(), 49u);
    // Fire roulette blocks one after another; every frame the pictures follow the blocks.
    board.setRouletteBlock(3);
    for (int shot = 0; shot < 3; ++shot) {
        // The search starts afresh for each shot because the cascade before it may have moved the
        // blocks. Cells can be empty and a roulette block can be busy, so only an idle one is
        // tapped; if there is none, the shot passes without a tap.
        for (int row = 0; row < 7; ++row)
            for (int column = 0; column < 7; ++column)
                if (board.blockAt(column, row) && board.blockAt(column, row)->type == tk::puzzle::Roulette &&
                    board.blockAt(column, row)->state == tk::puzzle::BlockState::Idle) {
                    // A touch that begins and ends at the centre of a cell, with no move between,
                    // fires the block. Cells are 86 wide, so column 2, row 3 is touched at (215,
                    // 301).
                    board.onTouchBegan({86.0f * column + 43, 86.0f * row + 43});
                    board.onTouchEnded({86.0f * column + 43, 86.0f * row + 43});
                    // The break leaves only the inner loop; setting row to 7 ends the outer one
                    // too, so that a shot fires one block.
                    row = 7;
                    break;
                }
        for (int frame = 0; frame < 150; ++frame) {
            layer->updateBoard(1.0f / 60);
            // The count is compared with the board's own list and not with 49, so it also holds
            // while blocks are vanishing or being refilled. No syncPictures call is made here:
            // updateBoard has to keep the pictures in step by itself.
            ASSERT_EQ(layer->spriteCount(), board.allBlocks().size());
        }
    }
    // A colour puts its own digit before the frame, a roulette block puts the frame before a 5,
    // and a rundog puts a 7 before the frame.
    EXPECT_EQ(PuzzleBoardLayer::frameName(tk::puzzle::Pink, 3), "Block_23.png");
    EXPECT_EQ(PuzzleBoardLayer::frameName(tk::puzzle::Roulette, 4), "Block_45.png");
    EXPECT_EQ(PuzzleBoardLayer::frameName(tk::puzzle::Rundog, 2), "Block_72.png");
}

// Special blocks show their own picture at rest: a rundog its dog, a roulette block its picture
// until it starts cycling through the colours.
TEST(PuzzleBoardLayer, SpecialBlocksShowTheirPictureUntilGivenAFrame) {
    engine::testing::Stage stage;
    auto layer = PuzzleBoardLayer::create();
    ASSERT_TRUE(layer);
    tk::puzzle::PuzzleBoard2& board = layer->board();
    board.setSoundSink([](const std::string&) {});
    std::array<std::array<int, 7>, 7> types{};
    std::array<std::array<bool, 7>, 7> hyper{};
    // The first string is row 0. No three equal colours stand in a line, so nothing vanishes while
    // the frames below run and the special blocks stay in their cells.
    const char* rows[7] = {"S010234", "23R4561", "6D35024", "2461350", "5024613", "1350246", "4613502"};
    for (int row = 0; row < 7; ++row)
        for (int column = 0; column < 7; ++column) {
            char cell = rows[row][column];
            types[row][column] = cell == 'R' ? 7 : cell == 'D' ? 8 : cell == 'S' ? 9 : cell - '0';
        }
    board.loadBoard(types, hyper);
    layer->syncPictures();
    // Pictures are found by block id, looked up anew at each call. The arguments are column then
    // row, the reverse of the index order of the tables above.
    auto shown = [&](int column, int row) { return layer->shownPicture(board.blockAt(column, row)->id); };
    EXPECT_EQ(shown(1, 2), "Block_76.png");
    EXPECT_EQ(shown(2, 1), "Block_06.png");
    EXPECT_EQ(shown(0, 0), "Block_ColorSplash.png");
    EXPECT_EQ(shown(1, 0), "Block_00.png");
    for (int frame = 0; frame < 30; ++frame)
        layer->updateBoard(1 / 60.0f);
    EXPECT_EQ(shown(1, 2), "Block_76.png");
    // The expected name is built from the block's current frame, so the test does not depend on
    // how far the cycle has come after half a second.
    EXPECT_EQ(shown(2, 1), "Block_" + std::to_string(board.blockAt(2, 1)->frame) + "5.png");
}

TEST(BoardScene, PlaysWithDragsAndSoundsThroughTheFacade) {
    engine::testing::Stage stage;
    tk::sim::BoardSceneOptions options;
    options.seed = 7;
    options.opening = false;
    auto scene = tk::sim::createBoardScene(options);
    ASSERT_TRUE(scene);
    stage.run(scene);
    stage.advance(0.5);
    // Drag every block of the middle row upward, one after another.
    float originX = (640 - 602) / 2.0f;
    // The board of 7 x 86 = 602 is centred on a 640 x 960 screen and then lowered by 60, which
    // puts its origin at (19, 119). The first drag therefore starts at (62, 420).
    float originY = (960 - 602) / 2.0f - 60;
    for (int column = 0; column < 7; ++column) {
        engine::Vec2 at{originX + 86 * column + 43, originY + 86 * 3 + 43};
        stage.touchBegin(at);
        stage.touchMove(at + engine::Vec2(0, 30));
        // A frame passes between the move and the release, so the drag is seen while the finger is
        // still down.
        stage.step();
        stage.touchEnd(at + engine::Vec2(0, 30));
        stage.advance(0.6);
    }
    stage.advance(2);
    EXPECT_FALSE(stage.audio().callsOf("playEffect").empty());
    bool swapSound = false;
    for (const auto& call : stage.audio().callsOf("playEffect"))
        swapSound = swapSound || call.file == "SE_PZ_1.mp3";
    EXPECT_TRUE(swapSound);
}

// A scenario's frames show the popups and the combo label moving as they do on the play screen.
TEST(BoardScene, ScenarioFramesShowPopupsRisingAndLeaving) {
    engine::testing::Stage stage;
    tk::sim::Scenario scenario;
    std::string error;
    // The last board line is row 0. The drag takes the 0 in column 2 of row 1 down into the place
    // of the 1, turning 0010234 into 0000234: a single line, and so a single popup.
    ASSERT_TRUE(tk::sim::parseScenario("time 0\nboard\n4613502\n1350246\n5024613\n2461350\n6135024\n2304561\n"
                                       "0010234\ndrag 2 1 down\nrun 1\n",
                                       scenario, error))
        << error;
    std::map<long, std::vector<std::pair<float, int>>> popups; // frame: (y, label opacity) of each popup
    // Popups sit two levels down, as children of the scene's layers. A frame without any popup
    // adds no entry to the map.
    auto hook = tk::sim::makeFrameRenderer([&](engine::Scene& scene, long frame) {
        for (const auto& layer : scene.getChildren()) {
            for (const auto& child : layer->getChildren()) {
                if (auto* popup = dynamic_cast<ScorePointLayer*>(child.get())) {
                    popups[frame].push_back({popup->getPositionY(), popup->label()->getOpacity()});
                }
            }
        }
    });
    ASSERT_TRUE(tk::sim::runScenario(
        scenario, [](const std::string&) {}, error, hook))
        << error;
    // The line vanishes at frame 8; its popup starts at the row's centre (43 above the board's origin).
    ASSERT_EQ(popups[9].size(), 1u);
    float start = popups[9][0].first;
    // 0.23 s in: opaque, past the overshoot of 57.5 and settling on 50 pixels higher.
    ASSERT_EQ(popups[22].size(), 1u);
    EXPECT_EQ(popups[22][0].second, 255);
    // The range is 50 to 57.5, from the resting height to the top of the overshoot.
    EXPECT_NEAR(popups[22][0].first - start, 53.75, 3.75);
    // 28 frames after the line vanished, about 0.47 s, the popup is still there but already
    // fading.
    ASSERT_EQ(popups[36].size(), 1u);
    EXPECT_LT(popups[36][0].second, 200);
    // Indexing the map creates an empty list for a frame that has no entry, so this holds exactly
    // when no popup was seen at frame 50.
    EXPECT_TRUE(popups[50].empty());
}

} // namespace
