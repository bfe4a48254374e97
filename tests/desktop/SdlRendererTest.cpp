// Scenes drawn offscreen by the SDL renderer, with pixels checked where they must be.
#include "engine/backend/SdlRenderer.h"
#include "engine/backend/FrameCapture.h"
#include "engine/render/ImagePixels.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/LayerGradient.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "engine/testing/Stage.h"
#include "engine/ui/ScrollView.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace engine {
namespace {

// Channels are ints rather than bytes, so near() can subtract them and get a negative difference.
struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

// GoogleTest finds this operator to print colours in failure messages.
std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << c.r << "," << c.g << "," << c.b << ")";
}

// Draws through a real stage: a test fills scene_, calls drawFrame(), then reads colours with
// designPixel(). The renderer is offscreen, so no window is needed.
class SdlRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        renderer_ = SdlRenderer::createOffscreen(640, 960);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with a
        // null renderer.
        ASSERT_TRUE(renderer_);
        stage_.director().setRenderer(renderer_);
        scene_ = Scene::create();
        stage_.director().setClearColor({0, 0, 0, 255});
    }

    // Puts scene_ on stage, steps once and copies the pixels into frame_. Nodes must be added
    // before the call; a test that draws several times gives scene_ a new scene first, so nothing
    // from the last case is left in the picture.
    void drawFrame() {
        stage_.run(scene_);
        stage_.step();
        frame_ = renderer_->readFrame();
        ASSERT_TRUE(frame_);
    }

    // The colour at a design point (y up), as the frame shows it.
    Rgb designPixel(float x, float y) const {
        // The frame counts rows downwards from the top, so design height 150 is row 959 - 150 =
        // 809. The 959 ties this helper to frames 960 high.
        const std::uint8_t* p = frame_->pixel(int(x), 959 - int(y));
        return {p[0], p[1], p[2]};
    }

    static RefPtr<Texture2D> whiteTexture(int width, int height) {
        auto pixels = std::make_shared<ImagePixels>(width, height);
        // Fills all four channels, alpha included, so the texture is opaque white and a sprite's
        // tint shows as its own colour.
        std::fill(pixels->rgba.begin(), pixels->rgba.end(), 255);
        return textureFromPixels("white", pixels);
    }

    // Allows each channel to be off by a few levels, for results that go through more than one
    // rounding.
    static bool near(const Rgb& a, const Rgb& b, int tolerance = 3) {
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
               std::abs(a.b - b.b) <= tolerance;
    }

    // Members are destroyed in reverse order, so the fixture lets go of its frame, scene and
    // renderer before the stage goes.
    testing::Stage stage_;
    std::shared_ptr<SdlRenderer> renderer_;
    RefPtr<Scene> scene_;
    std::shared_ptr<ImagePixels> frame_;
};

TEST_F(SdlRendererTest, ColourLayerFillsItsRectangleOnly) {
    auto red = LayerColor::create({255, 0, 0, 255}, 200, 100);
    red->setPosition(100, 100);
    scene_->addChild(red);
    drawFrame();
    // The layer covers 100 to 300 across and 100 to 200 up. The four points after this one lie
    // just beyond its left, right, top and bottom edges.
    EXPECT_EQ(designPixel(200, 150), (Rgb{255, 0, 0}));
    EXPECT_EQ(designPixel(99, 150), (Rgb{0, 0, 0}));
    EXPECT_EQ(designPixel(301, 150), (Rgb{0, 0, 0}));
    EXPECT_EQ(designPixel(200, 201), (Rgb{0, 0, 0}));
    EXPECT_EQ(designPixel(200, 99), (Rgb{0, 0, 0}));
}

