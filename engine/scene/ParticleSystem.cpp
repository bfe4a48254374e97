/*
 * Builds particle emitters from a property list or a ready config, simulates them while they are
 * on stage and draws them as textured quads. create parses the file and finds a texture, then
 * createWithConfig sets up the node, and onEnter schedules update. At birth, emit turns a
 * particle's start and finish values into rates per second, so update can step it by elapsed time
 * alone. update emits first, then ages and moves what is in particles_; draw reads that list
 * without changing it. Positions stay in node space, and free particles also use the emitter's
 * world origin recorded at their birth.
 */
#include "engine/scene/ParticleSystem.h"

#include "engine/base/Log.h"
#include "engine/formats/PropertyList.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/FileUtils.h"
#include "engine/scene/TextureCache.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr float kDegreesToRadians = 3.14159265358979f / 180;

// GL blend factors of the file into the engine's blend modes.
BlendFunc blendFor(int source, int destination) {
    constexpr int kOne = 1, kSourceAlpha = 770, kOneMinusSourceAlpha = 771, kDestinationColor = 774;
    // A destination factor of one adds to the frame, with or without source alpha. Pairs that
    // match no case here fall through to alpha blending.
    if (destination == kOne && (source == kSourceAlpha || source == kOne)) {
        return BlendFunc::kAdditive;
    }
    if (source == kDestinationColor) {
        return BlendFunc::kDestinationColor;
    }
    if (destination == kOneMinusSourceAlpha) {
        return BlendFunc::kAlpha;
    }
    return BlendFunc::kAlpha;
}

// Steps a shared counter so that systems created one after another start from different random
// states. The start value is fixed, so the same order of creation gives the same seeds in each
// run.
std::uint64_t nextSeed() {
    static std::uint64_t seed = 0x2545F4914F6CDD1DULL;
    seed += 0x9E3779B97F4A7C15ULL;
    return seed;
}

Color4F clampColor(Color4F c) {
    return {std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f), std::clamp(c.b, 0.0f, 1.0f),
            std::clamp(c.a, 0.0f, 1.0f)};
}

} // namespace

// A missing or unreadable file gives null, but a missing texture does not: the system is still
// created and draws without one.
RefPtr<ParticleSystem> ParticleSystem::create(const std::string& plistFile) {
    FileUtils* files = FileUtils::getInstance();
    std::string path = files->fullPathForFilename(plistFile);
    if (path.empty()) {
        logf("ParticleSystem", "particle file %s not found", plistFile.c_str());
        return {};
    }
    std::string error;
    RefPtr<Dictionary> root = formats::parsePropertyListDictionary(files->getStringFromFile(path), &error);
    formats::ParticleConfig config;
    if (!root || !formats::readParticleConfig(*root, config, error)) {
        logf("ParticleSystem", "particle file %s is damaged: %s", plistFile.c_str(), error.c_str());
        return {};
    }
    for (const std::string& warning : config.warnings) {
        logf("ParticleSystem", "%s: %s", plistFile.c_str(), warning.c_str());
    }
    TextureCache* textures = TextureCache::getInstance();
    RefPtr<Texture2D> texture;
    // The texture file beside the plist is tried first; the embedded bytes serve when that yields
    // no texture.
    if (!config.textureFileName.empty()) {
        std::string texturePath = files->fullPathBeside(plistFile, config.textureFileName);
        if (!texturePath.empty()) {
            texture = textures->addImage(texturePath);
        }
    }
    if (!texture && !config.textureImageBytes.empty()) {
        // Embedded images are cached under the file that carries them.
        texture = textures->addImage(path + "#textureImageData", config.textureImageBytes);
    }
    if (!texture) {
        logf("ParticleSystem", "%s: no usable texture (%s); particles drawn as squares", plistFile.c_str(),
             config.textureFileName.c_str());
    }
    return createWithConfig(config, texture);
}

