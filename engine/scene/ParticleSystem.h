#pragma once
// A particle emitter described by a particle-designer property list: gravity mode (particles fly
// with a speed and direction, pulled by gravity and radial and tangential acceleration) or radius
// mode (particles circle the emitter while their radius runs from max to min). Particles live in
// the node's space, are emitted at the emission rate up to the particle cap, and fade between
// their start and finish colour and size over their life.
//
// The texture is the file's embedded image when it has one, else its texture file resolved beside
// the plist; without either the particles draw as soft-less coloured squares. Particles draw their
// own random numbers so that effects never disturb the game's random sequence. When a system
// with auto-remove finishes (its duration is over and the last particle died) it leaves its parent.

#include "engine/base/BlendFunc.h"
#include "engine/formats/ParticleConfig.h"
#include "engine/scene/Node.h"
#include "engine/scene/Texture2D.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class ParticleSystem : public Node {
public:
    static constexpr float kDurationInfinity = -1;

    // Free: particles stay where they were born when the emitter moves (trails), the default.
    // Relative and Grouped: particles move along with the emitter.
    enum class PositionType { Free, Relative, Grouped };

    // Null (logged) when the file is missing or describes no emitter.
    static RefPtr<ParticleSystem> create(const std::string& plistFile);
    static RefPtr<ParticleSystem> createWithConfig(const formats::ParticleConfig& config,
                                                   RefPtr<Texture2D> texture = nullptr);

    void onEnter() override;
    void update(float dt) override;
    void draw(Renderer& renderer, const Transform& transform) override;

    // Stops emitting; live particles finish their lives.
    void stopSystem();
    // Starts again from the beginning, without particles.
    void resetSystem();
    bool isActive() const { return active_; }
    bool isFull() const { return static_cast<int>(particles_.size()) >= config_.maxParticles; }
    void setAutoRemoveOnFinish(bool remove) { autoRemoveOnFinish_ = remove; }
    bool isAutoRemoveOnFinish() const { return autoRemoveOnFinish_; }
    void setDuration(float seconds) { config_.duration = seconds; }
    float getDuration() const { return config_.duration; }
    void setEmissionRate(float perSecond) { config_.emissionRate = perSecond; }
    float getEmissionRate() const { return config_.emissionRate; }
    void setTotalParticles(int count);
    int getTotalParticles() const { return config_.maxParticles; }
    std::size_t getParticleCount() const { return particles_.size(); }
    void setTexture(RefPtr<Texture2D> texture) { texture_ = std::move(texture); }
    Texture2D* getTexture() const { return texture_.get(); }
    void setBlendFunc(BlendFunc blend) { blend_ = blend; }
    BlendFunc getBlendFunc() const { return blend_; }
    const formats::ParticleConfig& getConfig() const { return config_; }
    // Where new particles are born, in node space (the emitter's variance spreads them).
    void setSourcePosition(Vec2 position) { sourcePosition_ = position; }
    void setPositionType(PositionType type) { positionType_ = type; }
    PositionType getPositionType() const { return positionType_; }

    struct Particle {
        Vec2 position;
        Vec2 direction; // gravity mode: velocity
        float radialAcceleration = 0;
        float tangentialAcceleration = 0;
        float angle = 0;            // radius mode: radians
        float degreesPerSecond = 0; // radius mode: radians per second
        float radius = 0;
        float deltaRadius = 0;
        Color4F color;
        Color4F deltaColor;
        float size = 0;
        float deltaSize = 0;
        float rotation = 0;
        float deltaRotation = 0;
        float timeToLive = 0;
        Vec2 birthOrigin; // where the emitter's origin was, in world space, when it was born
    };
    // Where a particle is drawn, in node space (a free particle stays where it was born).
    Vec2 drawnPosition(const Particle& particle) const;
    const std::vector<Particle>& particles() const { return particles_; }

private:
    ParticleSystem() = default;
    void emit();
    float randomMinus1To1();

    formats::ParticleConfig config_;
    RefPtr<Texture2D> texture_;
    BlendFunc blend_ = BlendFunc::kAlpha;
    Vec2 sourcePosition_;
    PositionType positionType_ = PositionType::Free;
    Vec2 emitterOrigin_; // world position of the node's origin at the current update
    std::vector<Particle> particles_;
    float elapsed_ = 0;
    float emitCounter_ = 0;
    bool active_ = true;
    bool autoRemoveOnFinish_ = false;
    std::uint64_t randomState_ = 0;
};

} // namespace engine