TEST_F(SdlRendererTest, SpriteIsDrawnAtItsPositionRotatedTintedAndFaded) {
    auto sprite = Sprite::createWithTexture(whiteTexture(80, 20));
    sprite->setPosition(320, 480);
    sprite->setRotation(90);
    sprite->setColor({0, 0, 255});
    scene_->addChild(sprite);
    auto faded = Sprite::createWithTexture(whiteTexture(40, 40));
    faded->setPosition(100, 100);
    faded->setOpacity(128);
    // Scaled by 2 the sprite reaches 40 points from its centre instead of 20, so the point 35 away
    // is lit and the one 45 away is not.
    faded->setScale(2);
    scene_->addChild(faded);
    drawFrame();
    // Turned a quarter: 20 wide and 80 high around its centre.
    EXPECT_EQ(designPixel(320, 480), (Rgb{0, 0, 255}));
    // Unturned, the sprite would reach just 10 points up and down but 40 to each side. Points 35
    // above and below must therefore be lit and the one 30 to the right dark.
    EXPECT_EQ(designPixel(320, 515), (Rgb{0, 0, 255}));
    EXPECT_EQ(designPixel(320, 445), (Rgb{0, 0, 255}));
    EXPECT_EQ(designPixel(350, 480), (Rgb{0, 0, 0}));
    EXPECT_EQ(designPixel(320, 525), (Rgb{0, 0, 0}));
    // Half opacity over black, scaled to 80 x 80.
    EXPECT_TRUE(near(designPixel(100 + 35, 100 - 35), Rgb{128, 128, 128})) << designPixel(135, 65);
    EXPECT_EQ(designPixel(100 + 45, 100), (Rgb{0, 0, 0}));
}

// A texture with a red left half over a green one, and a blue top row, turned and mirrored.
TEST_F(SdlRendererTest, FlipsMirrorsAndTurnsKeepTheImageTheRightWayRound) {
    auto pixels = std::make_shared<ImagePixels>(40, 20);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 40; ++x) {
            std::uint8_t* p = pixels->pixel(x, y);
            // Blue is added to the top four rows, which makes them magenta over the red half and
            // cyan over the green one. All four corners thus differ, and each flip or turn can be
            // told from the others.
            p[0] = x < 20 ? 255 : 0, p[1] = x < 20 ? 0 : 255, p[2] = y < 4 ? 255 : 0, p[3] = 255;
        }
    }
    auto texture = textureFromPixels("halves", pixels);
    struct Case {
        const char* name;
        bool flipX, flipY;
        float scaleX, rotation;
        Rgb left, top; // 10 points left of the centre; 2 right of it and 8 above
    };
    // The sprite covers 300 to 340 across and 470 to 490 up, with the blue band from 486. The
    // second point, (322, 488), is in the band right of the centre: cyan when upright, magenta
    // when flipped across. Half a turn brings the lower left there, plain red; upside down brings
    // the lower right, plain green.
    const Case kCases[] = {
        {"upright", false, false, 1, 0, {255, 0, 0}, {0, 255, 255}},
        {"flipped", true, false, 1, 0, {0, 255, 0}, {255, 0, 255}},
        {"mirrored", false, false, -1, 0, {0, 255, 0}, {255, 0, 255}},
        {"mirrored and flipped", true, false, -1, 0, {255, 0, 0}, {0, 255, 255}},
        {"half a turn", false, false, 1, 180, {0, 255, 0}, {255, 0, 0}},
        {"upside down", false, true, 1, 0, {255, 0, 0}, {0, 255, 0}},
    };
    for (const Case& c : kCases) {
        scene_ = Scene::create();
        auto sprite = Sprite::createWithTexture(texture);
        sprite->setPosition(320, 480);
        sprite->setFlipX(c.flipX);
        sprite->setFlipY(c.flipY);
        // A negative scale mirrors about the anchor just as setFlipX does, so the two together
        // cancel out and give the upright colours.
        sprite->setScaleX(c.scaleX);
        sprite->setRotation(c.rotation);
        scene_->addChild(sprite);
        drawFrame();
        EXPECT_EQ(designPixel(310, 478), c.left) << c.name;
        EXPECT_EQ(designPixel(322, 488), c.top) << c.name;
    }
}