RefPtr<ParticleSystem> ParticleSystem::createWithConfig(const formats::ParticleConfig& config,
                                                        RefPtr<Texture2D> texture) {
    RefPtr<ParticleSystem> system(new ParticleSystem());
    system->init();
    system->config_ = config;
    // At least one particle is allowed, so isFull is false for an empty list and emission can
    // start.
    system->config_.maxParticles = std::clamp(config.maxParticles, 1, formats::kMaxParticles);
    // The texture is already made by now, so the copied image bytes would only take up memory.
    // getConfig therefore returns a config without them.
    system->config_.textureImageBytes.clear();
    system->texture_ = std::move(texture);
    system->blend_ = blendFor(config.blendSource, config.blendDestination);
    system->randomState_ = nextSeed();
    system->particles_.reserve(static_cast<std::size_t>(system->config_.maxParticles));
    system->setAnchorPoint({0.5f, 0.5f});
    // Designer files place the emitter with their source position.
    system->setPosition(config.sourcePosition);
    return system;
}

// update is scheduled on entering the stage. A finished system that is added again stays inactive
// until resetSystem is called, and with auto-remove on it leaves again at its next update.
void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void ParticleSystem::setTotalParticles(int count) {
    // Lowering the cap below the live count drops the particles at the end of the list at once,
    // without letting them finish.
    config_.maxParticles = std::clamp(count, 1, formats::kMaxParticles);
    if (static_cast<int>(particles_.size()) > config_.maxParticles) {
        particles_.resize(static_cast<std::size_t>(config_.maxParticles));
    }
}

void ParticleSystem::stopSystem() {
    active_ = false;
    elapsed_ = config_.duration;
    // Dropping the saved-up time keeps a stopped system from carrying part of an interval into a
    // later start.
    emitCounter_ = 0;
}

void ParticleSystem::resetSystem() {
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
    particles_.clear();
}

float ParticleSystem::randomMinus1To1() {
    // xorshift64*: quick, and private to the effect.
    randomState_ ^= randomState_ >> 12;
    randomState_ ^= randomState_ << 25;
    randomState_ ^= randomState_ >> 27;
    std::uint64_t value = randomState_ * 0x2545F4914F6CDD1DULL;
    // The top 53 bits divided by 2^53 give a fraction from 0 up to 1, stretched to -1 up to 1;
    // rounding to float can reach 1 itself.
    return static_cast<float>(static_cast<double>(value >> 11) / 9007199254740992.0) * 2 - 1;
}

