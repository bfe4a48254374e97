// Pictures by name. Map of this file:
//   naming helpers      stem, hash colour, label text, pressed/disabled states
//   blocks and effects  Block_TF (type, frame), backs, dogs, the colour splash, pop effects
//   plates              backgrounds, panels, buttons, banners and titles, bars
//   icons               simple shapes chosen by keywords of the name
//   drawPicture         the dispatcher
#include "tools/assetgen/Pictures.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tk::assetgen {

namespace {

constexpr float kPi = 3.14159265f;

std::string stemOf(const std::string& name) {
    std::string stem = name.substr(name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1);
    auto dot = stem.rfind('.');
    return dot == std::string::npos ? stem : stem.substr(0, dot);
}

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
}
bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::uint32_t hashOf(const std::string& text) {
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : text) {
        hash = (hash ^ c) * 16777619u;
    }
    return hash;
}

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

// A pleasant colour picked by the name, so related pictures differ but stay stable.
Rgba colorForName(const std::string& stem, float saturation = 0.55f, float value = 0.85f) {
    return hsv(float(hashOf(stem) % 360), saturation, value);
}

// The base name without the pressed suffix "on" (Button_Playon -> Button_Play). Words that end
// in "on" by themselves keep it.
bool isPressedName(const std::string& stem, std::string* base = nullptr) {
    std::string core = stem;
    std::string tail;
    if (auto ls = core.find("-LS"); ls != std::string::npos) {
        tail = core.substr(ls);
        core = core.substr(0, ls);
    }
    // Words of their own that end in "on": every "-ion" (Decision, Information, Invitation...) and
    // a few more; a pressed variant of one of them ends in "onon" or "ionon".
    static const char* kWordsEndingInOn[] = {"ion", "Button", "Icon", "Balloon", "Ribbon"};
    if (core.size() > 2 && core.compare(core.size() - 2, 2, "on") == 0 &&
        std::isalnum(static_cast<unsigned char>(core[core.size() - 3]))) {
        for (const char* word : kWordsEndingInOn) {
            std::string w = word;
            if (core.size() >= w.size() && core.compare(core.size() - w.size(), w.size(), w) == 0) {
                return false;
            }
        }
        if (base) {
            *base = core.substr(0, core.size() - 2) + tail;
        }
        return true;
    }
    return false;
}

bool isDisabledName(const std::string& stem) {
    return contains(stem, "_Off") || contains(stem, "Gray") ||
           (stem.size() > 3 && stem.compare(stem.size() - 3, 3, "off") == 0) || contains(stem, "PlayOff") ||
           contains(stem, "_After") || contains(stem, "Hidden") || contains(stem, "Closed");
}

std::string upperLanguageTag(const std::string& language) {
    std::string tag;
    for (char c : language) {
        tag += char(std::toupper(static_cast<unsigned char>(c)));
    }
    return tag;
}

void drawLanguageTag(Canvas& canvas, Fonts& fonts, const std::string& language) {
    if (language.empty()) {
        return;
    }
    float size = std::clamp(canvas.height() * 0.22f, 9.0f, 22.0f);
    float tagWidth = size * (language.size() * 0.75f + 0.8f);
    float x = canvas.width() - tagWidth - 2, y = 2;
    canvas.fillRoundedRect(x, y, tagWidth, size * 1.25f, size * 0.4f, Rgba::bytes(200, 30, 40),
                           Rgba::bytes(150, 20, 30));
    canvas.drawText(fonts.bold, upperLanguageTag(language), x + tagWidth / 2, y + size * 0.62f, int(size),
                    tagWidth - 2, {1, 1, 1, 1});
}

// ---------------------------------------------------------------- blocks and effects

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
        for (int i = 0; i < 6; ++i) {
            float angle = i * kPi / 3;
            hexagon.push_back({cx + r * 1.05f * std::cos(angle), cy + r * 1.05f * std::sin(angle)});
        }
        canvas.fillPolygon(hexagon, color);
    }
    }
}

void drawRainbowRing(Canvas& canvas, float cx, float cy, float radius, float thickness, float alpha) {
    canvas.fillShape(
        [=](float x, float y) { return std::abs(std::hypot(x - cx, y - cy) - radius) - thickness / 2; },
        [=](float x, float y) {
            float angle = std::atan2(y - cy, x - cx) * 180 / kPi + 180;
            return hsv(angle, 0.9f, 1.0f).withAlpha(alpha);
        });
}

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

void drawColorBlock(Canvas& canvas, int type, int frame) {
    float w = float(canvas.width()), h = float(canvas.height());
    float size = std::min(w, h);
    Rgba base = blockColor(type);
    float inset = frame == 2 ? size * 0.12f : size * 0.06f;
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
    Rgba emblem = type == 5 ? Rgba::bytes(150, 150, 170) : base.shade(0.75f);
    drawEmblem(canvas, type, w / 2, h / 2 + size * 0.02f, edge * 0.22f, emblem.withAlpha(0.9f));
    drawFace(canvas, w / 2, h / 2 + size * 0.04f, edge * 0.7f, frame == 1 || frame == 4,
             Rgba::bytes(40, 25, 25));
    if (frame == 3) {
        canvas.strokeRoundedRect(inset - 2, inset - 2, edge + 4, edge + 4, edge * 0.3f, 3, {1, 1, 1, 1});
    }
    if (frame == 5 || frame == 6) {
        drawRainbowRing(canvas, w / 2, h / 2, size * 0.44f, size * 0.09f, frame == 6 ? 1.0f : 0.85f);
    }
}

