#include "platform/particles/particle_system.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "platform/core/log.hpp"
#include "platform/core/random.hpp"
#include "platform/core/scene.hpp"
#include "platform/core/time.hpp"
#include "platform/reflect/registry.hpp"

namespace platform {

namespace {

constexpr float kDegrees = std::numbers::pi_v<float> / 180.0f;
constexpr float kGravity = 9.81f;
// A looping cycle shorter than this would spin the cycle loop for nothing.
constexpr float kShortestCycle = 0.01f;
// A huge frame over a short loop would otherwise replay hundreds of cycles whose particles die unseen.
constexpr int kMostCyclesPerStep = 32;

constexpr int kFewestSides = 6;
constexpr int kMostSides = 32;
constexpr int kSidesWithoutPixelSize = 12;

// Unit polygons for every side count, made once so that drawing needs no trigonometry.
struct UnitPolygons {
    std::array<std::array<Vector2, kMostSides>, kMostSides + 1> points{};
    UnitPolygons() {
        for (int n = kFewestSides; n <= kMostSides; ++n) {
            for (int i = 0; i < n; ++i) {
                const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(n);
                points[static_cast<std::size_t>(n)][static_cast<std::size_t>(i)] = {std::cos(a), std::sin(a)};
            }
        }
    }
};

const UnitPolygons& Polygons() {
    static const UnitPolygons polygons;
    return polygons;
}

// Enough sides that the polygon stays within half a pixel of the true circle; an even count keeps it
// as wide as it is tall.
int SidesFor(float radiusPixels) {
    if (!(radiusPixels > 0)) return kSidesWithoutPixelSize;
    if (!std::isfinite(radiusPixels)) return kMostSides;
    const float wanted = std::ceil(std::numbers::pi_v<float> * std::sqrt(radiusPixels));
    const int sides =
        static_cast<int>(Mathf::Clamp(wanted, static_cast<float>(kFewestSides), static_cast<float>(kMostSides)));
    return sides + sides % 2;
}

Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

Color Mix(Color a, Color b, float t) {
    return {Mathf::Lerp(a.r, b.r, t), Mathf::Lerp(a.g, b.g, t), Mathf::Lerp(a.b, b.b, t), Mathf::Lerp(a.a, b.a, t)};
}

std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(Mathf::Clamp01(v) * 255.0f + 0.5f); }

RGBA8 ToRGBA8(Color c) { return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}; }

bool Finite(Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

}  // namespace

// What one step needs to know about the emitter, worked out once.
struct ParticleSystem::Emitter {
    float dt = 0;
    Affine2D localToWorld;
    bool world = true;
    Vector2 gravity;  // in the simulation space, units/s²
    Vector2 origin;   // the emitter's world position now
    Vector2 lag;      // where it was at the start of the step, relative to `origin` (world space only)
};

// ---- Control

void ParticleSystem::Play() {
    if (m_playing) return;
    m_playing = true;
    m_cycleTime = 0;
    m_rateCarry = 0;
    m_doneHandled = false;
    m_hasLastOrigin = false;
    FollowLife();
}

void ParticleSystem::Stop() {
    m_playing = false;
    FollowLife();
}

void ParticleSystem::Clear() {
    m_count = 0;
    FollowLife();
}

void ParticleSystem::Emit(int count) {
    if (count <= 0) return;
    EnsurePool();
    const Emitter emitter = Frame(0);
    for (int i = 0; i < count && m_count < m_pool.size(); ++i) Spawn(emitter, 0);
    FollowLife();
}

void ParticleSystem::OnEnable() {
    EnsurePool();
    if (m_PlayOnAwake) Play();
    FollowLife();
}

void ParticleSystem::OnDisable() {
    // A switched-off effect ends; when it comes back it starts afresh instead of resuming half-spent.
    m_playing = false;
    m_count = 0;
    FollowLife();
}

// A system with nothing alive and nothing to emit does nothing in a frame: it leaves the frames until
// it plays or emits again (most coins' sparkles wait all their lives), keeping its place in the order.
void ParticleSystem::FollowLife() { SetUpdating(IsAlive()); }

void ParticleSystem::Update() { Simulate(m_UseUnscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime()); }

// ---- Simulation

