// The board's pictures on the engine's null backend: score board text, popups, combo label, fever
// trails, and the board scene played with drags.

#include "engine/runtime/Audio.h"
#include "engine/testing/Stage.h"
#include "puzzle/PuzzleBoardLayer.h"
#include "puzzle/ScoreLayers.h"
#include "puzzle/SplineEffect.h"
#include "tools/sim/BoardScene.h"

#include <gtest/gtest.h>

namespace {

TEST(ScoreBoardLayer, AddsPointsAndGroupsDigitsWithCommas) {
    engine::testing::Stage stage;
    auto board = ScoreBoardLayer::create();
    ASSERT_TRUE(board);
    board->addScore(3, 1, false);
    EXPECT_EQ(board->getScore(), 330u);
    EXPECT_EQ(board->label()->getString(), "330");
    board->setScore(1234567);
    EXPECT_EQ(board->label()->getString(), "1,234,567");
}

TEST(ScorePointLayer, RisesFiftyPixelsAndLeavesAfterItsLife) {
    engine::testing::Stage stage;
    auto scene = engine::Scene::create();
    stage.run(scene);
    auto popup = ScorePointLayer::create();
    popup->setPosition({100, 200});
    scene->addChild(popup.get());
    popup->setScoreWithStartAnimation(450);
    EXPECT_EQ(popup->label()->getString(), "450");
    float highest = 0;
    int frames = 0;
    while (popup->getParent() != nullptr && frames < 120) {
        stage.step();
        ++frames;
        if (popup->getParent() != nullptr) highest = std::max(highest, popup->getPositionY());
        if (frames == 25) {
            EXPECT_FLOAT_EQ(popup->getPositionY(), 250);
        }
    }
    EXPECT_GT(highest, 250); // the overshoot
    EXPECT_NEAR(frames / 60.0, 0.53, 0.05);
}

TEST(ComboLayer, ShowsTheComboLessOneFromTwoOn) {
    engine::testing::Stage stage;
    auto combo = ComboLayer::create();
    combo->animation(1);
    EXPECT_FALSE(combo->label()->isVisible());
    combo->animation(2);
    EXPECT_EQ(combo->label()->getString(), "1Combo");
}

TEST(SplineEffect, TrailCoversItsLengthAndAlternates) {
    EXPECT_EQ(SplineEffect::tileCount(602, 86), 9);
    engine::testing::Stage stage;
    auto trail = SplineEffect::create(1, 602);
    ASSERT_TRUE(trail);
    EXPECT_EQ(trail->firstTiles().size(), trail->secondTiles().size());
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
        for (int row = 0; row < 7; ++row)
            for (int column = 0; column < 7; ++column)
                if (board.blockAt(column, row) && board.blockAt(column, row)->type == tk::puzzle::Roulette &&
                    board.blockAt(column, row)->state == tk::puzzle::BlockState::Idle) {
                    board.onTouchBegan({86.0f * column + 43, 86.0f * row + 43});
                    board.onTouchEnded({86.0f * column + 43, 86.0f * row + 43});
                    row = 7;
                    break;
                }
        for (int frame = 0; frame < 150; ++frame) {
            layer->updateBoard(1.0f / 60);
            ASSERT_EQ(layer->spriteCount(), board.allBlocks().size());
        }
    }
    EXPECT_EQ(PuzzleBoardLayer::frameName(tk::puzzle::Pink, 3), "Block_23.png");
    EXPECT_EQ(PuzzleBoardLayer::frameName(tk::puzzle::Roulette, 4), "Block_45.png");
    EXPECT_EQ(PuzzleBoardLayer::frameName(tk::puzzle::Rundog, 2), "Block_72.png");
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
    float originY = (960 - 602) / 2.0f - 60;
    for (int column = 0; column < 7; ++column) {
        engine::Vec2 at{originX + 86 * column + 43, originY + 86 * 3 + 43};
        stage.touchBegin(at);
        stage.touchMove(at + engine::Vec2(0, 30));
        stage.step();
        stage.touchEnd(at + engine::Vec2(0, 30));
        stage.advance(0.6);
    }
    stage.advance(2);
    EXPECT_FALSE(stage.audio().callsOf("playEffect").empty());
    bool swapSound = false;
    for (const auto& call : stage.audio().callsOf("playEffect")) swapSound = swapSound || call.file == "SE_PZ_1.mp3";
    EXPECT_TRUE(swapSound);
}

} // namespace
