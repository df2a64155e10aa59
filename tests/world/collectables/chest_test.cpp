// Chests: a touch opens the lid, the opening animation spills a random number of rolling coins with
// random impulses, and for a moment the coins cannot touch the character that opened the chest.
#include "world/collectables/chest.hpp"

#include <algorithm>

#include "audio/audio_manager.hpp"
#include "platform/anim/animator.hpp"
#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/random.hpp"
#include "platform/core/time.hpp"
#include "platform/input/input_service.hpp"
#include "platform/particles/particle_system.hpp"
#include "platform/physics/physics_2d.hpp"
#include "support/set_fields.hpp"
#include "world/collectables/coin_rigidbody_2d.hpp"
#include "world/collectables/pickup_scene.hpp"

namespace {

using Tolvane::Collectables::Chest;
using Tolvane::Collectables::Coin;
using Tolvane::Collectables::CoinRigidbody2D;

// Drives a chest in two ways: through the running game, where a touch sets the character and the
// lid's animation later spills the coins, and through direct calls of OnChestOpened, where nobody
// touched it. PlaceChest listens to OnOpen and files each opening in openedAt and counts, which
// the tests wait on and compare with the coins that SpilledCoins finds under the chest. The chest
// has to be placed before the game starts, so that its first opening is recorded.
class ChestTest : public test::PickupScene {
protected:
    Chest* PlaceChest(platform::Vector3 at) {
        Chest* chest = Place<Chest>("templates/chest.json", at);
        // A new opening overwrites openedAt but adds to counts, so the size of counts is the
        // number of openings and its back is the latest announced count.
        chest->OnOpen.Subscribe([this](int count) {
            openedAt = platform::Time::GameTimeExact();
            counts.push_back(count);
        });
        return chest;
    }

    // Spilled coins hang directly under the chest, and children without the rolling coin component
    // are skipped. The order of the children is kept, which the impulse test needs to match coins
    // with draws.
    static std::vector<CoinRigidbody2D*> SpilledCoins(const Chest& chest) {
        std::vector<CoinRigidbody2D*> coins;
        for (const platform::Transform* child : chest.transform().Children())
            if (auto* coin = child->gameObject().GetComponent<CoinRigidbody2D>()) coins.push_back(coin);
        return coins;
    }

    // Coins sound through this same source, so a playing source proves little until the name of
    // its clip is checked too.
    static platform::AudioSource* ChestSource() { return Tolvane::AudioManager::Singleton()->CoinAudioSource(); }
    static void ExpectSoundAndBurst(const Chest& chest) {
        EXPECT_TRUE(ChestSource()->IsPlaying());
        // A fatal assertion leaves just this helper, not the calling test; it is here to protect
        // the dereference below.
        ASSERT_NE(ChestSource()->Clip(), nullptr);
        EXPECT_EQ(ChestSource()->Clip()->DisplayName(), "sounds/chest.json");
        EXPECT_TRUE(chest.ParticleSystem()->IsPlaying());
    }

    /// The runner started but standing where it is.
    void StartStanding() {
        // Holding the axis at 0 keeps the runner at x = 2, where the falling coins of a chest
        // placed there can reach it.
        StartWithoutZibbo();
        platform::InputService::Current()->OverrideAxis("Horizontal", 0);
    }

