/*
 * Loads the characters' scene into a fresh engine for each test and looks up the objects the tests
 * steer. Those are plain pointers into the scene, so they end with the engine in TearDown.
 */
#include "support/character_scene.hpp"

#include "platform/reflect/loader.hpp"
#include "support/game_engine.hpp"

namespace test {

void CharacterScene::SetUp() {
    engine = MakeGameEngine();
    ASSERT_NE(engine, nullptr);
    platform::ContentLoader loader(engine->GetScene(), FixturesDir());
    loader.LoadScene(FixturesDir() + "/scenes/characters.scene.json");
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
    // The character and its moving flag are both switched off before the run starts.
    zib->gameObject().SetActive(false);
    game->setZibboIsMoving(false);
    game->StartGame();
}

platform::GameObject* CharacterScene::Object(const std::string& name) const {
    return engine->GetScene().Find(name, true);
}

void CharacterScene::Teleport(platform::GameObject* o, platform::Vector3 p) {
    o->transform().SetPosition(p);
    // Speed from a fall must not carry over to the new place.
    if (auto* rb = o->GetComponent<platform::Rigidbody2D>()) rb->SetVelocity({0, 0});
}

}  // namespace test