void drawDog(Canvas& canvas, float cx, float cy, float size, int variant, int pose) {
    Rgba fur = variant == 0   ? Rgba::bytes(250, 250, 250)
               : variant == 1 ? Rgba::bytes(205, 140, 70)
                              : Rgba::bytes(150, 150, 160);
    Rgba ear = variant == 0 ? Rgba::bytes(40, 40, 40) : fur.shade(-0.4f);
    float earLift = pose % 2 ? size * 0.08f : 0;
    for (float side : {-1.0f, 1.0f}) {
        canvas.fillPolygon({{cx + side * size * 0.18f, cy - size * 0.22f},
                            {cx + side * size * 0.42f, cy - size * 0.38f - earLift},
                            {cx + side * size * 0.38f, cy + size * 0.02f}},
                           ear);
    }
    canvas.fillCircle(cx, cy, size * 0.33f, fur);
    canvas.fillRing(cx, cy, size * 0.33f, 2, Rgba::bytes(60, 40, 30));
    if (variant == 0) {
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

void drawDogBlock(Canvas& canvas, int dog, int frame) {
    float w = float(canvas.width()), h = float(canvas.height());
    float size = std::min(w, h);
    Rgba plate = Rgba::bytes(70, 70, 80);
    if (frame == 3) {
        canvas.fillGlow(w / 2, h / 2, size * 0.55f, {1, 1, 0.8f, 1});
    }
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
    for (int i = 0; i < 7; ++i) {
        float angle = i * 2 * kPi / 7;
        canvas.fillCircle(w / 2 + std::cos(angle) * size * 0.24f, h / 2 + std::sin(angle) * size * 0.24f,
                          size * 0.11f, blockColor(i));
    }
    canvas.fillCircle(w / 2, h / 2, size * 0.14f, Rgba::bytes(40, 40, 40));
    canvas.fillCircle(w / 2, h / 2, size * 0.09f, {1, 1, 1, 1});
    canvas.strokeRoundedRect(size * 0.06f, size * 0.06f, size * 0.88f, size * 0.88f, size * 0.25f, 3,
                             Rgba::bytes(40, 40, 40));
}

void drawBlockBack(Canvas& canvas, int type) {
    float size = float(std::min(canvas.width(), canvas.height()));
    canvas.strokeRoundedRect(size * 0.02f, size * 0.02f, size * 0.96f, size * 0.96f, size * 0.28f,
                             size * 0.07f, blockColor(type).shade(0.6f));
}

void drawBurst(Canvas& canvas, const Rgba& color, int frame, bool rainbow) {
    float w = float(canvas.width()), h = float(canvas.height());
    float size = std::min(w, h);
    float t = (frame + 1) / 5.0f;
    float alpha = 1.0f - 0.7f * t;
    canvas.fillGlow(w / 2, h / 2, size * (0.2f + 0.3f * t), color.shade(0.5f).withAlpha(alpha));
    canvas.fillRing(w / 2, h / 2, size * (0.12f + 0.33f * t), size * 0.06f * (1.2f - t),
                    color.withAlpha(alpha));
    for (int i = 0; i < 8; ++i) {
        float angle = i * kPi / 4 + frame * 0.2f;
        float r = size * (0.15f + 0.3f * t);
        Rgba spark = rainbow ? blockColor(i % 7) : color.shade(0.3f);
        canvas.fillCircle(w / 2 + std::cos(angle) * r, h / 2 + std::sin(angle) * r,
                          size * 0.045f * (1.3f - t), spark.withAlpha(alpha));
    }
}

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
                         float turn = (std::atan2(y - cy, x - cx) + kPi) / (2 * kPi);
                         return blockColor(std::clamp(int(turn * 7), 0, 6));
                     });
    canvas.fillRing(cx, cy, radius, size * 0.05f, Rgba::bytes(255, 210, 60));
    canvas.fillCircle(cx, cy, size * 0.1f, Rgba::bytes(255, 210, 60));
    canvas.fillCircle(cx, cy, size * 0.05f, Rgba::bytes(120, 80, 20));
    canvas.strokeRoundedRect(size * 0.06f, size * 0.06f, size * 0.88f, size * 0.88f, size * 0.25f, 3,
                             Rgba::bytes(255, 210, 60));
}