// Values are the base plus variance times a random number from -1 to 1: a lifespan of 2 with
// variance 0.5 gives 1.5 to 2.5 seconds. The order of the draws decides which number each value
// gets, so moving them changes the look for a given seed.
void ParticleSystem::emit() {
    const formats::ParticleConfig& c = config_;
    Particle p;
    p.timeToLive = std::max(0.0f, c.lifespan + c.lifespanVariance * randomMinus1To1());
    p.position = {sourcePosition_.x + c.sourcePositionVariance.x * randomMinus1To1(),
                  sourcePosition_.y + c.sourcePositionVariance.y * randomMinus1To1()};
    auto vary = [&](const Color4F& base, const Color4F& variance) {
        return clampColor({base.r + variance.r * randomMinus1To1(), base.g + variance.g * randomMinus1To1(),
                           base.b + variance.b * randomMinus1To1(), base.a + variance.a * randomMinus1To1()});
    };
    Color4F start = vary(c.startColor, c.startColorVariance);
    Color4F finish = vary(c.finishColor, c.finishColorVariance);
    // The floor keeps the divisions below finite for a particle born with no life left; update
    // removes such a particle in the same step.
    float life = std::max(p.timeToLive, 1e-6f);
    p.color = start;
    p.deltaColor = {(finish.r - start.r) / life, (finish.g - start.g) / life, (finish.b - start.b) / life,
                    (finish.a - start.a) / life};
    p.size = std::max(0.0f, c.startSize + c.startSizeVariance * randomMinus1To1());
    // A negative finish size means the particle keeps its start size.
    if (c.finishSize < 0) {
        p.deltaSize = 0;
    } else {
        float end = std::max(0.0f, c.finishSize + c.finishSizeVariance * randomMinus1To1());
        // Growing from size 10 to 30 over 2 seconds gives 10 per second.
        p.deltaSize = (end - p.size) / life;
    }
    float startSpin = c.startSpin + c.startSpinVariance * randomMinus1To1();
    float endSpin = c.finishSpin + c.finishSpinVariance * randomMinus1To1();
    p.rotation = startSpin;
    p.deltaRotation = (endSpin - startSpin) / life;

    float angle = (c.angle + c.angleVariance * randomMinus1To1()) * kDegreesToRadians;
    if (c.mode == formats::EmitterMode::Gravity) {
        float speed = c.speed + c.speedVariance * randomMinus1To1();
        p.direction = Vec2(std::cos(angle), std::sin(angle)) * speed;
        p.radialAcceleration = c.radialAcceleration + c.radialAccelerationVariance * randomMinus1To1();
        p.tangentialAcceleration =
            c.tangentialAcceleration + c.tangentialAccelerationVariance * randomMinus1To1();
        if (c.rotationIsDirection) {
            // The angle is negated because rotation is clockwise while atan2 counts
            // counterclockwise: a particle flying straight up gets -90.
            p.rotation = -std::atan2(p.direction.y, p.direction.x) / kDegreesToRadians;
        }
    } else {
        p.radius = c.maxRadius + c.maxRadiusVariance * randomMinus1To1();
        float endRadius = c.minRadius + c.minRadiusVariance * randomMinus1To1();
        p.deltaRadius = (endRadius - p.radius) / life;
        p.angle = angle;
        // Converted to radians here so that update can add it straight to the angle.
        p.degreesPerSecond =
            (c.rotatePerSecond + c.rotatePerSecondVariance * randomMinus1To1()) * kDegreesToRadians;
        // The offset points away from the angle: angle 0 with radius 50 puts the particle 50 to
        // the left of the source.
        p.position = sourcePosition_ + Vec2(-std::cos(angle) * p.radius, -std::sin(angle) * p.radius);
    }
    p.birthOrigin = emitterOrigin_;
    particles_.push_back(p);
}

Vec2 ParticleSystem::drawnPosition(const Particle& particle) const {
    if (positionType_ != PositionType::Free) {
        return particle.position;
    }
    // Mapping the birth origin back through the node's present transform cancels the emitter's
    // movement: after a move of 10 to the right it lands at x -10. The particle's own offset is
    // still in node space, so it turns and scales with the node.
    return particle.position + getWorldToNodeTransform().apply(particle.birthOrigin);
}