TEST_F(SdlRendererTest, BlendModesAddAndMultiply) {
    // Two backgrounds: dark green at the bottom for adding, white above it for multiplying.
    auto base = LayerColor::create({0, 100, 0, 255}, 300, 100);
    base->setPosition(0, 0);
    scene_->addChild(base);
    auto white = LayerColor::create({255, 255, 255, 255}, 300, 100);
    white->setPosition(0, 200);
    scene_->addChild(white);
    auto added = Sprite::createWithTexture(whiteTexture(50, 50));
    added->setColor({100, 0, 0});
    // Adding leaves the green below in place: (0, 100, 0) + (100, 0, 0) = (100, 100, 0).
    added->setBlendFunc(BlendFunc::kAdditive);
    added->setPosition(50, 50);
    scene_->addChild(added);
    auto multiplied = Sprite::createWithTexture(whiteTexture(50, 50));
    multiplied->setColor({128, 255, 64});
    // Multiplies the tint into what lies below. Over white, the result is the tint itself.
    multiplied->setBlendFunc(BlendFunc::kDestinationColor);
    multiplied->setPosition(50, 250);
    scene_->addChild(multiplied);
    // Multiplying at half opacity goes half way: white stays white, the tint counts half.
    auto halfMultiplied = Sprite::createWithTexture(whiteTexture(50, 50));
    halfMultiplied->setColor({128, 255, 64});
    halfMultiplied->setOpacity(128);
    halfMultiplied->setBlendFunc(BlendFunc::kDestinationColor);
    halfMultiplied->setPosition(150, 250);
    scene_->addChild(halfMultiplied);
    auto halfWhite = Sprite::createWithTexture(whiteTexture(50, 50));
    halfWhite->setOpacity(128);
    halfWhite->setBlendFunc(BlendFunc::kDestinationColor);
    halfWhite->setPosition(150, 50);
    scene_->addChild(halfWhite);
    drawFrame();
    EXPECT_TRUE(near(designPixel(50, 50), Rgb{100, 100, 0})) << designPixel(50, 50);
    EXPECT_TRUE(near(designPixel(50, 250), Rgb{128, 255, 64})) << designPixel(50, 250);
    // At opacity 128 about half of the white stays, 127, and half of the tint is added: 127 + 64 =
    // 191 for red and 127 + 32 = 159 for blue.
    EXPECT_TRUE(near(designPixel(150, 250), Rgb{191, 255, 159})) << designPixel(150, 250);
    // Multiplying by white changes nothing at any weight, so the green keeps its value here.
    EXPECT_TRUE(near(designPixel(150, 50), Rgb{0, 100, 0})) << designPixel(150, 50);
    // A point clear of the sprites, to show that the blend modes did not touch the rest of the
    // layer.
    EXPECT_EQ(designPixel(250, 50), (Rgb{0, 100, 0}));
}