bool drawBlockPicture(Canvas& canvas, const std::string& stem) {
    static const char* kEffectColors[] = {"Blue", "Brown", "Pink", "Yellow", "Green", "White", "Hotpink"};
    if (stem == "Block_06") {
        drawRouletteBlock(canvas);
        return true;
    }
    if (startsWith(stem, "Block_") && stem.size() == 8 && std::isdigit(static_cast<unsigned char>(stem[6])) &&
        std::isdigit(static_cast<unsigned char>(stem[7]))) {
        int type = stem[6] - '0', frame = stem[7] - '0';
        if (type <= 6) {
            drawColorBlock(canvas, type, frame);
        } else {
            drawDogBlock(canvas, type - 7, frame);
        }
        return true;
    }
    if (startsWith(stem, "Block_") && contains(stem, "_Back")) {
        drawBlockBack(canvas, std::clamp(stem[6] - '0', 0, 6));
        return true;
    }
    if (stem == "Block_ColorSplash") {
        drawSplashBlock(canvas);
        return true;
    }
    if (startsWith(stem, "Block_5_Varnish")) {
        drawSparkle(canvas, Rgba::bytes(255, 240, 140), 0.4f + 0.2f * float(stem.back() - '0'));
        return true;
    }
    if (startsWith(stem, "popEffect_")) {
        int frame = std::isdigit(static_cast<unsigned char>(stem.back())) ? stem.back() - '0' : 0;
        for (int type = 0; type < 7; ++type) {
            if (contains(stem, std::string("_") + kEffectColors[type] + "_")) {
                drawBurst(canvas, blockColor(type), frame, false);
                return true;
            }
        }
        drawBurst(canvas, contains(stem, "Black") ? Rgba::bytes(60, 60, 70) : Rgba::bytes(255, 255, 255),
                  frame, contains(stem, "Paint"));
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- plates

void drawFullBackground(Canvas& canvas, const std::string& stem, Fonts& fonts) {
    Rgba base = colorForName(stem, 0.45f, 0.75f);
    if (contains(stem, "Battle"))
        base = Rgba::bytes(150, 40, 50);
    if (contains(stem, "Base"))
        base = Rgba::bytes(90, 160, 210);
    if (contains(stem, "Title"))
        base = Rgba::bytes(250, 170, 70);
    if (contains(stem, "Wood") || contains(stem, "Pass"))
        base = Rgba::bytes(170, 115, 60);
    if (stem == "pazzle_back")
        base = Rgba::bytes(40, 50, 110);
    canvas.fillVerticalGradient(base.shade(0.35f), base.shade(-0.35f));
    float w = float(canvas.width()), h = float(canvas.height());
    // Soft diagonal stripes and a few bubbles so motion and scaling are visible.
    canvas.fillShape([=](float x, float y) { return std::abs(std::fmod(x + y, 120.0f) - 60.0f) - 18.0f; },
                     [=](float, float) {
                         return Rgba{1, 1, 1, 0.06f};
                     });
    std::uint32_t seed = hashOf(stem);
    for (int i = 0; i < 12; ++i) {
        seed = seed * 1664525u + 1013904223u;
        float x = float(seed % 1000) / 1000 * w;
        seed = seed * 1664525u + 1013904223u;
        float y = float(seed % 1000) / 1000 * h;
        canvas.fillCircle(x, y, 10 + float(seed % 40), Rgba{1, 1, 1, 0.08f});
    }
    canvas.drawText(fonts.regular, stem, w / 2, h - 18, 16, w - 20, Rgba{1, 1, 1, 0.35f});
}

void drawBoard(Canvas& canvas) {
    float w = float(canvas.width()), h = float(canvas.height());
    canvas.fillRoundedRect(0, 0, w, h, 18, Rgba::bytes(120, 80, 45), Rgba::bytes(90, 55, 30));
    float margin = 9, cell = (std::min(w, h) - 2 * margin) / 7;
    for (int row = 0; row < 7; ++row) {
        for (int column = 0; column < 7; ++column) {
            Rgba shade = (row + column) % 2 ? Rgba::bytes(235, 215, 170) : Rgba::bytes(215, 190, 140);
            canvas.fillRoundedRect(margin + column * cell + 1, margin + row * cell + 1, cell - 2, cell - 2, 6,
                                   shade, shade);
        }
    }
}

void drawPanel(Canvas& canvas, const std::string& stem, Fonts& fonts, bool showName) {
    float w = float(canvas.width()), h = float(canvas.height());
    Rgba base = colorForName(stem, 0.35f, 0.9f);
    if (contains(stem, "Wood") || contains(stem, "board") || contains(stem, "Board"))
        base = Rgba::bytes(200, 150, 95);
    if (contains(stem, "Dialog") || contains(stem, "Pause") || contains(stem, "Setting"))
        base = Rgba::bytes(250, 240, 215);
    if (contains(stem, "You"))
        base = Rgba::bytes(110, 200, 90);
    if (contains(stem, "Their"))
        base = Rgba::bytes(230, 110, 90);
    float radius = std::min(w, h) * 0.12f;
    canvas.fillRoundedRect(1, 1, w - 2, h - 2, radius, base.shade(0.25f), base.shade(-0.15f));
    canvas.strokeRoundedRect(1, 1, w - 2, h - 2, radius, std::max(2.0f, std::min(w, h) * 0.03f),
                             base.shade(-0.5f));
    if (showName && h >= 50) {
        canvas.drawText(fonts.regular, stem, w / 2, std::min(h * 0.5f, 22.0f), 14, w - 16,
                        base.shade(-0.6f).withAlpha(0.6f));
    }
}

Rgba buttonColor(const std::string& label) {
    static const std::pair<const char*, Rgba> kByWord[] = {
        {"Yes", Rgba::bytes(70, 180, 70)},      {"Play", Rgba::bytes(70, 180, 70)},
        {"Start", Rgba::bytes(70, 180, 70)},    {"Ok", Rgba::bytes(70, 180, 70)},
        {"Decision", Rgba::bytes(70, 180, 70)}, {"Continue", Rgba::bytes(70, 180, 70)},
        {"No", Rgba::bytes(210, 70, 60)},       {"Cancel", Rgba::bytes(210, 70, 60)},
        {"Close", Rgba::bytes(210, 70, 60)},    {"Quit", Rgba::bytes(210, 70, 60)},
        {"Stop", Rgba::bytes(210, 70, 60)},     {"Buy", Rgba::bytes(245, 150, 30)},
        {"Facebook", Rgba::bytes(60, 90, 160)}, {"Google", Rgba::bytes(210, 70, 55)},
        {"Guest", Rgba::bytes(120, 120, 130)},
    };
    for (const auto& [word, color] : kByWord) {
        if (contains(label, word)) {
            return color;
        }
    }
    return colorForName(label, 0.6f, 0.8f);
}

void drawButton(Canvas& canvas, const std::string& stem, const std::string& language, Fonts& fonts) {
    float w = float(canvas.width()), h = float(canvas.height());
    std::string base = stem;
    bool pressed = isPressedName(stem, &base);
    bool disabled = isDisabledName(stem);
    std::string label = labelFromName(base + ".png");
    Rgba color = buttonColor(label);
    if (disabled)
        color = Rgba::bytes(150, 150, 150);
    if (pressed)
        color = color.shade(-0.3f);
    float drop = pressed ? 2.0f : 5.0f;
    float radius = std::min(h * 0.35f, w * 0.2f);
    canvas.fillRoundedRect(2, 2 + drop, w - 4, h - 4 - drop, radius, color.shade(-0.5f), color.shade(-0.6f));
    float top = pressed ? 2 + drop - 1 : 2;
    canvas.fillRoundedRect(2, top, w - 4, h - 4 - drop, radius, color.shade(0.3f), color.shade(-0.1f));
    canvas.strokeRoundedRect(2, top, w - 4, h - 4 - drop, radius, 2, color.shade(-0.55f));
    canvas.fillRoundedRect(w * 0.1f, top + 3, w * 0.8f, (h - drop) * 0.28f, radius * 0.6f, {1, 1, 1, 0.45f},
                           {1, 1, 1, 0.05f});
    float middle = top + (h - 4 - drop) / 2;
    auto space = label.find(' ');
    if (w < h * 1.6f && space != std::string::npos) {
        // A square button has no room for two words side by side: one above the other, split at
        // the space nearest the middle of the label.
        for (auto at = label.find(' ', space + 1); at != std::string::npos; at = label.find(' ', at + 1)) {
            if (std::abs(int(at) - int(label.size() / 2)) < std::abs(int(space) - int(label.size() / 2)))
                space = at;
        }
        float lineHeight = (h - drop) * 0.3f;
        canvas.drawText(fonts.bold, label.substr(0, space), w / 2, middle - lineHeight * 0.55f,
                        int(lineHeight), w - 12, {1, 1, 1, 1}, color.shade(-0.7f));
        canvas.drawText(fonts.bold, label.substr(space + 1), w / 2, middle + lineHeight * 0.55f,
                        int(lineHeight), w - 12, {1, 1, 1, 1}, color.shade(-0.7f));
    } else {
        canvas.drawText(fonts.bold, label, w / 2, middle, int(h * 0.42f), w - 16, {1, 1, 1, 1},
                        color.shade(-0.7f));
    }
    drawLanguageTag(canvas, fonts, language);
}

// A check box: a rounded white box, ticked when its name says "On".
void drawCheckBox(Canvas& canvas, bool ticked) {
    float w = float(canvas.width()), h = float(canvas.height()), s = std::min(w, h);
    float x = (w - s) / 2 + s * 0.1f, y = (h - s) / 2 + s * 0.1f, edge = s * 0.8f;
    canvas.fillRoundedRect(x, y, edge, edge, edge * 0.18f, {1, 1, 1, 1}, Rgba::bytes(225, 225, 230));
    canvas.strokeRoundedRect(x, y, edge, edge, edge * 0.18f, std::max(2.0f, s * 0.06f),
                             Rgba::bytes(90, 90, 100));
    if (ticked) {
        canvas.fillPolygon({{x + edge * 0.15f, y + edge * 0.5f},
                            {x + edge * 0.3f, y + edge * 0.35f},
                            {x + edge * 0.45f, y + edge * 0.55f},
                            {x + edge * 0.8f, y + edge * 0.1f},
                            {x + edge * 0.95f, y + edge * 0.25f},
                            {x + edge * 0.45f, y + edge * 0.85f}},
                           Rgba::bytes(40, 170, 60));
    }
}

void drawBanner(Canvas& canvas, const std::string& stem, const std::string& language, Fonts& fonts,
                bool transparent) {
    float w = float(canvas.width()), h = float(canvas.height());
    Rgba color = colorForName(stem, 0.65f, 0.9f);
    if (contains(stem, "Lose") || contains(stem, "GameOver"))
        color = Rgba::bytes(90, 90, 140);
    if (contains(stem, "Win"))
        color = Rgba::bytes(250, 190, 30);
    if (isDisabledName(stem))
        color = Rgba::bytes(150, 150, 150);
    if (!transparent) {
        canvas.fillPolygon({{0, h * 0.2f},
                            {w * 0.08f, h * 0.5f},
                            {0, h * 0.8f},
                            {w * 0.12f, h * 0.8f},
                            {w * 0.12f, h * 0.2f}},
                           color.shade(-0.35f));
        canvas.fillPolygon({{w, h * 0.2f},
                            {w * 0.92f, h * 0.5f},
                            {w, h * 0.8f},
                            {w * 0.88f, h * 0.8f},
                            {w * 0.88f, h * 0.2f}},
                           color.shade(-0.35f));
        canvas.fillRoundedRect(w * 0.06f, h * 0.08f, w * 0.88f, h * 0.78f, h * 0.2f, color.shade(0.2f),
                               color.shade(-0.2f));
        canvas.strokeRoundedRect(w * 0.06f, h * 0.08f, w * 0.88f, h * 0.78f, h * 0.2f, 2, color.shade(-0.6f));
    }
    std::string label = labelFromName(stem + ".png");
    canvas.drawText(fonts.bold, label, w / 2, h * 0.47f, int(h * (transparent ? 0.55f : 0.45f)), w * 0.8f,
                    {1, 1, 1, 1}, color.shade(-0.7f));
    drawLanguageTag(canvas, fonts, language);
}

void drawBar(Canvas& canvas, const std::string& stem) {
    float w = float(canvas.width()), h = float(canvas.height());
    float radius = h / 2;
    if (contains(stem, "Glow") || contains(stem, "LightStreak")) {
        canvas.fillShape(
            [=](float x, float y) {
                float dx = (x - w / 2) / (w / 2), dy = (y - h / 2) / (h / 2);
                return (std::sqrt(dx * dx + dy * dy) - 1) * std::min(w, h) / 2;
            },
            [=](float x, float y) {
                float dx = (x - w / 2) / (w / 2), dy = (y - h / 2) / (h / 2);
                float d = std::clamp(std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
                return Rgba{1, 1, 0.85f, (1 - d) * (1 - d)};
            });
        return;
    }
    Rgba color = Rgba::bytes(120, 200, 60);
    if (contains(stem, "Milk"))
        color = Rgba::bytes(235, 245, 255);
    if (contains(stem, "Pearl"))
        color = Rgba::bytes(240, 170, 220);
    if (contains(stem, "Experience"))
        color = Rgba::bytes(160, 100, 230);
    if (contains(stem, "Combo"))
        color = Rgba::bytes(250, 140, 30);
    if (contains(stem, "Extra"))
        color = Rgba::bytes(250, 220, 40);
    if (contains(stem, "event"))
        color = Rgba::bytes(240, 90, 60);
    if (isPressedName(stem))
        color = color.shade(-0.25f);
    if (contains(stem, "Front") || contains(stem, "Progress") || contains(stem, "Cover")) {
        canvas.strokeRoundedRect(1, 1, w - 2, h - 2, radius, std::max(3.0f, h * 0.16f),
                                 Rgba::bytes(90, 60, 30));
        canvas.strokeRoundedRect(3, 3, w - 6, h - 6, radius, 2, color.shade(0.3f));
    } else if (contains(stem, "Back")) {
        canvas.fillRoundedRect(1, 1, w - 2, h - 2, radius, Rgba::bytes(50, 40, 35), Rgba::bytes(80, 70, 60));
    } else {
        canvas.fillRoundedRect(1, 1, w - 2, h - 2, radius, color.shade(0.35f), color.shade(-0.3f));
        canvas.strokeRoundedRect(1, 1, w - 2, h - 2, radius, 2, color.shade(-0.55f));
    }
}

// ---------------------------------------------------------------- icons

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

void drawPearl(Canvas& canvas, float cx, float cy, float s) {
    canvas.fillShape([=](float x, float y) { return std::hypot(x - cx, y - cy) - s * 0.36f; },
                     [=](float x, float y) {
                         float d = std::hypot(x - (cx - s * 0.12f), y - (cy - s * 0.12f)) / (s * 0.6f);
                         return Rgba::mix(Rgba::bytes(255, 255, 255), Rgba::bytes(220, 150, 210), d);
                     });
    canvas.fillCircle(cx - s * 0.12f, cy - s * 0.12f, s * 0.08f, {1, 1, 1, 0.9f});
}

void drawBolt(Canvas& canvas, float cx, float cy, float s, const Rgba& color) {
    canvas.fillPolygon({{cx + s * 0.1f, cy - s * 0.45f},
                        {cx - s * 0.25f, cy + s * 0.05f},
                        {cx - s * 0.02f, cy + s * 0.05f},
                        {cx - s * 0.12f, cy + s * 0.45f},
                        {cx + s * 0.25f, cy - s * 0.08f},
                        {cx + s * 0.02f, cy - s * 0.08f}},
                       color);
}

void drawClock(Canvas& canvas, float cx, float cy, float s) {
    canvas.fillCircle(cx, cy, s * 0.4f, {1, 1, 1, 1});
    canvas.fillRing(cx, cy, s * 0.4f, s * 0.07f, Rgba::bytes(60, 130, 220));
    canvas.fillRoundedRect(cx - s * 0.03f, cy - s * 0.28f, s * 0.06f, s * 0.3f, s * 0.03f,
                           Rgba::bytes(40, 40, 40), Rgba::bytes(40, 40, 40));
    canvas.fillRoundedRect(cx - s * 0.03f, cy - s * 0.03f, s * 0.22f, s * 0.06f, s * 0.03f,
                           Rgba::bytes(40, 40, 40), Rgba::bytes(40, 40, 40));
}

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

void drawIcon(Canvas& canvas, const std::string& stem, const std::string& language, Fonts& fonts) {
    float w = float(canvas.width()), h = float(canvas.height());
    float s = std::min(w, h), cx = w / 2, cy = h / 2;
    if (contains(stem, "Border")) {
        if (contains(stem, "dot")) {
            for (float x = 4; x < w; x += 12)
                canvas.fillCircle(x, cy, std::max(1.5f, h * 0.3f), Rgba::bytes(150, 110, 70));
        } else {
            canvas.fillRoundedRect(0, 0, w, h, h / 2, Rgba::bytes(170, 130, 90), Rgba::bytes(120, 90, 60));
        }
        return;
    }
    if (contains(stem, "Milk"))
        return drawMilk(canvas, cx, cy, s);
    if (contains(stem, "Pearl"))
        return drawPearl(canvas, cx, cy, s);
    if (contains(stem, "Lightning"))
        return drawBolt(canvas, cx, cy, s, Rgba::bytes(255, 230, 60));
    if (contains(stem, "TimeStop"))
        return drawClock(canvas, cx, cy, s);
    if (contains(stem, "Loading")) {
        int phase = stem.back() == '2' ? 1 : 0;
        for (int i = 0; i < 8; ++i) {
            float angle = i * kPi / 4;
            float alpha = (i + phase) % 2 ? 0.35f : 1.0f;
            canvas.fillCircle(cx + std::cos(angle) * s * 0.32f, cy + std::sin(angle) * s * 0.32f, s * 0.09f,
                              Rgba::bytes(255, 255, 255).withAlpha(alpha));
        }
        return;
    }
    if (contains(stem, "Arrow")) {
        float bob = stem.back() == '2' ? s * 0.08f : 0;
        canvas.fillPolygon({{cx - s * 0.35f, cy - s * 0.1f + bob},
                            {cx + s * 0.35f, cy - s * 0.1f + bob},
                            {cx, cy + s * 0.38f + bob}},
                           Rgba::bytes(250, 80, 60));
        canvas.fillRoundedRect(cx - s * 0.14f, cy - s * 0.42f + bob, s * 0.28f, s * 0.34f, 2,
                               Rgba::bytes(250, 80, 60), Rgba::bytes(250, 80, 60));
        return;
    }
    if (contains(stem, "1st") || contains(stem, "2nd") || contains(stem, "3rd")) {
        Rgba medal = contains(stem, "1st")   ? Rgba::bytes(250, 200, 40)
                     : contains(stem, "2nd") ? Rgba::bytes(200, 200, 210)
                                             : Rgba::bytes(205, 125, 60);
        canvas.fillCircle(cx, cy, s * 0.42f, medal.shade(-0.3f));
        canvas.fillCircle(cx, cy, s * 0.36f, medal);
        std::string digit = contains(stem, "1st") ? "1" : contains(stem, "2nd") ? "2" : "3";
        canvas.drawText(fonts.bold, digit, cx, cy, int(s * 0.5f), s, {1, 1, 1, 1}, medal.shade(-0.6f));
        return;
    }
    if (stem == "Icon_FB" || contains(stem, "Facebook")) {
        canvas.fillRoundedRect(s * 0.08f, s * 0.08f, s * 0.84f, s * 0.84f, s * 0.16f,
                               Rgba::bytes(70, 100, 180), Rgba::bytes(50, 80, 160));
        canvas.drawText(fonts.bold, "f", cx, cy, int(s * 0.7f), s, {1, 1, 1, 1});
        return;
    }
    if (stem == "Icon_GP" || contains(stem, "Google")) {
        canvas.fillRoundedRect(s * 0.08f, s * 0.08f, s * 0.84f, s * 0.84f, s * 0.16f,
                               Rgba::bytes(220, 75, 55), Rgba::bytes(190, 55, 40));
        canvas.drawText(fonts.bold, "g+", cx, cy, int(s * 0.5f), s, {1, 1, 1, 1});
        return;
    }
    if (contains(stem, "FaceShadow") || contains(stem, "Shadow")) {
        canvas.fillShape(
            [=](float x, float y) {
                return (std::hypot((x - cx) / (w * 0.45f), (y - cy) / (h * 0.4f)) - 1) * s * 0.4f;
            },
            [](float, float) {
                return Rgba{0, 0, 0, 0.35f};
            });
        return;
    }
    if (contains(stem, "FaceBack")) {
        canvas.fillRoundedRect(2, 2, w - 4, h - 4, s * 0.2f, Rgba::bytes(255, 250, 235),
                               Rgba::bytes(230, 215, 185));
        canvas.strokeRoundedRect(2, 2, w - 4, h - 4, s * 0.2f, 4, Rgba::bytes(150, 100, 50));
        return;
    }
    if (contains(stem, "ItemRock")) {
        canvas.fillRoundedRect(s * 0.1f, s * 0.1f, s * 0.8f, s * 0.8f, s * 0.2f, Rgba::bytes(150, 150, 150),
                               Rgba::bytes(100, 100, 100));
        canvas.fillRing(cx, cy - s * 0.08f, s * 0.16f, s * 0.07f, Rgba::bytes(60, 60, 60));
        canvas.fillRoundedRect(cx - s * 0.22f, cy - s * 0.02f, s * 0.44f, s * 0.3f, s * 0.05f,
                               Rgba::bytes(230, 190, 60), Rgba::bytes(190, 150, 40));
        return;
    }
    if (contains(stem, "ItemNormaln")) {
        int item = std::isdigit(static_cast<unsigned char>(stem[stem.find("ItemNormaln") + 11]))
                       ? stem[stem.find("ItemNormaln") + 11] - '0'
                       : 1;
        Rgba color = blockColor((item * 2) % 7);
        bool selected = isPressedName(stem);
        canvas.fillRoundedRect(s * 0.08f, s * 0.08f, s * 0.84f, s * 0.84f, s * 0.2f, color.shade(0.3f),
                               color.shade(-0.2f));
        if (selected)
            canvas.strokeRoundedRect(s * 0.04f, s * 0.04f, s * 0.92f, s * 0.92f, s * 0.22f, s * 0.07f,
                                     Rgba::bytes(255, 240, 80));
        canvas.drawText(fonts.bold, "n" + std::to_string(item), cx, cy, int(s * 0.4f), s * 0.8f, {1, 1, 1, 1},
                        color.shade(-0.6f));
        return;
    }
    if (contains(stem, "Badge") || contains(stem, "Wait") || contains(stem, "wait") ||
        contains(stem, "YourTurn")) {
        Rgba color = contains(stem, "Lose")  ? Rgba::bytes(130, 130, 140)
                     : contains(stem, "Win") ? Rgba::bytes(250, 190, 30)
                                             : Rgba::bytes(230, 60, 60);
        canvas.fillCircle(cx, cy, s * 0.42f, color.shade(-0.3f));
        canvas.fillCircle(cx, cy, s * 0.36f, color);
        // The unread badge carries a number label of its own: a plain disc.
        std::string mark = contains(stem, "x2")     ? "x2"
                           : contains(stem, "Win")  ? "W"
                           : contains(stem, "Lose") ? "L"
                           : contains(stem, "wait") ? "..."
                           : stem == "Icon_Badge"   ? ""
                                                    : "!";
        canvas.drawText(fonts.bold, mark, cx, cy, int(s * 0.42f), s * 0.7f, {1, 1, 1, 1});
        return;
    }
    // Anything else: a round token with the name's initials.
    Rgba color = colorForName(stem, 0.6f, 0.85f);
    if (isDisabledName(stem))
        color = Rgba::bytes(140, 140, 140);
    canvas.fillCircle(cx, cy, s * 0.44f, color.shade(-0.35f));
    canvas.fillCircle(cx, cy, s * 0.39f, color);
    canvas.fillCircle(cx - s * 0.12f, cy - s * 0.14f, s * 0.1f, {1, 1, 1, 0.4f});
    std::string label = labelFromName(stem + ".png");
    // A short single word ("VS") is shown whole, a longer name by its initials.
    bool whole = label.size() <= 3 && label.find(' ') == std::string::npos;
    std::string initials = whole ? label : "";
    for (std::size_t i = 0; !whole && i < label.size() && initials.size() < 3; ++i) {
        if (std::isalnum(static_cast<unsigned char>(label[i])) && (i == 0 || label[i - 1] == ' ')) {
            initials += label[i];
        }
    }
    canvas.drawText(fonts.bold, initials, cx, cy, int(s * 0.36f), s * 0.75f, {1, 1, 1, 1},
                    color.shade(-0.6f));
    drawLanguageTag(canvas, fonts, language);
}

void drawCharacter(Canvas& canvas, const std::string& stem) {
    float w = float(canvas.width()), h = float(canvas.height());
    int pose = std::isdigit(static_cast<unsigned char>(stem.back())) ? stem.back() - '0' : 1;
    int variant = int(hashOf(stem.substr(0, stem.size() - 1)) % 3);
    canvas.fillShape(
        [=](float x, float y) {
            return (std::hypot((x - w / 2) / (w * 0.35f), (y - h * 0.88f) / (h * 0.08f)) - 1) * 10;
        },
        [](float, float) {
            return Rgba{0, 0, 0, 0.25f};
        });
    drawDog(canvas, w / 2, h * 0.5f, std::min(w, h) * 0.95f, variant, pose);
}

void drawTutorial(Canvas& canvas, const std::string& stem, Fonts& fonts) {
    float w = float(canvas.width()), h = float(canvas.height());
    canvas.fillRoundedRect(2, 2, w - 4, h - 4, 24, Rgba::bytes(255, 250, 235), Rgba::bytes(240, 225, 195));
    canvas.strokeRoundedRect(2, 2, w - 4, h - 4, 24, 4, Rgba::bytes(150, 100, 50));
    std::string page = stem.substr(8);
    std::replace(page.begin(), page.end(), '_', '-');
    canvas.drawText(fonts.bold, "Tutorial " + page, w / 2, 50, 40, w - 40, Rgba::bytes(120, 70, 30));
    std::uint32_t seed = hashOf(stem);
    float cell = (w - 80) / 5;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 5; ++column) {
            seed = seed * 1664525u + 1013904223u;
            Rgba color = blockColor(int((seed >> 16) % 7));
            float x = 40 + column * cell, y = 120 + row * cell;
            canvas.fillRoundedRect(x + 4, y + 4, cell - 8, cell - 8, cell * 0.25f, color.shade(0.3f),
                                   color.shade(-0.2f));
        }
    }
    if (stem.back() == '2') {
        drawSparkle(canvas, Rgba::bytes(255, 240, 140), 0.3f);
    }
}

void drawSplash(Canvas& canvas, Fonts& fonts) {
    float w = float(canvas.width()), h = float(canvas.height());
    canvas.fillVerticalGradient(Rgba::bytes(255, 210, 120), Rgba::bytes(240, 120, 60));
    float cell = std::min(w, h) / 9;
    for (int i = 0; i < 7; ++i) {
        Rgba color = blockColor(i);
        float x = w / 2 + (i - 3.5f) * cell * 1.1f + cell * 0.05f;
        canvas.fillRoundedRect(x, h * 0.62f, cell, cell, cell * 0.25f, color.shade(0.3f), color.shade(-0.2f));
    }
    canvas.drawText(fonts.bold, "Tumblekit", w / 2, h * 0.42f, int(std::min(w, h) * 0.16f), w * 0.85f,
                    {1, 1, 1, 1}, Rgba::bytes(150, 60, 20));
}

void drawLogo(Canvas& canvas, Fonts& fonts) {
    float w = float(canvas.width()), h = float(canvas.height());
    canvas.fillRoundedRect(w * 0.05f, h * 0.15f, w * 0.9f, h * 0.7f, h * 0.3f, Rgba::bytes(255, 150, 60),
                           Rgba::bytes(230, 90, 40));
    canvas.strokeRoundedRect(w * 0.05f, h * 0.15f, w * 0.9f, h * 0.7f, h * 0.3f, 5, Rgba::bytes(120, 50, 20));
    canvas.drawText(fonts.bold, "Tumblekit", w / 2, h / 2, int(h * 0.4f), w * 0.8f, {1, 1, 1, 1},
                    Rgba::bytes(120, 50, 20));
}

void drawParticleDot(Canvas& canvas, const std::string& stem) {
    float w = float(canvas.width()), h = float(canvas.height());
    if (stem == "hiper") {
        drawSparkle(canvas, {1, 1, 1, 1}, 1.0f);
    } else {
        canvas.fillGlow(w / 2, h / 2, std::min(w, h) / 2, {1, 1, 1, 1});
    }
}

bool isBannerStem(const std::string& stem) {
    static const char* kPrefixes[] = {"Title_",   "Headline_", "headline_",   "Text_",      "Label_",
                                      "Status_",  "Banner_",   "RareItem_",   "Store_Icon", "Store_Price",
                                      "Message_", "Contact",   "10_",         "00_",        "profile_text",
                                      "TextBgm",  "TextSE",    "Event_title", "Ribbon",     "ribbon_"};
    for (const char* prefix : kPrefixes) {
        if (startsWith(stem, prefix)) {
            return true;
        }
    }
    return false;
}

bool isButtonStem(const std::string& stem) {
    return startsWith(stem, "Button") || startsWith(stem, "button_") || startsWith(stem, "SettingBtn_") ||
           startsWith(stem, "Store_Button") || startsWith(stem, "evboard_tab");
}

} // namespace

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