void ParticleSystem::Simulate(float seconds) {
    if (!(seconds > 0) || !std::isfinite(seconds) || !IsAlive()) return;
    EnsurePool();
    // Particles in the world drift on by themselves: the emitter's pose matters only to a system that
    // emits (run dust is emitted a puff at a time from outside and otherwise only drifts), and where it
    // was matters only until it stops, since playing again starts the trail afresh.
    if (m_SimulationSpace == ParticleSpace::World && (!m_playing || !EmitsAgain())) {
        // A one-shot past its last burst (a coin's sparkle, most of its half second) only counts its
        // cycle out: nothing is born before it stops, so where it stands no longer matters either.
        Advance(Drift(seconds));
        if (m_playing) RunOutCycle(seconds);
    } else {
        const Emitter emitter = Frame(seconds);
        Advance(emitter);
        if (m_playing) EmitOverTime(emitter);
        m_lastOrigin = emitter.origin;
        m_hasLastOrigin = true;
    }
    if (m_DestroyWhenDone && !IsAlive() && !m_doneHandled) {
        m_doneHandled = true;
        Destroy(&gameObject());
    }
    FollowLife();
}

ParticleSystem::Emitter ParticleSystem::Drift(float seconds) const {
    Emitter e;
    e.dt = seconds;
    e.gravity = WorldGravity();
    return e;
}

Vector2 ParticleSystem::WorldGravity() const {
    return {0, -kGravity * (std::isfinite(m_GravityModifier) ? m_GravityModifier : 0.0f)};
}

ParticleSystem::Emitter ParticleSystem::Frame(float seconds) const {
    Emitter e;
    e.dt = seconds;
    e.localToWorld = transform().LocalToWorld();
    e.world = m_SimulationSpace == ParticleSpace::World;
    e.origin = {e.localToWorld.tx, e.localToWorld.ty};
    e.gravity = WorldGravity();
    if (!e.world && e.gravity.y != 0) {
        // Gravity pulls towards the world's down, however the emitter is turned.
        const Vector2 local = e.localToWorld.Inverse().ApplyVector(e.gravity);
        if (Finite(local)) e.gravity = local;
    }
    if (e.world && m_hasLastOrigin) e.lag = m_lastOrigin - e.origin;
    return e;
}

std::size_t ParticleSystem::PoolLength() const {
    return static_cast<std::size_t>(std::clamp(m_MaxParticles, 0, kParticleLimit));
}

void ParticleSystem::HoldRoomForCopies(int count) const {
    if (count > 0) detail::PoolReserveBytes(PoolLength() * sizeof(Particle), static_cast<std::size_t>(count));
}

void ParticleSystem::EnsurePool() {
    if (m_MaxParticles > kParticleLimit && !m_warnedLimit) {
        Log("ParticleSystem on " + DisplayName() + ": m_MaxParticles " + std::to_string(m_MaxParticles) +
            " is more than " + std::to_string(kParticleLimit) + "; using " + std::to_string(kParticleLimit));
        m_warnedLimit = true;
    }
    const std::size_t size = PoolLength();
    if (m_pool.size() == size) return;
    m_pool.resize(size);
    m_count = std::min(m_count, size);
}

void ParticleSystem::Advance(const Emitter& e) {
    const Vector2 kick = e.gravity * e.dt;
    std::size_t kept = 0;
    // Compacting in place keeps birth order, so the drawing order stays steady from frame to frame.
    for (std::size_t i = 0; i < m_count; ++i) {
        Particle p = m_pool[i];
        p.age += e.dt;
        if (!(p.age < p.lifetime)) continue;
        p.velocity += kick;
        p.position += p.velocity * e.dt;
        m_pool[kept++] = p;
    }
    m_count = kept;
}

float ParticleSystem::CycleLength() const {
    return std::isfinite(m_Duration) ? std::max(m_Duration, kShortestCycle) : kShortestCycle;
}

float ParticleSystem::Rate() const {
    return std::isfinite(m_RateOverTime) && m_RateOverTime > 0 ? m_RateOverTime : 0.0f;
}

bool ParticleSystem::BurstDue(const ParticleBurst& burst, float from, float to) {
    const float at = std::max(burst.time, 0.0f);
    return burst.count > 0 && at >= from && at < to;
}