// A turned quad is drawn by the renderer's own blitter, an upright one by SDL's: a half-transparent
// picture must come out the same colour either way, for every blend mode, tint and opacity.
TEST_F(SdlRendererTest, TurnedSpritesBlendAsUprightOnesDo) {
    auto pixels = std::make_shared<ImagePixels>(60, 60);
    // The colour is stored unmultiplied: the 200, 100, 50 are full strength and the alpha of 128
    // is still to be applied when blending.
    for (std::size_t at = 0; at < pixels->rgba.size(); at += 4) {
        pixels->rgba[at] = 200, pixels->rgba[at + 1] = 100, pixels->rgba[at + 2] = 50,
        pixels->rgba[at + 3] = 128;
    }
    auto texture = textureFromPixels("half", pixels);
    struct Case {
        const char* name;
        BlendFunc blend;
        Color3B tint;
        std::uint8_t opacity;
        Rgb expected; // over (60, 60, 60)
    };
    // Worked for red, with 128 / 255 as about 0.5 over grey 60. Alpha: 200 x 0.5 + 60 x 0.5 = 130.
    // Additive: 60 + 100 = 160. Multiply: half of 60 stays, 30, and half of 60 x 200 / 255 = 47
    // joins it, giving 54. An opacity of 128 halves the weight again, to about 64 of 255.
    const Case kCases[] = {
        {"alpha", BlendFunc::kAlpha, {255, 255, 255}, 255, {130, 80, 55}},
        {"alpha, faded", BlendFunc::kAlpha, {255, 255, 255}, 128, {95, 70, 57}},
        {"alpha, tinted", BlendFunc::kAlpha, {255, 0, 255}, 255, {130, 30, 55}},
        {"additive", BlendFunc::kAdditive, {255, 255, 255}, 255, {160, 110, 85}},
        {"additive, faded", BlendFunc::kAdditive, {255, 255, 255}, 128, {110, 85, 72}},
        {"multiply", BlendFunc::kDestinationColor, {255, 255, 255}, 255, {54, 42, 36}},
    };
    for (const Case& c : kCases) {
        // No turn takes the upright path and 30 degrees the turned one; 90 is a turn whose edges
        // are straight again. The expected colour is the same for all three.
        for (float rotation : {0.0f, 30.0f, 90.0f}) {
            scene_ = Scene::create();
            scene_->addChild(LayerColor::create({60, 60, 60, 255}, 640, 960));
            auto sprite = Sprite::createWithTexture(texture);
            sprite->setPosition(320, 480);
            sprite->setRotation(rotation);
            sprite->setColor(c.tint);
            sprite->setOpacity(c.opacity);
            sprite->setBlendFunc(c.blend);
            scene_->addChild(sprite);
            drawFrame();
            EXPECT_TRUE(near(designPixel(320, 480), c.expected))
                << c.name << " turned " << rotation << ": " << designPixel(320, 480);
            // Just inside and just outside the turned square's corner-free middle band.
            EXPECT_TRUE(near(designPixel(320, 480 + 28), c.expected)) << c.name << " turned " << rotation;
            // Straight above its centre the 60-point square reaches 30 points when upright or
            // turned by 90 degrees, and 30 / cos 30°, about 34.6, when turned by 30. So 28 is
            // inside and 45 outside at all three angles.
            EXPECT_EQ(designPixel(320, 480 + 45), (Rgb{60, 60, 60})) << c.name << " turned " << rotation;
        }
    }
}

