// The pack's pictures, drawn from what the manifest says each one is. Map of this file:
//   palette and shapes  the tones every picture takes its colours from, the shared plate shapes
//   blocks and effects  the seven colour blocks (each its own emblem), dogs, roulette, splash, bursts
//   plates              backgrounds, panels, boards, bars, buttons, tabs, titles, logos
//   icons               symbols chosen by the entry's look
//   drawPicture         the dispatcher over the entry's kind
//
// Text is drawn only where the entry gives one, in the variant's language, never the file name.
#include "tools/assetgen/Pictures.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

namespace tk::assetgen {

namespace {

constexpr float kPi = 3.14159265f;

// The ink of outlines and of the dark edge under light text: one warm brown across the pack.
const Rgba kInk = Rgba::bytes(75, 45, 25);

// This is the 32-bit FNV-1a hash. It serves as the seed of the pseudo-random details in
// drawBackground and drawTutorial, so a name gives the same picture on each run and platform,
// which std::hash does not promise. Reading the bytes as unsigned char keeps non-ASCII names from
// being sign-extended. Changing it would redraw those pictures.
std::uint32_t hashOf(const std::string& text) {
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : text) {
        hash = (hash ^ c) * 16777619u;
    }
    return hash;
}

// Hue is in degrees and must not be negative, since fmod keeps the sign; 360 wraps to 0. Example:
// hue 90, saturation 0.9, value 1 gives c = 0.9, x = 0.45 and m = 0.1, so the result is (0.55,
// 1.0, 0.1), a yellowish green.
Rgba hsv(float hue, float saturation, float value) {
    hue = std::fmod(hue, 360.0f);
    float c = value * saturation;
    float x = c * (1 - std::abs(std::fmod(hue / 60.0f, 2.0f) - 1));
    float m = value - c;
    float r = 0, g = 0, b = 0;
    if (hue < 60)
        r = c, g = x;
    else if (hue < 120)
        r = x, g = c;
    else if (hue < 180)
        g = c, b = x;
    else if (hue < 240)
        g = x, b = c;
    else if (hue < 300)
        r = x, b = c;
    else
        r = c, b = x;
    return {r + m, g + m, b + m, 1};
}

// The shape follows the block type, using the same numbers as blockColor: circle, square, diamond,
// star, triangle, ring, and a hexagon for 6 or anything else. The factors on r differ from shape
// to shape, so r is a nominal size and some shapes reach up to 1.2 r from the centre.
void drawEmblem(Canvas& canvas, int type, float cx, float cy, float r, const Rgba& color) {
    switch (type) {
    case 0:
        canvas.fillCircle(cx, cy, r, color);
        break;
    case 1:
        canvas.fillRoundedRect(cx - r, cy - r, 2 * r, 2 * r, r * 0.2f, color, color);
        break;
    case 2:
        canvas.fillPolygon({{cx, cy - r * 1.2f}, {cx + r, cy}, {cx, cy + r * 1.2f}, {cx - r, cy}}, color);
        break;
    case 3: {
        std::vector<std::pair<float, float>> star;
        // Ten points, 36 degrees apart, alternate between the outer and the inner radius. The
        // start at -90 degrees puts the first tip at the top, because y grows downwards.
        for (int i = 0; i < 10; ++i) {
            float radius = (i % 2 ? 0.45f : 1.15f) * r;
            float angle = -kPi / 2 + i * kPi / 5;
            star.push_back({cx + radius * std::cos(angle), cy + radius * std::sin(angle)});
        }
        canvas.fillPolygon(star, color);
        break;
    }
    case 4:
        canvas.fillPolygon(
            {{cx, cy - r * 1.1f}, {cx + r * 1.1f, cy + r * 0.8f}, {cx - r * 1.1f, cy + r * 0.8f}}, color);
        break;
    case 5:
        canvas.fillRing(cx, cy, r * 0.8f, r * 0.45f, color);
        break;
    default: {
        std::vector<std::pair<float, float>> hexagon;
        // The first corner lies at angle 0, so the hexagon points left and right and has flat
        // edges above and below.
        for (int i = 0; i < 6; ++i) {
            float angle = i * kPi / 3;
            hexagon.push_back({cx + r * 1.05f * std::cos(angle), cy + r * 1.05f * std::sin(angle)});
        }
        canvas.fillPolygon(hexagon, color);
    }
    }
}

// fillShape takes a signed distance, negative inside the shape, and a colour for each point. With
// radius 44 and thickness 9, a point 46 from the centre gives -2.5 and is painted, while one at 50
// gives 1.5 and is not. Adding 180 turns atan2's range into 0 to 360, and as hsv gives red at both
// ends the ring has no seam.
void drawRainbowRing(Canvas& canvas, float cx, float cy, float radius, float thickness, float alpha) {
    canvas.fillShape(
        [=](float x, float y) { return std::abs(std::hypot(x - cx, y - cy) - radius) - thickness / 2; },
        [=](float x, float y) {
            float angle = std::atan2(y - cy, x - cx) * 180 / kPi + 180;
            return hsv(angle, 0.9f, 1.0f).withAlpha(alpha);
        });
}

// Everything is a fraction of `size`, the nominal width of the face, so it scales with the block.
// Blinking swaps the round eyes for flat bars at the same places; the mouth stays the same.
void drawFace(Canvas& canvas, float cx, float cy, float size, bool blinking, const Rgba& ink) {
    float eyeDx = size * 0.16f, eyeY = cy - size * 0.05f;
    if (blinking) {
        for (float side : {-1.0f, 1.0f}) {
            canvas.fillRoundedRect(cx + side * eyeDx - size * 0.06f, eyeY - size * 0.015f, size * 0.12f,
                                   size * 0.03f, size * 0.015f, ink, ink);
        }
    } else {
        canvas.fillCircle(cx - eyeDx, eyeY, size * 0.05f, ink);
        canvas.fillCircle(cx + eyeDx, eyeY, size * 0.05f, ink);
    }
    canvas.fillPolygon({{cx - size * 0.08f, cy + size * 0.1f},
                        {cx + size * 0.08f, cy + size * 0.1f},
                        {cx, cy + size * 0.17f}},
                       ink);
}

// The frame number selects the state: 1 blinks, 2 is smaller and darker, 3 has a glow and a white
// rim, 4 is brighter and blinks, 5 has a rainbow ring, 6 has that ring at full strength over a
// white glow. Any other number gives the plain block. It needs a square canvas, since the body is
// placed from the top left corner but the emblem and face from the centre.
void drawColorBlock(Canvas& canvas, int type, int frame) {
    float w = float(canvas.width()), h = float(canvas.height());
    float size = std::min(w, h);
    Rgba base = blockColor(type);
    // On a 100 pixel block the body is 88 wide, or 76 in frame 2, where the doubled inset makes it
    // look pushed in.
    float inset = frame == 2 ? size * 0.12f : size * 0.06f;
    // Both glows are painted before the body, which then covers their middle and leaves the light
    // showing around its edge.
    if (frame == 3) {
        canvas.fillGlow(w / 2, h / 2, size * 0.55f, {1, 1, 0.8f, 1});
    }
    if (frame == 6) {
        canvas.fillGlow(w / 2, h / 2, size * 0.6f, {1, 1, 1, 1});
    }
    Rgba top = base.shade(frame == 2 ? -0.1f : 0.35f), bottom = base.shade(frame == 2 ? -0.45f : -0.25f);
    if (frame == 4) {
        top = top.shade(0.5f), bottom = bottom.shade(0.4f);
    }
    float edge = size - 2 * inset;
    canvas.fillRoundedRect(inset, inset, edge, edge, edge * 0.28f, top, bottom);
    canvas.strokeRoundedRect(inset, inset, edge, edge, edge * 0.28f, std::max(2.0f, size * 0.035f),
                             base.shade(-0.55f));
    // Gloss and emblem.
    canvas.fillRoundedRect(inset + edge * 0.15f, inset + edge * 0.07f, edge * 0.7f, edge * 0.22f,
                           edge * 0.11f, {1, 1, 1, 0.55f}, {1, 1, 1, 0.05f});
    // Type 5 is the white block. A lighter shade of white would not stand out on it, so its emblem
    // is gray.
    Rgba emblem = type == 5 ? Rgba::bytes(150, 150, 170) : base.shade(0.75f);
    drawEmblem(canvas, type, w / 2, h / 2 + size * 0.02f, edge * 0.22f, emblem.withAlpha(0.9f));
    // The face goes on after the emblem because they share the middle of the block; the other way
    // round the emblem would hide it.
    drawFace(canvas, w / 2, h / 2 + size * 0.04f, edge * 0.7f, frame == 1 || frame == 4,
             Rgba::bytes(40, 25, 25));
    if (frame == 3) {
        canvas.strokeRoundedRect(inset - 2, inset - 2, edge + 4, edge + 4, edge * 0.3f, 3, {1, 1, 1, 1});
    }
    if (frame == 5 || frame == 6) {
        // The ring covers 0.395 to 0.485 of the size from the centre, so on a square canvas it
        // ends just inside the edge. It comes last and lies over the block's outline.
        drawRainbowRing(canvas, w / 2, h / 2, size * 0.44f, size * 0.09f, frame == 6 ? 1.0f : 0.85f);
    }
}

// Variant 0 is white with dark ears and a patch over one eye, 1 is brown, and any other value is
// gray. An odd pose raises the ears and puts the tongue out, so poses 1 and 3 look the same.
void drawDog(Canvas& canvas, float cx, float cy, float size, int variant, int pose) {
    Rgba fur = variant == 0   ? Rgba::bytes(250, 250, 250)
               : variant == 1 ? Rgba::bytes(205, 140, 70)
                              : Rgba::bytes(150, 150, 160);
    Rgba ear = variant == 0 ? Rgba::bytes(40, 40, 40) : fur.shade(-0.4f);
    float earLift = pose % 2 ? size * 0.08f : 0;
    // The ears are drawn before the head, whose circle then hides their inner corners.
    for (float side : {-1.0f, 1.0f}) {
        canvas.fillPolygon({{cx + side * size * 0.18f, cy - size * 0.22f},
                            {cx + side * size * 0.42f, cy - size * 0.38f - earLift},
                            {cx + side * size * 0.38f, cy + size * 0.02f}},
                           ear);
    }
    canvas.fillCircle(cx, cy, size * 0.33f, fur);
    canvas.fillRing(cx, cy, size * 0.33f, 2, Rgba::bytes(60, 40, 30));
    if (variant == 0) {
        // The patch must come before the eyes: the eye on that side lies wholly inside it and
        // would otherwise be painted over.
        canvas.fillCircle(cx + size * 0.14f, cy - size * 0.1f, size * 0.1f, Rgba::bytes(40, 40, 40));
    }
    canvas.fillCircle(cx - size * 0.12f, cy - size * 0.06f, size * 0.045f, Rgba::bytes(20, 20, 20));
    canvas.fillCircle(cx + size * 0.12f, cy - size * 0.06f, size * 0.045f, Rgba::bytes(20, 20, 20));
    canvas.fillCircle(cx, cy + size * 0.08f, size * 0.07f, Rgba::bytes(30, 20, 20));
    if (pose % 2) {
        canvas.fillRoundedRect(cx - size * 0.05f, cy + size * 0.14f, size * 0.1f, size * 0.12f, size * 0.05f,
                               Rgba::bytes(240, 90, 110), Rgba::bytes(200, 60, 80));
    }
}

// `dog` is a variant for drawDog, already reduced from the block type by drawBlock. The frame
// doubles as the pose, so odd frames show the tongue, and frame 3 also glows as a colour block
// does. Like the colour blocks it expects a square canvas.
void drawDogBlock(Canvas& canvas, int dog, int frame) {
    float w = float(canvas.width()), h = float(canvas.height());
    float size = std::min(w, h);
    Rgba plate = Rgba::bytes(70, 70, 80);
    if (frame == 3) {
        canvas.fillGlow(w / 2, h / 2, size * 0.55f, {1, 1, 0.8f, 1});
    }
    // A margin of 0.06 and a width of 0.88 leave another 0.06 on the far side. The golden outline
    // repeats these numbers, so change both together.
    canvas.fillRoundedRect(size * 0.06f, size * 0.06f, size * 0.88f, size * 0.88f, size * 0.25f,
                           plate.shade(0.2f), plate.shade(-0.3f));
    canvas.strokeRoundedRect(size * 0.06f, size * 0.06f, size * 0.88f, size * 0.88f, size * 0.25f, 3,
                             Rgba::bytes(255, 210, 60));
    drawDog(canvas, w / 2, h / 2 + size * 0.04f, size * (frame == 2 ? 0.8f : 0.9f), dog, frame);
}

void drawSplashBlock(Canvas& canvas) {
    float w = float(canvas.width()), h = float(canvas.height());
    float size = std::min(w, h);
    canvas.fillRoundedRect(size * 0.06f, size * 0.06f, size * 0.88f, size * 0.88f, size * 0.25f, {1, 1, 1, 1},
                           Rgba::bytes(210, 210, 220));
    // Seven dots, one in each block colour, stand about 51 degrees apart. Their outer edge lies at
    // 0.24 + 0.11 = 0.35 of the size from the centre, well inside the plate, whose half width is
    // 0.44.
    for (int i = 0; i < 7; ++i) {
        float angle = i * 2 * kPi / 7;
        canvas.fillCircle(w / 2 + std::cos(angle) * size * 0.24f, h / 2 + std::sin(angle) * size * 0.24f,
                          size * 0.11f, blockColor(i));
    }
    // The smaller white disc over the dark one leaves a dark ring 0.05 of the size thick.
    canvas.fillCircle(w / 2, h / 2, size * 0.14f, Rgba::bytes(40, 40, 40));
    canvas.fillCircle(w / 2, h / 2, size * 0.09f, {1, 1, 1, 1});
    canvas.strokeRoundedRect(size * 0.06f, size * 0.06f, size * 0.88f, size * 0.88f, size * 0.25f, 3,
                             Rgba::bytes(40, 40, 40));
}

// Draws an outline alone and leaves the middle untouched, so whatever the program puts with it
// shows through. The callers in drawBlock clamp the type to 0..6 first.
void drawBlockBack(Canvas& canvas, int type) {
    float size = float(std::min(canvas.width(), canvas.height()));
    canvas.strokeRoundedRect(size * 0.02f, size * 0.02f, size * 0.96f, size * 0.96f, size * 0.28f,
                             size * 0.07f, blockColor(type).shade(0.6f));
}

// Frames 0 to 4 are one explosion: the glow, ring and sparks grow while they fade. `rainbow`
// recolours just the sparks; the glow and the ring keep `color`.
void drawBurst(Canvas& canvas, const Rgba& color, int frame, bool rainbow) {
    float w = float(canvas.width()), h = float(canvas.height());
    float size = std::min(w, h);
    // t runs from 0.2 at frame 0 to 1.0 at frame 4, which takes alpha from 0.86 down to 0.3. At
    // frame 5 the ring's thickness factor, 1.2 - t, would reach zero, so 4 is the last useful
    // frame.
    float t = (frame + 1) / 5.0f;
    float alpha = 1.0f - 0.7f * t;
    canvas.fillGlow(w / 2, h / 2, size * (0.2f + 0.3f * t), color.shade(0.5f).withAlpha(alpha));
    canvas.fillRing(w / 2, h / 2, size * (0.12f + 0.33f * t), size * 0.06f * (1.2f - t),
                    color.withAlpha(alpha));
    // The added 0.2 radians a frame turn the sparks by about 11 degrees, so they swirl as they fly
    // out.
    for (int i = 0; i < 8; ++i) {
        float angle = i * kPi / 4 + frame * 0.2f;
        float r = size * (0.15f + 0.3f * t);
        // There are eight sparks and seven colours, so the eighth repeats the first.
        Rgba spark = rainbow ? blockColor(i % 7) : color.shade(0.3f);
        canvas.fillCircle(w / 2 + std::cos(angle) * r, h / 2 + std::sin(angle) * r,
                          size * 0.045f * (1.3f - t), spark.withAlpha(alpha));
    }
}

// Two thin diamonds crossing at right angles make the four-pointed star. At scale 1 the tips touch
// the edge of the shorter side, and a larger scale runs past it.
void drawSparkle(Canvas& canvas, const Rgba& color, float scale) {
    float w = float(canvas.width()), h = float(canvas.height());
    float r = std::min(w, h) * 0.5f * scale;
    canvas.fillGlow(w / 2, h / 2, r, color);
    canvas.fillPolygon(
        {{w / 2, h / 2 - r}, {w / 2 + r * 0.15f, h / 2}, {w / 2, h / 2 + r}, {w / 2 - r * 0.15f, h / 2}},
        {1, 1, 1, 1});
    canvas.fillPolygon(
        {{w / 2 - r, h / 2}, {w / 2, h / 2 - r * 0.15f}, {w / 2 + r, h / 2}, {w / 2, h / 2 + r * 0.15f}},
        {1, 1, 1, 1});
}

// The roulette block: a wheel of the seven block colours on a dark plate with a golden rim, so it
// reads as no colour of its own. Its picture is also the blue block's glow frame, which the
// roulette shows only while it spins.
void drawRouletteBlock(Canvas& canvas) {
    float w = float(canvas.width()), h = float(canvas.height());
    float size = std::min(w, h), cx = w / 2, cy = h / 2;
    canvas.fillRoundedRect(size * 0.06f, size * 0.06f, size * 0.88f, size * 0.88f, size * 0.25f,
                           Rgba::bytes(80, 60, 110), Rgba::bytes(40, 30, 60));
    float radius = size * 0.38f;
    canvas.fillShape([=](float x, float y) { return std::hypot(x - cx, y - cy) - radius; },
                     [=](float x, float y) {
                         // The angle becomes a turn from 0 to 1, starting at the left. A point
                         // straight to the right gives 0.5, then int(3.5) = 3, the yellow slice.
                         // At exactly one full turn the product is 7, and the clamp brings it back
                         // to slice 6.
                         float turn = (std::atan2(y - cy, x - cx) + kPi) / (2 * kPi);
                         return blockColor(std::clamp(int(turn * 7), 0, 6));
                     });
    // The rim is painted over the wheel's edge, and the two discs after it hide the point where
    // the slices meet.
    canvas.fillRing(cx, cy, radius, size * 0.05f, Rgba::bytes(255, 210, 60));
    canvas.fillCircle(cx, cy, size * 0.1f, Rgba::bytes(255, 210, 60));
    canvas.fillCircle(cx, cy, size * 0.05f, Rgba::bytes(120, 80, 20));
    canvas.strokeRoundedRect(size * 0.06f, size * 0.06f, size * 0.88f, size * 0.88f, size * 0.25f, 3,
                             Rgba::bytes(255, 210, 60));
}

void drawBoard(Canvas& canvas) {
    float w = float(canvas.width()), h = float(canvas.height());
    canvas.fillRoundedRect(0, 0, w, h, 18, Rgba::bytes(120, 80, 45), Rgba::bytes(90, 55, 30));
    // The grid is 7 by 7 and sized by the shorter side. At 368 pixels a cell is (368 - 18) / 7 =
    // 50, and the tile in it is 48, which leaves a 2 pixel gap between neighbours. The cells start
    // at the margin from the top left and are not centred on a canvas that is not square.
    float margin = 9, cell = (std::min(w, h) - 2 * margin) / 7;
    for (int row = 0; row < 7; ++row) {
        for (int column = 0; column < 7; ++column) {
            Rgba shade = (row + column) % 2 ? Rgba::bytes(235, 215, 170) : Rgba::bytes(215, 190, 140);
            canvas.fillRoundedRect(margin + column * cell + 1, margin + row * cell + 1, cell - 2, cell - 2, 6,
                                   shade, shade);
        }
    }
}

// A check box: a rounded white box, ticked when its name says "On".
void drawCheckBox(Canvas& canvas, bool ticked) {
    float w = float(canvas.width()), h = float(canvas.height()), s = std::min(w, h);
    // The box is 80% of the shorter side and centred. On a 60 by 40 picture s is 40, so x = 14, y
    // = 4 and edge = 32.
    float x = (w - s) / 2 + s * 0.1f, y = (h - s) / 2 + s * 0.1f, edge = s * 0.8f;
    canvas.fillRoundedRect(x, y, edge, edge, edge * 0.18f, {1, 1, 1, 1}, Rgba::bytes(225, 225, 230));
    canvas.strokeRoundedRect(x, y, edge, edge, edge * 0.18f, std::max(2.0f, s * 0.06f),
                             Rgba::bytes(90, 90, 100));
    if (ticked) {
        // The tick's six corners are fractions of the box edge, so it scales with the box and
        // stays between 0.1 and 0.95 of it.
        canvas.fillPolygon({{x + edge * 0.15f, y + edge * 0.5f},
                            {x + edge * 0.3f, y + edge * 0.35f},
                            {x + edge * 0.45f, y + edge * 0.55f},
                            {x + edge * 0.8f, y + edge * 0.1f},
                            {x + edge * 0.95f, y + edge * 0.25f},
                            {x + edge * 0.45f, y + edge * 0.85f}},
                           Rgba::bytes(40, 170, 60));
    }
}

// The bottle spans from 0.44 s above the centre to 0.42 s below it, so it fits a box of side s.
// Later shapes cover earlier ones: the cap lies over the neck, and the body's outline comes last
// to cover the square ends of the label band.
void drawMilk(Canvas& canvas, float cx, float cy, float s) {
    canvas.fillRoundedRect(cx - s * 0.22f, cy - s * 0.18f, s * 0.44f, s * 0.6f, s * 0.1f, {1, 1, 1, 1},
                           Rgba::bytes(220, 230, 245));
    canvas.fillRoundedRect(cx - s * 0.13f, cy - s * 0.38f, s * 0.26f, s * 0.24f, s * 0.05f, {1, 1, 1, 1},
                           {1, 1, 1, 1});
    canvas.fillRoundedRect(cx - s * 0.15f, cy - s * 0.44f, s * 0.3f, s * 0.1f, s * 0.04f,
                           Rgba::bytes(60, 130, 220), Rgba::bytes(40, 100, 200));
    canvas.fillRoundedRect(cx - s * 0.22f, cy + s * 0.02f, s * 0.44f, s * 0.16f, 0, Rgba::bytes(60, 130, 220),
                           Rgba::bytes(60, 130, 220));
    canvas.strokeRoundedRect(cx - s * 0.22f, cy - s * 0.18f, s * 0.44f, s * 0.6f, s * 0.1f, 2,
                             Rgba::bytes(90, 110, 140));
}

// The shading is measured from a point up and to the left of the centre, which makes the ball look
// lit from there. d is 0 at that point and about 0.88 at the far edge, so the blend never quite
// reaches the darker pink.
void drawPearl(Canvas& canvas, float cx, float cy, float s) {
    canvas.fillShape([=](float x, float y) { return std::hypot(x - cx, y - cy) - s * 0.36f; },
                     [=](float x, float y) {
                         float d = std::hypot(x - (cx - s * 0.12f), y - (cy - s * 0.12f)) / (s * 0.6f);
                         return Rgba::mix(Rgba::bytes(255, 255, 255), Rgba::bytes(220, 150, 210), d);
                     });
    canvas.fillCircle(cx - s * 0.12f, cy - s * 0.12f, s * 0.08f, {1, 1, 1, 0.9f});
}

// One zigzag polygon in the caller's colour: yellow for the "bolt" icon, and orange where
// drawCharacter uses it for "fire".
void drawBolt(Canvas& canvas, float cx, float cy, float s, const Rgba& color) {
    canvas.fillPolygon({{cx + s * 0.1f, cy - s * 0.45f},
                        {cx - s * 0.25f, cy + s * 0.05f},
                        {cx - s * 0.02f, cy + s * 0.05f},
                        {cx - s * 0.12f, cy + s * 0.45f},
                        {cx + s * 0.25f, cy - s * 0.08f},
                        {cx + s * 0.02f, cy - s * 0.08f}},
                       color);
}

// The hands are fixed at three o'clock, the long one up and the short one to the right, and
// overlap at the centre. Movement is added by drawIconSymbol for the later frames.
void drawClock(Canvas& canvas, float cx, float cy, float s) {
    canvas.fillCircle(cx, cy, s * 0.4f, {1, 1, 1, 1});
    canvas.fillRing(cx, cy, s * 0.4f, s * 0.07f, Rgba::bytes(60, 130, 220));
    canvas.fillRoundedRect(cx - s * 0.03f, cy - s * 0.28f, s * 0.06f, s * 0.3f, s * 0.03f,
                           Rgba::bytes(40, 40, 40), Rgba::bytes(40, 40, 40));
    canvas.fillRoundedRect(cx - s * 0.03f, cy - s * 0.03f, s * 0.22f, s * 0.06f, s * 0.03f,
                           Rgba::bytes(40, 40, 40), Rgba::bytes(40, 40, 40));
}

// The shoulders are an ellipse centred almost on the bottom edge, so just their upper half shows.
// Dividing x by 1.3 widens the radius of 0.32 s to about 0.42 s across.
void drawAvatar(Canvas& canvas, const Rgba& color) {
    float w = float(canvas.width()), h = float(canvas.height()), s = std::min(w, h);
    canvas.fillRoundedRect(0, 0, w, h, s * 0.15f, color.shade(0.3f), color.shade(-0.2f));
    canvas.fillCircle(w / 2, h * 0.4f, s * 0.2f, {1, 1, 1, 0.95f});
    canvas.fillShape(
        [=](float x, float y) { return std::hypot((x - w / 2) / 1.3f, y - h * 0.98f) - s * 0.32f; },
        [](float, float) {
            return Rgba{1, 1, 1, 0.95f};
        });
}

// ---------------------------------------------------------------- palette and shapes

// The pack's small palette: every tone a manifest entry may name.
Rgba toneColor(const std::string& tone, const Rgba& otherwise) {
    // The table is built once, on first use. An unknown or empty tone gives `otherwise` without
    // any error, so a misspelt tone in the manifest shows up as the default colour. Callers that
    // pass {} as the fallback name a tone that must stay in this table.
    static const std::map<std::string, Rgba> kTones = {
        {"go", Rgba::bytes(70, 180, 80)},       {"stop", Rgba::bytes(225, 85, 70)},
        {"buy", Rgba::bytes(250, 155, 40)},     {"blue", Rgba::bytes(60, 140, 225)},
        {"pink", Rgba::bytes(240, 120, 170)},   {"purple", Rgba::bytes(150, 100, 220)},
        {"gold", Rgba::bytes(245, 190, 40)},    {"gray", Rgba::bytes(150, 150, 155)},
        {"facebook", Rgba::bytes(60, 90, 165)}, {"google", Rgba::bytes(220, 75, 55)},
        {"guest", Rgba::bytes(120, 130, 145)},  {"wood", Rgba::bytes(200, 145, 85)},
        {"cream", Rgba::bytes(252, 242, 218)},  {"sky", Rgba::bytes(95, 170, 220)},
        {"battle", Rgba::bytes(170, 55, 65)},   {"sunset", Rgba::bytes(250, 170, 80)},
        {"night", Rgba::bytes(45, 55, 115)},    {"green", Rgba::bytes(110, 195, 90)},
        {"red", Rgba::bytes(225, 105, 85)},     {"white", Rgba::bytes(248, 248, 250)},
        {"dark", Rgba::bytes(70, 55, 50)},      {"milk", Rgba::bytes(235, 245, 255)},
        {"pearl", Rgba::bytes(240, 170, 220)},  {"exp", Rgba::bytes(160, 100, 230)},
        {"orange", Rgba::bytes(250, 140, 40)},  {"yellow", Rgba::bytes(250, 215, 40)},
        {"brown", Rgba::bytes(150, 100, 60)},   {"silver", Rgba::bytes(200, 200, 210)},
        {"bronze", Rgba::bytes(205, 125, 60)},
    };
    auto found = kTones.find(tone);
    return found == kTones.end() ? otherwise : found->second;
}

// The order matters: "disabled" replaces the tone with gray, and "pressed" then darkens whatever
// colour is left. An entry with both words is therefore a darker gray.
Rgba toneOf(const ImageEntry& image, const Rgba& otherwise) {
    Rgba color = toneColor(image.attribute("tone"), otherwise);
    if (image.has("disabled")) {
        color = Rgba::bytes(150, 150, 150);
    }
    if (image.has("pressed")) {
        color = color.shade(-0.25f);
    }
    return color;
}

// Light text with a dark edge of the plate's own colour, as every label of the pack has.
void drawCaption(Canvas& canvas, Fonts& fonts, const std::string& text, float cx, float cy, float maxWidth,
                 float maxHeight, int size, const Rgba& plate) {
    // (cx, cy) is the middle of the text box. `plate` does not paint anything here; it tints the
    // dark edge of the letters so that they suit the surface they stand on.
    canvas.drawTextBox(fonts, true, text, cx, cy, size, maxWidth, maxHeight, {1, 1, 1, 1},
                       Rgba::mix(plate.shade(-0.65f), kInk, 0.5f));
}

// The shared plate: a rounded body with a darker lip below it, a rim and a gloss band.
void drawPlate(Canvas& canvas, float x, float y, float w, float h, float radius, const Rgba& color, float lip,
               bool gloss = true) {
    // The lip is taken out of h, so the plate's total height does not change. With h = 96 and a
    // lip of 7, the dark shape covers 7 to 96 and the body 0 to 89, which leaves 7 pixels of dark
    // showing below. The body has to be painted second for this to work.
    if (lip > 0) {
        canvas.fillRoundedRect(x, y + lip, w, h - lip, radius, color.shade(-0.45f), color.shade(-0.55f));
    }
    canvas.fillRoundedRect(x, y, w, h - lip, radius, color.shade(0.25f), color.shade(-0.12f));
    canvas.strokeRoundedRect(x, y, w, h - lip, radius, std::max(2.0f, std::min(w, h) * 0.035f),
                             Rgba::mix(color.shade(-0.55f), kInk, 0.4f));
    if (gloss) {
        canvas.fillRoundedRect(x + w * 0.08f, y + 3, w * 0.84f, (h - lip) * 0.3f, radius * 0.6f,
                               {1, 1, 1, 0.45f}, {1, 1, 1, 0.04f});
    }
}

// A few rounded block shapes in the seven colours: the pack's motif on large pictures.
void drawBlockRow(Canvas& canvas, float cx, float y, float cell, float alpha) {
    // cx is the middle of the row. Cells repeat every 1.12 cell widths, and the extra 0.06 centres
    // them: for i = 3, x is cx - 0.56 + 0.06 = cx - 0.5 cell. The whole row is 7.72 cells wide, so
    // a caller needs a cell below about w / 8.
    for (int i = 0; i < 7; ++i) {
        Rgba color = blockColor(i);
        float x = cx + (float(i) - 3.5f) * cell * 1.12f + cell * 0.06f;
        canvas.fillRoundedRect(x, y, cell, cell, cell * 0.28f, color.shade(0.3f).withAlpha(alpha),
                               color.shade(-0.2f).withAlpha(alpha));
    }
}

// ---------------------------------------------------------------- plates

void drawBackground(Canvas& canvas, const ImageEntry& image) {
    float w = float(canvas.width()), h = float(canvas.height());
    // The tone is read with toneColor and not toneOf, so "pressed" and "disabled" have no effect
    // on a background.
    Rgba base = toneColor(image.attribute("tone"), toneColor("sky", {}));
    canvas.fillVerticalGradient(base.shade(0.35f), base.shade(-0.3f));
    // Soft diagonal stripes and a few bubbles, so motion and scaling show.
    canvas.fillShape([=](float x, float y) { return std::abs(std::fmod(x + y, 120.0f) - 60.0f) - 18.0f; },
                     [=](float, float) {
                         // The stripe repeats each time x + y grows by 120 and covers the part
                         // from 42 to 78, so stripes run diagonally.
                         return Rgba{1, 1, 1, 0.06f};
                     });
    // Seeding from the name gives each background its own bubbles, and the same ones each time it
    // is generated.
    std::uint32_t seed = hashOf(image.name);
    for (int i = 0; i < 12; ++i) {
        // A linear congruential step; unsigned arithmetic wraps, which is well defined in C++. It
        // runs twice per bubble, for x and for y, and the radius of 10 to 49 comes from the second
        // value. Adding or removing a step would move the bubbles that follow.
        seed = seed * 1664525u + 1013904223u;
        float x = float(seed % 1000) / 1000 * w;
        seed = seed * 1664525u + 1013904223u;
        float y = float(seed % 1000) / 1000 * h;
        canvas.fillCircle(x, y, 10 + float(seed % 40), Rgba{1, 1, 1, 0.08f});
    }
}

// The looks "frame", "backdrop" and "strip" are complete pictures and return early. Anything else
// gets the common body and rim, to which "scoreboard" and "pin" add their parts. drawPicture also
// sends entries with no kind here, so a plain cream panel is what an undescribed picture looks
// like.
void drawPanel(Canvas& canvas, const ImageEntry& image) {
    float w = float(canvas.width()), h = float(canvas.height());
    Rgba base = toneOf(image, toneColor("cream", {}));
    float radius = std::min(w, h) * 0.12f;
    std::string look = image.attribute("look");
    if (look == "frame") {
        // A photo frame: a rim around an empty middle.
        canvas.strokeRoundedRect(1, 1, w - 2, h - 2, radius, std::max(4.0f, std::min(w, h) * 0.1f), base);
        canvas.strokeRoundedRect(1, 1, w - 2, h - 2, radius, 2, base.shade(-0.5f));
        return;
    }
    if (look == "backdrop") {
        // The board's backdrop: a dark plate just larger than the board, in the picture's middle.
        float side = std::min(w, h) * 0.97f;
        float x = (w - side) / 2, y = (h - side) / 2;
        canvas.fillRoundedRect(x, y, side, side, side * 0.04f, base.shade(0.1f).withAlpha(0.85f),
                               base.shade(-0.2f).withAlpha(0.85f));
        canvas.strokeRoundedRect(x, y, side, side, side * 0.04f, 4, base.shade(0.4f).withAlpha(0.9f));
        return;
    }
    if (look == "strip") {
        // A piece of a stretched panel (top, middle or bottom): the edges run on past the picture.
        bool top = image.has("top"), bottom = image.has("bottom");
        // A side that carries on into the next piece is pushed one radius past the picture, which
        // takes its rounded corners and rim out of view. For a 200 by 100 "top" piece the radius
        // is 12, so the shape runs from 1 to 112. With neither word both ends overrun, which gives
        // the middle piece.
        float y0 = top ? 1 : -radius, y1 = bottom ? h - 1 : h + radius;
        canvas.fillRoundedRect(1, y0, w - 2, y1 - y0, radius, base.shade(0.1f), base.shade(-0.05f));
        canvas.strokeRoundedRect(1, y0, w - 2, y1 - y0, radius, 3, base.shade(-0.45f));
        return;
    }
    canvas.fillRoundedRect(1, 1, w - 2, h - 2, radius, base.shade(0.25f), base.shade(-0.12f));
    canvas.strokeRoundedRect(1, 1, w - 2, h - 2, radius, std::max(3.0f, std::min(w, h) * 0.03f),
                             Rgba::mix(base.shade(-0.5f), kInk, 0.4f));
    // Below 60 pixels the second, inner line would crowd the rim, so small panels go without it.
    if (std::min(w, h) >= 60) {
        float inset = std::max(6.0f, std::min(w, h) * 0.05f);
        canvas.strokeRoundedRect(inset, inset, w - 2 * inset, h - 2 * inset, radius * 0.7f, 2,
                                 base.shade(-0.2f).withAlpha(0.7f));
    }
    if (look == "scoreboard") {
        // The window the score's digits stand in: right-aligned in the upper part, where the
        // score board places its label.
        float top = h * 0.12f, well = h * 0.42f;
        canvas.fillRoundedRect(w * 0.08f, top, w * 0.84f, well, well * 0.3f, Rgba::bytes(255, 250, 235),
                               Rgba::bytes(240, 228, 200));
        canvas.strokeRoundedRect(w * 0.08f, top, w * 0.84f, well, well * 0.3f, 3, base.shade(-0.5f));
        // The cell is limited by both sides. With the height limit the row spans 0.66 h to 0.86 h,
        // below the score window, which ends at 0.54 h.
        float cell = std::min(w / 12, h * 0.2f);
        drawBlockRow(canvas, w / 2, h * 0.66f, cell, 0.9f);
    }
    if (look == "pin") {
        canvas.fillCircle(w / 2, h * 0.22f, std::min(w, h) * 0.12f, toneColor("stop", {}));
        canvas.fillCircle(w / 2 - 3, h * 0.22f - 3, std::min(w, h) * 0.04f, {1, 1, 1, 0.7f});
    }
}

// Half the height as radius gives the bar round ends. "fill" is the default look, and a look that
// is none of "glow", "frame" or "back" is also drawn as a fill. "back" and "glow" use fixed
// colours and ignore the tone.
void drawBar(Canvas& canvas, const ImageEntry& image) {
    float w = float(canvas.width()), h = float(canvas.height());
    float radius = h / 2;
    std::string look = image.attribute("look", "fill");
    Rgba color = toneOf(image, toneColor("green", {}));
    if (look == "glow") {
        canvas.fillShape(
            [=](float x, float y) {
                // Dividing by the half sides makes the ellipse's edge lie at distance 1.
                // Subtracting 1 and multiplying by half the shorter side turns that into a signed
                // distance roughly in pixels, as fillShape expects.
                float dx = (x - w / 2) / (w / 2), dy = (y - h / 2) / (h / 2);
                return (std::sqrt(dx * dx + dy * dy) - 1) * std::min(w, h) / 2;
            },
            [=](float x, float y) {
                // The squared falloff keeps the light near the middle: alpha is 1 at the centre,
                // 0.25 halfway out and 0 at the edge, so no outline shows.
                float dx = (x - w / 2) / (w / 2), dy = (y - h / 2) / (h / 2);
                float d = std::clamp(std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
                return Rgba{1, 1, 0.85f, (1 - d) * (1 - d)};
            });
    } else if (look == "frame") {
        // Only a rim: whatever lies under the bar (its fill) shows through the middle. Pressed, the
        // rim is the bar's tone and brighter, the highlight of a bar that is filling.
        bool pressed = image.has("pressed");
        canvas.strokeRoundedRect(1, 1, w - 2, h - 2, radius, std::max(3.0f, h * 0.16f),
                                 pressed ? color.shade(0.45f) : kInk);
        canvas.strokeRoundedRect(3, 3, w - 6, h - 6, radius, 2, color.shade(pressed ? 0.7f : 0.3f));
    } else if (look == "back") {
        canvas.fillRoundedRect(1, 1, w - 2, h - 2, radius, Rgba::bytes(50, 40, 35), Rgba::bytes(80, 70, 60));
    } else {
        canvas.fillRoundedRect(1, 1, w - 2, h - 2, radius, color.shade(0.35f), color.shade(-0.3f));
        canvas.strokeRoundedRect(1, 1, w - 2, h - 2, radius, 2, color.shade(-0.55f));
        // The gloss starts 0.6 of a radius in from each end to keep clear of the rounding. On a
        // 200 by 40 bar it runs from 12 to 188.
        canvas.fillRoundedRect(radius * 0.6f, 3, w - radius * 1.2f, h * 0.28f, h * 0.14f, {1, 1, 1, 0.45f},
                               {1, 1, 1, 0.05f});
    }
}

// Declared ahead because buttons and tabs use the icon symbols, whose definition comes further
// down.
void drawIconSymbol(Canvas& canvas, const std::string& look, float cx, float cy, float s, const Rgba& tone,
                    int frame);

// There are three layouts. Without a look the caption fills the body; a squarish button puts the
// symbol in the middle or above its caption; a wide one has the symbol at the left and the caption
// in the space that remains.
void drawButton(Canvas& canvas, const ImageEntry& image, const std::string& text, Fonts& fonts) {
    float w = float(canvas.width()), h = float(canvas.height());
    Rgba color = toneOf(image, toneColor("orange", {}));
    bool pressed = image.has("pressed");
    // Pressing thins the lip and moves the body down by the same amount while the bottom edge
    // stays put. At h = 100 the body covers 2 to 91 at rest and 5 to 95 when pressed, and the lip
    // ends at 98 both times.
    float lip = std::max(3.0f, h * (pressed ? 0.03f : 0.07f));
    float top = pressed ? lip : 0;
    float radius = std::min(h * 0.35f, w * 0.2f);
    drawPlate(canvas, 2, 2 + top, w - 4, h - 4 - top, radius, color, lip);
    // These repeat the body that drawPlate makes from the arguments above. They must change
    // together with that call, or symbols and captions no longer sit in the middle of the body.
    float bodyTop = 2 + top, bodyHeight = h - 4 - top - lip;
    std::string look = image.attribute("look");
    // Any button narrower than 1.6 times its height counts as square: 150 by 100 does, 160 by 100
    // does not.
    bool square = w < h * 1.6f;
    if (look.empty()) {
        float margin = std::min(20.0f, w * 0.08f);
        drawCaption(canvas, fonts, text, w / 2, bodyTop + bodyHeight / 2, w - 2 * margin, bodyHeight - 6,
                    int(bodyHeight * 0.52f), color);
    } else if (square) {
        // A symbol, with its caption below it when there is one.
        float symbol = text.empty() ? bodyHeight * 0.8f : bodyHeight * 0.55f;
        float symbolY = text.empty() ? bodyTop + bodyHeight / 2 : bodyTop + bodyHeight * 0.36f;
        drawIconSymbol(canvas, look, w / 2, symbolY, symbol, color, 0);
        if (!text.empty()) {
            drawCaption(canvas, fonts, text, w / 2, bodyTop + bodyHeight * 0.8f, w - 10, bodyHeight * 0.32f,
                        int(bodyHeight * 0.24f), color);
        }
    } else {
        // Example with w = 300 and a body height of 80: the symbol is 56 wide and centred at x =
        // 43.6, the text area starts at 77.2, and the caption gets 212.8 pixels centred at 183.6.
        float symbol = bodyHeight * 0.7f;
        drawIconSymbol(canvas, look, 10 + symbol * 0.6f, bodyTop + bodyHeight / 2, symbol, color, 0);
        float left = 10 + symbol * 1.2f;
        drawCaption(canvas, fonts, text, (left + w - 10) / 2, bodyTop + bodyHeight / 2, w - 10 - left,
                    bodyHeight - 6, int(bodyHeight * 0.46f), color);
    }
}

// A tab on the top edge of a board: rounded above, straight below; bright when selected.
void drawTab(Canvas& canvas, const ImageEntry& image, const std::string& text, Fonts& fonts) {
    float w = float(canvas.width()), h = float(canvas.height());
    bool selected = image.has("selected");
    Rgba color = toneColor(image.attribute("tone"), toneColor("orange", {}));
    if (!selected) {
        // An unselected tab is blended towards a warm gray, so the selected one stands out while
        // both keep a hint of their tone.
        color = Rgba::mix(color, Rgba::bytes(170, 160, 150), 0.6f);
    }
    float radius = h * 0.4f;
    // The shape is made one radius taller than the picture, so its lower corners fall outside and
    // the sides run straight down to the board. At h = 50 the radius is 20 and the shape ends at
    // 72.
    canvas.fillRoundedRect(2, 2, w - 4, h + radius, radius, color.shade(0.25f), color.shade(-0.2f));
    canvas.strokeRoundedRect(2, 2, w - 4, h + radius, radius, 3, Rgba::mix(color.shade(-0.55f), kInk, 0.4f));
    std::string look = image.attribute("look");
    float middle = h * 0.55f;
    // The symbol is drawn just when there is no text; if an entry has both, the caption wins.
    if (!look.empty() && text.empty()) {
        drawIconSymbol(canvas, look, w / 2, middle, h * 0.62f, color, 0);
    } else {
        drawCaption(canvas, fonts, text, w / 2, middle, w - 24, h * 0.7f, int(h * 0.46f), color);
    }
}

// A check box: a rounded white box, ticked when the entry says "on".
void drawCheckBoxOf(Canvas& canvas, const ImageEntry& image) {
    drawCheckBox(canvas, image.has("on"));
}

// Titles: a ribbon with folded ends (the default), a flat plate, or the words alone.
void drawTitle(Canvas& canvas, const ImageEntry& image, const std::string& text, Fonts& fonts) {
    // A look other than "ribbon" or "plate" leaves the words with nothing behind them. The tone
    // still matters there, because drawCaption tints the letters' edge with it.
    float w = float(canvas.width()), h = float(canvas.height());
    Rgba color = toneOf(image, toneColor("orange", {}));
    std::string look = image.attribute("look", "ribbon");
    float textWidth = w * 0.8f, textHeight = h * 0.72f;
    if (look == "ribbon") {
        // Side 0 is the left end and 1 the right. `edge` is the picture's border, `notch` the
        // point cut into the tail, and `inner` the part tucked under the ribbon. At w = 500 these
        // are 0, 40 and 60 on the left and 500, 460 and 440 on the right. The body painted next
        // starts at 30 and covers the inner ends.
        for (float side : {0.0f, 1.0f}) {
            float edge = side * w, inner = side ? w * 0.88f : w * 0.12f, notch = side ? w * 0.92f : w * 0.08f;
            canvas.fillPolygon({{edge, h * 0.24f},
                                {notch, h * 0.52f},
                                {edge, h * 0.82f},
                                {inner, h * 0.82f},
                                {inner, h * 0.24f}},
                               color.shade(-0.35f));
        }
        canvas.fillRoundedRect(w * 0.06f, h * 0.08f, w * 0.88f, h * 0.74f, h * 0.18f, color.shade(0.2f),
                               color.shade(-0.2f));
        canvas.strokeRoundedRect(w * 0.06f, h * 0.08f, w * 0.88f, h * 0.74f, h * 0.18f, 2,
                                 Rgba::mix(color.shade(-0.6f), kInk, 0.4f));
        textWidth = w * 0.76f;
        textHeight = h * 0.64f;
    } else if (look == "plate") {
        drawPlate(canvas, 2, 2, w - 4, h - 4, std::min(h * 0.3f, w * 0.15f), color, 0, true);
        textWidth = w - 24;
        textHeight = h * 0.78f;
    }
    // The ribbon's body spans 0.08 h to 0.82 h, so its middle is at 0.45 h and not at half the
    // height.
    float middle = look == "ribbon" ? h * 0.45f : h / 2;
    drawCaption(canvas, fonts, text, w / 2, middle, textWidth, textHeight, int(textHeight * 0.8f), color);
}

// Logos: big bold words with a thick edge and a drop shadow, legible over the board at a glance.
void drawLogo(Canvas& canvas, const ImageEntry& image, const std::string& text, Fonts& fonts) {
    float w = float(canvas.width()), h = float(canvas.height());
    Rgba color = toneOf(image, toneColor("orange", {}));
    if (image.attribute("look") == "plate") {
        canvas.fillRoundedRect(w * 0.04f, h * 0.1f, w * 0.92f, h * 0.62f, h * 0.28f, color.shade(0.15f),
                               color.shade(-0.2f));
        canvas.strokeRoundedRect(w * 0.04f, h * 0.1f, w * 0.92f, h * 0.62f, h * 0.28f, 5, kInk);
        // 0.41 h is the middle of the plate, which spans 0.1 h to 0.72 h. The row of blocks below
        // starts at 0.78 h and, with its cell capped at 0.16 h, ends by 0.94 h.
        canvas.drawTextBox(fonts, true, text, w / 2, h * 0.41f, int(h * 0.36f), w * 0.84f, h * 0.5f,
                           {1, 1, 1, 1}, kInk);
        float cell = std::min(w / 10, h * 0.16f);
        drawBlockRow(canvas, w / 2, h * 0.78f, cell, 1.0f);
        return;
    }
    // The shadow is a setting of the canvas and not an argument of the text call, so it has to be
    // set before the text is drawn.
    canvas.setTextShadow(4, 5, {0, 0, 0, 0.3f});
    canvas.drawTextBox(fonts, true, text, w / 2, h / 2, int(h * 0.62f), w * 0.94f, h * 0.9f,
                       color.shade(0.35f), kInk);
}

void drawBadge(Canvas& canvas, const ImageEntry& image, const std::string& text, Fonts& fonts) {
    float w = float(canvas.width()), h = float(canvas.height()), s = std::min(w, h);
    Rgba color = toneOf(image, toneColor("stop", {}));
    // The dark disc shows as a rim 0.06 s wide around the coloured one. The caption's box, 0.66 s
    // wide, is narrower than the inner disc's 0.76 s.
    canvas.fillCircle(w / 2, h / 2, s * 0.44f, Rgba::mix(color.shade(-0.4f), kInk, 0.3f));
    canvas.fillCircle(w / 2, h / 2, s * 0.38f, color);
    canvas.fillCircle(w / 2 - s * 0.12f, h / 2 - s * 0.14f, s * 0.09f, {1, 1, 1, 0.35f});
    drawCaption(canvas, fonts, text, w / 2, h / 2, s * 0.66f, s * 0.6f, int(s * 0.44f), color);
}

// ---------------------------------------------------------------- icons

void drawStar(Canvas& canvas, float cx, float cy, float r, const Rgba& color) {
    std::vector<std::pair<float, float>> star;
    // The same construction as the star emblem, but here the outer tips lie at exactly r, so r is
    // the star's true radius.
    for (int i = 0; i < 10; ++i) {
        float radius = (i % 2 ? 0.45f : 1.0f) * r;
        float angle = -kPi / 2 + float(i) * kPi / 5;
        star.push_back({cx + radius * std::cos(angle), cy + radius * std::sin(angle)});
    }
    canvas.fillPolygon(star, color);
}

void drawCross(Canvas& canvas, float cx, float cy, float s, float thickness, const Rgba& color) {
    for (float turn : {1.0f, -1.0f}) {
        float dx = s * 0.5f, dy = s * 0.5f * turn, t = thickness / 2;
        // (nx, ny) is the stroke's unit normal scaled to half its thickness; adding and
        // subtracting it at both ends gives the four corners. With s = 62 and a thickness of 16 it
        // is about (-5.7, 5.7) for the first stroke. s must be greater than zero, as the length is
        // a divisor.
        float nx = -dy / std::hypot(dx, dy) * t, ny = dx / std::hypot(dx, dy) * t;
        canvas.fillPolygon({{cx - dx + nx, cy - dy + ny},
                            {cx + dx + nx, cy + dy + ny},
                            {cx + dx - nx, cy + dy - ny},
                            {cx - dx - nx, cy - dy - ny}},
                           color);
    }
}

// Draws the symbol named by `look` around (cx, cy) in a box of side s; an unknown word draws
// nothing. Many symbols are plain white and need a coloured surface beneath. `tone` is that
// surface's colour and is used to make parts look cut out, such as a door or the gear's hole.
// `frame` matters to "clock", "loading" and "arrow-down" alone.
void drawIconSymbol(Canvas& canvas, const std::string& look, float cx, float cy, float s, const Rgba& tone,
                    int frame) {
    const Rgba white{1, 1, 1, 1};
    if (look == "milk") {
        drawMilk(canvas, cx, cy, s);
    } else if (look == "pearl") {
        drawPearl(canvas, cx, cy, s);
    } else if (look == "bolt") {
        drawBolt(canvas, cx, cy, s, Rgba::bytes(255, 230, 60));
    } else if (look == "clock") {
        drawClock(canvas, cx, cy, s);
        // Frame 0 is the plain clock. Frames 1, 2 and 3 put the red dot at the bottom, left and
        // top, a quarter turn at a time, since y grows downwards.
        if (frame > 0) {
            // The turning hand of the time-stop item's frames.
            float angle = float(frame) * kPi / 2;
            canvas.fillCircle(cx + std::cos(angle) * s * 0.28f, cy + std::sin(angle) * s * 0.28f, s * 0.06f,
                              toneColor("stop", {}));
        }
    } else if (look == "loading") {
        for (int i = 0; i < 8; ++i) {
            float angle = float(i) * kPi / 4;
            // Bright and faint dots alternate, and the next frame swaps them. There are just two
            // distinct pictures, so frames 0 and 2 are equal.
            float alpha = (i + frame) % 2 ? 0.35f : 1.0f;
            canvas.fillCircle(cx + std::cos(angle) * s * 0.32f, cy + std::sin(angle) * s * 0.32f, s * 0.09f,
                              white.withAlpha(alpha));
        }
    } else if (look == "arrow-down") {
        // Frame 2 alone is shifted down, by 0.08 s, so showing it in turn with another frame makes
        // the arrow bounce.
        float bob = frame == 2 ? s * 0.08f : 0;
        canvas.fillPolygon({{cx - s * 0.35f, cy - s * 0.1f + bob},
                            {cx + s * 0.35f, cy - s * 0.1f + bob},
                            {cx, cy + s * 0.38f + bob}},
                           toneColor("stop", {}));
        canvas.fillRoundedRect(cx - s * 0.14f, cy - s * 0.42f + bob, s * 0.28f, s * 0.34f, 2,
                               toneColor("stop", {}), toneColor("stop", {}));
    } else if (look == "arrow-right" || look == "back") {
        // `dir` mirrors the arrow head. The bar needs its own x because a rectangle is given by
        // its left edge: it runs from cx - 0.38 s to cx for a right arrow, and from cx to cx +
        // 0.38 s for "back".
        float dir = look == "back" ? -1.0f : 1.0f;
        canvas.fillPolygon({{cx + dir * s * 0.4f, cy}, {cx, cy - s * 0.36f}, {cx, cy + s * 0.36f}}, white);
        float barX = dir > 0 ? cx - s * 0.38f : cx;
        canvas.fillRoundedRect(barX, cy - s * 0.12f, s * 0.38f, s * 0.24f, 2, white, white);
    } else if (look == "close") {
        drawCross(canvas, cx, cy, s * 0.62f, s * 0.16f, white);
    } else if (look == "check") {
        canvas.fillPolygon({{cx - s * 0.38f, cy},
                            {cx - s * 0.22f, cy - s * 0.15f},
                            {cx - s * 0.08f, cy + s * 0.02f},
                            {cx + s * 0.26f, cy - s * 0.36f},
                            {cx + s * 0.4f, cy - s * 0.2f},
                            {cx - s * 0.08f, cy + s * 0.32f}},
                           white);
    } else if (look == "plus") {
        canvas.fillRoundedRect(cx - s * 0.36f, cy - s * 0.09f, s * 0.72f, s * 0.18f, s * 0.05f, white, white);
        canvas.fillRoundedRect(cx - s * 0.09f, cy - s * 0.36f, s * 0.18f, s * 0.72f, s * 0.05f, white, white);
    } else if (look == "search") {
        canvas.fillRing(cx - s * 0.08f, cy - s * 0.08f, s * 0.24f, s * 0.1f, white);
        canvas.fillPolygon({{cx + s * 0.1f, cy + s * 0.04f},
                            {cx + s * 0.04f, cy + s * 0.1f},
                            {cx + s * 0.32f, cy + s * 0.38f},
                            {cx + s * 0.38f, cy + s * 0.32f}},
                           white);
    } else if (look == "home") {
        canvas.fillPolygon({{cx, cy - s * 0.4f}, {cx + s * 0.42f, cy}, {cx - s * 0.42f, cy}}, white);
        canvas.fillRoundedRect(cx - s * 0.28f, cy - s * 0.02f, s * 0.56f, s * 0.38f, 2, white, white);
        // The door is painted in the surface's tone, so it looks like an opening in the white
        // house.
        canvas.fillRoundedRect(cx - s * 0.07f, cy + s * 0.12f, s * 0.14f, s * 0.24f, 1, tone, tone);
    } else if (look == "info") {
        canvas.fillCircle(cx, cy - s * 0.26f, s * 0.08f, white);
        canvas.fillRoundedRect(cx - s * 0.07f, cy - s * 0.12f, s * 0.14f, s * 0.5f, s * 0.04f, white, white);
    } else if (look == "mail") {
        canvas.fillRoundedRect(cx - s * 0.4f, cy - s * 0.26f, s * 0.8f, s * 0.52f, s * 0.05f, white, white);
        canvas.fillPolygon(
            {{cx - s * 0.38f, cy - s * 0.24f}, {cx + s * 0.38f, cy - s * 0.24f}, {cx, cy + s * 0.06f}},
            tone.shade(-0.2f));
    } else if (look == "gear") {
        // Eight discs around the rim become the teeth once the body covers their inner halves. The
        // hole in the surface's tone must come last.
        for (int i = 0; i < 8; ++i) {
            float angle = float(i) * kPi / 4;
            canvas.fillCircle(cx + std::cos(angle) * s * 0.3f, cy + std::sin(angle) * s * 0.3f, s * 0.1f,
                              white);
        }
        canvas.fillCircle(cx, cy, s * 0.3f, white);
        canvas.fillCircle(cx, cy, s * 0.12f, tone);
    } else if (look == "friends") {
        for (float side : {-1.0f, 1.0f}) {
            float x = cx + side * s * 0.18f;
            canvas.fillCircle(x, cy - s * 0.14f, s * 0.14f, white);
            canvas.fillRoundedRect(x - s * 0.2f, cy + s * 0.04f, s * 0.4f, s * 0.3f, s * 0.14f, white, white);
        }
    } else if (look == "world") {
        canvas.fillRing(cx, cy, s * 0.34f, s * 0.07f, white);
        canvas.fillRoundedRect(cx - s * 0.035f, cy - s * 0.34f, s * 0.07f, s * 0.68f, 1, white, white);
        canvas.fillRoundedRect(cx - s * 0.34f, cy - s * 0.035f, s * 0.68f, s * 0.07f, 1, white, white);
    } else if (look == "facebook") {
        canvas.fillRoundedRect(cx - s * 0.42f, cy - s * 0.42f, s * 0.84f, s * 0.84f, s * 0.16f,
                               toneColor("facebook", {}).shade(0.1f), toneColor("facebook", {}).shade(-0.1f));
        // The network's letter, drawn as strokes: a stem, a hook over it and a bar across it.
        canvas.fillRoundedRect(cx - s * 0.02f, cy - s * 0.2f, s * 0.14f, s * 0.56f, s * 0.03f, white, white);
        canvas.fillRoundedRect(cx - s * 0.02f, cy - s * 0.3f, s * 0.3f, s * 0.13f, s * 0.06f, white, white);
        canvas.fillRoundedRect(cx - s * 0.13f, cy - s * 0.06f, s * 0.34f, s * 0.12f, s * 0.03f, white, white);
    } else if (look == "google") {
        canvas.fillRoundedRect(cx - s * 0.42f, cy - s * 0.42f, s * 0.84f, s * 0.84f, s * 0.16f,
                               toneColor("google", {}).shade(0.1f), toneColor("google", {}).shade(-0.1f));
        // A "g" as a ring with a bar, and a plus beside it.
        canvas.fillRing(cx - s * 0.12f, cy, s * 0.18f, s * 0.08f, white);
        canvas.fillRoundedRect(cx - s * 0.12f, cy - s * 0.03f, s * 0.2f, s * 0.08f, 1, white, white);
        canvas.fillRoundedRect(cx + s * 0.14f, cy - s * 0.03f, s * 0.22f, s * 0.07f, 1, white, white);
        canvas.fillRoundedRect(cx + s * 0.215f, cy - s * 0.105f, s * 0.07f, s * 0.22f, 1, white, white);
    } else if (look == "share") {
        // The first element names std::pair so that the compiler can deduce the list's type; the
        // plain braces after it are then read as pairs too.
        for (auto [dx, dy] : {std::pair{-0.25f, 0.0f}, {0.22f, -0.25f}, {0.22f, 0.25f}}) {
            canvas.fillCircle(cx + dx * s, cy + dy * s, s * 0.12f, white);
        }
        // Each link is a thin quadrilateral 0.06 s high at both ends, from the left dot to one of
        // the right dots. They are white like the dots, so the overlap is not seen.
        canvas.fillPolygon({{cx - s * 0.25f, cy - s * 0.03f},
                            {cx + s * 0.22f, cy - s * 0.28f},
                            {cx + s * 0.22f, cy - s * 0.22f},
                            {cx - s * 0.25f, cy + s * 0.03f}},
                           white);
        canvas.fillPolygon({{cx - s * 0.25f, cy - s * 0.03f},
                            {cx + s * 0.22f, cy + s * 0.22f},
                            {cx + s * 0.22f, cy + s * 0.28f},
                            {cx - s * 0.25f, cy + s * 0.03f}},
                           white);
    } else if (look == "star") {
        drawStar(canvas, cx, cy, s * 0.42f, white);
    } else if (look == "crown") {
        canvas.fillPolygon({{cx - s * 0.4f, cy + s * 0.28f},
                            {cx - s * 0.4f, cy - s * 0.25f},
                            {cx - s * 0.18f, cy},
                            {cx, cy - s * 0.35f},
                            {cx + s * 0.18f, cy},
                            {cx + s * 0.4f, cy - s * 0.25f},
                            {cx + s * 0.4f, cy + s * 0.28f}},
                           toneColor("gold", {}));
    } else if (look == "up") {
        canvas.fillPolygon({{cx, cy - s * 0.4f}, {cx + s * 0.36f, cy}, {cx - s * 0.36f, cy}}, white);
        canvas.fillRoundedRect(cx - s * 0.14f, cy - s * 0.02f, s * 0.28f, s * 0.38f, 2, white, white);
    } else if (look == "gift") {
        canvas.fillRoundedRect(cx - s * 0.36f, cy - s * 0.12f, s * 0.72f, s * 0.48f, s * 0.05f, white, white);
        canvas.fillRoundedRect(cx - s * 0.4f, cy - s * 0.26f, s * 0.8f, s * 0.16f, s * 0.05f, white, white);
        // The ribbon spans lid and box in the surface's tone, so it has to be drawn after both.
        canvas.fillRoundedRect(cx - s * 0.06f, cy - s * 0.26f, s * 0.12f, s * 0.62f, 1, tone, tone);
    } else if (look == "rock") {
        // This look draws a padlock. The ring comes first so that the body hides its lower part
        // and leaves the shackle.
        canvas.fillRing(cx, cy - s * 0.08f, s * 0.16f, s * 0.07f, Rgba::bytes(60, 60, 60));
        canvas.fillRoundedRect(cx - s * 0.22f, cy - s * 0.02f, s * 0.44f, s * 0.3f, s * 0.05f,
                               Rgba::bytes(230, 190, 60), Rgba::bytes(190, 150, 40));
    } else if (look == "heart") {
        // Two discs form the top and a triangle the point. The triangle's upper corners, 0.32 s
        // out, lie just inside the discs' outer edge at 0.33 s, which keeps the sides smooth.
        canvas.fillCircle(cx - s * 0.15f, cy - s * 0.08f, s * 0.18f, white);
        canvas.fillCircle(cx + s * 0.15f, cy - s * 0.08f, s * 0.18f, white);
        canvas.fillPolygon({{cx - s * 0.32f, cy}, {cx + s * 0.32f, cy}, {cx, cy + s * 0.36f}}, white);
    } else if (look == "trophy") {
        canvas.fillRoundedRect(cx - s * 0.26f, cy - s * 0.36f, s * 0.52f, s * 0.36f, s * 0.18f,
                               toneColor("gold", {}), toneColor("gold", {}).shade(-0.2f));
        canvas.fillRoundedRect(cx - s * 0.05f, cy - s * 0.02f, s * 0.1f, s * 0.2f, 1, toneColor("gold", {}),
                               toneColor("gold", {}));
        canvas.fillRoundedRect(cx - s * 0.2f, cy + s * 0.18f, s * 0.4f, s * 0.12f, 2, toneColor("gold", {}),
                               toneColor("gold", {}).shade(-0.3f));
    } else if (look == "dot") {
        canvas.fillCircle(cx, cy, s * 0.2f, white);
    }
}

// An icon: a round token in its tone under its symbol, or the symbol alone (look words that are
// drawings of their own: milk, pearl, bolt, clock, loading, arrows).
void drawIcon(Canvas& canvas, const ImageEntry& image, const std::string& text, Fonts& fonts) {
    float w = float(canvas.width()), h = float(canvas.height()), s = std::min(w, h);
    std::string look = image.attribute("look");
    int frame = image.number("frame");
    // These symbols bring their own colours or, like the white dots of "loading", are meant to
    // stand alone. They are drawn at full size without a token, and the function returns before
    // the caption, so text on such an entry is not shown.
    static const std::vector<std::string> kBare{"milk",    "pearl",      "bolt",     "clock",
                                                "loading", "arrow-down", "facebook", "google"};
    // A border is a dividing line and not a symbol: a bar over the whole picture, or dots every 12
    // pixels. It is handled first because it needs neither token nor caption.
    if (look == "border") {
        if (image.has("dotted")) {
            for (float x = 4; x < w; x += 12)
                canvas.fillCircle(x, h / 2, std::max(1.5f, h * 0.3f), toneColor("brown", {}));
        } else {
            canvas.fillRoundedRect(0, 0, w, h, h / 2, toneColor("wood", {}), toneColor("brown", {}));
        }
        return;
    }
    if (std::find(kBare.begin(), kBare.end(), look) != kBare.end()) {
        drawIconSymbol(canvas, look, w / 2, h / 2, s, toneOf(image, {}), frame);
        return;
    }
    Rgba color = toneOf(image, toneColor("blue", {}));
    bool square = image.has("square");
    if (square) {
        // Unlike the round token, the square one follows both sides of the picture, so it can also
        // be an oblong tile. "selected" is looked at in this branch alone and has no effect on a
        // round token.
        canvas.fillRoundedRect(s * 0.06f, s * 0.06f, w - s * 0.12f, h - s * 0.12f, s * 0.2f,
                               color.shade(0.3f), color.shade(-0.2f));
        canvas.strokeRoundedRect(s * 0.06f, s * 0.06f, w - s * 0.12f, h - s * 0.12f, s * 0.2f,
                                 std::max(2.0f, s * 0.04f), Rgba::mix(color.shade(-0.55f), kInk, 0.4f));
        if (image.has("selected")) {
            canvas.strokeRoundedRect(s * 0.02f, s * 0.02f, w - s * 0.04f, h - s * 0.04f, s * 0.22f, s * 0.07f,
                                     toneColor("yellow", {}));
        }
    } else {
        canvas.fillCircle(w / 2, h / 2, s * 0.46f, Rgba::mix(color.shade(-0.4f), kInk, 0.3f));
        canvas.fillCircle(w / 2, h / 2, s * 0.4f, color);
        canvas.fillCircle(w / 2 - s * 0.13f, h / 2 - s * 0.15f, s * 0.1f, {1, 1, 1, 0.35f});
    }
    if (!look.empty()) {
        // The token's own colour is passed on as the tone, so the cut-out parts of a symbol match
        // the disc around them. At 0.62 s the symbol stays within the inner disc, which is 0.8 s
        // across.
        drawIconSymbol(canvas, look, w / 2, h / 2, s * 0.62f, color, frame);
    }
    // The caption shares the centre with the symbol and is drawn over it, so an entry normally
    // gives one or the other, for example a number on a plain token.
    if (!text.empty()) {
        drawCaption(canvas, fonts, text, w / 2, h / 2, s * 0.7f, s * 0.6f, int(s * 0.42f), color);
    }
}

// ---------------------------------------------------------------- the rest

void drawBlock(Canvas& canvas, const ImageEntry& image) {
    // The words are tested in this order, so "roulette" wins over "splash" and both win over
    // "back". The type is looked at after that, and an entry that names no type is a block of type
    // 0, blue.
    if (image.has("roulette")) {
        drawRouletteBlock(canvas);
    } else if (image.has("splash")) {
        drawSplashBlock(canvas);
    } else if (image.has("back")) {
        drawBlockBack(canvas, std::clamp(image.number("type"), 0, 6));
    } else {
        int type = image.number("type"), frame = image.number("frame");
        // Types 0 to 6 are the colours, and the dogs follow them: 7 is the white dog, 8 the brown
        // one, and 9 or more the gray one.
        if (type <= 6) {
            drawColorBlock(canvas, type, frame);
        } else {
            drawDogBlock(canvas, type - 7, frame);
        }
    }
}

void drawEffect(Canvas& canvas, const ImageEntry& image) {
    float w = float(canvas.width()), h = float(canvas.height()), s = std::min(w, h);
    std::string look = image.attribute("look");
    int frame = image.number("frame");
    if (look == "burst") {
        std::string tone = image.attribute("tone");
        bool rainbow = tone == "rainbow";
        // The presence of "type" is tested, and not its value, because 0 is a real type (blue) and
        // is also what number() gives when the word is missing. A type wins over the tone. A
        // "rainbow" burst without a type has a white glow and ring with coloured sparks.
        Rgba color = image.attributes.count("type") ? blockColor(image.number("type"))
                     : tone == "black"              ? Rgba::bytes(60, 60, 70)
                                                    : Rgba{1, 1, 1, 1};
        drawBurst(canvas, color, frame, rainbow);
    } else if (look == "sparkle") {
        // The scale grows from 0.4 at frame 0 to 1.0 at frame 3, where the tips reach the
        // picture's edge.
        drawSparkle(canvas, Rgba::bytes(255, 240, 140), 0.4f + 0.2f * float(frame));
    } else if (look == "star") {
        drawSparkle(canvas, {1, 1, 1, 1}, 1.0f);
    } else if (look == "spark") {
        canvas.fillGlow(w / 2, h / 2, s / 2, {1, 1, 1, 1});
    } else if (look == "trail") {
        // Fever trail tiles: a bright streak along the tile's long side.
        Rgba color = frame == 1 ? Rgba::bytes(255, 120, 40) : Rgba::bytes(255, 220, 60);
        // The streak follows the longer side, so one look serves horizontal and vertical tiles; a
        // square tile counts as vertical.
        bool across = w > h;
        canvas.fillShape(
            [=](float x, float y) {
                return across ? std::abs(y - h / 2) - h * 0.3f : std::abs(x - w / 2) - w * 0.3f;
            },
            [=](float x, float y) {
                // d is 0 on the streak's middle line and 0.6 at its edge. Over that distance the
                // lightening falls from 0.6 to 0.24 and alpha from 1 to 0.7.
                float d = across ? std::abs(y - h / 2) / (h / 2) : std::abs(x - w / 2) / (w / 2);
                return color.shade(0.6f * (1 - d)).withAlpha(1 - d * 0.5f);
            });
    } else if (look == "shadow") {
        canvas.fillShape(
            [=](float x, float y) {
                // The two divisors flatten the circle into an ellipse 0.9 w by 0.8 h, and the last
                // factor turns the result back into something close to pixels.
                return (std::hypot((x - w / 2) / (w * 0.45f), (y - h / 2) / (h * 0.4f)) - 1) * s * 0.4f;
            },
            [](float, float) {
                return Rgba{0, 0, 0, 0.35f};
            });
    } else if (look == "ring") {
        canvas.fillGlow(w / 2, h / 2, s / 2, Rgba::bytes(255, 240, 160).withAlpha(0.6f));
        canvas.fillRing(w / 2, h / 2, s * 0.4f, s * 0.05f, Rgba::bytes(255, 220, 80));
    } else if (look == "corner") {
        canvas.fillPolygon({{0, 0}, {w, 0}, {0, h}}, toneColor("stop", {}));
    } else {
        // Any other look, or none, gives a round glow in the entry's tone, or white without one.
        canvas.fillGlow(w / 2, h / 2, s / 2, toneColor(image.attribute("tone"), {1, 1, 1, 1}));
    }
}

void drawCharacter(Canvas& canvas, const ImageEntry& image) {
    float w = float(canvas.width()), h = float(canvas.height());
    // Without a "frame" word the pose is 1, an odd one, so the dog appears with raised ears and
    // its tongue out.
    int pose = image.number("frame", 1);
    int variant = image.number("variant");
    // The shadow is drawn first so that the dog stands over it. It covers 0.8 h to 0.96 h, inside
    // the area given as the last argument, which starts at 0.7 h.
    canvas.fillShape(
        [=](float x, float y) {
            return (std::hypot((x - w / 2) / (w * 0.35f), (y - h * 0.88f) / (h * 0.08f)) - 1) * 10;
        },
        [](float, float) {
            return Rgba{0, 0, 0, 0.25f};
        },
        {0, h * 0.7f, w, h});
    float size = std::min(w, h) * 0.95f;
    drawDog(canvas, w / 2, h * 0.5f, size, variant, pose);
    std::string look = image.attribute("look");
    if (look == "star") {
        drawStar(canvas, w * 0.82f, h * 0.2f, size * 0.12f, toneColor("gold", {}));
    } else if (look == "clock") {
        drawClock(canvas, w * 0.8f, h * 0.22f, size * 0.3f);
    } else if (look == "fire") {
        // "fire" is shown as a bolt in orange. Like the star and the clock it sits at the upper
        // right, beside the head, and another look adds nothing.
        drawBolt(canvas, w * 0.82f, h * 0.22f, size * 0.3f, toneColor("orange", {}));
    }
}

// A tutorial page without words: a piece of board, the move to make and its result.
void drawTutorial(Canvas& canvas, const ImageEntry& image) {
    float w = float(canvas.width()), h = float(canvas.height());
    Rgba cream = toneColor("cream", {});
    canvas.fillRoundedRect(2, 2, w - 4, h - 4, 24, cream.shade(0.2f), cream.shade(-0.1f));
    canvas.strokeRoundedRect(2, 2, w - 4, h - 4, 24, 4,
                             Rgba::mix(toneColor("wood", {}).shade(-0.4f), kInk, 0.3f));
    std::uint32_t seed = hashOf(image.name);
    // The grid's size follows the width alone: at w = 480 a cell is 80, the four rows run from 60
    // to 380, and the star badge below ends at 494. The page dots hang from the bottom edge, 50
    // up, so the page has to be tall enough to keep them apart.
    float cell = (w - 80) / 5;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 5; ++column) {
            seed = seed * 1664525u + 1013904223u;
            // The colour comes from the upper half of the seed, because the low bits of such a
            // generator repeat after a short cycle and would show as a pattern in the grid.
            Rgba color = blockColor(int((seed >> 16) % 7));
            float x = 40 + float(column) * cell, y = 60 + float(row) * cell;
            canvas.fillRoundedRect(x + 4, y + 4, cell - 8, cell - 8, cell * 0.25f, color.shade(0.3f),
                                   color.shade(-0.2f));
        }
    }
    int page = image.number("frame", 1);
    float y = 60 + cell * 4 + 40;
    for (int i = 0; i < 3; ++i) {
        canvas.fillCircle(w / 2 + float(i - 1) * 40, h - 50, 10,
                          i == page % 3 ? toneColor("orange", {}) : Rgba{0, 0, 0, 0.2f});
    }
    // The finger's path: an arrow from one cell to its neighbour.
    float ax = 40 + cell * float(1 + page % 3), ay = 60 + cell * 1.5f;
    // The arrow starts at the left edge of column 1, 2 or 3 (counted from 0), depending on page %
    // 3, and lies across the middle of the second row. Its tip goes 20 pixels past the cell, which
    // still ends inside the fifth column.
    canvas.fillRoundedRect(ax, ay - 8, cell, 16, 8, toneColor("stop", {}), toneColor("stop", {}));
    canvas.fillPolygon({{ax + cell + 20, ay}, {ax + cell - 6, ay - 22}, {ax + cell - 6, ay + 22}},
                       toneColor("stop", {}));
    canvas.fillCircle(w / 2, y + 40, 34, toneColor("gold", {}).withAlpha(0.8f));
    drawStar(canvas, w / 2, y + 40, 26, {1, 1, 1, 1});
}

