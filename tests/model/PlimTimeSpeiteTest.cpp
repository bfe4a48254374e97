/*
 * Checks on the manual clock that showing the countdown hides its toggle for three seconds and
 * then swaps them back.
 */
#include "model/PlimTimeSpeite.h"

#include "Frames.h"

#include <gtest/gtest.h>

namespace {

TEST(PlimTimeSpeite, CoversTheToggleForThreeSeconds) {
    Frames frames;
    auto toggle = engine::Node::create();
    auto countdown = PlimTimeSpeite::create("Icon_PlimTime.png");
    ASSERT_TRUE(countdown);
    EXPECT_FALSE(countdown->isVisible());
    frames.scene()->addChild(toggle);
    frames.scene()->addChild(countdown);
    countdown->setToggle(toggle);

    countdown->showPlimTimeSpeite();
    EXPECT_TRUE(countdown->isVisible());
    EXPECT_FALSE(toggle->isVisible());
    frames.advance(2.9);
    EXPECT_TRUE(countdown->isVisible());
    // Now 3.1 seconds in, just past the limit.
    frames.advance(0.2);
    EXPECT_FALSE(countdown->isVisible());
    EXPECT_TRUE(toggle->isVisible());

    // Showing again while shown restarts the three seconds.
    countdown->showPlimTimeSpeite();
    frames.advance(2);
    countdown->showPlimTimeSpeite();
    // Four seconds after the first showing but only two after the second, so it must still be
    // visible.
    frames.advance(2);
    EXPECT_TRUE(countdown->isVisible());
    frames.advance(1.1);
    EXPECT_FALSE(countdown->isVisible());
}

} // namespace
