#include "terrain/parallax.hpp"

#include <algorithm>
#include <vector>

#include "platform/core/transform.hpp"
#include "platform/reflect/fields.hpp"
#include "platform/render/camera.hpp"

namespace Tolvane::TerrainGeneration {
namespace {

/// The started, enabled ones, in the order they started.
std::vector<Parallax*>& Listed() {
    static std::vector<Parallax*> listed;
    return listed;
}

/// Copies woken and not yet started: the list keeps room for them all.
std::size_t g_waiting = 0;

}  // namespace

Parallax::~Parallax() {
    if (m_waiting) --g_waiting;
    Unlist();
}

// Woken with the copy, so the frame it starts in, which places nothing, finds its room in the list.
void Parallax::Awake() {
    m_waiting = true;
    ++g_waiting;
    auto& listed = Listed();
    if (listed.capacity() < listed.size() + g_waiting) listed.reserve(2 * (listed.size() + g_waiting));
}

void Parallax::Describe(platform::Fields& f) {
    Component::Describe(f);
    f.Field("m_Factor", m_Factor, platform::Limits{-10, 10});
    f.Field("m_Lead", m_Lead, platform::Limits{-1e4, 1e4});
    f.Field("m_Art", m_Art, platform::Required);
}

// Placed in the middle of a frame, a copy is lined up before it is first drawn.
void Parallax::Start() {
    m_begun = true;
    if (m_waiting) --g_waiting;
    m_waiting = false;
    List();
    if (const platform::Camera* camera = platform::Camera::Main()) Follow(camera->transform().Position().x);
}

void Parallax::OnEnable() {
    if (m_begun) List();
}

void Parallax::OnDisable() { Unlist(); }

// After every Update, so the camera has made this frame's step. No LateUpdate in between moves the
// camera or a background copy, so the first to come lines them all up for the frame.
void Parallax::LateUpdate() {
    const auto& listed = Listed();
    if (listed.empty() || listed.front() != this) return;
    const platform::Camera* camera = platform::Camera::Main();
    if (!camera) return;
    const float cameraX = camera->transform().Position().x;
    for (Parallax* parallax : listed) parallax->Follow(cameraX);
}

void Parallax::Follow(float cameraX) {
    platform::Transform* art = m_Art.Get();
    if (!art) return;
    const platform::Vector3 local = art->LocalPosition();
    const float x = Offset(m_Factor, m_Lead, cameraX, gameObject().transform().Position().x);
    // An unchanged position is not written, so a still camera leaves the art's transform alone.
    if (local.x != x) art->SetLocalPosition({x, local.y, local.z});
}

void Parallax::List() {
    if (m_listed) return;
    Listed().push_back(this);
    m_listed = true;
}

void Parallax::Unlist() {
    if (!m_listed) return;
    std::erase(Listed(), this);
    m_listed = false;
}

}  // namespace Tolvane::TerrainGeneration
