/*
 * Emits, moves and draws short-lived particles from settings held in a plist. configure copies the
 * settings into members once; enterEngine then schedules update, which emits new particles, ages
 * the living ones and drops the expired, and draw turns the remaining ones into a quad each.
 * active_ governs emission only: after stopSystem the living particles play out, and the node then
 * removes itself if autoRemove_ is set.
 */
#include "engine/scene/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/FileUtils.h"
#include "engine/core/Random.h"
#include "engine/scene/Autorelease.h"
#include "engine/scene/ParticleCache.h"
#include "engine/scene/QuadDrawing.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979323846f;

// A uniform value in [-1, 1] from the game's one random source.
float randomMinus1To1() {
    return static_cast<float>(Random::next32()) / 4294967295.0f * 2.0f - 1.0f;
}

// The result lies within variance on either side of value: 90 with variance 20 gives 70 to 110. A
// zero variance takes no number from the shared random source, so the settings affect how far its
// sequence advances.
float vary(float value, float variance) {
    return variance == 0 ? value : value + variance * randomMinus1To1();
}

float number(const Dictionary* d, const char* key, float fallback) {
    return d->hasKey(key) ? d->valueForKey(key)->floatValue() : fallback;
}

// The text has the form of a rectangle, whose four numbers are read in order as red, green, blue
// and alpha.
Color4F color(const Dictionary* d, const char* key, Color4F fallback) {
    if (!d->hasKey(key)) return fallback;
    Rect r = SpriteFrameCache::parseRect(d->valueForKey(key)->getString());
    return {r.origin.x, r.origin.y, r.size.width, r.size.height};
}

Color4F varyColor(Color4F c, Color4F v) {
    auto clamp01 = [](float x) { return std::clamp(x, 0.0f, 1.0f); };
    return {clamp01(vary(c.r, v.r)), clamp01(vary(c.g, v.g)), clamp01(vary(c.b, v.b)), clamp01(vary(c.a, v.a))};
}

}  // namespace

ParticleSystem* ParticleSystem::create(const std::string& plistName) {
    const Dictionary* plist = ParticleCache::shared().get(plistName);
    if (!plist) return nullptr;
    // The directory goes along so that configure can look for the texture beside the plist.
    return createWithDictionary(plist, ParticleCache::directoryOf(FileUtils::shared().fullPathForFilename(plistName)));
}

ParticleSystem* ParticleSystem::createWithDictionary(const Dictionary* plist, const std::string& directory) {
    if (!plist) return nullptr;
    auto* system = autoreleased(new ParticleSystem());
    system->configure(plist, directory);
    return system;
}

ParticleSystem::ParticleSystem() {
    setAnchorPoint({0, 0});
}

void ParticleSystem::configure(const Dictionary* d, const std::string& directory) {
    // Clamped first, because converting a negative float to size_t is undefined.
    total_ = static_cast<size_t>(std::max(0.0f, number(d, "totalParticles", 100)));
    duration_ = number(d, "duration", kDurationForever);
    life_ = number(d, "life", 1);
    lifeVariance_ = number(d, "lifeVariance", 0);
    // The default rate replaces particles as fast as they die: 100 particles living 2 seconds need
    // 50 a second. The floor of 0.001 keeps a life of zero from dividing by zero.
    float meanLife = std::max(life_, 0.001f);
    emissionRate_ = number(d, "emissionRate", static_cast<float>(total_) / meanLife);
    angle_ = number(d, "angle", 90);
    angleVariance_ = number(d, "angleVariance", 0);
    speed_ = number(d, "speed", 100);
    speedVariance_ = number(d, "speedVariance", 0);
    gravity_ = {number(d, "gravityX", 0), number(d, "gravityY", 0)};
    radialAccel_ = number(d, "radialAcceleration", 0);
    radialAccelVariance_ = number(d, "radialAccelerationVariance", 0);
    tangentialAccel_ = number(d, "tangentialAcceleration", 0);
    tangentialAccelVariance_ = number(d, "tangentialAccelerationVariance", 0);
    source_ = {number(d, "positionX", 0), number(d, "positionY", 0)};
    sourceVariance_ = {number(d, "positionVarianceX", 0), number(d, "positionVarianceY", 0)};
    startSize_ = number(d, "startSize", 10);
    startSizeVariance_ = number(d, "startSizeVariance", 0);
    // A negative end size means the particle keeps the size it was born with; see emitParticle.
    endSize_ = number(d, "endSize", -1);
    endSizeVariance_ = number(d, "endSizeVariance", 0);
    startSpin_ = number(d, "startSpin", 0);
    startSpinVariance_ = number(d, "startSpinVariance", 0);
    endSpin_ = number(d, "endSpin", 0);
    endSpinVariance_ = number(d, "endSpinVariance", 0);
    startColor_ = color(d, "startColor", {1, 1, 1, 1});
    startColorVariance_ = color(d, "startColorVariance", {0, 0, 0, 0});
    endColor_ = color(d, "endColor", {1, 1, 1, 0});
    endColorVariance_ = color(d, "endColorVariance", {0, 0, 0, 0});
    additive_ = d->valueForKey("blendAdditive")->boolValue();
    positionType_ = d->valueForKey("positionType")->getString() == "relative" ? ParticlePositionType::Relative
                                                                              : ParticlePositionType::Free;
    const std::string& textureName = d->valueForKey("textureFileName")->getString();
    if (!textureName.empty()) {
        // A texture next to the plist is preferred; otherwise the bare name is used.
        std::string beside = directory + textureName;
        texture_ = TextureCache::shared().addImage(FileUtils::shared().isFileExist(beside) ? beside : textureName);
    }
    // Sets room aside for at most 1024 particles up front; a larger total lets the vector grow
    // when needed.
    particles_.reserve(std::min<size_t>(total_, 1024));
}

