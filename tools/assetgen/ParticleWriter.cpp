/*
 * Builds the property list text of one particle emitter from a file name and a texture name. The
 * name is matched against a few word parts to choose an Effect, a set of numbers with usable
 * defaults, and particlePropertyList then writes those numbers as XML, adding the blend mode and
 * the texture's file name. No state is kept between calls, so the same two arguments give the same
 * text.
 */
#include "tools/assetgen/Writers.h"

#include <cstdio>
#include <map>

namespace tk::assetgen {

namespace {

// The defaults form a complete effect of their own: a white, additive gravity emitter with no end
// (a duration of -1). A name that matches no branch of effectFor gets exactly this, so changing a
// default also changes each branch that does not set that field.
struct Effect {
    int type = 0; // 0 gravity, 1 radius
    int maxParticles = 60;
    double duration = -1;
    double lifespan = 0.8, lifespanVariance = 0.3;
    double angle = 90, angleVariance = 360;
    double speed = 120, speedVariance = 40;
    double gravityY = 0;
    double startSize = 24, finishSize = 4;
    double maxRadius = 40, minRadius = 0, rotatePerSecond = 180;
    double variancePosition = 6;
    double red = 1, green = 1, blue = 1;
    bool additive = true;
};

// The match is by substring and case-sensitive, and the first hit wins: a name holding both
// "burst" and "ball" becomes a burst. Each branch sets just what differs from the defaults, so the
// order of the tests is part of the result.
Effect effectFor(const std::string& name) {
    Effect e;
    auto has = [&](const char* part) { return name.find(part) != std::string::npos; };
    if (has("hiper")) {
        e.type = 1, e.maxParticles = 24, e.lifespan = 0.6, e.maxRadius = 38, e.minRadius = 20,
        e.rotatePerSecond = 240;
        e.startSize = 16, e.finishSize = 2, e.red = 1, e.green = 0.95, e.blue = 0.6;
    } else if (has("dash")) {
        e.maxParticles = 40, e.lifespan = 0.4, e.angle = 90, e.angleVariance = 20, e.speed = 60,
        e.startSize = 28;
        e.red = 1, e.green = 0.9, e.blue = 0.7, e.variancePosition = 14;
    } else if (has("Lightning")) {
        e.maxParticles = 30, e.duration = 1.0, e.lifespan = 0.5, e.speed = 160, e.startSize = 30, e.red = 1,
        e.green = 0.95, e.blue = 0.3;
    } else if (has("burst")) {
        // Emission lasts 0.3 s and a particle lives 1.0 s, give or take 0.3, so the last ones are
        // gone about 1.6 s after the start.
        e.maxParticles = 80, e.duration = 0.3, e.lifespan = 1.0, e.speed = 260, e.speedVariance = 80,
        e.gravityY = -200;
        e.startSize = 30, e.red = 0.6, e.green = 0.9, e.blue = 1;
    } else if (has("ball")) {
        // The wide position variance spreads the source 280 units each way, so particles drift
        // down over a broad area and not from one point. Additive blending is off here, which
        // selects the other destination factor below.
        e.maxParticles = 60, e.lifespan = 2.5, e.angle = 270, e.angleVariance = 30, e.speed = 80,
        e.gravityY = -60;
        e.startSize = 36, e.finishSize = 30, e.additive = false, e.variancePosition = 280, e.red = 1,
        e.green = 0.6, e.blue = 0.8;
    } else if (has("stopDia")) {
        e.type = 1, e.maxParticles = 40, e.lifespan = 1.2, e.maxRadius = 160, e.minRadius = 40,
        e.rotatePerSecond = 90;
        e.startSize = 26, e.red = 0.7, e.green = 0.95, e.blue = 1;
    } else if (has("Recovery")) {
        e.maxParticles = 50, e.duration = 0.8, e.lifespan = 0.9, e.angle = 90, e.angleVariance = 40,
        e.speed = 150;
        e.gravityY = -120, e.red = 0.5, e.green = 1, e.blue = 0.7, e.variancePosition = 40;
    }
    return e;
}

// "%g" keeps six significant digits and drops trailing zeros: 8 is written as "8" and 16 / 3 as
// "5.33333".
void addReal(std::string& text, const std::string& key, double value) {
    char number[64];
    std::snprintf(number, sizeof number, "%g", value);
    text += "    <key>" + key + "</key>\n    <real>" + number + "</real>\n";
}

} // namespace

std::string particlePropertyList(const std::string& name, const std::string& texture) {
    Effect e = effectFor(name);
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                       "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                       "<plist version=\"1.0\">\n<dict>\n";
    // The map sorts its keys, so the output order is alphabetical whatever the order here. Gravity
    // and radius values are both written for either emitter type. The start size varies by a
    // third, so 24 gives 16 to 32, and the finish colour repeats the start colour at alpha 0,
    // which fades particles out.
    std::map<std::string, double> reals = {
        {"angle", e.angle},
        {"angleVariance", e.angleVariance},
        {"duration", e.duration},
        {"emitterType", e.type},
        {"maxParticles", e.maxParticles},
        {"particleLifespan", e.lifespan},
        {"particleLifespanVariance", e.lifespanVariance},
        {"sourcePositionx", 0},
        {"sourcePositiony", 0},
        {"sourcePositionVariancex", e.variancePosition},
        {"sourcePositionVariancey", e.variancePosition},
        {"speed", e.speed},
        {"speedVariance", e.speedVariance},
        {"gravityx", 0},
        {"gravityy", e.gravityY},
        {"radialAcceleration", 0},
        {"radialAccelVariance", 0},
        {"tangentialAcceleration", 0},
        {"tangentialAccelVariance", 0},
        {"maxRadius", e.maxRadius},
        {"maxRadiusVariance", 4},
        {"minRadius", e.minRadius},
        {"minRadiusVariance", 0},
        {"rotatePerSecond", e.rotatePerSecond},
        {"rotatePerSecondVariance", 30},
        {"startParticleSize", e.startSize},
        {"startParticleSizeVariance", e.startSize / 3},
        {"finishParticleSize", e.finishSize},
        {"finishParticleSizeVariance", 0},
        {"rotationStart", 0},
        {"rotationStartVariance", 180},
        {"rotationEnd", 0},
        {"rotationEndVariance", 180},
        {"startColorRed", e.red},
        {"startColorGreen", e.green},
        {"startColorBlue", e.blue},
        {"startColorAlpha", 1},
        {"startColorVarianceRed", 0.1},
        {"startColorVarianceGreen", 0.1},
        {"startColorVarianceBlue", 0.1},
        {"startColorVarianceAlpha", 0},
        {"finishColorRed", e.red},
        {"finishColorGreen", e.green},
        {"finishColorBlue", e.blue},
        {"finishColorAlpha", 0},
        {"finishColorVarianceRed", 0},
        {"finishColorVarianceGreen", 0},
        {"finishColorVarianceBlue", 0},
        {"finishColorVarianceAlpha", 0},
    };
    for (const auto& [key, value] : reals) {
        addReal(text, key, value);
    }
    text += "    <key>blendFuncSource</key>\n    <integer>770</integer>\n";
    // 770 is OpenGL's source alpha factor. A destination of 1 adds light to what lies beneath,
    // while 771, one minus source alpha, covers it like ordinary paint.
    text += std::string("    <key>blendFuncDestination</key>\n    <integer>") + (e.additive ? "1" : "771") +
            "</integer>\n";
    text += "    <key>textureFileName</key>\n    <string>" + texture + "</string>\n";
    text += "    <key>textureImageData</key>\n    <string></string>\n";
    text += "</dict>\n</plist>\n";
    return text;
}

} // namespace tk::assetgen
