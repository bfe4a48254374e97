// The board's layers placed upright and turned, and the board screen laying itself out again
// when the device turns.
#include "puzzle/BoardLayout.h"
#include "engine/runtime/GLView.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/testing/Stage.h"
#include "puzzle/PuzzleBoardLayer.h"
#include "puzzle/ScoreLayers.h"
#include "tools/sim/BoardScene.h"

#include <gtest/gtest.h>

namespace {

using tk::puzzle::BoardLayout;
using tk::puzzle::boardLayoutFor;
using tk::puzzle::kBoardPixels;

bool inside(const engine::Rect& part, const engine::Size& window) {
    return part.getMinX() >= 0 && part.getMinY() >= 0 && part.getMaxX() <= window.width &&
           part.getMaxY() <= window.height;
}

TEST(BoardLayout, EveryPartStandsWholeInsideTheWindowUprightAndTurned) {
    const engine::Size scoreBoard{330, 120};
    for (engine::Size window :
         {engine::Size(640, 960), engine::Size(640, 1136), engine::Size(960, 640), engine::Size(1136, 640)}) {
        SCOPED_TRACE(std::to_string(int(window.width)) + "x" + std::to_string(int(window.height)));
        BoardLayout layout = boardLayoutFor(window, scoreBoard);
        EXPECT_EQ(layout.landscape, window.width > window.height);
        engine::Rect board(layout.board.x, layout.board.y, kBoardPixels, kBoardPixels);
        engine::Rect score(layout.scoreBoard.x, layout.scoreBoard.y, scoreBoard.width, scoreBoard.height);
        EXPECT_TRUE(inside(board, window)) << "the whole board is shown";
        EXPECT_TRUE(inside(score, window)) << "the whole score board is shown";
        EXPECT_FALSE(board.intersectsRect(score));
        // The combo label: 256 wide around its position, clear of the board when turned.
        engine::Rect combo(layout.combo.x - 128, layout.combo.y - 20, 256, 40);
        EXPECT_TRUE(inside(combo, window));
        if (layout.landscape) {
            EXPECT_FALSE(board.intersectsRect(combo));
        }
        EXPECT_EQ(layout.backdrop, layout.board + engine::Vec2(kBoardPixels / 2, kBoardPixels / 2));
        EXPECT_EQ(layout.trailsRunUpward, layout.landscape);
        EXPECT_EQ(layout.trailLength, layout.landscape ? window.height : window.width);
        for (engine::Vec2 trail : layout.trails) {
            EXPECT_TRUE(inside(engine::Rect(trail.x, trail.y, layout.landscape ? 44 : window.width,
                                            layout.landscape ? window.height : 44),
                               window));
        }
    }
}

// The board screen follows the device: turned, its board, score board and background move to
// the turned layout, and the board takes drags where it now stands; turned back, they return.
TEST(BoardScene, TurningTheDeviceLaysTheBoardOutAgain) {
    engine::testing::Stage stage;
    tk::sim::BoardSceneOptions options;
    options.opening = false;
    auto scene = tk::sim::createBoardScene(options);
    ASSERT_TRUE(scene);
    stage.run(scene);
    stage.step();
    PuzzleBoardLayer* board = nullptr;
    ScoreBoardLayer* score = nullptr;
    for (const auto& child : scene->getChildren().front()->getChildren()) {
        board = board ? board : dynamic_cast<PuzzleBoardLayer*>(child.get());
        score = score ? score : dynamic_cast<ScoreBoardLayer*>(child.get());
    }
    ASSERT_TRUE(board && score);
    auto turn = [&](float width, float height) {
        engine::GLView* view = stage.director().getOpenGLView();
        view->setFrameSize(width, height);
        view->setDesignResolutionSize(width, height, engine::ResolutionPolicy::ShowAll);
        engine::NotificationCenter::getInstance()->postNotification("NOTICE_ORIENTATION_CHANGED");
        stage.step();
        return boardLayoutFor({width, height}, score->getContentSize());
    };
    BoardLayout upright = boardLayoutFor({640, 960}, score->getContentSize());
    EXPECT_EQ(board->getPosition(), upright.board);

    BoardLayout turned = turn(1136, 640);
    EXPECT_EQ(board->getPosition(), turned.board);
    EXPECT_EQ(score->getPosition(), turned.scoreBoard);
    // A drag on the middle of the board where it now stands reaches the board.
    engine::Vec2 middle = turned.board + engine::Vec2(kBoardPixels / 2, kBoardPixels / 2);
    EXPECT_EQ(board->toBoard(middle), engine::Vec2(kBoardPixels / 2, kBoardPixels / 2));

    turn(640, 960);
    EXPECT_EQ(board->getPosition(), upright.board);
    EXPECT_EQ(score->getPosition(), upright.scoreBoard);
}

} // namespace