    // Game time of the latest opening; -1 until there is one, so read it after counts has an
    // entry.
    double openedAt = -1;
    std::vector<int> counts;
};

TEST_F(ChestTest, TheRunnerOpensTheChestAndTheLidSpillsCoinsThatSkipItForAMoment) {
    test::TraceCapture trace;
    Chest* chest = PlaceChest({8, 0.8f, 0});
    StartWithoutZibbo();
    ASSERT_TRUE(RunUntil([&] { return chest->CurrentCharacter() != nullptr; })) << "the runner reaches the chest";
    EXPECT_EQ(chest->CurrentCharacter(), ardo);
    EXPECT_TRUE(chest->Animator()->GetBool("Open"));
    EXPECT_TRUE(counts.empty()) << "the coins wait for the lid";
    // RunUntil checks its condition between frames, so this time can lie up to a frame after the
    // touch itself. The tolerance of 1.5 frames below, 0.025 s, takes that up.
    const double touchedAt = platform::Time::GameTimeExact();

    ASSERT_TRUE(RunUntil([&] { return !counts.empty(); }, 60));
    EXPECT_NEAR(openedAt - touchedAt, 0.2, 1.5 / 60) << "at the animation's event";
    ExpectSoundAndBurst(*chest);
    const std::vector<CoinRigidbody2D*> coins = SpilledCoins(*chest);
    EXPECT_EQ(static_cast<int>(coins.size()), counts[0]);
    EXPECT_GE(counts[0], 5);
    EXPECT_LE(counts[0], 9);
    // Has to be compared before another frame runs: once the physics has moved the coins they no
    // longer stand exactly on the spawn point.
    const platform::Vector3 spawn = chest->SpawnPoint()->Position();
    for (CoinRigidbody2D* coin : coins) {
        EXPECT_EQ(coin->transform().Position(), spawn) << "copied at the spawn point";
        EXPECT_TRUE(platform::Physics2D::GetIgnoreCollision(*ardo->Collider2D(), *coin->Collider2D()));
    }
    const auto lines = trace.Of("Chest.Open");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].object, "Chest");
    ASSERT_EQ(lines[0].args.size(), 1u);
    EXPECT_EQ(std::get<long long>(lines[0].args[0]), counts[0]);

    // For 0.3 s this runs 18 + 1 = 19 frames; the extra one makes sure the wait is over even if
    // the product was cut down by the cast.
    Frames(static_cast<int>(Chest::IGNORE_COLLISION_TIME * 60) + 1);
    // The coins are looked up again instead of reusing the earlier list, whose pointers would
    // dangle for a coin removed in the meantime.
    for (CoinRigidbody2D* coin : SpilledCoins(*chest))
        EXPECT_FALSE(platform::Physics2D::GetIgnoreCollision(*ardo->Collider2D(), *coin->Collider2D()));
    Frames(60);
    EXPECT_EQ(counts.size(), 1u) << "the lid opens once";
}