void drawSplash(Canvas& canvas, const std::string& text, Fonts& fonts) {
    float w = float(canvas.width()), h = float(canvas.height());
    Rgba base = toneColor("sunset", {});
    canvas.fillVerticalGradient(base.shade(0.3f), toneColor("orange", {}).shade(-0.1f));
    // With a ninth of the shorter side per cell, the row of 7.72 cells takes up about 86% of that
    // side and keeps a margin.
    float cell = std::min(w, h) / 9;
    drawBlockRow(canvas, w / 2, h * 0.6f, cell, 1.0f);
    canvas.drawTextBox(fonts, true, text, w / 2, h * 0.42f, int(std::min(w, h) * 0.16f), w * 0.85f, h * 0.3f,
                       {1, 1, 1, 1}, kInk);
}

} // namespace

// The position in this table is the block type used across the pictures, and drawEmblem's shapes
// follow the same numbers, so the order must not change. Numbers outside 0..6 take the nearest
// end: -1 gives blue and 9 gives hot pink.
Rgba blockColor(int type) {
    static const Rgba kColors[] = {
        Rgba::bytes(40, 110, 235),  // Blue
        Rgba::bytes(140, 85, 40),   // Brown
        Rgba::bytes(255, 160, 200), // Pink
        Rgba::bytes(250, 215, 30),  // Yellow
        Rgba::bytes(50, 185, 60),   // Green
        Rgba::bytes(240, 240, 245), // White
        Rgba::bytes(230, 20, 140),  // Hotpink
    };
    return kColors[std::clamp(type, 0, 6)];
}

