#pragma once
// The emitter description of a particle-designer property list (one flat dictionary).

#include "engine/base/Geometry.h"
#include "engine/base/Value.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine::formats {

// Emitters are capped here: a file asking for more is read with this many.
constexpr int kMaxParticles = 2000;

enum class EmitterMode { Gravity = 0, Radius = 1 };

struct ParticleConfig {
    EmitterMode mode = EmitterMode::Gravity;
    int maxParticles = 0;
    float duration = -1; // -1: forever
    float lifespan = 0, lifespanVariance = 0;
    float angle = 0, angleVariance = 0;
    Vec2 sourcePosition, sourcePositionVariance;
    float emissionRate = 0; // particles per second

    // Gravity mode
    Vec2 gravity;
    float speed = 0, speedVariance = 0;
    float radialAcceleration = 0, radialAccelerationVariance = 0;
    float tangentialAcceleration = 0, tangentialAccelerationVariance = 0;
    bool rotationIsDirection = false;

    // Radius mode
    float maxRadius = 0, maxRadiusVariance = 0;
    float minRadius = 0, minRadiusVariance = 0;
    float rotatePerSecond = 0, rotatePerSecondVariance = 0;

    float startSize = 0, startSizeVariance = 0;
    float finishSize = -1, finishSizeVariance = 0; // -1: same as start
    float startSpin = 0, startSpinVariance = 0;
    float finishSpin = 0, finishSpinVariance = 0;

    Color4F startColor, startColorVariance{0, 0, 0, 0};
    Color4F finishColor, finishColorVariance{0, 0, 0, 0};

    // GL blend factors as written (1 ONE, 770 SRC_ALPHA, 771 ONE_MINUS_SRC_ALPHA, 774 DST_COLOR...).
    int blendSource = 770;
    int blendDestination = 771;

    std::string textureFileName;
    // Decoded bytes of textureImageData (an image file, usually PNG); empty when absent or damaged.
    std::vector<std::uint8_t> textureImageBytes;
    // Problems that did not stop the read (a damaged embedded image, a capped count), for the log.
    std::vector<std::string> warnings;
};

// Reads an emitter; false (with `error` set) only when the dictionary cannot describe one (no
// particles, or an unknown emitter type).
bool readParticleConfig(const Dictionary& dictionary, ParticleConfig& config, std::string& error);

} // namespace engine::formats