bool ParticleSystem::EmitsAgain() const {
    if (m_Looping || Rate() > 0) return true;
    const float duration = CycleLength();
    return std::any_of(m_Bursts.begin(), m_Bursts.end(),
                       [&](const ParticleBurst& b) { return BurstDue(b, m_cycleTime, duration); });
}

void ParticleSystem::RunOutCycle(float seconds) {
    // What EmitOverTime's one pass does when nothing is due, to the very same sums.
    const float duration = CycleLength();
    if (seconds >= duration - m_cycleTime) {
        m_cycleTime = duration;
        m_playing = false;
    } else {
        m_cycleTime = m_cycleTime + seconds;
    }
}

void ParticleSystem::EmitOverTime(const Emitter& e) {
    const float duration = CycleLength();
    const float rate = Rate();
    float elapsed = 0;  // into this step
    for (int cycles = 0; m_playing;) {
        const float remaining = e.dt - elapsed;
        const float left = duration - m_cycleTime;
        const bool endsCycle = remaining >= left;
        const float step = endsCycle ? std::max(left, 0.0f) : remaining;
        const float from = m_cycleTime;
        const float to = endsCycle ? duration : from + step;

        // Each burst time lies in exactly one [from, to) of a cycle, so it fires once per cycle.
        for (const ParticleBurst& burst : m_Bursts) {
            if (!BurstDue(burst, from, to)) continue;
            const float preAge = e.dt - (elapsed + (std::max(burst.time, 0.0f) - from));
            for (int i = 0; i < burst.count && m_count < m_pool.size(); ++i) Spawn(e, preAge);
        }

        if (rate > 0 && step > 0) {
            const float owed = rate * step;
            const float before = m_rateCarry;
            const float total = before + owed;
            const float whole = std::floor(total);
            const auto count = static_cast<std::size_t>(std::min(whole, static_cast<float>(m_pool.size())));
            for (std::size_t k = 1; k <= count && m_count < m_pool.size(); ++k) {
                // The moment the running total crossed k: later particles are younger.
                const float f = Mathf::Clamp01((static_cast<float>(k) - before) / owed);
                Spawn(e, e.dt - (elapsed + f * step));
            }
            m_rateCarry = total - whole;
        }

        elapsed += step;
        if (!endsCycle) {
            m_cycleTime = to;
            break;
        }
        if (!m_Looping) {
            m_cycleTime = duration;
            m_playing = false;
            break;
        }
        m_cycleTime = 0;
        if (++cycles >= kMostCyclesPerStep || elapsed >= e.dt) break;
    }
}

void ParticleSystem::Spawn(const Emitter& e, float preAge) {
    if (m_count >= m_pool.size()) return;
    const float lifetime = Random::Range(m_StartLifetime.min, m_StartLifetime.max);
    const float speed = Random::Range(m_StartSpeed.min, m_StartSpeed.max);
    const float size = Random::Range(m_StartSize.min, m_StartSize.max);
    const float angle = (m_Direction + Random::Range(-0.5f * m_Spread, 0.5f * m_Spread)) * kDegrees;
    Vector2 offset;
    if (m_ShapeRadius > 0) {
        const float around = Random::Range(0.0f, 360.0f) * kDegrees;
        // The square root spreads births evenly over the disc instead of crowding the centre.
        const float distance = m_ShapeRadius * std::sqrt(Mathf::Clamp01(Random::Value()));
        offset = {std::cos(around) * distance, std::sin(around) * distance};
    }
    preAge = std::max(preAge, 0.0f);
    if (!(lifetime > preAge)) return;

    Vector2 direction{std::cos(angle), std::sin(angle)};
    Particle p;
    if (e.world) {
        p.position = e.localToWorld.Apply(Vector3(offset)).XY();
        if (e.dt > 0) p.position += e.lag * (preAge / e.dt);
        // The emitter's turn and flips steer the direction; its scale does not change the speed.
        const Vector2 turned = e.localToWorld.ApplyVector(direction);
        const float length = turned.Magnitude();
        if (length > 1e-6f && std::isfinite(length)) direction = turned / length;
    } else {
        p.position = offset;
    }
    p.velocity = direction * speed;
    if (preAge > 0) {
        p.position += p.velocity * preAge + e.gravity * (0.5f * preAge * preAge);
        p.velocity += e.gravity * preAge;
    }
    p.age = preAge;
    p.lifetime = lifetime;
    p.startSize = std::max(size, 0.0f);
    p.startColor = m_StartColor;
    if (!Finite(p.position) || !Finite(p.velocity)) return;
    m_pool[m_count++] = p;
}

