// A bare world for the terrain tests: an engine without services, the fixture content, a test runner,
// and helpers that build settings and generators from JSON as scene data would.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/game_types.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/random.hpp"
#include "platform/reflect/loader.hpp"
#include "support/probe.hpp"
#include "support/test_character.hpp"
#include "terrain/default_terrain_generator.hpp"
#include "terrain/terrain_generation_settings.hpp"

namespace test {

inline std::string TerrainFixtures() { return std::string(ARDO_SOURCE_DIR) + "/tests/fixtures"; }

class TerrainWorld : public ::testing::Test {
protected:
    void SetUp() override {
        Tolvane::RegisterGameTypes();
        RegisterTestTypes();
        platform::Random::ClearScript();
        platform::Random::Seed(1);
        engine = std::make_unique<platform::Engine>(platform::Clock::Fixed(1.0 / 60));
        loader = std::make_unique<platform::ContentLoader>(engine->GetScene(), TerrainFixtures());
        runner = engine->GetScene().CreateObject("Runner")->AddComponent<TestCharacter>();
    }
    void TearDown() override {
        platform::Random::ClearScript();
        loader.reset();
        engine.reset();
    }

    platform::Scene& Scene() { return engine->GetScene(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->RunFrame();
    }

    /// Reads `fields` into a new object of the registered type `typeName` ("#Name" names an object
    /// or template of the scene, "@settings" the settings made last, anything else a fixture file).
    void Read(platform::Object& target, const std::string& typeName, const platform::Json& fields) {
        class Resolver final : public platform::ReferenceResolver {
        public:
            explicit Resolver(TerrainWorld& w) : m_world(w) {}
            platform::Object* Resolve(const std::string& ref) override {
                if (ref == "@settings") return m_world.lastSettings;
                if (ref.starts_with("#")) {
                    for (const auto* list : {&m_world.Scene().AllObjects(), &m_world.Scene().Templates()})
                        for (platform::GameObject* o : *list)
                            if (o->Name() == ref.substr(1)) return o;
                    throw platform::FieldError("no object " + ref);
                }
                if (ref.starts_with("templates/")) return m_world.loader->LoadTemplate(ref.substr(0, ref.find('#')));
                return m_world.loader->LoadAsset(ref);
            }

        private:
            TerrainWorld& m_world;
        } resolver(*this);
        const platform::TypeInfo* info = platform::TypeRegistry::Global().Find(typeName);
        ASSERT_NE(info, nullptr) << typeName;
        char* base = static_cast<char*>(dynamic_cast<void*>(&target));
        for (const auto& [key, value] : fields.items()) {
            const platform::FieldInfo* field = info->FindField(key);
            ASSERT_NE(field, nullptr) << key;
            field->ops->read(base + field->offset, value, resolver);
        }
    }

    /// Settings with the class defaults and `fields` over them.
    Tolvane::TerrainGeneration::TerrainGenerationSettings* MakeSettings(const platform::Json& fields) {
        auto settings = std::make_unique<Tolvane::TerrainGeneration::TerrainGenerationSettings>();
        Read(*settings, "TerrainGenerationSettings", fields);
        lastSettings = settings.get();
        Scene().Adopt(std::move(settings));
        return lastSettings;
    }

    /// A generator of type T (registered as `typeName`) on the last settings, driven by the runner,
    /// woken as the loader wakes a scene's objects: after its fields are set.
    template <class T = Tolvane::TerrainGeneration::DefaultTerrainGenerator>
    T* MakeGenerator(platform::Json fields = platform::Json::object(),
                     const std::string& typeName = "DefaultTerrainGenerator") {
        Scene().BeginBatch();
        T* generator = Scene().CreateObject("TerrainGenerator")->AddComponent<T>();
        fields["m_Settings"] = "@settings";
        fields["m_Character"] = "#Runner";
        Read(*generator, typeName, fields);
        Scene().EndBatch();
        return generator;
    }

    /// The placement x of every terrain copy, left to right.
    template <class Map>
    static std::vector<float> Xs(const Map& map) {
        std::vector<float> xs;
        for (const auto& entry : map) xs.push_back(entry.first.x);
        return xs;
    }
    /// The template file of every terrain copy, left to right.
    template <class Map>
    static std::vector<std::string> Files(const Map& map) {
        std::vector<std::string> files;
        for (const auto& entry : map) files.push_back(entry.second ? entry.second->TemplateFile() : "(gone)");
        return files;
    }

    std::unique_ptr<platform::Engine> engine;
    std::unique_ptr<platform::ContentLoader> loader;
    TestCharacter* runner = nullptr;
    Tolvane::TerrainGeneration::TerrainGenerationSettings* lastSettings = nullptr;
};

}  // namespace test