bool isPressedPictureName(const std::string& name) {
    return isPressedName(stemOf(name));
}

std::string labelFromName(const std::string& name) {
    std::string stem = stemOf(name);
    static const char* kPrefixes[] = {"Button_",     "button_", "Title_",    "Headline_", "headline_",
                                      "Logo_",       "Text_",   "Label_",    "Status_",   "Banner_",
                                      "SettingBtn_", "Store_",  "RareItem_", "Icon_",     "icon_",
                                      "Background_", "Bar_",    "Message_",  "evboard_",  "profile_"};
    for (const char* prefix : kPrefixes) {
        if (startsWith(stem, prefix)) {
            stem = stem.substr(std::string(prefix).size());
            break;
        }
    }
    if (startsWith(stem, "Button")) {
        stem = stem.substr(6);
    }
    if (auto ls = stem.find("-LS"); ls != std::string::npos) {
        stem.erase(ls);
    }
    for (const char* suffix : {"_Off", "_After", "-active"}) {
        if (auto at = stem.find(suffix);
            at != std::string::npos && at + std::string(suffix).size() == stem.size()) {
            stem.erase(at);
        }
    }
    std::string label;
    for (std::size_t i = 0; i < stem.size(); ++i) {
        char c = stem[i];
        if (c == '_' || c == '-') {
            if (!label.empty() && label.back() != ' ')
                label += ' ';
            continue;
        }
        // A capital or a digit after a small letter starts a word ("PlayAgain", "Round2").
        bool previousLower = i > 0 && std::islower(static_cast<unsigned char>(stem[i - 1]));
        bool wordStart = previousLower && (std::isupper(static_cast<unsigned char>(c)) ||
                                           std::isdigit(static_cast<unsigned char>(c)));
        if (wordStart && !label.empty() && label.back() != ' ') {
            label += ' ';
        }
        label += c;
    }
    return label.empty() ? stemOf(name) : label;
}

