// Eyes and smart followers ask the few colliders on the characters' layer before they query, and skip
// the query when it could not name a character they do not know. Set against watchers that make the
// plain query every frame, in the same frames and the same physics: characters running, teleported,
// switched off and on, changing layer and dying, a character given to a collider that had none and
// taken away again; what they keep must match to the bit.
#include "world/utilities/characters_near.hpp"

#include <string>
#include <vector>

#include "characters/character.hpp"
#include "platform/core/layers.hpp"
#include "platform/core/time.hpp"
#include "platform/physics/physics_2d.hpp"
#include "support/set_fields.hpp"
#include "support/test_character.hpp"
#include "world/collectables/pickup_scene.hpp"
#include "world/enemies/eye.hpp"
#include "world/paths/path_follower.hpp"

namespace {

using platform::Vector3;
using Tolvane::Characters::Character;

std::uint32_t CharactersMask() { return platform::Layers::GetMask({"Characters"}); }

Character* LastCharacterIn(const std::vector<platform::Collider2D*>& found, Character* kept) {
    for (const platform::Collider2D* c : found)
        if (auto* character = c->gameObject().GetComponent<Character>()) kept = character;
    return kept;
}

/// An eye that is told its pupil and reach, and with `plain` set makes the plain query every frame.
class PairedEye final : public Tolvane::Enemies::Eye {
public:
    void Wire(platform::Transform& pupil, float reach, bool plain) {
        m_Pupil = &pupil;
        m_MaximumDistance = reach;
        m_plain = plain;
    }
    void Update() override {
        if (!m_plain) return Eye::Update();
        const Vector3 centre = transform().Parent()->Position();
        platform::Physics2D::OverlapCircle(centre.XY(), m_MaximumDistance, m_found, CharactersMask());
        m_LatestCharacter = LastCharacterIn(m_found, m_LatestCharacter.Get());
        SetupPupil();
    }

private:
    bool m_plain = false;
    std::vector<platform::Collider2D*> m_found;
};

/// Made just before its follower, so it looks in the same frame at the same world: whether the plain
/// query of the follower's range box finds a character.
class RangeProbe final : public platform::Component {
public:
    void Update() override {
        const Vector3 centre = follower->transform().Position() + follower->RangeOffset();
        const Vector3 size = follower->RangeSize();
        platform::Physics2D::OverlapBox(centre.XY(), size.XY(), 0, m_found, CharactersMask());
        sawCharacter = LastCharacterIn(m_found, nullptr) != nullptr;
    }
    Tolvane::Utilities::PathFollower* follower = nullptr;
    bool sawCharacter = false;

private:
    std::vector<platform::Collider2D*> m_found;
};

class CharactersNearTest : public test::PickupScene {
protected:
    struct EyePair {
        PairedEye* shortcut;
        PairedEye* plain;
    };
    struct FollowerCheck {
        RangeProbe* probe;
        Tolvane::Utilities::PathFollower* follower;
    };