// The first two numbers go into the chest's fields, the last two are what must come out. The
// maximum is exclusive, so 5 and 10 give 5 to 9 coins.
struct CoinCount {
    const char* name;
    int minimum;
    int maximum;
    int fewest;  // the fewest and most coins one opening may spill
    int most;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages
// instead of the raw bytes.
void PrintTo(const CoinCount& c, std::ostream* os) { *os << c.name; }

class ChestCountTest : public ChestTest, public ::testing::WithParamInterface<CoinCount> {};

TEST_P(ChestCountTest, TheCoinCountRunsFromTheMinimumUpToButNotIncludingTheMaximum) {
    const CoinCount c = GetParam();
    Chest* chest = PlaceChest({30, 0.8f, 0});
    test::SetFields(*chest, {{"m_MinimumCoins", c.minimum}, {"m_MaximumCoins", c.maximum}});
    // Without an opener there is no ignored collision to end later, so forty openings must leave
    // no waiting routine behind.
    const std::size_t routines = engine->GetScene().Routines().Count();
    std::vector<int> spilled;
    // Forty draws make it very likely that both ends turn up: with five equally likely counts, a
    // given one is missed with a chance of 0.8^40, about 0.0001.
    for (int i = 0; i < 40; ++i) {
        // No frame runs in this loop, so coins of earlier openings are still there and the new
        // ones are found by difference.
        const std::size_t before = SpilledCoins(*chest).size();
        // Opened by its animation alone: no character touched it, so no coin is kept from anyone.
        chest->OnChestOpened();
        spilled.push_back(static_cast<int>(SpilledCoins(*chest).size() - before));
        // The announced count may be negative, which means no coins: a range of -2 to 2 can draw
        // -2 to 1 and spills 0 or 1.
        EXPECT_EQ(spilled.back(), std::max(counts.back(), 0));
    }
    EXPECT_EQ(*std::min_element(spilled.begin(), spilled.end()), c.fewest);
    EXPECT_EQ(*std::max_element(spilled.begin(), spilled.end()), c.most);
    EXPECT_EQ(engine->GetScene().Routines().Count(), routines);
    ExpectSoundAndBurst(*chest);
}

// Equal bounds are a case of their own: they give that number, here 3, although the maximum is
// otherwise left out.
INSTANTIATE_TEST_SUITE_P(Counts, ChestCountTest,
                         ::testing::Values(CoinCount{"Defaults", 5, 10, 5, 9}, CoinCount{"Equal", 3, 3, 3, 3},
                                           CoinCount{"Zero", 0, 0, 0, 0}, CoinCount{"Negative", -4, 0, 0, 0},
                                           CoinCount{"BelowOne", -2, 2, 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChestTest, ImpulsesAreDrawnHorizontalFirstAndGivenAtOnce) {
    Chest* chest = PlaceChest({30, 0.8f, 0});
    chest->transform().SetRotation(30);
    // Draws are used up in order: 2 is the coin count, then come x and y for each coin, (3, -4)
    // and (-5, 6).
    platform::Random::Script({2, 3, -4, -5, 6});
    chest->OnChestOpened();
    // Cleared before the first assertion, since a fatal failure returns at once and would leave
    // the script in force for later tests.
    platform::Random::ClearScript();
    const std::vector<CoinRigidbody2D*> coins = SpilledCoins(*chest);
    ASSERT_EQ(coins.size(), 2u);
    const platform::Vector2 impulses[] = {{3, -4}, {-5, 6}};
    for (std::size_t i = 0; i < coins.size(); ++i) {
        // An impulse changes the velocity by impulse / mass. No frame has run, so gravity has not
        // yet changed the result.
        const float mass = coins[i]->Rigidbody2D()->Mass();
        const platform::Vector2 v = coins[i]->Rigidbody2D()->Velocity();
        EXPECT_NEAR(v.x, impulses[i].x / mass, 1e-4) << "coin " << i;
        EXPECT_NEAR(v.y, impulses[i].y / mass, 1e-4) << "coin " << i;
        EXPECT_FLOAT_EQ(coins[i]->transform().Rotation(), 0) << "no rotation, whatever the chest's";
        EXPECT_EQ(coins[i]->transform().Parent(), &chest->transform());
    }
}

TEST_F(ChestTest, ASpilledCoinSkipsItsOpenerForThreeTenthsOfASecondThenIsTaken) {
    // The runner stands on the chest, and the coins drop straight down onto it.
    Chest* chest = PlaceChest({2, 0.8f, 0});
    // Equal bounds fix the count at two and zero forces keep the coins above the runner. This must
    // be set before the start, as the runner already stands on the chest.
    test::SetFields(*chest, {{"m_MinimumCoins", 2}, {"m_MaximumCoins", 2}, {"m_RandomForceXMinimum", 0},
                             {"m_RandomForceXMaximum", 0}, {"m_RandomForceYMinimum", 0},
                             {"m_RandomForceYMaximum", 0}});
    StartStanding();
    ASSERT_TRUE(RunUntil([&] { return !counts.empty(); }, 60));
    std::vector<CoinRigidbody2D*> coins = SpilledCoins(*chest);
    ASSERT_EQ(coins.size(), 2u);
    // One coin goes at once (taken by someone else, say): its wait must end without it.
    platform::Destroy(&coins[0]->gameObject());
    CoinRigidbody2D* coin = coins[1];
    // The loop stops a millisecond short of the limit, so rounding in the clock cannot demand an
    // untaken coin in the very frame in which the wait ends.
    while (platform::Time::GameTimeExact() - openedAt < Chest::IGNORE_COLLISION_TIME - 1e-3) {
        ASSERT_FALSE(coin->IsCollected()) << "taken " << platform::Time::GameTimeExact() - openedAt << " s after";
        Frames(1);
    }
    ASSERT_TRUE(RunUntil([&] { return coin->IsCollected(); }, 3)) << "taken once the 0.3 s are over";
    EXPECT_EQ(game->coin(), 1);
    EXPECT_NEAR(ardo->transform().Position().x, 2, 0.01) << "the runner stood still all along";
}

TEST_F(ChestTest, AnotherTouchReplacesTheOpenerButSpillsNoMore) {
    Chest* chest = PlaceChest({8, 0.8f, 0});
    StartWithoutZibbo();
    ASSERT_TRUE(RunUntil([&] { return !counts.empty(); }));
    // The second character does not run here, so its touch is delivered by calling the handler
    // directly.
    chest->OnTriggerEnter2D(*zib->Collider2D());
    EXPECT_EQ(chest->CurrentCharacter(), zib);
    EXPECT_TRUE(chest->Animator()->GetBool("Open"));
    // A second is five times the 0.2 s the lid needs, so a second spill would have shown by now.
    Frames(60);
    EXPECT_EQ(counts.size(), 1u);
}

}  // namespace
