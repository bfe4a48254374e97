/*
 * Fills a ParticleConfig from a dictionary of text values. readParticleConfig first checks the
 * emitter type and particle count, the only two things that make it fail, then reads the remaining
 * keys with defaults and finally unpacks an embedded texture if there is one. The real and color
 * helpers keep non-finite numbers out and colours in range. A capped count or an unreadable
 * texture leaves a warning in the config instead of an error.
 */
#include "engine/formats/ParticleConfig.h"

#include "engine/base/Base64.h"
#include "engine/base/Log.h"
#include "engine/formats/Inflate.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace engine::formats {

namespace {

// The key is looked for first, so a written 0 is kept and only a missing key or a non-finite
// number gives the fallback.
float real(const Dictionary& dictionary, const std::string& key, float fallback = 0) {
    if (!dictionary.hasKey(key)) {
        return fallback;
    }
    double value = textToDouble(dictionary.valueForKey(key));
    return std::isfinite(value) ? static_cast<float>(value) : fallback;
}

// Joins the prefix with each channel name, so "startColor" reads "startColorRed" and so on. Each
// channel falls back on its own and is held to 0 to 1, the variances included: 1.5 becomes 1.
Color4F color(const Dictionary& dictionary, const std::string& prefix, Color4F fallback) {
    auto channel = [&](const char* name, float fallbackChannel) {
        return std::clamp(real(dictionary, prefix + name, fallbackChannel), 0.0f, 1.0f);
    };
    return {channel("Red", fallback.r), channel("Green", fallback.g), channel("Blue", fallback.b),
            channel("Alpha", fallback.a)};
}

} // namespace