// Sprites blend four pixels at a time: every pixel of the box must be the exact blend of its
// texel, through runs of transparent, opaque and partly transparent texels and the row's tail.
TEST_F(SdlRendererTest, UprightAndTurnedSpritesBlendEveryTexelExactly) {
    // The width of 23 is five groups of four and three left over, so the row's tail is exercised
    // as well.
    constexpr int kWide = 23, kHigh = 5;
    auto pixels = std::make_shared<ImagePixels>(kWide, kHigh);
    // Texels 0 to 4 are transparent, 5 to 12 opaque, and the rest jump about: in row 0, x = 13
    // gives 481 % 256 = 225 and x = 14 gives 6. The runs start and end off the multiples of four,
    // so groups of four hold mixed alphas too.
    auto alphaOf = [](int x, int y) { return x < 5 ? 0 : x < 13 ? 255 : (x * 37 + y * 11) % 256; };
    for (int y = 0; y < kHigh; ++y)
        for (int x = 0; x < kWide; ++x) {
            std::uint8_t* p = pixels->pixel(x, y);
            // The ramps stay within a byte (red up to 238, green down to 96, blue up to 120), so
            // the casts lose nothing and neighbouring texels in a row differ in colour.
            p[0] = std::uint8_t(40 + 9 * x), p[1] = std::uint8_t(250 - 7 * x), p[2] = std::uint8_t(30 * y),
            p[3] = std::uint8_t(alphaOf(x, y));
        }
    auto texture = textureFromPixels("ramp", pixels);
    // Divides by 255 rounding to the nearest: 127 gives 0 and 128 gives 1. The comparisons below
    // are exact, so the renderer has to round this way as well.
    auto div255 = [](int v) { return (v + 127) / 255; };
    struct Case {
        Color3B tint;
        std::uint8_t opacity;
    };
    // Plain, faded, tinted, then tinted and faded together.
    for (const Case& c : {Case{{255, 255, 255}, 255}, Case{{255, 255, 255}, 200}, Case{{120, 200, 255}, 255},
                          Case{{90, 255, 160}, 77}}) {
        scene_ = Scene::create();
        scene_->addChild(LayerColor::create({60, 70, 80, 255}, 640, 960));
        auto sprite = Sprite::createWithTexture(texture);
        // With the lower left corner as anchor and a whole position, texels fall one to one on
        // pixels 101 to 123 across and 300 to 304 up.
        sprite->setAnchorPoint({0, 0});
        sprite->setPosition(101, 300);
        sprite->setColor(c.tint);
        sprite->setOpacity(c.opacity);
        scene_->addChild(sprite);
        drawFrame();
        for (int y = 0; y < kHigh; ++y)
            for (int x = 0; x < kWide; ++x) {
                const std::uint8_t* t = pixels->pixel(x, y);
                // Alpha and tint are rounded on their own before the blend, and the order shows in
                // the last digit. For texel (5, 0) untinted at opacity 200: a is 200, red is 40 +
                // 45 = 85, and (85 x 200 + 60 x 55 + 127) / 255 = 80.
                int a = div255(t[3] * c.opacity);
                int tinted[3] = {div255(t[0] * c.tint.r), div255(t[1] * c.tint.g), div255(t[2] * c.tint.b)};
                int below[3] = {60, 70, 80};
                Rgb expected{div255(tinted[0] * a + below[0] * (255 - a)),
                             div255(tinted[1] * a + below[1] * (255 - a)),
                             div255(tinted[2] * a + below[2] * (255 - a))};
                // Texel row 0 is the picture's top row.
                ASSERT_EQ(designPixel(101 + x, 300 + kHigh - 1 - y), expected)
                    << "texel " << x << "," << y << " opacity " << int(c.opacity);
            }
        // The columns just left and right of the box, 100 and 124, must keep the background; a
        // group of four written past the row's end would show at 124.
        EXPECT_EQ(designPixel(100, 302), (Rgb{60, 70, 80}));
        EXPECT_EQ(designPixel(101 + kWide, 302), (Rgb{60, 70, 80}));
    }
    // Turned half a turn, texels are fetched one by one but blended four at a time, as exactly.
    for (const Case& c : {Case{{255, 255, 255}, 255}, Case{{90, 255, 160}, 77}}) {
        scene_ = Scene::create();
        scene_->addChild(LayerColor::create({60, 70, 80, 255}, 640, 960));
        auto sprite = Sprite::createWithTexture(texture);
        // Both sides of the texture are odd, so a centre on a half point puts the edges on whole
        // pixels and each pixel centre on a texel centre.
        sprite->setPosition(300.5f, 402.5f); // the box is [289, 312) x [400, 405)
        sprite->setRotation(180);
        sprite->setColor(c.tint);
        sprite->setOpacity(c.opacity);
        scene_->addChild(sprite);
        drawFrame();
        for (int y = 0; y < kHigh; ++y)
            for (int x = 0; x < kWide; ++x) {
                // Half a turn reverses both axes: the pixel at the top left shows texel (22, 4),
                // the last of the picture.
                const std::uint8_t* t = pixels->pixel(kWide - 1 - x, kHigh - 1 - y);
                int a = div255(t[3] * c.opacity);
                int tinted[3] = {div255(t[0] * c.tint.r), div255(t[1] * c.tint.g), div255(t[2] * c.tint.b)};
                Rgb expected{div255(tinted[0] * a + 60 * (255 - a)), div255(tinted[1] * a + 70 * (255 - a)),
                             div255(tinted[2] * a + 80 * (255 - a))};
                ASSERT_EQ(designPixel(289 + x, 400 + kHigh - 1 - y), expected)
                    << "turned, pixel " << x << "," << y << " opacity " << int(c.opacity);
            }
    }
    // Scaled up, each pixel shows the texel under its centre.
    scene_ = Scene::create();
    scene_->addChild(LayerColor::create({60, 70, 80, 255}, 640, 960));
    auto sprite = Sprite::createWithTexture(texture);
    sprite->setAnchorPoint({0, 0});
    sprite->setPosition(200, 300);
    // Three pixels a texel, so pixel centres fall well inside or at the middle of a texel and
    // never on the border of two.
    sprite->setScale(3);
    sprite->setOpacity(200);
    scene_->addChild(sprite);
    drawFrame();
    for (int x = 0; x < kWide * 3; ++x) {
        // Pixels 0 to 2 show texel 0, 3 to 5 texel 1, and so on up to 68. Height 301 is the middle
        // of the lowest three pixel rows, which all show the texture's last row.
        const std::uint8_t* t = pixels->pixel(x / 3, kHigh - 1);
        int a = div255(t[3] * 200);
        Rgb expected{div255(t[0] * a + 60 * (255 - a)), div255(t[1] * a + 70 * (255 - a)),
                     div255(t[2] * a + 80 * (255 - a))};
        ASSERT_EQ(designPixel(200 + x, 301), expected) << "pixel " << x;
    }
}