    PairedEye* MakeEye(platform::GameObject& body, float reach, bool plain) {
        platform::GameObject* eye = engine->GetScene().CreateObject("Eye");
        eye->transform().SetParent(&body.transform(), false);
        eye->transform().SetLocalPosition({0, 0.5f, 0});
        platform::GameObject* pupil = engine->GetScene().CreateObject("Pupil");
        pupil->transform().SetParent(&eye->transform(), false);
        auto* component = eye->AddComponent<PairedEye>();
        component->Wire(pupil->transform(), reach, plain);
        return component;
    }
    void PlaceWatchers() {
        platform::Scene& scene = engine->GetScene();
        scene.BeginBatch();
        for (int i = 0; i < 24; ++i) {
            const Vector3 at{-6 + 1.7f * static_cast<float>(i), 0.4f + 0.3f * static_cast<float>(i % 4), 0};
            const float reach = 1.5f + 0.75f * static_cast<float>(i % 5);
            platform::GameObject* a = scene.CreateObject("EyeBody");
            a->transform().SetPosition(at);
            platform::GameObject* b = scene.CreateObject("EyeBody");
            b->transform().SetPosition(at);
            eyes.push_back({MakeEye(*a, reach, false), MakeEye(*b, reach, true)});

            platform::GameObject* p = scene.CreateObject("Probe");
            auto* probe = p->AddComponent<RangeProbe>();
            platform::GameObject* f = scene.CreateObject("Follower");
            f->transform().SetPosition(at + Vector3{0.8f, 0, 0});
            auto* follower = f->AddComponent<Tolvane::Utilities::PathFollower>();
            test::SetFields(*follower, {{"m_Smart", true}, {"m_RangeSize", {reach, 1 + reach * 0.5f, 1}}});
            probe->follower = follower;
            followers.push_back({probe, follower});
        }
        scene.EndBatch();
        for (auto& f : followers) f.follower->SetStopped(true);
    }
    /// One frame, then every pair compared; each follower is held again for the next frame's look.
    void FrameAndCompare(int frame) {
        std::vector<bool> heldBefore;
        for (const auto& f : followers) heldBefore.push_back(f.follower->Stopped());
        Frames(1);
        for (std::size_t i = 0; i < eyes.size(); ++i) {
            const EyePair& e = eyes[i];
            ASSERT_EQ(e.shortcut->LatestCharacter(), e.plain->LatestCharacter()) << "eye " << i << " frame " << frame;
            ASSERT_EQ(e.shortcut->Pupil()->Position(), e.plain->Pupil()->Position()) << "eye " << i << " frame " << frame;
            seen += e.shortcut->LatestCharacter() != nullptr;
        }
        for (std::size_t i = 0; i < followers.size(); ++i) {
            const FollowerCheck& f = followers[i];
            // No path: the range rule is all its frame does.
            ASSERT_EQ(f.follower->Stopped(), heldBefore[i] && !f.probe->sawCharacter)
                << "follower " << i << " frame " << frame;
            going += !f.follower->Stopped();
            f.follower->SetStopped(true);
        }
    }

    std::vector<EyePair> eyes;
    std::vector<FollowerCheck> followers;
    long seen = 0, going = 0;
};

TEST_F(CharactersNearTest, WatchersThatSkipTheirQueryKeepWhatThePlainQueryGives) {
    PlaceWatchers();
    platform::Time::SetTimeScale(1);
    platform::GameObject& runner = ardo->gameObject();
    platform::GameObject& second = zib->gameObject();
    // A collider on the characters' layer above the course, carrying no character until it is given one.
    engine->GetScene().BeginBatch();
    platform::GameObject* stranger = engine->GetScene().CreateObject("Stranger");
    stranger->SetLayer(platform::Layers::NameToLayer("Characters"));
    stranger->transform().SetPosition({8, 3.5f, 0});
    stranger->AddComponent<platform::BoxCollider2D>();
    engine->GetScene().EndBatch();
    test::TestCharacter* given = nullptr;
    for (int frame = 0; frame < 420; ++frame) {
        // Both run right through the row of watchers, under the physics.
        if (!ardo->IsDead()) body->SetVelocity({7, body->Velocity().y});
        if (frame == 70) second.SetActive(false);
        if (frame == 110) {
            Teleport(&second, runner.transform().Position() + Vector3{1.5f, 0.5f, 0});
            second.SetActive(true);
        }
        if (frame == 150) Teleport(&runner, {-4, 1.5f, 0});  // back where the first eyes saw it
        if (frame == 190) runner.SetLayer(platform::Layers::NameToLayer("Default"));
        if (frame == 220) runner.SetLayer(platform::Layers::NameToLayer("Characters"));
        if (frame == 260) second.SetActive(false);
        if (frame == 300) ardo->Die();
        if (frame == 340) Teleport(&runner, {10, 2, 0});
        if (frame == 240) given = stranger->AddComponent<test::TestCharacter>();
        if (frame == 280) platform::Destroy(given);
        if (frame == 290) stranger->AddComponent<test::TestCharacter>();
        if (frame == 330) platform::Destroy(stranger);
        FrameAndCompare(frame);
        if (HasFatalFailure()) return;
    }
    // The run shows the cases that matter: eyes that saw someone, and followers set going.
    EXPECT_GT(seen, 0);
    EXPECT_GT(going, 0);
}

}  // namespace
