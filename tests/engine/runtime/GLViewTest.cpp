/*
 * Checks how a view fits a design of one size into a frame of another, and how the director passes
 * those numbers on. The first test runs a table of resolution policies, comparing the design, the
 * visible part and the viewport, then converts points between design and frame. The second
 * attaches a view to the director and changes the view afterwards. Viewport values are in frame
 * pixels, visible values in design units.
 */
#include "engine/runtime/GLView.h"
#include "engine/runtime/Director.h"
#include "engine/testing/Stage.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

void expectNear(Vec2 actual, Vec2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

} // namespace

TEST(GLView, PoliciesFitTheDesignIntoTheFrame) {
    struct Case {
        const char* name;
        ResolutionPolicy policy;
        Size frame;
        Size design;
        Size visible;
        Vec2 visibleOrigin;
        Rect viewport;
    };
    // The scales are 720 / 640 = 1.125 across and 1280 / 960 = 1.333 down. ShowAll takes the
    // smaller: 960 * 1.125 = 1080, which leaves bars of (1280 - 1080) / 2 = 100. NoBorder takes
    // the larger: 640 * 1.333 = 853.333, so the viewport starts at (720 - 853.333) / 2 = -66.667,
    // and only 720 / 1.333 = 540 of the 640 units show, starting at 50.
    const Case cases[] = {
        // A 640 x 960 design on a taller 720 x 1280 phone.
        {"stretch",
         ResolutionPolicy::ExactFit,
         {720, 1280},
         {640, 960},
         {640, 960},
         {0, 0},
         {0, 0, 720, 1280}},
        {"letterbox",
         ResolutionPolicy::ShowAll,
         {720, 1280},
         {640, 960},
         {640, 960},
         {0, 0},
         {0, 100, 720, 1080}},
        {"crop",
         ResolutionPolicy::NoBorder,
         {720, 1280},
         {640, 960},
         {540, 960},
         {50, 0},
         {-66.667f, 0, 853.333f, 1280}},
        {"fixed width",
         ResolutionPolicy::FixedWidth,
         {720, 1280},
         {640, 1137.778f},
         {640, 1137.778f},
         {0, 0},
         {0, 0, 720, 1280}},
        {"fixed height",
         ResolutionPolicy::FixedHeight,
         {720, 1280},
         {540, 960},
         {540, 960},
         {0, 0},
         {0, 0, 720, 1280}},
        // Turned: a wide frame letterboxes left and right.
        {"side bars",
         ResolutionPolicy::ShowAll,
         {1920, 1080},
         {960, 640},
         {960, 640},
         {0, 0},
         {150, 0, 1620, 1080}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RefPtr<GLView> view = GLView::createWithFrameSize(c.frame.width, c.frame.height);
        // The fixed policies replace one side of the requested design, so their table rows hold
        // the result and the request is always 640 x 960. Fixed width keeps 640 and gets 1280 /
        // 1.125 = 1137.778 for the height; fixed height keeps 960 and gets 720 / 1.333 = 540 for
        // the width.
        Size requested = c.policy == ResolutionPolicy::FixedWidth || c.policy == ResolutionPolicy::FixedHeight
                             ? Size{640, 960}
                             : c.design;
        view->setDesignResolutionSize(requested.width, requested.height, c.policy);
        EXPECT_NEAR(view->getDesignResolutionSize().width, c.design.width, 1e-2f);
        EXPECT_NEAR(view->getDesignResolutionSize().height, c.design.height, 1e-2f);
        EXPECT_NEAR(view->getVisibleSize().width, c.visible.width, 1e-2f);
        EXPECT_NEAR(view->getVisibleSize().height, c.visible.height, 1e-2f);
        expectNear(view->getVisibleOrigin(), c.visibleOrigin);
        expectNear(view->getViewport().origin, c.viewport.origin);
        EXPECT_NEAR(view->getViewport().size.width, c.viewport.size.width, 1e-2f);
        EXPECT_NEAR(view->getViewport().size.height, c.viewport.size.height, 1e-2f);

        // A design point and its frame pixel convert both ways; the top left design corner is the
        // viewport's top left pixel.
        Size design = view->getDesignResolutionSize();
        // Design y grows upwards and frame y downwards, so the design's top edge, y = height,
        // lands on the viewport's origin. With the crop policy that pixel lies left of the frame.
        expectNear(view->convertDesignPointToFrame({0, design.height}), view->getViewport().origin);
        Vec2 point{123, 456};
        expectNear(view->convertFramePointToDesign(view->convertDesignPointToFrame(point)), point);
    }
}

TEST(GLView, TheDirectorReportsTheViewsSizesAndFollowsAFrameChange) {
    engine::testing::Stage stage;
    RefPtr<GLView> view = GLView::createWithFrameSize(720, 1280);
    view->setDesignResolutionSize(640, 960, ResolutionPolicy::ShowAll);
    Director& director = stage.director();
    director.setOpenGLView(view);
    // The window size is the design's, while the size in pixels is the frame's.
    EXPECT_EQ(director.getWinSize(), (Size{640, 960}));
    EXPECT_EQ(director.getWinSizeInPixels(), (Size{720, 1280}));
    EXPECT_EQ(director.getVisibleSize(), (Size{640, 960}));

    // Turning the device: the frame turns and the design follows.
    view->setFrameSize(1280, 720);
    view->setDesignResolutionSize(960, 640, ResolutionPolicy::NoBorder);
    // The view is not handed to the director again after the change, so the director has to ask it
    // for current values and not keep a copy.
    EXPECT_EQ(director.getWinSize(), (Size{960, 640}));
    // The larger scale is now 1280 / 960 = 1.333, so 720 / 1.333 = 540 of the 640 units show in
    // height, and (640 - 540) / 2 = 50 are cut off below.
    EXPECT_NEAR(director.getVisibleSize().height, 540, 1e-2f);
    EXPECT_NEAR(director.getVisibleOrigin().y, 50, 1e-2f);
}
