// Coins: taken by a character at their pick-up moment, announced once and before their own effects,
// then hidden, sounded and removed once their sparkle is over.
#include "world/collectables/coin.hpp"


#include "audio/audio_manager.hpp"
#include "platform/anim/animator.hpp"
#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/particles/particle_system.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/render/sprite.hpp"
#include "support/set_fields.hpp"
#include "world/collectables/coin_rigidbody_2d.hpp"
#include "world/collectables/pickup_scene.hpp"

namespace {

using Tolvane::Collectables::Coin;
using Tolvane::Collectables::CoinRigidbody2D;

/// Counts the trigger messages its object receives.
class TriggerCounter final : public platform::Component {
public:
    // Shows that something reached the object whether or not the coin reacted. Solid contacts do
    // not raise it.
    int entries = 0;
    void OnTriggerEnter2D(platform::Collider2D& /*other*/) override { ++entries; }
};

/// What one raise of the collected event saw of its coin.
struct Announcement {
    // Used after the raise just to compare identity, never dereferenced, because the coin's object
    // goes away when its sparkle ends.
    Coin* coin = nullptr;
    int countedBefore = 0;
    bool shown = false;
    bool touchable = false;
    bool triggered = false;
    bool sparkling = false;
    bool sounding = false;
};

// Listens to the static collected event and takes a snapshot of the coin inside each raise,
// because the coin's own effects change that state right afterwards. Tests first wait for
// IsCollected, then compare the snapshots with the end state in ExpectTaken, and lastly may let
// the coin run out through ExpectRemovedAfterTheSparkle. After that last step the coin reference
// must not be used.
class CoinTest : public test::PickupScene {
protected:
    void SetUp() override {
        PickupScene::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // asked for here before the scene is relied on.
        if (HasFatalFailure()) return;
        // Subscribed after the game controller, so the count already includes this coin.
        Coin::OnCoinCollected.Subscribe(m_announce);
    }
    void TearDown() override {
        // The event outlives the fixture. A handler left in it would be called by a later test's
        // coin with a dangling this. This also runs after a test has emptied the event with Clear.
        Coin::OnCoinCollected.Unsubscribe(m_announce);
        PickupScene::TearDown();
    }

    // Runs in the middle of the raise, so what it reads is the state before the coin goes on with
    // its effects.
    void Announced(Coin* coin) {
        Announcement a;
        a.coin = coin;
        a.countedBefore = game->coin();
        a.shown = coin->SpriteRenderer()->Enabled();
        a.touchable = coin->Collider2D()->Enabled();
        a.triggered = coin->Animator()->GetTrigger(Coin::COLLECT_TRIGGER);
        a.sparkling = coin->ParticleSystem()->IsPlaying();
        a.sounding = CoinSource()->IsPlaying();
        announcements.push_back(a);
    }

    // Kept as a member because the same handler has to be handed to both Subscribe and
    // Unsubscribe.
    Coin::CoinCollectHandler m_announce{[this](Coin* coin) { Announced(coin); }};

    static platform::AudioSource* CoinSource() { return Tolvane::AudioManager::Singleton()->CoinAudioSource(); }

    /// The coin's effects, all of them done.
    static void ExpectTaken(Coin& coin) {
        // Call this before the sparkle is over, while the coin's object still exists.
        EXPECT_TRUE(coin.IsCollected());
        EXPECT_FALSE(coin.SpriteRenderer()->Enabled()) << "hidden";
        EXPECT_FALSE(coin.Collider2D()->Enabled()) << "cannot be taken again";
        EXPECT_TRUE(coin.ParticleSystem()->IsPlaying()) << "sparkles";
        EXPECT_TRUE(CoinSource()->IsPlaying());
        ASSERT_NE(CoinSource()->Clip(), nullptr);
        EXPECT_EQ(CoinSource()->Clip()->DisplayName(), "sounds/coin.json");
    }