void ParticleSystem::setTexture(Texture* texture) {
    texture_ = texture;
    // Without a frame, draw falls back to texture coordinates that cover the whole texture.
    frame_ = nullptr;
}

void ParticleSystem::setSpriteFrame(SpriteFrame* frame) {
    frame_ = frame;
    texture_ = frame ? frame->getTexture() : nullptr;
}

void ParticleSystem::enterEngine() {
    Node::enterEngine();
    // Scheduled on enter and not at construction, because removal with clean-up drops the timer
    // and a system that is added again needs it back.
    scheduleUpdate();
}

void ParticleSystem::stopSystem() {
    active_ = false;
    elapsed_ = duration_;
    emitCounter_ = 0;
}

void ParticleSystem::resetSystem() {
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
    particles_.clear();
}

void ParticleSystem::emitParticle() {
    Particle p;
    p.position = {source_.x + sourceVariance_.x * randomMinus1To1(), source_.y + sourceVariance_.y * randomMinus1To1()};
    // In free mode the node's world position is fixed at birth, so particles stay behind when the
    // node moves. A particle born at offset (5, 0) from a node at (200, 100) is drawn at world
    // (205, 100) even after the node has gone elsewhere. Relative particles keep a zero origin and
    // follow the node.
    p.origin = positionType_ == ParticlePositionType::Free ? convertToWorldSpace({0, 0}) : Vec2{};
    float life = std::max(0.0f, vary(life_, lifeVariance_));
    p.timeLeft = life;
    float angle = vary(angle_, angleVariance_) * kPi / 180;
    float speed = vary(speed_, speedVariance_);
    p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
    p.radialAccel = vary(radialAccel_, radialAccelVariance_);
    p.tangentialAccel = vary(tangentialAccel_, tangentialAccelVariance_);
    p.color = varyColor(startColor_, startColorVariance_);
    Color4F end = varyColor(endColor_, endColorVariance_);
    // Turns total changes into changes per second: alpha going from 1 to 0 over 2 seconds gets
    // -0.5. With a life of zero the deltas are zero, and the particle expires in the same update
    // that emitted it.
    float inv = life > 0 ? 1 / life : 0;
    p.colorDelta = {(end.r - p.color.r) * inv, (end.g - p.color.g) * inv, (end.b - p.color.b) * inv,
                    (end.a - p.color.a) * inv};
    p.size = std::max(0.0f, vary(startSize_, startSizeVariance_));
    float endSize = endSize_ < 0 ? p.size : std::max(0.0f, vary(endSize_, endSizeVariance_));
    p.sizeDelta = (endSize - p.size) * inv;
    p.rotation = vary(startSpin_, startSpinVariance_);
    p.rotationDelta = (vary(endSpin_, endSpinVariance_) - p.rotation) * inv;
    particles_.push_back(p);
}

