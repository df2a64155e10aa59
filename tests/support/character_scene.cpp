#include "support/character_scene.hpp"

#include <sstream>

#include "game/game_types.hpp"
#include "platform/app/services.hpp"
#include "platform/core/random.hpp"
#include "platform/reflect/loader.hpp"
#include "support/probe.hpp"

namespace test {

void CharacterScene::SetUp() {
    Tolvane::RegisterGameTypes();
    RegisterTestTypes();
    platform::Random::Seed(1);
    engine = std::make_unique<platform::Engine>(platform::Clock::Fixed(1.0 / 60));
    platform::RunOptions options;
    options.headless = true;
    std::ostringstream err;
    ASSERT_FALSE(platform::AddStandardServices(*engine, options, err)) << err.str();
    const std::string fixtures = std::string(ARDO_SOURCE_DIR) + "/tests/fixtures";
    platform::ContentLoader loader(engine->GetScene(), fixtures);
    loader.LoadScene(fixtures + "/scenes/characters.scene.json");
    game = Tolvane::GameManager::Singleton();
    ardo = engine->GetScene().FindObjectOfType<Tolvane::Characters::ArdoCharacter>();
    zib = engine->GetScene().FindObjectOfType<Tolvane::Characters::zibbo>();
    ASSERT_TRUE(game && ardo && zib);
    body = ardo->Rigidbody2D();
}

void CharacterScene::TearDown() { engine.reset(); }

void CharacterScene::Frames(int n) {
    for (int i = 0; i < n; ++i) engine->RunFrame();
}

void CharacterScene::StartWithoutZibbo() {
    zib->gameObject().SetActive(false);
    game->setZibboIsMoving(false);
    game->StartGame();
}

platform::GameObject* CharacterScene::Object(const std::string& name) const {
    for (auto* o : engine->GetScene().AllObjects())
        if (o->Name() == name) return o;
    return nullptr;
}

void CharacterScene::Teleport(platform::GameObject* o, platform::Vector3 p) {
    o->transform().SetPosition(p);
    if (auto* rb = o->GetComponent<platform::Rigidbody2D>()) rb->SetVelocity({0, 0});
}

}  // namespace test