void ParticleSystem::update(float dt) {
    // Written this way round, the test also turns away a NaN step.
    if (!(dt > 0)) {
        return;
    }
    // Must come before emission, since emit copies this origin into the new particles.
    emitterOrigin_ = getNodeToWorldTransform().apply({0, 0});
    if (active_ && config_.emissionRate > 0) {
        float interval = 1.0f / config_.emissionRate;
        emitCounter_ += dt;
        // Time left over carries to the next update: at 10 per second, a step of 0.25 emits two
        // and keeps 0.05.
        while (!isFull() && emitCounter_ > interval) {
            emit();
            emitCounter_ -= interval;
        }
        if (isFull()) {
            // While the system is full, at most one interval is saved, so freed places do not
            // release a burst of overdue particles.
            emitCounter_ = std::min(emitCounter_, interval);
        }
        elapsed_ += dt;
        // A negative duration never ends. The check follows emission, so the update that passes
        // the end still emits.
        if (config_.duration >= 0 && elapsed_ > config_.duration) {
            stopSystem();
        }
    }
    const Vec2 gravity = config_.gravity;
    for (std::size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            // The last particle fills the gap, which avoids shifting the list but changes the
            // drawing order. The index stays put so that the moved particle gets its step too.
            particles_[i] = particles_.back();
            particles_.pop_back();
            continue;
        }
        if (config_.mode == formats::EmitterMode::Gravity) {
            Vec2 offset = p.position - sourcePosition_;
            float length = offset.length();
            // A particle exactly on the source has no outward direction; the zero vector avoids
            // dividing by zero and leaves gravity alone to act.
            Vec2 radial = length > 0 ? offset / length : Vec2();
            Vec2 tangential(-radial.y, radial.x);
            Vec2 acceleration =
                radial * p.radialAcceleration + tangential * p.tangentialAcceleration + gravity;
            // Velocity changes before position, so this step's acceleration already counts in the
            // movement.
            p.direction += acceleration * dt;
            p.position += p.direction * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            p.position = sourcePosition_ + Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
        }
        // The clamp stops the last step from overshooting, and draw relies on the range 0 to 1
        // when it converts to bytes.
        p.color = clampColor({p.color.r + p.deltaColor.r * dt, p.color.g + p.deltaColor.g * dt,
                              p.color.b + p.deltaColor.b * dt, p.color.a + p.deltaColor.a * dt});
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }
    if (!active_ && particles_.empty() && autoRemoveOnFinish_ && getParent()) {
        // The parent may hold the last reference, so this one keeps the object alive until the
        // call returns.
        RefPtr<ParticleSystem> keepAlive(this);
        unscheduleUpdate();
        removeFromParent();
    }
}

void ParticleSystem::draw(Renderer& renderer, const Transform& transform) {
    std::uint8_t opacity = getDisplayedOpacity();
    if (renderer.drawsNothing() || opacity == 0 || particles_.empty()) {
        return;
    }
    const Color3B& tint = getDisplayedColor();
    const bool free = positionType_ == PositionType::Free;
    // Inverted once for the whole list; the position formula below must stay the same as in
    // drawnPosition.
    const Transform worldToNode = free ? getWorldToNodeTransform() : Transform::identity();
    for (const Particle& p : particles_) {
        const Vec2 at = free ? p.position + worldToNode.apply(p.birthOrigin) : p.position;
        float half = p.size / 2;
        if (half <= 0) {
            continue;
        }
        // Clockwise degrees, as node rotation.
        float radians = -p.rotation * kDegreesToRadians;
        // Half the size is folded into the sine and cosine, so corners given as -1 and 1 are
        // rotated and scaled together.
        float cosine = std::cos(radians) * half;
        float sine = std::sin(radians) * half;
        auto corner = [&](float x, float y) {
            return transform.apply({at.x + x * cosine - y * sine, at.y + x * sine + y * cosine});
        };
        Quad quad;
        quad.corners[0] = corner(-1, -1);
        quad.corners[1] = corner(1, -1);
        quad.corners[2] = corner(-1, 1);
        quad.corners[3] = corner(1, 1);
        if (renderer.isClippedAway(quad.bounds())) {
            continue;
        }
        auto byte = [](float value) { return static_cast<std::uint8_t>(std::lround(value * 255)); };
        // Products are divided by 255 and cut to whole numbers: alpha 0.5 becomes 128, and with
        // opacity 128 it draws as 64.
        quad.setColor({static_cast<std::uint8_t>(byte(p.color.r) * tint.r / 255),
                       static_cast<std::uint8_t>(byte(p.color.g) * tint.g / 255),
                       static_cast<std::uint8_t>(byte(p.color.b) * tint.b / 255),
                       static_cast<std::uint8_t>(byte(p.color.a) * opacity / 255)});
        renderer.drawQuad(texture_.get(), quad, blend_);
    }
}

} // namespace engine