TEST_F(SdlRendererTest, ScrollViewDrawsNothingOutsideItsRectangle) {
    // A tall green container scrolled inside a 100 x 100 view at (100, 100).
    auto container = LayerColor::create({0, 255, 0, 255}, 100, 1000);
    auto scroll = ScrollView::create({100, 100}, container);
    scroll->setDirection(ScrollView::Direction::Vertical);
    scroll->setPosition(100, 100);
    // The container is moved 400 down, so its heights 400 to 500 are the ones seen through the
    // view.
    scroll->setContentOffset({0, -400});
    // A turned bar, added on the green, reaching far out of the view on both sides.
    auto bar = Sprite::createWithTexture(whiteTexture(200, 30));
    // Container point (50, 450) minus the offset is the view's centre, (150, 150) on the frame.
    bar->setPosition(50, 450);
    bar->setRotation(30);
    bar->setColor({255, 0, 255});
    // Magenta added to green gives white, so a white pixel proves that both the bar and the
    // container below it were drawn.
    bar->setBlendFunc(BlendFunc::kAdditive);
    container->addChild(bar);
    scene_->addChild(scroll);
    // Added after the scroll view and far away from it, so it is drawn next and would vanish if
    // the clip were still in force.
    auto after = LayerColor::create({255, 0, 0, 255}, 50, 50);
    after->setPosition(500, 500);
    scene_->addChild(after);
    drawFrame();
    EXPECT_EQ(designPixel(150, 150), (Rgb{255, 255, 255}));
    EXPECT_EQ(designPixel(101, 101), (Rgb{0, 255, 0}));
    EXPECT_EQ(designPixel(198, 198), (Rgb{0, 255, 0}));
    // Four points lie just beyond the view's edges. At (150, 600) the container itself would show
    // if it were not clipped, as it reaches up to height 700 on the frame.
    for (auto [x, y] : {std::pair{98.0f, 150.0f},
                        {202.0f, 150.0f},
                        {150.0f, 98.0f},
                        {150.0f, 202.0f},
                        {150.0f, 600.0f},
                        {90.0f, 185.0f},
                        {210.0f, 115.0f}}) { // the last two lie on the bar
        EXPECT_EQ(designPixel(x, y), (Rgb{0, 0, 0})) << x << "," << y;
    }
    // The clip ends with the scroll view.
    EXPECT_EQ(designPixel(525, 525), (Rgb{255, 0, 0}));
}