void ParticleSystem::update(float dt) {
    if (active_) {
        if (emissionRate_ > 0) {
            float interval = 1 / emissionRate_;
            emitCounter_ += dt;
            // Time not used up carries over, so the rate holds at uneven frame times. At 100 a
            // second the interval is 0.01: a frame of 0.035 emits 3 particles and leaves 0.005.
            while (particles_.size() < total_ && emitCounter_ >= interval) {
                emitParticle();
                emitCounter_ -= interval;
            }
            // While the system is full, the saved time is held to one interval; otherwise a long
            // wait would end in a burst as soon as places came free.
            if (particles_.size() >= total_) emitCounter_ = std::min(emitCounter_, interval);
        }
        elapsed_ += dt;
        if (duration_ != kDurationForever && elapsed_ >= duration_) stopSystem();
    }

    // Particles emitted above are also advanced by dt in this same pass.
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.timeLeft -= dt;
        if (p.timeLeft <= 0) {
            // Fills the gap with the last particle instead of shifting the rest, so removal is
            // cheap but order is not kept. i stays put because the particle moved here has not
            // been advanced yet.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        // Radial pull along the line from the emitter; tangential at right angles to it.
        Vec2 radial;
        float len = p.position.length();
        // A particle exactly at the origin has no direction; radial then stays zero and gravity
        // alone acts on it.
        if (len > 0) radial = p.position / len;
        Vec2 tangential(-radial.y, radial.x);
        Vec2 accel = gravity_ + radial * p.radialAccel + tangential * p.tangentialAccel;
        // Velocity is updated before position, so this frame's acceleration already counts in this
        // frame's movement.
        p.velocity += accel * dt;
        p.position += p.velocity * dt;
        p.color = {p.color.r + p.colorDelta.r * dt, p.color.g + p.colorDelta.g * dt, p.color.b + p.colorDelta.b * dt,
                   p.color.a + p.colorDelta.a * dt};
        p.size = std::max(0.0f, p.size + p.sizeDelta * dt);
        p.rotation += p.rotationDelta * dt;
        ++i;
    }

    // Removal comes last in update because it may drop the reference that keeps this node alive.
    if (!active_ && particles_.empty() && autoRemove_ && getParent()) {
        // Removal with clean-up unschedules this very update; the scheduler allows it.
        removeFromParent(true);
    }
}

void ParticleSystem::draw(Renderer& renderer, const DrawState& state) {
    if (particles_.empty()) return;
    // Free particles were placed in world space at birth; drawing goes through the
    // world transform, so bring them back into the node's space first.
    AffineTransform toNode = positionType_ == ParticlePositionType::Free ? state.world.inverted() : AffineTransform{};
    // The order matches corners below: lower left, lower right, upper left, upper right. v is 1 at
    // the bottom, as texture rows run downwards while node space runs up.
    Vec2 uv[4] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    if (frame_) {
        float w = frame_->getRect().size.width, h = frame_->getRect().size.height;
        uv[0] = frame_->texCoordAt(0, h);
        uv[1] = frame_->texCoordAt(w, h);
        uv[2] = frame_->texCoordAt(0, 0);
        uv[3] = frame_->texCoordAt(w, 0);
    }
    BlendMode blend = additive_ ? BlendMode::Additive : BlendMode::Normal;
    for (const Particle& p : particles_) {
        // A particle faded out or shrunk to nothing covers no pixel: skip its quad.
        if (p.size <= 0 || p.color.a <= 0) continue;
        Vec2 centre = p.position;
        if (positionType_ == ParticlePositionType::Free) centre = toNode.apply(p.origin + p.position);
        float half = p.size / 2;
        float r = -p.rotation * kPi / 180;  // clockwise, as node rotations
        // The half size is already multiplied in, so each corner is a sum of cs and sn. With
        // rotation 0 and size 10, cs is 5 and sn is 0, and the first corner lies at (-5, -5) from
        // the centre.
        float cs = std::cos(r) * half, sn = std::sin(r) * half;
        Vec2 corners[4] = {centre + Vec2(-cs + sn, -sn - cs), centre + Vec2(cs + sn, sn - cs),
                           centre + Vec2(-cs - sn, -sn + cs), centre + Vec2(cs - sn, sn + cs)};
        // Adding up deltas frame by frame can carry a channel slightly past its end value, so it
        // is clamped before the conversion to bytes.
        Color4B tint = Color4F{std::clamp(p.color.r, 0.0f, 1.0f), std::clamp(p.color.g, 0.0f, 1.0f),
                               std::clamp(p.color.b, 0.0f, 1.0f), std::clamp(p.color.a, 0.0f, 1.0f)}
                           .to4B();
        quad::draw(renderer, texture_.get(), state, corners, uv, quad::vertexColor(state, tint), blend);
    }
}

}  // namespace engine