    /// The coin's object is there until its sparkle's duration is over, and gone just after.
    void ExpectRemovedAfterTheSparkle(Coin& coin) {
        // The reference turns false once the object is destroyed, which a plain pointer could not
        // show.
        const platform::Ref<platform::GameObject> object = &coin.gameObject();
        // Adding 0.5 rounds to the nearest frame. A sparkle of 0.5 s gives 30 frames, with checks
        // after 28 and 31. Callers that have already run one frame since the pick-up check at 29
        // and 32, which still lie on either side of 30.
        const int sparkleFrames = static_cast<int>(coin.ParticleSystem()->Duration() * 60 + 0.5f);
        Frames(sparkleFrames - 2);
        EXPECT_TRUE(object) << "still there while it sparkles";
        Frames(3);
        EXPECT_FALSE(object) << "removed after the sparkle's duration";
    }

    std::vector<Announcement> announcements;
};

TEST_F(CoinTest, TheRunnerTakesALyingCoinOnceAndItIsAnnouncedBeforeItsEffects) {
    Coin* coin = Place<Coin>("templates/coin.json", {6, 1.2f, 0});
    StartWithoutZibbo();
    ASSERT_TRUE(RunUntil([&] { return coin->IsCollected(); })) << "the runner runs through the coin";
    ASSERT_EQ(announcements.size(), 1u);
    const Announcement& a = announcements[0];
    EXPECT_EQ(a.coin, coin);
    EXPECT_EQ(a.countedBefore, 1) << "the game controller counts it";
    EXPECT_TRUE(a.shown && a.touchable) << "announced before it is hidden and switched off";
    EXPECT_FALSE(a.triggered || a.sparkling || a.sounding) << "announced before it animates, sparkles, sounds";
    ExpectTaken(*coin);
    // The animator needs an update to act on the trigger and enter its new state.
    Frames(1);
    EXPECT_EQ(coin->Animator()->CurrentState(), "Taken") << "the trigger \"Collect\" was fired";
    EXPECT_EQ(game->coin(), 1);
    EXPECT_GT(ardo->transform().Position().x, 5.0f) << "a trigger does not stop the runner";
    ExpectRemovedAfterTheSparkle(*coin);
    EXPECT_EQ(announcements.size(), 1u);
}

TEST_F(CoinTest, WithNobodyListeningACoinStillAnimatesHidesSoundsGoesAndShowsInTheTrace) {
    // This also drops the game controller's subscription, which is why the count stays 0 below,
    // and the fixture's own, so announcements is of no use in this test.
    Coin::OnCoinCollected.Clear();
    test::TraceCapture trace;
    Coin* coin = Place<Coin>("templates/coin.json", {6, 1.2f, 0});
    StartWithoutZibbo();
    ASSERT_TRUE(RunUntil([&] { return coin->IsCollected(); }));
    EXPECT_EQ(game->coin(), 0) << "nobody counted";
    ExpectTaken(*coin);
    Frames(1);
    EXPECT_EQ(coin->Animator()->CurrentState(), "Taken");
    const auto lines = trace.Of("Coin.OnCoinCollected");
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].args.size(), 1u);
    EXPECT_EQ(std::get<std::string>(lines[0].args[0]), "Coin") << "the trace names the coin";
    ExpectRemovedAfterTheSparkle(*coin);
}

// One pairing of what the coin listens for with what its collider delivers. The coin is taken when
// both flags agree: entry with a trigger collider, or contact with a solid one.
struct Moment {
    const char* name;
    bool useTriggerEntry;
    bool triggerCollider;
    bool taken;
};

void PrintTo(const Moment& m, std::ostream* os) { *os << m.name; }

class CoinMomentTest : public CoinTest, public ::testing::WithParamInterface<Moment> {};

TEST_P(CoinMomentTest, ACoinIsTakenOnlyAtTheMomentItListensFor) {
    const Moment m = GetParam();
    Coin* coin = Place<Coin>("templates/coin.json", {6, 1.2f, 0});
    test::SetFields(*coin, {{"m_UseTriggerEntry", m.useTriggerEntry}});
    coin->Collider2D()->SetTrigger(m.triggerCollider);
    auto* messages = coin->gameObject().AddComponent<TriggerCounter>();
    StartWithoutZibbo();
    // The result is ignored on purpose, since half the cases never collect. The runner then either
    // passes x = 8 through the trigger or stands against the solid coin until the 150 frames are
    // used up.
    RunUntil([&] { return coin->IsCollected() || ardo->transform().Position().x > 8; }, 150);
    EXPECT_EQ(coin->IsCollected(), m.taken);
    EXPECT_EQ(announcements.size(), m.taken ? 1u : 0u);
    EXPECT_EQ(game->coin(), m.taken ? 1 : 0);
    // A solid collider sends no trigger messages, so in that case the runner's position has to
    // prove that it met the coin.
    if (m.triggerCollider) {
        EXPECT_GE(messages->entries, 1) << "the runner did reach the coin";
    } else if (!m.taken) {
        EXPECT_LT(ardo->transform().Position().x, 6) << "stopped by the solid coin it did not take";
    }
}