TEST_F(SdlRendererTest, GradientLayerRunsFromStartToEndColour) {
    scene_->addChild(LayerGradient::create({255, 0, 0, 255}, {0, 0, 255, 255}));
    drawFrame();
    // Samples a few rows in from the top and bottom edges, where the start and end colours are
    // nearly pure, and at the middle, where they mix evenly.
    Rgb top = designPixel(320, 955), bottom = designPixel(320, 4), middle = designPixel(320, 480);
    EXPECT_GT(top.r, 240);
    EXPECT_LT(top.b, 15);
    EXPECT_GT(bottom.b, 240);
    EXPECT_LT(bottom.r, 15);
    EXPECT_TRUE(near(middle, Rgb{128, 0, 128}, 6)) << middle;
}

TEST_F(SdlRendererTest, RenderTextureKeepsWhatWasDrawnIntoIt) {
    auto target = RenderTexture::create(64, 64);
    // Drawing goes to the texture between this call and end(). The clear colour is given in parts
    // of 1, here opaque blue.
    target->beginWithClear(0, 0, 1, 1);
    auto square = LayerColor::create({255, 255, 0, 255}, 32, 32);
    square->setPosition(0, 0);
    target->drawNode(square);
    target->end();
    target->setPosition(320, 480);
    scene_->addChild(target);
    drawFrame();
    // Centred on (320, 480): the yellow square fills its lower left quarter, blue the rest.
    EXPECT_EQ(designPixel(300, 460), (Rgb{255, 255, 0}));
    EXPECT_EQ(designPixel(340, 500), (Rgb{0, 0, 255}));
    EXPECT_EQ(designPixel(340, 460), (Rgb{0, 0, 255}));
    // The texture is 64 wide around 320, so it ends at 352; the point at 360 shows the scene's
    // black.
    EXPECT_EQ(designPixel(360, 480), (Rgb{0, 0, 0}));
}

// Inside a render target every quad goes through SDL's own blending: multiplying by a
// half-transparent picture must weight each texel's colour by its alpha there as on the frame.
TEST_F(SdlRendererTest, MultiplyIntoARenderTargetWeightsEachTexelByItsAlpha) {
    auto pixels = std::make_shared<ImagePixels>(32, 32);
    for (std::size_t at = 0; at < pixels->rgba.size(); at += 4) {
        // The index runs over bytes, four a pixel, so at / 4 is the pixel and its remainder by 32
        // the column.
        const bool clear = (at / 4) % 32 < 16; // left half transparent, right half at 128
        pixels->rgba[at] = 200, pixels->rgba[at + 1] = 100, pixels->rgba[at + 2] = 50,
        pixels->rgba[at + 3] = clear ? 0 : 128;
    }
    auto target = RenderTexture::create(64, 64);
    // Dividing by 255 turns the grey level 60 into the 0 to 1 range the call takes, the same grey
    // that the multiply case on the frame uses.
    target->beginWithClear(60 / 255.0f, 60 / 255.0f, 60 / 255.0f, 1);
    auto sprite = Sprite::createWithTexture(textureFromPixels("half", pixels));
    sprite->setBlendFunc(BlendFunc::kDestinationColor);
    // Covers 16 to 48 inside the target, which is 304 to 336 across on the frame. The checks at
    // 328 and 312 therefore fall in the half-transparent and the transparent half.
    sprite->setPosition(32, 32);
    target->drawNode(sprite);
    target->end();
    target->setPosition(320, 480);
    scene_->addChild(target);
    drawFrame();
    // The texel's own alpha of 128 multiplies half way; a transparent texel leaves the grey.
    EXPECT_TRUE(near(designPixel(328, 480), Rgb{54, 42, 36})) << designPixel(328, 480);
    // Transparent texels carry the same 200, 100, 50 as the others. If their alpha were ignored,
    // the red here would drop to 60 x 200 / 255 = 47.
    EXPECT_TRUE(near(designPixel(312, 480), Rgb{60, 60, 60})) << designPixel(312, 480);
}