// ---- Drawing

Color ParticleSystem::ColorAt(float t) const {
    if (m_ColorOverLifetime.empty()) return {1, 1, 1, 1};
    // Keys may come in any order: take the nearest on either side.
    const ParticleColorKey* below = nullptr;
    const ParticleColorKey* above = nullptr;
    for (const ParticleColorKey& key : m_ColorOverLifetime) {
        if (key.t <= t && (!below || key.t > below->t)) below = &key;
        if (key.t >= t && (!above || key.t < above->t)) above = &key;
    }
    if (!below) return above->color;
    if (!above || above->t <= below->t) return below->color;
    return Mix(below->color, above->color, (t - below->t) / (above->t - below->t));
}

void ParticleSystem::AppendParticle(const Particle& p, float pixelsPerUnit, std::vector<VectorVertex>& vertices,
                                    std::vector<int>& indices) const {
    const float t = p.lifetime > 0 ? Mathf::Clamp01(p.age / p.lifetime) : 1.0f;
    const float endSize = std::isfinite(m_SizeOverLifetime) ? std::max(m_SizeOverLifetime, 0.0f) : 1.0f;
    const float half = 0.5f * p.startSize * Mathf::Lerp(1.0f, endSize, t);
    if (!(half > 0)) return;
    const RGBA8 color = ToRGBA8(Multiply(p.startColor, ColorAt(t)));
    if (color.a == 0) return;

    const int first = static_cast<int>(vertices.size());
    const float x = p.position.x;
    const float y = p.position.y;
    if (m_Shape == ParticleShape::Square) {
        vertices.push_back({x - half, y - half, color});
        vertices.push_back({x + half, y - half, color});
        vertices.push_back({x + half, y + half, color});
        vertices.push_back({x - half, y + half, color});
        for (int i : {0, 1, 2, 0, 2, 3}) indices.push_back(first + i);
        return;
    }
    const int sides = SidesFor(half * pixelsPerUnit);
    const auto& ring = Polygons().points[static_cast<std::size_t>(sides)];
    for (int i = 0; i < sides; ++i) {
        const Vector2 u = ring[static_cast<std::size_t>(i)];
        vertices.push_back({x + u.x * half, y + u.y * half, color});
    }
    for (int i = 1; i + 1 < sides; ++i) {
        indices.push_back(first);
        indices.push_back(first + i);
        indices.push_back(first + i + 1);
    }
}

void ParticleSystem::Draw(RenderContext& context) {
    if (m_count == 0) return;
    const bool world = m_SimulationSpace == ParticleSpace::World;
    const Affine2D localToWorld = world ? Affine2D{} : transform().LocalToWorld();

    float pixelsPerUnit = 0;  // unknown: circles get a middling side count
    const float unitsPerPixel = context.WorldUnitsPerPixel();
    if (unitsPerPixel > 0 && std::isfinite(unitsPerPixel)) {
        pixelsPerUnit = 1.0f / unitsPerPixel;
        if (!world) {
            const Vector3 scale = transform().LossyScale();
            pixelsPerUnit *= std::max(std::abs(scale.x), std::abs(scale.y));
        }
    }

    // One list for every system, which the context copies from at once: it grows to the largest
    // system drawn and no further, instead of each new system growing its own on its first frame.
    static thread_local std::vector<VectorVertex> vertices;
    static thread_local std::vector<int> indices;
    vertices.clear();
    indices.clear();
    for (std::size_t i = 0; i < m_count; ++i) AppendParticle(m_pool[i], pixelsPerUnit, vertices, indices);
    if (indices.empty()) return;
    context.DrawTriangles(vertices, indices, localToWorld, m_Color);
}

// ---- Description

