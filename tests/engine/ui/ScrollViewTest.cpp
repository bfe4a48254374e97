#include "engine/ui/ScrollView.h"
#include "UiFixture.h"

using namespace engine;
using tktest::RecordingRenderer;
using tktest::UiTest;

namespace {

struct ScrollCounter : ScrollViewDelegate {
    void scrollViewDidScroll(ScrollView*) override { ++scrolls; }
    int scrolls = 0;
};

} // namespace

class ScrollViewTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // A 400 x 300 view at (100, 200) onto a list 400 x 1000, scrolled to its top.
        view_ = ScrollView::create(Size(400, 300));
        view_->setPosition(100, 200);
        view_->setDirection(ScrollView::Direction::Vertical);
        view_->setContentSize(Size(400, 1000));
        view_->setDelegate(&counter_);
        view_->setContentOffset(view_->minContainerOffset());
        scene_->addChild(view_);
    }
    RefPtr<ScrollView> view_;
    ScrollCounter counter_;
};

TEST_F(ScrollViewTest, DragMovesTheContainerAlongItsDirectionWithinTheLimits) {
    EXPECT_EQ(view_->minContainerOffset(), Vec2(0, -700));
    EXPECT_EQ(view_->maxContainerOffset(), Vec2(0, 0));
    EXPECT_EQ(view_->getContentOffset(), Vec2(0, -700));
    EXPECT_EQ(view_->getContainer()->getContentSize(), Size(400, 1000));

    stage_->touchBegin({300, 300});
    EXPECT_TRUE(view_->isDragging());
    stage_->touchMove({303, 303}); // a finger's jitter is not a drag
    EXPECT_FALSE(view_->isTouchMoved());
    EXPECT_EQ(view_->getContentOffset(), Vec2(0, -700));
    stage_->touchMove({350, 400});
    EXPECT_TRUE(view_->isTouchMoved());
    stage_->touchMove({380, 500});
    EXPECT_EQ(view_->getContentOffset(), Vec2(0, -500)); // the whole vertical travel, nothing else
    EXPECT_GE(counter_.scrolls, 1);
    stage_->touchEnd({380, 500});
    EXPECT_FALSE(view_->isDragging());
    // The released drag glides on, slows down, and stays inside.
    stage_->advance(3);
    Vec2 rest = view_->getContentOffset();
    EXPECT_GT(rest.y, -500);
    EXPECT_LE(rest.y, 0);
    stage_->advance(1);
    EXPECT_EQ(view_->getContentOffset(), rest);

    // A touch outside the view is not the view's.
    stage_->touchBegin({50, 50});
    EXPECT_FALSE(view_->isDragging());
    stage_->touchEnd({50, 50});
}

TEST_F(ScrollViewTest, APullPastTheEndSpringsBackOrIsStoppedWithoutBounce) {
    stage_->touchBegin({300, 300});
    stage_->touchMove({300, 280});
    stage_->touchMove({300, 180}); // 120 below the lowest offset
    EXPECT_FLOAT_EQ(view_->getContentOffset().y, -820);
    stage_->touchMove({300, 180});
    stage_->touchEnd({300, 180});
    stage_->advance(1);
    EXPECT_FLOAT_EQ(view_->getContentOffset().y, -700);

    view_->setBounceable(false);
    stage_->touchBegin({300, 300});
    stage_->touchMove({300, 280});
    stage_->touchMove({300, 100});
    EXPECT_FLOAT_EQ(view_->getContentOffset().y, -700);
    stage_->touchEnd({300, 100});

    view_->setContentOffset(Vec2(0, 50));
    EXPECT_EQ(view_->getContentOffset(), Vec2(0, 0));
    view_->setContentOffset(Vec2(0, -350), true);
    EXPECT_EQ(view_->getContentOffset(), Vec2(0, 0));
    stage_->advance(0.5);
    EXPECT_EQ(view_->getContentOffset(), Vec2(0, -350));
}

TEST_F(ScrollViewTest, DrawingIsClippedToTheViewAndChildrenGoIntoTheContainer) {
    RefPtr<LayerColor> row = LayerColor::create(Color4B{200, 0, 0, 255}, 400, 50);
    view_->addChild(row);
    EXPECT_EQ(row->getParent(), view_->getContainer());
    // Scrolled to the top, the list's bottom rows lie below the view.
    EXPECT_FALSE(view_->isNodeVisible(row));
    row->setPositionY(900);
    EXPECT_TRUE(view_->isNodeVisible(row));

    auto renderer = std::make_shared<RecordingRenderer>();
    stage_->director().setRenderer(renderer);
    stage_->step();
    ASSERT_FALSE(renderer->quads.empty());
    ASSERT_EQ(renderer->quads[0].clips.size(), 1u);
    // The design size equals the frame: the view's pixels are x 100..500, y (from the top) 460..760.
    EXPECT_EQ(renderer->quads[0].clips[0], Rect(100, 460, 400, 300));
    ASSERT_GE(renderer->clipChanges.size(), 2u);
    EXPECT_EQ(renderer->clipChanges.back(), nullptr); // popped after the view
    EXPECT_EQ(view_->getViewRect(), Rect(100, 200, 400, 300));
}

TEST_F(ScrollViewTest, RowMenusSeeTheTouchAndCanTellADragFromATap) {
    RefPtr<MenuItem> rowButton = item("row");
    rowButton->setPosition(200, 900); // visible: the list's top part is in view
    RefPtr<Menu> rows = Menu::create({rowButton});
    rows->setPosition(0, 0);
    rows->setTouchPriority(100);
    view_->addChild(rows);
    Vec2 onButton = rowButton->convertToWorldSpace({50, 20});

    // A tap on the row reaches the menu behind the view.
    stage_->tap(onButton);
    EXPECT_EQ(activations_, std::vector<std::string>{"row"});

    // A drag that starts on the row scrolls and leaves the view reporting the move.
    stage_->touchBegin(onButton);
    EXPECT_TRUE(rowButton->isSelected());
    stage_->touchMove(onButton + Vec2(0, 40));
    EXPECT_TRUE(view_->isTouchMoved());
    EXPECT_TRUE(rowButton->isSelected()); // the row moved along with the finger
    EXPECT_FLOAT_EQ(view_->getContentOffset().y, -660);
    stage_->touchEnd(onButton + Vec2(0, 40));
    EXPECT_FALSE(view_->isDragging());
    // A new touch starts afresh.
    stage_->touchBegin(onButton);
    EXPECT_FALSE(view_->isTouchMoved());
    stage_->touchEnd(onButton);
}

// The container follows the finger in the view's own space: under a parent shown at twice its
// size, a drag of 200 design points scrolls the list by 100.
TEST_F(ScrollViewTest, ADragUnderAScaledParentMovesTheListInTheViewsOwnUnits) {
    RefPtr<Node> board = Node::create();
    board->setScale(2);
    view_->removeFromParentAndCleanup(false);
    view_->setPosition(0, 0);
    board->addChild(view_);
    scene_->addChild(board);
    stage_->touchBegin({100, 100});
    stage_->touchMove({100, 200});
    stage_->touchMove({100, 300});
    EXPECT_EQ(view_->getContentOffset(), Vec2(0, -600));
    stage_->touchEnd({100, 300});
}