Canvas drawPicture(const ImageEntry& image, const std::string& text, Fonts& fonts, bool withText) {
    Canvas canvas(image.width, image.height);
    // This has to be set before the drawing starts, because the functions below call the text
    // routines without checking `withText` themselves.
    canvas.setTextEnabled(withText);
    const std::string& kind = image.kind;
    // An empty kind is drawn as a panel, but a word that matches none of these branches leaves the
    // canvas as it was created. A new kind therefore needs a branch here as well as its entry in
    // pictureKinds().
    if (kind == "background") {
        drawBackground(canvas, image);
    } else if (kind == "panel" || kind.empty()) {
        drawPanel(canvas, image);
    } else if (kind == "board") {
        drawBoard(canvas);
    } else if (kind == "bar") {
        drawBar(canvas, image);
    } else if (kind == "button") {
        drawButton(canvas, image, text, fonts);
    } else if (kind == "tab") {
        drawTab(canvas, image, text, fonts);
    } else if (kind == "checkbox") {
        drawCheckBoxOf(canvas, image);
    } else if (kind == "icon") {
        drawIcon(canvas, image, text, fonts);
    } else if (kind == "badge") {
        drawBadge(canvas, image, text, fonts);
    } else if (kind == "logo") {
        drawLogo(canvas, image, text, fonts);
    } else if (kind == "title") {
        drawTitle(canvas, image, text, fonts);
    } else if (kind == "block") {
        drawBlock(canvas, image);
    } else if (kind == "effect") {
        drawEffect(canvas, image);
    } else if (kind == "character") {
        drawCharacter(canvas, image);
    } else if (kind == "avatar") {
        // An avatar without a tone takes the block colour of its type, so a set of them can differ
        // by number alone; "disabled" and "pressed" still apply on top.
        drawAvatar(canvas, toneOf(image, blockColor(image.number("type"))));
    } else if (kind == "tutorial") {
        drawTutorial(canvas, image);
    } else if (kind == "splash") {
        drawSplash(canvas, text, fonts);
    }
    return canvas;
}

} // namespace tk::assetgen
