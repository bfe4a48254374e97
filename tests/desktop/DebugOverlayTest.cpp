// The frame overlay's figures: the rate the player sees and the work a frame takes, apart.
#include "desktop/DebugOverlay.h"

#include <gtest/gtest.h>

namespace tk::desktop {
namespace {

TEST(DebugOverlay, ShowsThePacedFrameRateApartFromTheWorkOfAFrame) {
    struct Case {
        const char* name;
        double interval, update, draw;
        const char* rate;
        const char* work;
    };
    const Case kCases[] = {
        // A quick machine waits most of each 1/60 s: 60 frames a second, 4 ms of work.
        {"paced", 1.0 / 60, 0.001, 0.003, "60.0 fps", "work 4.00 ms a frame"},
        // A slow one never waits: the rate follows the work.
        {"behind", 0.040, 0.010, 0.030, "25.0 fps", "work 40.00 ms a frame"},
    };
    for (const Case& c : kCases) {
        DebugOverlay overlay;
        for (int frame = 0; frame < 30; ++frame) {
            FrameTimes times;
            times.intervalSeconds = frame == 0 ? 0 : c.interval;
            times.updateSeconds = c.update;
            times.drawSeconds = c.draw;
            times.workSeconds = c.update + c.draw;
            overlay.addFrame(times, 12, 34);
        }
        EXPECT_NE(overlay.text().find(c.rate), std::string::npos) << c.name << ": " << overlay.text();
        EXPECT_NE(overlay.text().find(c.work), std::string::npos) << c.name << ": " << overlay.text();
        EXPECT_NE(overlay.text().find("12 nodes  34 quads"), std::string::npos) << c.name;
    }
}

} // namespace
} // namespace tk::desktop