TEST_F(SdlRendererTest, LabelDrawsItsTextInsideItsBox) {
    auto label = Label::createWithTTF("WWWW", "Helvetica-bold", 40);
    label->setPosition(320, 480);
    label->setColor({255, 255, 0});
    scene_->addChild(label);
    drawFrame();
    Rect box = label->getBoundingBox();
    // Makes sure the text has a real width first, so the scan below is not run on an empty box.
    ASSERT_GT(box.size.width, 60);
    int inside = 0, outside = 0;
    for (int y = 380; y < 580; ++y) {
        for (int x = 120; x < 520; ++x) {
            Rgb c = designPixel(float(x), float(y));
            // Counts a pixel as text when it is more than half way to yellow; fainter pixels on
            // the smoothed edges of letters are left out of both counts.
            bool lit = c.r > 128 && c.g > 128 && c.b < 64;
            // Tests the centre of the pixel, half a point in from its corner, so pixels on the
            // border of the box fall clearly on one side.
            bool inBox = box.containsPoint({float(x) + 0.5f, float(y) + 0.5f});
            inside += lit && inBox;
            outside += lit && !inBox;
        }
    }
    // Demands a fair number of lit pixels as well; an undrawn label would pass the check for none
    // outside.
    EXPECT_GT(inside, 200);
    EXPECT_EQ(outside, 0);
}

TEST_F(SdlRendererTest, FrameSizeChangeRedrawsAtTheNewSize) {
    scene_->addChild(LayerColor::create({0, 0, 255, 255}));
    drawFrame();
    renderer_->setFrameSize(960, 640);
    EXPECT_EQ(renderer_->pixelsWide(), 960);
    // Clears the new frame directly, without the stage, so its contents come from this colour
    // alone.
    renderer_->beginFrame({9, 9, 9, 255});
    renderer_->endFrame();
    auto frame = renderer_->readFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->width, 960);
    // Reads the last pixel of the last row, where column 959 exists only at the new width.
    EXPECT_EQ(frame->pixel(959, 639)[0], 9);
}

// The simulator writes scenario frames this way, with the Director on the null renderer.
TEST(FrameCapture, DrawsASceneThatIsNotOnStage) {
    // No renderer is given to this stage: the capture does the drawing itself, and the scene is
    // never run.
    testing::Stage stage;
    auto scene = Scene::create();
    auto layer = LayerColor::create({255, 0, 0, 255}, 320, 480);
    scene->addChild(layer);
    auto capture = FrameCapture::create();
    ASSERT_TRUE(capture);
    auto frame = capture->draw(*scene);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->width, 640);
    // Lower left quarter red (y up in design, down in the frame).
    EXPECT_EQ(frame->pixel(100, 900)[0], 255);
    // Column 500 is right of the layer's edge at 320 and row 100 is high above it, so no red may
    // appear.
    EXPECT_EQ(frame->pixel(500, 100)[0], 0);

    // At half the size the whole design is scaled down, not cropped: pixel (50, 450) lies near
    // design point (100, 59), inside the red layer, and (250, 50) near (500, 859), outside it.
    auto small = FrameCapture::create(320, 480);
    ASSERT_TRUE(small);
    auto half = small->draw(*scene);
    EXPECT_EQ(half->pixel(50, 450)[0], 255);
    EXPECT_EQ(half->pixel(250, 50)[0], 0);
}

} // namespace
} // namespace engine