void ParticleSystem::Describe(Fields& f) {
    Renderable::Describe(f);
    f.Field("m_Color", m_Color);
    f.Field("m_Duration", m_Duration);
    f.Field("m_Looping", m_Looping);
    f.Field("m_PlayOnAwake", m_PlayOnAwake);
    f.Field("m_StartLifetime", m_StartLifetime);
    f.Field("m_StartSpeed", m_StartSpeed);
    f.Field("m_StartSize", m_StartSize);
    f.Field("m_StartColor", m_StartColor);
    f.Field("m_GravityModifier", m_GravityModifier);
    f.Field("m_SimulationSpace", m_SimulationSpace);
    f.Field("m_MaxParticles", m_MaxParticles);
    f.Field("m_UseUnscaledTime", m_UseUnscaledTime);
    f.Field("m_RateOverTime", m_RateOverTime);
    f.Field("m_Bursts", m_Bursts);
    f.Field("m_Direction", m_Direction);
    f.Field("m_Spread", m_Spread);
    f.Field("m_ShapeRadius", m_ShapeRadius);
    f.Field("m_SizeOverLifetime", m_SizeOverLifetime);
    f.Field("m_ColorOverLifetime", m_ColorOverLifetime);
    f.Field("m_Shape", m_Shape);
    f.Field("m_DestroyWhenDone", m_DestroyWhenDone);

    f.Operation("Play", &ParticleSystem::Play);
    f.Operation("Stop", &ParticleSystem::Stop);
    f.Operation("Clear", &ParticleSystem::Clear);
    f.Operation("Emit", &ParticleSystem::Emit);
    f.Operation("IsPlaying", &ParticleSystem::IsPlaying);
    f.Operation("IsAlive", &ParticleSystem::IsAlive);
    f.Operation("ParticleCount", &ParticleSystem::ParticleCount);
}

void RegisterParticleTypes() { TypeRegistry::Global().Register<ParticleSystem>("ParticleSystem"); }

// ---- Scene data

void FieldTraits<ParticleRange>::Read(ParticleRange& field, const Json& v, ReferenceResolver&) {
    const JsonReader in(v);
    if (v.is_number()) {
        const float value = in.Float();
        field = {value, value};
        return;
    }
    if (!v.is_array() || v.size() != 2) in.Fail("expected a number or [min, max]");
    const ParticleRange range{in.Item(0).Float(), in.Item(1).Float()};
    if (range.min > range.max) in.Fail("min is greater than max");
    field = range;
}

void FieldTraits<ParticleBurst>::Read(ParticleBurst& field, const Json& v, ReferenceResolver&) {
    const JsonReader in(v);
    in.Object("a burst {\"time\": seconds, \"count\": n}").OnlyKeys({"time", "count"}, "a burst");
    ParticleBurst burst;
    if (auto time = in.Find("time")) burst.time = time->Float(0);
    burst.count = in.Required("count", "the burst's count of particles").Integer(0, ParticleSystem::kParticleLimit);
    field = burst;
}

void FieldTraits<ParticleColorKey>::Read(ParticleColorKey& field, const Json& v, ReferenceResolver&) {
    const JsonReader in(v);
    in.Object("a colour key {\"t\": 0..1, \"color\": colour}").OnlyKeys({"t", "color"}, "a colour key");
    ParticleColorKey key;
    key.t = in.Required("t", "a time from 0 to 1").Float(0, 1);
    const JsonReader color = in.Required("color", "a colour");
    try {
        key.color = ReadColor(color.Value());
    } catch (const FieldError& e) {
        throw FieldError(e.what(), color.At() / e.subpath);
    }
    field = key;
}

void FieldTraits<ParticleSpace>::Read(ParticleSpace& field, const Json& v, ReferenceResolver&) {
    if (v == "world") field = ParticleSpace::World;
    else if (v == "local") field = ParticleSpace::Local;
    else throw FieldError("expected \"world\" or \"local\"");
}

void FieldTraits<ParticleShape>::Read(ParticleShape& field, const Json& v, ReferenceResolver&) {
    if (v == "circle") field = ParticleShape::Circle;
    else if (v == "square") field = ParticleShape::Square;
    else throw FieldError("expected \"circle\" or \"square\"");
}

}  // namespace platform
