// The particle emitter: run and jump dust, splashes, blood, sparkles. It simulates a fixed pool of
// particles and draws them all as one batch of coloured polygons.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "platform/core/block_pool.hpp"
#include "platform/core/math.hpp"
#include "platform/reflect/fields.hpp"
#include "platform/render/renderable.hpp"
#include "platform/render/tintable.hpp"
#include "platform/render/vector_art.hpp"

namespace platform {

/// A value drawn at random between two ends for each new particle. Scene data writes a constant as a
/// plain number (`2`) or the two ends as `[min, max]`.
struct ParticleRange {
    float min = 0;
    float max = 0;
    friend bool operator==(const ParticleRange&, const ParticleRange&) = default;
};

/// `count` particles at once when the system's time within a cycle passes `time` (seconds).
/// Scene data: {"time": 0, "count": 12}. A burst at or after the duration never fires.
struct ParticleBurst {
    float time = 0;
    int count = 0;
    friend bool operator==(const ParticleBurst&, const ParticleBurst&) = default;
};

/// The colour a particle is multiplied by at `t` of its life (0 at birth, 1 at death); colours between
/// keys are interpolated. Scene data: {"t": 0.5, "color": "#ffffff80"}; the keys may come in any order.
struct ParticleColorKey {
    float t = 0;
    Color color;
    friend bool operator==(const ParticleColorKey&, const ParticleColorKey&) = default;
};

/// "world": particles stay where they were born when the emitter moves (dust left behind).
/// "local": they ride along with the emitter and everything it does (scale included).
enum class ParticleSpace { World, Local };

/// How one particle looks: a small polygon approximating a circle, or an axis-aligned square.
enum class ParticleShape { Circle, Square };

/// One live particle, in the simulation space (world coordinates, or the emitter's local ones).
struct Particle {
    Vector2 position;
    Vector2 velocity;
    float age = 0;
    float lifetime = 0;
    float startSize = 0;
    Color startColor;
};

/// Each new particle draws from the shared `Random`, in this order: lifetime, speed, size, the angle
/// within the spread, then (with a shape radius above 0) the angle and the distance on the disc. A
/// particle the pool has no room for draws nothing.
class ParticleSystem : public Renderable, public Tintable {
public:
    /// The pool never grows beyond this, whatever m_MaxParticles says.
    static constexpr int kParticleLimit = 100000;

    /// Starts emitting from the beginning of a cycle; does nothing while already playing.
    void Play();
    /// Stops emitting; particles alive now live out their lives.
    void Stop();
    /// Removes every particle at once; emission goes on if playing.
    void Clear();
    /// `count` particles now, at the emitter, whether playing or not (as many as the pool holds).
    void Emit(int count);

    /// Emitting: played, not stopped, and (when not looping) not past the duration.
    bool IsPlaying() const { return m_playing; }
    /// Still something to see or to come: playing, or particles left.
    bool IsAlive() const { return m_playing || m_count > 0; }
    int ParticleCount() const { return static_cast<int>(m_count); }
    /// Length of one emission cycle, in seconds: how long a one-shot copy needs to live.
    float Duration() const { return m_Duration; }
    /// Seconds into the current cycle.
    float CycleTime() const { return m_cycleTime; }
    /// The live particles, oldest first (drawn first, so the newest lie on top).
    std::span<const Particle> Particles() const { return {m_pool.data(), m_count}; }

    /// Advances the system by `seconds`, as a frame does: ageing, motion, removal, emission.
    /// Update calls it with the frame's scaled (or unscaled) time; nothing moves for 0.
    void Simulate(float seconds);

    Color GetColor() const override { return m_Color; }
    void SetColor(Color color) override { m_Color = color; }

    void Draw(RenderContext& context) override;
    void Describe(Fields& fields) override;
    void HoldRoomForCopies(int count) const override;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // ---- Authored settings. The defaults are a gentle, looping fountain of soft white puffs rising
    // from a small disc and fading out, sized for a view about ten units tall. Changes made while the
    // system runs apply to particles born afterwards (colour and size over lifetime apply at once).

    /// Tint of the whole system, multiplying every particle (fades, flashes); what Tintable changes.
    Color m_Color{1, 1, 1, 1};

    /// Length of one cycle in seconds; a non-looping system stops emitting at its end.
    float m_Duration = 5;
    bool m_Looping = true;
    /// Starts by itself whenever it is switched on: when it wakes, and again when a pooled object is
    /// reactivated. Templates never wake, so they never play.
    bool m_PlayOnAwake = true;
    /// Seconds each particle lives.
    ParticleRange m_StartLifetime{1.0f, 1.5f};
    /// World units per second along the emission direction.
    ParticleRange m_StartSpeed{1.0f, 2.0f};
    /// Width of a particle in world units (in the emitter's units for local simulation).
    ParticleRange m_StartSize{0.1f, 0.2f};
    Color m_StartColor{1, 1, 1, 1};
    /// Multiplies 9.81 world units/s² pulling towards world −y; negative values lift.
    float m_GravityModifier = 0;
    ParticleSpace m_SimulationSpace = ParticleSpace::World;
    /// Size of the pool: emission beyond it is dropped.
    int m_MaxParticles = 1000;
    /// False: time stands still while the game's time scale is 0. True: keeps going (pause menus).
    bool m_UseUnscaledTime = false;

    /// Particles per second while playing; fractions carry over between frames.
    float m_RateOverTime = 10;
    // Copied with every sparkle and dust cloud: these lists live in the recycled blocks.
    using BurstList = std::vector<ParticleBurst, detail::PoolAllocator<ParticleBurst>>;
    using ColorKeyList = std::vector<ParticleColorKey, detail::PoolAllocator<ParticleColorKey>>;
    BurstList m_Bursts;