Canvas drawPicture(const std::string& name, int width, int height, const std::string& language,
                   Fonts& fonts) {
    Canvas canvas(width, height);
    std::string stem = stemOf(name);
    bool landscape = width > height;
    if (drawBlockPicture(canvas, stem)) {
        return canvas;
    }
    if (startsWith(stem, "Default") || startsWith(stem, "Phone-Landscape")) {
        drawSplash(canvas, fonts);
    } else if (stem == "Logo_Title2") {
        drawLogo(canvas, fonts);
    } else if (stem == "hiper" || startsWith(stem, "Particle_")) {
        drawParticleDot(canvas, stem);
    } else if (stem == "Background_1p_board" || stem == "Background_vs_board") {
        drawBoard(canvas);
    } else if ((startsWith(stem, "Background_") || startsWith(stem, "Bacckground_") ||
                stem == "pazzle_back") &&
               (width >= 640 && height >= 640) && !contains(stem, "profile")) {
        drawFullBackground(canvas, stem, fonts);
    } else if (startsWith(stem, "Background_") || startsWith(stem, "Bacckground_") ||
               startsWith(stem, "background_") || startsWith(stem, "evboard_board") ||
               startsWith(stem, "SearchBox") || startsWith(stem, "Paper_") || startsWith(stem, "paper_")) {
        if (contains(stem, "Dog")) {
            drawPanel(canvas, stem, fonts, false);
            drawCharacter(canvas, stem);
        } else if (contains(stem, "Photo") || contains(stem, "ItemIcon")) {
            drawPanel(canvas, stem, fonts, false);
        } else {
            drawPanel(canvas, stem, fonts, !startsWith(stem, "paper_"));
        }
        if (contains(stem, "GetBorn")) {
            canvas.drawText(fonts.bold, labelFromName(name), width / 2.0f, height / 2.0f, int(height * 0.4f),
                            width * 0.8f, {1, 1, 1, 1}, Rgba::bytes(80, 50, 20));
        }
        drawLanguageTag(canvas, fonts, language);
    } else if (contains(stem, "CheckBox")) {
        drawCheckBox(canvas, contains(stem, "CheckBoxOn"));
    } else if (isButtonStem(stem)) {
        drawButton(canvas, stem, language, fonts);
    } else if (startsWith(stem, "Logo_")) {
        drawBanner(canvas, stem, language, fonts, true);
    } else if (isBannerStem(stem)) {
        drawBanner(canvas, stem, language, fonts, false);
    } else if (startsWith(stem, "Bar_") || startsWith(stem, "pazzle_Bar") || startsWith(stem, "fever_")) {
        if (startsWith(stem, "fever_")) {
            // Fever trail tiles: a bright streak along the tile's long side.
            Rgba color = stem.back() == '1' ? Rgba::bytes(255, 120, 40) : Rgba::bytes(255, 220, 60);
            float w = float(width), h = float(height);
            canvas.fillShape(
                [=](float x, float y) {
                    return landscape ? std::abs(y - h / 2) - h * 0.3f : std::abs(x - w / 2) - w * 0.3f;
                },
                [=](float x, float y) {
                    float d = landscape ? std::abs(y - h / 2) / (h / 2) : std::abs(x - w / 2) / (w / 2);
                    return color.shade(0.6f * (1 - d)).withAlpha(1 - d * 0.5f);
                });
        } else {
            drawBar(canvas, stem);
        }
        drawLanguageTag(canvas, fonts, language);
    } else if (startsWith(stem, "Tutorial")) {
        drawTutorial(canvas, stem, fonts);
    } else if (startsWith(stem, "Anonymous_")) {
        drawAvatar(canvas,
                   blockColor(std::isdigit(static_cast<unsigned char>(stem.back())) ? stem.back() - '0' : 0));
    } else if (stem == "MessageFacebookImage") {
        drawAvatar(canvas, Rgba::bytes(150, 150, 160));
    } else if (startsWith(stem, "Dog") || startsWith(stem, "Pass_dog") || contains(stem, "Chara")) {
        drawCharacter(canvas, stem);
    } else if (stem == "ring") {
        canvas.fillGlow(width / 2.0f, height / 2.0f, std::min(width, height) / 2.0f,
                        Rgba::bytes(255, 240, 160).withAlpha(0.6f));
        canvas.fillRing(width / 2.0f, height / 2.0f, std::min(width, height) * 0.4f,
                        std::min(width, height) * 0.05f, Rgba::bytes(255, 220, 80));
    } else if (stem == "item_select") {
        canvas.fillPolygon({{0, 0}, {float(width), 0}, {0, float(height)}}, Rgba::bytes(250, 60, 60));
    } else {
        drawIcon(canvas, stem, language, fonts);
    }
    return canvas;
}

} // namespace tk::assetgen