bool readParticleConfig(const Dictionary& d, ParticleConfig& c, std::string& error) {
    // Clears whatever the caller's config held, so keys that are absent cannot keep values from an
    // earlier read.
    c = ParticleConfig{};
    int type = textToInt(d.valueForKey("emitterType"));
    if (type != 0 && type != 1) {
        error = formatText("unknown emitter type %d", type);
        return false;
    }
    c.mode = type == 1 ? EmitterMode::Radius : EmitterMode::Gravity;
    // Some tools write maxParticles as a real.
    double maxParticles = textToDouble(d.valueForKey("maxParticles"));
    // Written as a negation so that NaN is refused too. A value such as 0.5 also fails here, as it
    // would be cut to 0 particles below.
    if (!(maxParticles >= 1)) {
        error = "no particles";
        return false;
    }
    // The cap comes before the cast, since converting a double too large for an int is undefined.
    // Values within the cap lose their fraction: 150.7 becomes 150.
    if (maxParticles > kMaxParticles) {
        c.warnings.push_back(formatText("maxParticles %.0f capped at %d", maxParticles, kMaxParticles));
        maxParticles = kMaxParticles;
    }
    c.maxParticles = static_cast<int>(maxParticles);
    c.duration = real(d, "duration", -1);
    // Never negative, which the emission rate below relies on when it divides by the lifespan.
    c.lifespan = std::max(0.0f, real(d, "particleLifespan"));
    c.lifespanVariance = real(d, "particleLifespanVariance");
    c.angle = real(d, "angle");
    c.angleVariance = real(d, "angleVariance");
    c.sourcePosition = {real(d, "sourcePositionx"), real(d, "sourcePositiony")};
    c.sourcePositionVariance = {real(d, "sourcePositionVariancex"), real(d, "sourcePositionVariancey")};
    // A missing, zero or negative rate is derived instead, so this must follow the count and the
    // lifespan. 200 particles living 4 seconds give 50 per second, which keeps about the full
    // count alive; a lifespan of 0 uses the count itself, 200, and avoids dividing by zero.
    if (d.hasKey("emissionRate") && real(d, "emissionRate") > 0) {
        c.emissionRate = real(d, "emissionRate");
    } else {
        c.emissionRate = c.lifespan > 0 ? c.maxParticles / c.lifespan : static_cast<float>(c.maxParticles);
    }

    // These keys and the radius keys below are read whatever the emitter mode is, so a config may
    // carry values for the mode it does not use.
    c.gravity = {real(d, "gravityx"), real(d, "gravityy")};
    c.speed = real(d, "speed");
    c.speedVariance = real(d, "speedVariance");
    c.radialAcceleration = real(d, "radialAcceleration");
    // The variance keys for radial and tangential acceleration shorten the word to "Accel", unlike
    // the keys of the values themselves, and must be spelled exactly so.
    c.radialAccelerationVariance = real(d, "radialAccelVariance");
    c.tangentialAcceleration = real(d, "tangentialAcceleration");
    c.tangentialAccelerationVariance = real(d, "tangentialAccelVariance");
    c.rotationIsDirection = textToBool(d.valueForKey("rotationIsDir"));

    c.maxRadius = real(d, "maxRadius");
    c.maxRadiusVariance = real(d, "maxRadiusVariance");
    c.minRadius = real(d, "minRadius");
    c.minRadiusVariance = real(d, "minRadiusVariance");
    c.rotatePerSecond = real(d, "rotatePerSecond");
    c.rotatePerSecondVariance = real(d, "rotatePerSecondVariance");

    c.startSize = real(d, "startParticleSize");
    c.startSizeVariance = real(d, "startParticleSizeVariance");
    // A missing finish size becomes -1, which keeps it apart from a written size of 0.
    c.finishSize = real(d, "finishParticleSize", -1);
    c.finishSizeVariance = real(d, "finishParticleSizeVariance");
    c.startSpin = real(d, "rotationStart");
    c.startSpinVariance = real(d, "rotationStartVariance");
    c.finishSpin = real(d, "rotationEnd");
    c.finishSpinVariance = real(d, "rotationEndVariance");

    // Without colour keys a particle starts and finishes opaque white, with no variance.
    c.startColor = color(d, "startColor", {1, 1, 1, 1});
    c.startColorVariance = color(d, "startColorVariance", {0, 0, 0, 0});
    c.finishColor = color(d, "finishColor", {1, 1, 1, 1});
    c.finishColorVariance = color(d, "finishColorVariance", {0, 0, 0, 0});

    // Either explicit blend key is enough to make blendAdditive ignored. With neither form
    // present, the config keeps its own defaults.
    if (d.hasKey("blendFuncSource") || d.hasKey("blendFuncDestination")) {
        c.blendSource = textToInt(d.valueForKey("blendFuncSource"));
        c.blendDestination = textToInt(d.valueForKey("blendFuncDestination"));
    } else if (textToBool(d.valueForKey("blendAdditive"))) {
        c.blendSource = 770;
        c.blendDestination = 1;
    }

    // The file name is kept even when the image is embedded as well, so a config can carry both.
    c.textureFileName = d.valueForKey("textureFileName");
    const std::string& embedded = d.valueForKey("textureImageData");
    // Trouble with the embedded image never fails the read: it leaves a warning and no image
    // bytes, and the rest of the config stands.
    if (!embedded.empty()) {
        std::optional<std::string> decoded = Base64::decodeWrapped(embedded);
        std::vector<std::uint8_t> compressed;
        if (decoded) {
            compressed.assign(decoded->begin(), decoded->end());
        }
        std::string why;
        // The order matters: failed base64 leaves nothing to look at, and a PNG must be caught
        // before inflateData, which would take its bytes for raw deflate and fail. Everything else
        // has to inflate within that function's default cap of 64 MiB.
        if (!decoded) {
            c.warnings.push_back("textureImageData is not base64");
        } else if (compressed.size() >= 8 && compressed[0] == 0x89 && compressed[1] == 'P') {
            c.textureImageBytes = std::move(compressed); // an uncompressed PNG
        } else if (!inflateData(compressed, c.textureImageBytes, why)) {
            c.textureImageBytes.clear();
            c.warnings.push_back("textureImageData: " + why);
        }
    }
    return true;
}

} // namespace engine::formats