    /// Emission direction in degrees in the emitter's frame: 0 is +x, 90 is up. The emitter's rotation
    /// and flips (negative scale) turn it.
    float m_Direction = 90;
    /// Full width of the emission cone in degrees, centred on the direction (360: every way).
    float m_Spread = 30;
    /// Particles are born anywhere on a disc of this radius around the emitter; 0 for a point.
    float m_ShapeRadius = 0.1f;

    /// Size at death as a multiple of the start size, reached linearly from 1.
    float m_SizeOverLifetime = 1;
    /// Multiplies the start colour over each particle's life; empty for no change. The default fades
    /// out from opaque to transparent.
    ColorKeyList m_ColorOverLifetime{{0, {1, 1, 1, 1}}, {1, {1, 1, 1, 0}}};
    ParticleShape m_Shape = ParticleShape::Circle;
    /// Destroys the system's object once it is no longer alive (one-shot copies of splash templates).
    bool m_DestroyWhenDone = false;

private:
    struct Emitter;

    Emitter Frame(float seconds) const;
    /// What a step of world particles needs when nothing is emitted: no pose of the emitter.
    Emitter Drift(float seconds) const;
    Vector2 WorldGravity() const;
    void FollowLife();
    void EnsurePool();
    /// The particles the pool holds: m_MaxParticles within 0..kParticleLimit.
    std::size_t PoolLength() const;
    void Advance(const Emitter& emitter);
    /// The cycle's length and the rate, made safe: what emission works with.
    float CycleLength() const;
    float Rate() const;
    /// Whether `burst` fires in [from, to) of a cycle.
    static bool BurstDue(const ParticleBurst& burst, float from, float to);
    /// Whether anything may still be born while it plays: false for a one-shot past its last burst.
    bool EmitsAgain() const;
    /// Moves a playing system that emits nothing more on to the end of its cycle.
    void RunOutCycle(float seconds);
    void EmitOverTime(const Emitter& emitter);
    void Spawn(const Emitter& emitter, float preAge);
    Color ColorAt(float t) const;
    void AppendParticle(const Particle& p, float pixelsPerUnit, std::vector<VectorVertex>& vertices,
                        std::vector<int>& indices) const;

    // Sized to the capacity when the system is switched on, so that a first burst takes no memory;
    // recycled by size as pick-ups and their sparkles come and go.
    std::vector<Particle, detail::PoolAllocator<Particle>> m_pool;  // the first m_count are live
    std::size_t m_count = 0;
    bool m_playing = false;
    bool m_doneHandled = false;  // m_DestroyWhenDone has acted
    float m_cycleTime = 0;
    float m_rateCarry = 0;  // the fraction of a particle owed by the rate
    bool m_hasLastOrigin = false;
    Vector2 m_lastOrigin;       // the emitter's world position at the end of the last step
    bool m_warnedLimit = false;

};

/// Registers "ParticleSystem" with the type registry.
void RegisterParticleTypes();

// ---- How the particle settings are read from scene data, copied and written back.

template <>
struct FieldTraits<ParticleRange> {
    static std::string Kind() { return "a number or [min, max]"; }
    static void Read(ParticleRange& field, const Json& v, ReferenceResolver& refs);
    static void Copy(ParticleRange& d, const ParticleRange& s, const CloneMap&) { d = s; }
    static Json Write(const ParticleRange& f) { return Json::array({f.min, f.max}); }
    static bool IsSet(const ParticleRange&) { return true; }
};

template <>
struct FieldTraits<ParticleBurst> {
    static std::string Kind() { return "a burst {\"time\": seconds, \"count\": n}"; }
    static void Read(ParticleBurst& field, const Json& v, ReferenceResolver& refs);
    static void Copy(ParticleBurst& d, const ParticleBurst& s, const CloneMap&) { d = s; }
    static Json Write(const ParticleBurst& f) { return Json{{"time", f.time}, {"count", f.count}}; }
    static bool IsSet(const ParticleBurst&) { return true; }
};

template <>
struct FieldTraits<ParticleColorKey> {
    static std::string Kind() { return "a colour key {\"t\": 0..1, \"color\": colour}"; }
    static void Read(ParticleColorKey& field, const Json& v, ReferenceResolver& refs);
    static void Copy(ParticleColorKey& d, const ParticleColorKey& s, const CloneMap&) { d = s; }
    static Json Write(const ParticleColorKey& f) {
        return Json{{"t", f.t}, {"color", FieldTraits<Color>::Write(f.color)}};
    }
    static bool IsSet(const ParticleColorKey&) { return true; }
};

template <>
struct FieldTraits<ParticleSpace> {
    static std::string Kind() { return "\"world\" or \"local\""; }
    static void Read(ParticleSpace& field, const Json& v, ReferenceResolver& refs);
    static void Copy(ParticleSpace& d, const ParticleSpace& s, const CloneMap&) { d = s; }
    static Json Write(const ParticleSpace& f) { return f == ParticleSpace::World ? "world" : "local"; }
    static bool IsSet(const ParticleSpace&) { return true; }
};

template <>
struct FieldTraits<ParticleShape> {
    static std::string Kind() { return "\"circle\" or \"square\""; }
    static void Read(ParticleShape& field, const Json& v, ReferenceResolver& refs);
    static void Copy(ParticleShape& d, const ParticleShape& s, const CloneMap&) { d = s; }
    static Json Write(const ParticleShape& f) { return f == ParticleShape::Circle ? "circle" : "square"; }
    static bool IsSet(const ParticleShape&) { return true; }
};

}  // namespace platform
