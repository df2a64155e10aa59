#include "game/auto_player.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <utility>

#include "characters/character.hpp"
#include "characters/ground_check.hpp"
#include "game/game_manager.hpp"
#include "platform/core/assert.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/time.hpp"
#include "platform/input/bindings.hpp"
#include "platform/input/input.hpp"
#include "platform/input/input_service.hpp"
#include "platform/physics/rigidbody_2d.hpp"
#include "platform/reflect/fields.hpp"
#include "platform/render/camera.hpp"
#include "terrain/terrain_generator.hpp"
#include "world/enemies/enemy.hpp"

namespace Tolvane {
namespace {

constexpr const char* kJump = "Jump";
/// The key that takes the focused button of the page in front: Play, then Run again.
constexpr const char* kConfirm = "Return";
/// A window that opens with no button focused (the rate-us prompt) takes Return only once a
/// direction key has put the focus on its first button: every third key while waiting is that.
constexpr const char* kFocusFirst = "Down";
/// How often a player presses a key while waiting for a page, in seconds.
constexpr double kPagePace = 0.5;
/// Feet lower than this have fallen into the pit a runner dies in.
constexpr float kDeathLine = 0.2f;
/// A rise the runner walks up without a jump.
constexpr float kStepHeight = 0.4f;
/// In the air, ground this little above the feet is still landed on (the rounded corners of a top).
constexpr float kAirRise = 0.06f;
/// The runner's rounded feet stand on ground under this share of its width: it tips off an edge early.
constexpr float kFootShare = 0.5f;
/// In the air the runner is imagined this much wider against ground: an edge is met early, not late.
constexpr float kAirWidth = 0.12f;
/// Rising this fast, the runner has left the ground, whatever its feet last touched.
constexpr float kRising = 1.0f;
/// What the runner may meet above its feet: its own height and a jump's.
constexpr float kHeadroom = 5.0f;
/// The imagined runner's time step, a frame.
constexpr float kStep = 1.0f / 60;
/// Later jumps are tried this many frames apart.
constexpr int kPlanFrames = 2;
/// A jump is put off while at least this many later ones would still do as well: then it comes a
/// little before the last moment, with room for a mace that moves otherwise than it seems to.
constexpr int kSlack = 3;
/// How far ahead motion is carried on: a second, as a player's eye follows a moving thing.
constexpr float kForesight = 1.0f;
/// A circle's box is larger than the circle at its corners; boxes are shrunk by this much.
constexpr float kCorner = 0.08f;
/// After the press was due, it waits this long for the feet to touch before it is made anyway.
constexpr double kLandingGrace = 0.05;

}  // namespace

void AutoPlayer::Describe(platform::Fields& f) {
    Component::Describe(f);
    f.Field("m_ReactionTime", m_ReactionTime);
}

void AutoPlayer::Awake() {
    KeepRoom();
    TerrainGeneration::TerrainGenerator::OnBlockCreated.Subscribe({this, &AutoPlayer::OnPiecePlaced});
}

void AutoPlayer::OnDestroy() {
    TerrainGeneration::TerrainGenerator::OnBlockCreated.Unsubscribe({this, &AutoPlayer::OnPiecePlaced});
}

void AutoPlayer::KeepRoom() {
    const platform::Physics2DService* physics = platform::Physics2DService::Current();
    const std::size_t colliders = physics ? physics->ColliderCount() : 0;
    if (colliders <= m_room && m_room > 0) return;
    m_room = colliders + colliders / 2 + 64;
    m_view.Reserve(m_room);
    m_standing.reserve(m_room);
    m_standingSeen.reserve(m_room);
    m_movingSeen.reserve(m_room);
    m_ground.reserve(m_room + 1);  // and the ground imagined beyond the view
    for (std::vector<Seen>* seen : {&m_enemies, &m_before}) seen->reserve(m_room);
    for (Kinds* kinds : {&m_standingKinds, &m_movingKinds}) kinds->Reserve(m_room);
}

void AutoPlayer::PressOnPages(double now) {
    if (now < m_nextPageKey) return;
    m_nextPageKey = now + kPagePace;
    static const std::int32_t confirm = platform::KeyCodeFromName(kConfirm).value_or(0);
    static const std::int32_t focusFirst = platform::KeyCodeFromName(kFocusFirst).value_or(0);
    if (platform::InputService* input = platform::InputService::Current())
        input->TapKey(++m_pageKeys % 3 == 0 ? focusFirst : confirm);
}

void AutoPlayer::Kinds::Reserve(std::size_t colliders) {
    m_known.reserve(colliders);
    m_next.reserve(colliders);
}

void AutoPlayer::Kinds::Begin() {
    m_next.clear();
    m_hint = 0;
}

bool AutoPlayer::Kinds::IsEnemy(const platform::Collider2D& collider) {
    const platform::Object::Life* life = collider.LifeToken().get();
    const auto same = [&](const Known& k) { return k.collider == &collider && k.life.get() == life; };
    // Each pass meets them in much the same order: the next one is most likely it.
    std::size_t at = m_hint;
    if (at >= m_known.size() || !same(m_known[at]))
        at = static_cast<std::size_t>(std::find_if(m_known.begin(), m_known.end(), same) - m_known.begin());
    if (at < m_known.size()) {
        m_next.push_back(std::move(m_known[at]));
        m_hint = at + 1;
    } else {
        m_next.push_back({&collider, collider.LifeToken(),
                          collider.gameObject().GetComponentInParent<Enemies::Enemy>() != nullptr});
    }
    return m_next.back().enemy;
}

void AutoPlayer::Kinds::End() {
    std::swap(m_known, m_next);
    m_next.clear();
}

namespace {

bool IsGround(const platform::Collider2D& collider) {
    return collider.gameObject().CompareTag(Utilities::GroundCheck::GROUND_TAG) && !collider.IsTrigger();
}

}  // namespace

void AutoPlayer::Learn() {
    m_walksLearned = m_view.Walks();
    const std::span<platform::Collider2D* const> found = m_view.Found();
    m_standing.clear();
    m_standingKinds.Begin();
    for (const platform::Collider2D* collider : found) {
        Standing& s = m_standing.emplace_back();
        s.ground = IsGround(*collider);
        s.enemy = !s.ground && m_standingKinds.IsEnemy(*collider);
    }
    m_standingKinds.End();
}

void AutoPlayer::SeeEnemy(const platform::Collider2D& collider, const platform::Bounds2D& box, double elapsed) {
    Seen seen{&collider, box, {}};
    // Motion is what the eye sees between two looks, whatever moves the thing.
    const auto before = std::find_if(m_before.begin(), m_before.end(), [&](const Seen& s) { return s.collider == &collider; });
    if (before != m_before.end() && elapsed > 0)
        seen.velocity = (seen.box.Center() - before->box.Center()) * static_cast<float>(1 / elapsed);
    m_enemies.push_back(seen);
}

void AutoPlayer::Look(float back, float end, float bottom, float top, double now) {
    std::swap(m_before, m_enemies);
    m_enemies.clear();
    m_ground.clear();
    if (top <= bottom || end <= back) return;
    // Standing things are walked over once for a stretch of the run and met again from memory; moving
    // ones are looked for every time.
    m_view.Overlap({(back + end) / 2, (bottom + top) / 2}, {end - back, top - bottom}, m_standingSeen, m_movingSeen);
    if (m_view.Walks() != m_walksLearned) Learn();
    const double elapsed = now - m_lookedAt;
    const std::span<platform::Collider2D* const> found = m_view.Found();
    for (const std::uint32_t at : m_standingSeen) {
        Standing& s = m_standing[at];
        if (!s.ground && !s.enemy) continue;
        if (!s.boxRead) s.box = found[at]->Bounds(), s.boxRead = true;
        if (s.ground) m_ground.push_back({found[at], s.box, {}});
        else SeeEnemy(*found[at], s.box, elapsed);
    }
    m_movingKinds.Begin();
    for (const platform::Collider2D* collider : m_movingSeen) {
        if (IsGround(*collider)) m_ground.push_back({collider, collider->Bounds(), {}});
        else if (m_movingKinds.IsEnemy(*collider)) SeeEnemy(*collider, collider->Bounds(), elapsed);
    }
    m_movingKinds.End();
    m_lookedAt = now;
}

void AutoPlayer::Survey() {
    constexpr float kNowhere = std::numeric_limits<float>::infinity();
    if (!m_proofs) {  // nothing is above all the ground, and every frame looks at every danger
        m_groundTop = kNowhere;
        m_danger = {{-kNowhere, -kNowhere}, {kNowhere, kNowhere}};
        return;
    }
    m_groundTop = -kNowhere;
    for (const Seen& g : m_ground) m_groundTop = std::max(m_groundTop, g.box.max.y);
    // Every box a danger can take while it is carried on, with room for the floats' rounding.
    m_danger = {{kNowhere, kNowhere}, {-kNowhere, -kNowhere}};
    for (const Seen& e : m_enemies) {
        const platform::Vector2 shift = e.velocity * kForesight;
        platform::Bounds2D reach{{e.box.min.x + kCorner + std::min(0.0f, shift.x), e.box.min.y + kCorner + std::min(0.0f, shift.y)},
                                 {e.box.max.x - kCorner + std::max(0.0f, shift.x), e.box.max.y - kCorner + std::max(0.0f, shift.y)}};
        const float room = (std::fabs(reach.min.x) + std::fabs(reach.max.x) + std::fabs(reach.min.y) + std::fabs(reach.max.y) + 1) * 1e-6f;
        if (!std::isfinite(room)) {
            m_danger = {{-kNowhere, -kNowhere}, {kNowhere, kNowhere}};  // not to be bounded: every frame looks
            return;
        }
        m_danger.min = {std::min(m_danger.min.x, reach.min.x - room), std::min(m_danger.min.y, reach.min.y - room)};
        m_danger.max = {std::max(m_danger.max.x, reach.max.x + room), std::max(m_danger.max.y, reach.max.y + room)};
    }
}

bool AutoPlayer::Advance(const Runner& r, State& s) const {
    s.x += r.speed * kStep;
    const float left = s.x - r.halfWidth, right = s.x + r.halfWidth;
    // Running, the feet walk up a small rise; in the air, ground above them is a wall.
    const float rise = s.onGround ? kStepHeight : kAirRise;
    const float wide = s.onGround ? 0 : kAirWidth;
    const float foot = r.halfWidth * kFootShare;
    const float v = s.v - r.gravity * kStep, feet = s.feet + v * kStep;
    if (!s.onGround && s.feet > m_groundTop && feet > m_groundTop) {
        // Above every top in view before and after the frame: no ground is a wall or landed on.
        s.v = v, s.feet = feet;
    } else {
        float below = -std::numeric_limits<float>::infinity();
        // The ground is in order of its left ends: past the first that starts beyond the runner, none reach it.
        for (const Seen& g : m_ground) {
            if (g.box.min.x >= right + wide) break;
            if (g.box.max.x <= left - wide) continue;
            if (g.box.max.y > s.feet + rise) {
                if (g.box.min.y < s.feet + r.height) return false;  // a wall: the runner stops against it
            } else if (g.box.max.x > s.x - foot && g.box.min.x < s.x + foot) {
                below = std::max(below, g.box.max.y);
            }
        }
        if (s.onGround && below < s.feet - kStepHeight) s.onGround = false, s.v = 0;
        if (s.onGround) {
            s.feet = below;
        } else {
            s.v -= r.gravity * kStep;
            s.feet += s.v * kStep;
            if (s.v <= 0 && s.feet <= below) s.feet = below, s.onGround = true, s.v = 0;
        }
    }
    if (s.feet < kDeathLine) return false;
    const platform::Bounds2D body{{left, s.feet}, {right, s.feet + r.height}};
    if (!m_danger.Intersects(body)) {
        s.t += kStep;
        return true;
    }
    const float ahead = std::min(s.t, kForesight);
    for (const Seen& e : m_enemies) {
        const platform::Vector2 shift = e.velocity * ahead;
        const platform::Bounds2D box{{e.box.min.x + shift.x + kCorner, e.box.min.y + shift.y + kCorner},
                                     {e.box.max.x + shift.x - kCorner, e.box.max.y + shift.y - kCorner}};
        if (box.Intersects(body)) return false;
    }
    s.t += kStep;
    return true;
}

float AutoPlayer::LevelRunEnd(const Runner& r, float x, float level) const {
    constexpr float kNone = -std::numeric_limits<float>::infinity();
    if (!m_proofs || !(level >= kDeathLine)) return kNone;  // without proofs, every frame is imagined
    const float foot = r.halfWidth * kFootShare, behind = x - r.halfWidth;
    float end = std::numeric_limits<float>::infinity();
    float under = kNone;  // how far ground at the feet's own level still lies under them
    for (const Seen& g : m_ground) {
        if (g.box.max.x <= behind) continue;  // behind the runner for good
        if (g.box.max.y > level + kStepHeight) {
            if (g.box.min.y < level + r.height) end = std::min(end, g.box.min.x - r.halfWidth);  // a wall ahead
        } else if (g.box.max.y > level) {
            end = std::min(end, g.box.min.x - foot);  // a rise the feet would step onto
        } else if (g.box.max.y == level && g.box.min.x < x + foot) {
            under = std::max(under, g.box.max.x + foot);
        }
    }
    end = std::min(end, under);
    const bool dangerLevel = m_danger.min.y <= level + r.height && level <= m_danger.max.y;
    if (dangerLevel && !(m_danger.max.x < behind)) end = std::min(end, m_danger.min.x - r.halfWidth);
    // Every edge above is met in floats a few roundings off: frames stop well short of it.
    return end - (std::fabs(x) + r.halfWidth + 1) * 1e-6f - 1e-4f;
}

bool AutoPlayer::MovesOn(const Runner& r, State s) const {
    const State before = s;
    return Advance(r, s) && s.x == before.x + r.speed * kStep && s.feet == before.feet && s.v == before.v &&
           s.onGround == before.onGround && s.t == before.t + kStep;
}

float AutoPlayer::RunEnd(const Runner& r, float x, float feet, LevelRun& run) const {
    // Where it holds for one x on a level it holds for every x after on that level, up to its end: worked
    // out again only on another level, or past the end of a run it gave. Handed the state's parts, not the
    // state, which then need not live in memory between frames.
    const float next = x + r.speed * kStep;
    if (!(feet == run.level) || (run.gave && !(next < run.end))) {
        run.level = feet;
        run.end = LevelRunEnd(r, x, feet);
        run.gave = next < run.end;
    }
    return run.end;
}

bool AutoPlayer::SurelyLives(const Runner& r, const State& from, float horizon) const {
    if (!(r.height > kStepHeight) || !(horizon > from.t) || !(r.gravity > 0)) return false;
    // The imagined frames add up x and t in floats: far along the run each addition may be off by half
    // an ulp, so every comparison below keeps a margin for all of them at once.
    const float frames = (horizon - from.t) / kStep + 2;
    const float reach = r.speed * kStep * frames;
    const float far = std::fabs(from.x) + reach + r.halfWidth + 1;
    const float mx = frames * far * std::numeric_limits<float>::epsilon() + 1e-4f;
    const float my = 1e-4f * (1 + std::fabs(from.feet));
    const float xFrom = from.x, xTo = from.x + reach;
    const float wide = from.onGround ? 0 : kAirWidth;
    const float sweepLeft = xFrom - r.halfWidth - wide - mx, sweepRight = xTo + r.halfWidth + wide + mx;
    // The highest the feet get: rising at v, no more than v a frame for as many frames as gravity takes.
    const float rising = from.onGround ? 0 : std::max(0.0f, from.v);
    const float apex = from.feet + rising * (rising / r.gravity + kStep) + my;
    // The level the runner runs or lands on: the highest top within reach of all but what passes overhead.
    const auto overhead = [&](const Seen& g, float feet) { return g.box.min.y >= feet + r.height + my; };
    float level = -std::numeric_limits<float>::infinity();
    for (const Seen& g : m_ground) {
        if (g.box.min.x >= sweepRight) break;
        if (g.box.max.x <= sweepLeft || overhead(g, apex)) continue;
        level = std::max(level, g.box.max.y);
    }
    // The first frame takes that level as the ground under it, neither a wall nor a drop; in the air the
    // feet never go below it before they land on it, so it is never a wall either.
    if (from.onGround) {
        if (level > from.feet + kStepHeight - my || level < from.feet - kStepHeight + my) return false;
    } else if (level > from.feet + kAirRise - my || !(from.feet >= kDeathLine + my)) {
        return false;
    }
    if (!(level >= kDeathLine + kAirRise + my)) return false;
    const float foot = r.halfWidth * kFootShare;
    float covered = xFrom - mx;  // the way is sure up to here
    for (const Seen& g : m_ground) {
        if (g.box.min.x >= sweepRight) break;
        if (g.box.max.x <= sweepLeft) continue;
        if (overhead(g, apex) && !overhead(g, level)) return false;
        if (g.box.max.y != level || covered >= xTo + mx) continue;
        if (g.box.min.x - foot + mx > covered) return false;  // a stretch without it
        covered = std::max(covered, g.box.max.x + foot - mx);
    }
    if (covered < xTo + mx) return false;
    // No hazard, carried on as it moves for as long as the plan carries it, comes near the runner's way.
    const float ahead = std::min(horizon, kForesight);
    const float bodyLow = std::min(level, from.feet) - my, bodyHigh = std::max(level, apex) + r.height + my;
    const float bodyLeft = xFrom - r.halfWidth - mx, bodyRight = xTo + r.halfWidth + mx;
    for (const Seen& e : m_enemies) {
        const platform::Vector2 shift = e.velocity * ahead;
        const float left = e.box.min.x + kCorner + std::min(0.0f, shift.x), right = e.box.max.x - kCorner + std::max(0.0f, shift.x);
        const float low = e.box.min.y + kCorner + std::min(0.0f, shift.y), high = e.box.max.y - kCorner + std::max(0.0f, shift.y);
        if (left <= bodyRight && right >= bodyLeft && low <= bodyHigh && high >= bodyLow) return false;
    }
    return true;
}

bool AutoPlayer::Proved(const Runner& r, const State& from, float horizon) const {
    if (!m_proofs || !SurelyLives(r, from, horizon)) return false;
    // Where checks are on, every proof is held against the frames it saves.
    ARDO_ASSERT(LivesFrameByFrame(r, from, horizon));
    ++m_proved;
    return true;
}

bool AutoPlayer::LivesFrameByFrame(const Runner& r, State s, float horizon) const {
    while (s.t < horizon)
        if (!Advance(r, s)) return false;
    return true;
}

float AutoPlayer::Coast(const Runner& r, bool grounded, float vy, float horizon) {
    m_coast.clear();
    // Room for every frame up to the horizon at once: a proof often cuts the list short, and a later
    // coast that runs further must not grow it mid-run.
    m_coast.reserve(static_cast<std::size_t>(std::clamp(horizon, 0.0f, 60.0f) / kStep) + 2);
    State s{0, r.x, r.feet, grounded ? 0 : vy, grounded};
    m_coastLives = horizon;
    bool tryProof = true;  // at the start, and again on landing
    LevelRun run;
    while (s.t < horizon) {
        // Sure to live from here on: the rest need not be imagined, and none of it is asked for, as no
        // jump is tried when running on lives.
        // The proof is shown a copy: were the state itself handed out, it would live in memory, and
        // keeping every frame of it would read it back whole just after its parts were written.
        if (tryProof) {
            const State here = s;
            if (Proved(r, here, horizon)) break;
        } else if (s.onGround) {
            // Running on one level with nothing ahead for a while: those frames only move the runner on.
            const float end = RunEnd(r, s.x, s.feet, run);
            for (float next = s.x + r.speed * kStep; next < end && s.t < horizon; next = s.x + r.speed * kStep) {
                ARDO_ASSERT(MovesOn(r, s));
                m_coast.push_back(s);
                s.x = next;
                s.t += kStep;
            }
            if (!(s.t < horizon)) break;
        }
        m_coast.push_back(s);
        const bool wasOnGround = s.onGround;
        if (!Advance(r, s)) {
            m_coastLives = s.t;
            break;
        }
        tryProof = s.onGround && !wasOnGround;
    }
    return m_coastLives;
}

float AutoPlayer::Survives(const Runner& r, float jumpAt, float horizon) const {
    // Until the press the runner goes as it coasts; a press it never reaches alive changes nothing.
    // The frames kept are in order of time: the first at or after the press is found by halving.
    const auto press = std::partition_point(m_coast.begin(), m_coast.end(), [jumpAt](const State& c) { return c.t < jumpAt; });
    if (press == m_coast.end()) return m_coastLives;
    State s = *press;
    if (!s.onGround) return s.t;  // a press in the air does nothing: not a plan at all
    s.v = r.jump, s.onGround = false;
    bool landed = false;  // tried again once, on landing
    LevelRun run;
    do {
        if (!Advance(r, s)) return s.t;
        if (s.onGround && !std::exchange(landed, true)) {
            const State here = s;  // a copy, as in Coast
            if (Proved(r, here, horizon)) return horizon;
        }
        if (s.onGround) {  // as in Coast
            const float end = RunEnd(r, s.x, s.feet, run);
            for (float next = s.x + r.speed * kStep; next < end && s.t < horizon; next = s.x + r.speed * kStep) {
                ARDO_ASSERT(MovesOn(r, s));
                s.x = next;
                s.t += kStep;
            }
        }
    } while (s.t < horizon);
    return horizon;
}

void AutoPlayer::Update() {
    // A press lasts one frame: the runner reads "went down this frame".
    if (m_Pressed) {
        platform::Input::ReleaseVirtualButton(kJump);
        m_Pressed = false;
    }
    const double now = platform::Time::RealtimeExact();
    GameManager* game = GameManager::Singleton();
    Characters::Character* runner = game ? game->MainCharacter() : nullptr;
    const bool playing = game && runner && game->gameStarted() && game->gameRunning() && !runner->IsDead();
    // A run begins from nothing; a second chance goes on from the score of the death.
    if (playing && !m_inRun && game->Score() <= 0) ++m_runs;
    if (playing) m_pageKeys = 0;
    m_inRun = playing;
    if (game && game->gameStarted()) m_best = std::max(m_best, game->Score());
    if (game && (!game->gameStarted() || (runner && runner->IsDead()))) {
        m_pressAt = -1;
        PressOnPages(now);
        return;
    }
    if (!playing || !runner->GroundCheck()) return;
    const bool grounded = runner->GroundCheck()->IsGrounded() && runner->Rigidbody2D()->Velocity().y < kRising;
    if (m_pressAt >= 0) {
        if (now + 1e-9 < m_pressAt || (!grounded && now < m_pressAt + kLandingGrace)) return;
        platform::Input::PressVirtualButton(kJump);
        m_Pressed = true;
        m_pressAt = -1;
        return;
    }
    const platform::Camera* camera = platform::Camera::Main();
    if (!camera) return;

    const platform::Bounds2D box = runner->Collider2D()->Bounds();
    const platform::Vector2 velocity = runner->Rigidbody2D()->Velocity();
    const float speed = std::max(runner->RunSpeed(), std::fabs(velocity.x));
    const float gravity = std::fabs(platform::Physics2D::Gravity().y) * runner->Rigidbody2D()->GravityScale();
    if (gravity <= 0) return;
    const float airTime = 2 * runner->JumpStrength() / gravity;
    const platform::Vector3 eye = camera->transform().Position();
    const float halfHeight = camera->OrthographicSize();
    const float viewRight = eye.x + halfHeight * camera->Aspect();
    const float horizon = m_ReactionTime + airTime + 0.4f;
    const float end = std::min(viewRight, box.max.x + speed * horizon + 1);
    Look(box.min.x - 0.5f, end, eye.y - halfHeight, std::min(eye.y + halfHeight, box.min.y + kHeadroom), now);
    // What lies beyond the view is unknown; the runner is imagined to go on at the height it is.
    if (end < box.max.x + speed * horizon) m_ground.push_back({nullptr, {{end, box.min.y - 1}, {end + 1000, box.min.y}}, {}});

    std::sort(m_ground.begin(), m_ground.end(), [](const Seen& a, const Seen& b) { return a.box.min.x < b.box.min.x; });
    Survey();

    const Runner r{(box.min.x + box.max.x) / 2, box.min.y, (box.max.x - box.min.x) / 2, box.max.y - box.min.y,
                   speed, runner->JumpStrength(), gravity};
    const float none = Coast(r, grounded, velocity.y, horizon);
    if (none >= horizon) return;
    const float jumpNow = Survives(r, m_ReactionTime, horizon);
    if (jumpNow <= 0) return;
    const auto later = [&](int k) { return m_ReactionTime + k * kPlanFrames * kStep; };
    const auto laterFits = [&](int k) { return later(k) < horizon - airTime / 2; };
    // Each answer below holds of every later jump at once, so they are asked latest first: the latest
    // are those most likely to settle it (too late to live, or landing past what jumping now falls
    // into), and a press the runner never reaches alive is answered at once.
    bool press = false;
    if (jumpNow >= horizon) {
        // A jump that does is put off while the kSlack next later ones would all still do as well.
        bool allGood = true;
        for (int k = kSlack; allGood && k >= 1; --k) allGood = laterFits(k) && Survives(r, later(k), horizon) >= horizon;
        press = !allGood;
    } else {
        // No jump does: the one that lives longest, when none later lives as long and it beats running on.
        press = jumpNow > none;
        int last = 0;
        while (laterFits(last + 1)) ++last;
        for (int k = last; press && k >= 1; --k) press = Survives(r, later(k), horizon) < jumpNow;
    }
    if (press) m_pressAt = now + m_ReactionTime;
}

}  // namespace Tolvane
