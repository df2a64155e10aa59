#include "game/auto_player.hpp"

#include <algorithm>
#include <cmath>

#include "characters/character.hpp"
#include "characters/ground_check.hpp"
#include "game/game_manager.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/layers.hpp"
#include "platform/core/time.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/physics/rigidbody_2d.hpp"
#include "platform/reflect/fields.hpp"
#include "platform/render/camera.hpp"
#include "world/enemies/enemy.hpp"

namespace Tolvane {
namespace {

constexpr const char* kJump = "Jump";
/// Ground lower than this is the pit a runner dies in.
constexpr float kDeathLine = 0.2f;
/// A rise the runner cannot walk up.
constexpr float kStepHeight = 0.4f;
/// What the runner may meet above its feet: its own height and a jump's.
constexpr float kHeadroom = 4.5f;
/// At a step, the press comes this share of a jump's length before the face: the runner rises first.
constexpr float kStepLead = 0.35f;

}  // namespace

void AutoPlayer::Describe(platform::Fields& f) {
    Component::Describe(f);
    f.Field("m_ReactionTime", m_ReactionTime);
    f.Field("m_Depth", m_Depth);
}

void AutoPlayer::Look(float front, float feet, float end, float top, float bottom, float gap) {
    m_spans.clear();
    m_ground.clear();
    // One query over the view ahead, from its bottom to what the runner may meet above its feet.
    const float high = std::min(top, feet + kHeadroom);
    if (high <= bottom) return;
    platform::Physics2D::OverlapBox({(front + end) / 2, (bottom + high) / 2}, {end - front, high - bottom}, 0, m_seen);
    for (const auto& ref : m_seen) {
        const platform::Collider2D* collider = ref.Get();
        if (!collider) continue;
        const platform::GameObject& object = collider->gameObject();
        const platform::Bounds2D box = collider->Bounds();
        if (object.CompareTag(Utilities::GroundCheck::GROUND_TAG) && !collider->IsTrigger()) {
            if (box.max.y >= kDeathLine && box.max.y >= feet - m_Depth - kHeadroom) m_ground.push_back({box.min.x, box.max.x, box.max.y > feet + kStepHeight});
        } else if (object.GetComponentInParent<Enemies::Enemy>()) {
            m_spans.push_back({box.min.x, box.max.x, false});
        }
    }
    // The ground's gaps ahead are holes; a rise the runner cannot walk up is a step at its face.
    std::sort(m_ground.begin(), m_ground.end(), [](const Span& a, const Span& b) { return a.left < b.left; });
    float covered = front;
    for (const Span& g : m_ground) {
        if (g.right <= covered) continue;
        if (g.left > covered) m_spans.push_back({covered, g.left, false});
        if (g.step && g.left > front) {
            m_spans.push_back({g.left, g.left, true});
            covered = end;  // beyond a step, the ground is measured again once the runner is up
            break;
        }
        covered = std::max(covered, g.right);
    }
    if (covered < end) m_spans.push_back({covered, end, false});
    std::sort(m_spans.begin(), m_spans.end(), [](const Span& a, const Span& b) { return a.left < b.left; });
    // Two obstacles with no room to land between them are one.
    std::size_t kept = 0;
    for (const Span& s : m_spans) {
        if (kept > 0 && !m_spans[kept - 1].step && s.left - m_spans[kept - 1].right < gap) {
            m_spans[kept - 1].right = std::max(m_spans[kept - 1].right, s.right);
            m_spans[kept - 1].step = m_spans[kept - 1].step || s.step;
        } else {
            m_spans[kept++] = s;
        }
    }
    m_spans.resize(kept);
}

void AutoPlayer::Update() {
    // A press lasts one frame: the runner reads "went down this frame".
    if (m_Pressed) {
        platform::Input::ReleaseVirtualButton(kJump);
        m_Pressed = false;
        return;
    }
    const double now = platform::Time::RealtimeExact();
    GameManager* game = GameManager::Singleton();
    Characters::Character* runner = game ? game->MainCharacter() : nullptr;
    const bool grounded = runner && runner->GroundCheck() && runner->GroundCheck()->IsGrounded();
    if (m_pressAt >= 0) {
        // Decided while in the air, the press waits for the feet to touch: a player presses on landing.
        if (now + 1e-9 < m_pressAt || (!grounded && runner && !runner->IsDead())) return;
        platform::Input::PressVirtualButton(kJump);
        m_Pressed = true;
        m_pressAt = -1;
        return;
    }
    const platform::Camera* camera = platform::Camera::Main();
    if (!runner || !camera || runner->IsDead() || !runner->GroundCheck()) return;

    const platform::Bounds2D box = runner->Collider2D()->Bounds();
    const float speed = std::max(runner->RunSpeed(), std::fabs(runner->Rigidbody2D()->Velocity().x));
    const float gravity = std::fabs(platform::Physics2D::Gravity().y) * runner->Rigidbody2D()->GravityScale();
    const float airTime = gravity > 0 ? 2 * runner->JumpStrength() / gravity : 0;
    const float reach = speed * airTime;
    const platform::Vector3 eye = camera->transform().Position();
    const float halfWidth = camera->OrthographicSize() * camera->Aspect();
    const float viewRight = eye.x + halfWidth;
    const float end = std::min(viewRight, box.max.x + 2 * reach);
    if (end <= box.max.x) return;
    const float runnerWidth = box.max.x - box.min.x;
    Look(box.max.x, box.min.y, end, eye.y + camera->OrthographicSize(), eye.y - camera->OrthographicSize(), runnerWidth + 0.3f);

    for (const Span& s : m_spans) {
        // In the air, what is under the runner is being jumped over: the plan is for what comes next.
        if (s.right < box.min.x || (!grounded && s.left < box.max.x)) continue;
        // Where the runner's middle should leave the ground: a jump centred on the obstacle when it
        // fits under one, else as late as the edge allows; before a step, early enough to rise onto it.
        const float middle = (box.min.x + box.max.x) / 2;
        float takeOff;
        if (s.step)
            takeOff = s.left - runnerWidth / 2 - reach * kStepLead;
        else if (s.right - s.left + runnerWidth < reach)
            takeOff = (s.left + s.right) / 2 - reach / 2;
        else
            takeOff = s.left - runnerWidth / 2 - 0.05f;
        // Decided now, pressed after the reaction time: by then the runner has run on.
        const float then = middle + speed * m_ReactionTime;
        if (then + speed * platform::Time::UnscaledDeltaTime() / 2 >= takeOff) m_pressAt = now + m_ReactionTime;
        break;
    }
}

}  // namespace Tolvane