INSTANTIATE_TEST_SUITE_P(Moments, CoinMomentTest,
                         ::testing::Values(Moment{"TriggerEntryWanted", true, true, true},
                                           Moment{"ContactIgnoredWhenTriggerEntryWanted", true, false, false},
                                           Moment{"TriggerEntryIgnoredWhenContactWanted", false, true, false},
                                           Moment{"ContactWanted", false, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CoinTest, NothingButACharacterTakesACoin) {
    // A rolling coin dropped onto the ground and onto a lying coin, far ahead of the runner.
    Coin* lying = Place<Coin>("templates/coin.json", {30, 0.9f, 0});
    auto* rolling = Place<CoinRigidbody2D>("templates/spilled_coin.json", {30, 2.5f, 0});
    // Without this count the test would also pass if the two coins had never met.
    auto* lyingMessages = lying->gameObject().AddComponent<TriggerCounter>();
    StartWithoutZibbo();
    Frames(60);
    EXPECT_GE(lyingMessages->entries, 1) << "the falling coin went through the lying one";
    EXPECT_NEAR(rolling->transform().Position().y, 0.75f, 0.05f) << "the rolling coin rests on the ground";
    EXPECT_FALSE(lying->IsCollected());
    EXPECT_FALSE(rolling->IsCollected());
    EXPECT_TRUE(announcements.empty());
    EXPECT_EQ(game->coin(), 0);
}

// The once-only rule has to hold in Collect itself: the second message still arrives after the
// first has switched the coin's collider off.
TEST_F(CoinTest, TwoCollidersOfOneCharacterEnteringInOneStepCountOnce) {
    // A second collider like the first on the runner: both enter the coin in the same physics step.
    auto* second = ardo->gameObject().AddComponent<platform::BoxCollider2D>();
    second->SetSize({0.7f, 1.4f});
    // No friction, so that the added collider does not brake the runner.
    second->SetFriction(0);
    Coin* coin = Place<Coin>("templates/coin.json", {6, 1.2f, 0});
    auto* messages = coin->gameObject().AddComponent<TriggerCounter>();
    StartWithoutZibbo();
    ASSERT_TRUE(RunUntil([&] { return coin->IsCollected(); }));
    // Proves that the double entry really happened; with one message the checks on the count below
    // would show nothing.
    EXPECT_EQ(messages->entries, 2) << "both colliders entered at once";
    EXPECT_EQ(announcements.size(), 1u);
    EXPECT_EQ(game->coin(), 1);

    coin->Collect();  // and called directly once more
    EXPECT_EQ(announcements.size(), 1u);
    EXPECT_EQ(game->coin(), 1);
}

TEST_F(CoinTest, ARollingCoinIsCountedOnceAndSwitchesBothItsCollidersOff) {
    auto* coin = Place<CoinRigidbody2D>("templates/spilled_coin.json", {6, 0.8f, 0});
    StartWithoutZibbo();
    ASSERT_TRUE(RunUntil([&] { return coin->IsCollected(); }));
    ASSERT_EQ(announcements.size(), 1u);
    EXPECT_EQ(announcements[0].coin, coin);
    EXPECT_TRUE(announcements[0].touchable);
    ExpectTaken(*coin);
    // A rolling coin carries a second, solid collider besides the one ExpectTaken looks at, and it
    // has to go off as well.
    EXPECT_FALSE(coin->SecondCollider2D()->Enabled()) << "its rim too";
    // Called while the object is still there, during the sparkle; a repeated call must neither
    // announce nor count.
    coin->Collect();
    EXPECT_EQ(announcements.size(), 1u);
    EXPECT_EQ(game->coin(), 1);
    ExpectRemovedAfterTheSparkle(*coin);
}

}  // namespace
