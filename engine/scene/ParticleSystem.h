#pragma once
// Particles from a property list: an emitter that lives `duration` seconds (-1: until
// stopped), emits `emissionRate` particles a second up to `totalParticles` alive at
// once, each flying from the emitter with a speed and angle, pulled by gravity, growing
// or shrinking and changing colour over its life. Drawn as textured quads, additive
// when the plist says so.
//
// Property-list keys (numbers as text; every key optional, defaults in brackets):
//   totalParticles [100]     most particles alive at once
//   duration [-1]            seconds the emitter emits; -1 forever
//   emissionRate             particles a second [totalParticles / life]
//   life [1], lifeVariance [0]                        seconds
//   angle [90], angleVariance [0]                     degrees, 0 right, 90 up
//   speed [100], speedVariance [0]                    units a second
//   gravityX [0], gravityY [0]                        units a second squared
//   radialAcceleration, radialAccelerationVariance,
//   tangentialAcceleration, tangentialAccelerationVariance [0]
//   positionX, positionY [0]  the emitter's point in the node
//   positionVarianceX, positionVarianceY [0]
//   startSize [10], startSizeVariance [0], endSize [-1: as start], endSizeVariance [0]
//   startSpin, startSpinVariance, endSpin, endSpinVariance [0]   degrees
//   startColor, startColorVariance, endColor, endColorVariance
//       "{r,g,b,a}" each 0..1 [start {1,1,1,1}, end {1,1,1,0}, variances 0]
//   textureFileName          picture, looked for beside the plist first [none: squares]
//   blendAdditive ["0"]      "1" or "true": additive blending
//   positionType ["free"]    "free": particles stay where they were emitted when the
//                            node moves; "relative": they move with the node
// A variance v gives a uniform value in [x - v, x + v] (engine::Random).
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Value.h"
#include "engine/scene/Node.h"
#include "engine/scene/Renderer.h"
#include "engine/scene/SpriteFrame.h"

namespace engine {

enum class ParticlePositionType { Free, Relative };

class ParticleSystem : public Node {
public:
    static constexpr float kDurationForever = -1;

    // From a plist file (parsed once through the ParticleCache); nullptr when unreadable.
    [[nodiscard]] static ParticleSystem* create(const std::string& plistName);
    // From a parsed plist; `directory` is where its texture is looked for first.
    [[nodiscard]] static ParticleSystem* createWithDictionary(const Dictionary* plist,
                                                              const std::string& directory = {});
    const char* getTypeName() const override { return "ParticleSystem"; }

    // Stops emitting; live particles fly on to the end of their life.
    void stopSystem();
    // Removes every particle and starts emitting again.
    void resetSystem();
    bool isActive() const { return active_; }
    size_t getParticleCount() const { return particles_.size(); }
    // Removes the system from its parent (with clean-up) once it stopped and its last
    // particle died.
    void setAutoRemoveOnFinish(bool remove) { autoRemove_ = remove; }
    bool isAutoRemoveOnFinish() const { return autoRemove_; }

    void setGravity(const Vec2& gravity) { gravity_ = gravity; }
    const Vec2& getGravity() const { return gravity_; }
    void setPositionType(ParticlePositionType type) { positionType_ = type; }
    ParticlePositionType getPositionType() const { return positionType_; }
    // The whole texture for every particle.
    void setTexture(Texture* texture);
    Texture* getTexture() const { return texture_.get(); }
    // A picture from a sheet for every particle (a frame of the sprite-frame cache).
    void setSpriteFrame(SpriteFrame* frame);
    void setBlendAdditive(bool additive) { additive_ = additive; }
    bool isBlendAdditive() const { return additive_; }
    float getDuration() const { return duration_; }
    void setDuration(float seconds) { duration_ = seconds; }
    float getEmissionRate() const { return emissionRate_; }
    void setEmissionRate(float rate) { emissionRate_ = rate; }
    size_t getTotalParticles() const { return total_; }
    void setTotalParticles(size_t total) { total_ = total; }
    // The emitter's point in the node.
    const Vec2& getSourcePosition() const { return source_; }
    void setSourcePosition(const Vec2& point) { source_ = point; }
    void setPositionVariance(const Vec2& variance) { sourceVariance_ = variance; }
    void setLife(float life, float variance = 0) {
        life_ = life;
        lifeVariance_ = variance;
    }
    void setSpeed(float speed, float variance = 0) {
        speed_ = speed;
        speedVariance_ = variance;
    }
    void setAngle(float degrees, float variance = 0) {
        angle_ = degrees;
        angleVariance_ = variance;
    }

    void update(float dt) override;
    void draw(Renderer& renderer, const DrawState& state) override;

protected:
    ParticleSystem();
    void enterEngine() override;

private:
    struct Particle {
        Vec2 position;  // relative to the emitter origin at birth (free) or the node
        Vec2 origin;    // free: the node's world position at birth
        Vec2 velocity;
        float radialAccel, tangentialAccel;
        Color4F color, colorDelta;
        float size, sizeDelta;
        float rotation, rotationDelta;
        float timeLeft;
    };
    void configure(const Dictionary* plist, const std::string& directory);
    void emitParticle();

    std::vector<Particle> particles_;
    size_t total_ = 100;
    float duration_ = kDurationForever;
    float emissionRate_ = 100;
    float life_ = 1, lifeVariance_ = 0;
    float angle_ = 90, angleVariance_ = 0;
    float speed_ = 100, speedVariance_ = 0;
    Vec2 gravity_;
    float radialAccel_ = 0, radialAccelVariance_ = 0;
    float tangentialAccel_ = 0, tangentialAccelVariance_ = 0;
    Vec2 source_, sourceVariance_;
    float startSize_ = 10, startSizeVariance_ = 0, endSize_ = -1, endSizeVariance_ = 0;
    float startSpin_ = 0, startSpinVariance_ = 0, endSpin_ = 0, endSpinVariance_ = 0;
    Color4F startColor_{1, 1, 1, 1}, startColorVariance_{0, 0, 0, 0};
    Color4F endColor_{1, 1, 1, 0}, endColorVariance_{0, 0, 0, 0};
    RefPtr<Texture> texture_;
    RefPtr<SpriteFrame> frame_;  // when set, the part of texture_ the particles show
    bool additive_ = false;
    ParticlePositionType positionType_ = ParticlePositionType::Free;
    bool autoRemove_ = false;
    bool active_ = true;
    float elapsed_ = 0;
    float emitCounter_ = 0;
};

}  // namespace engine
