// What the world's tests share: a character that counts its deaths, and a small scene played with the
// engine's real services, headless, into which a test drops the hazards and paths it is about.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "game/game_manager.hpp"
#include "game/game_types.hpp"
#include "platform/app/trace.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/random.hpp"
#include "platform/particles/particle_system.hpp"
#include "platform/physics/rigidbody_2d.hpp"
#include "platform/reflect/fields.hpp"
#include "platform/reflect/instantiate.hpp"
#include "platform/reflect/loader.hpp"
#include "platform/reflect/registry.hpp"
#include "support/game_engine.hpp"
#include "support/probe.hpp"
#include "support/test_character.hpp"

namespace test {

/// A character that only dies: it counts every call of Die, even on the dead, and which ones bled.
class Victim final : public TestCharacter {
public:
    int dies = 0;
    int bloodyDies = 0;

    platform::Rigidbody2D* Rigidbody2D() const override { return GetComponent<platform::Rigidbody2D>(); }
    platform::ParticleSystem* WaterParticleSystem() const override { return m_WaterParticleSystem.Get(); }
    bool IsDead() const override { return m_dead; }
    void Die() override {
        ++dies;
        m_dead = true;
    }
    void Die(bool blood) override {
        Die();
        if (blood) ++bloodyDies;
    }
    void Reset() override { m_dead = false; }

    void Describe(platform::Fields& f) override {
        TestCharacter::Describe(f);
        f.Field("m_WaterParticleSystem", m_WaterParticleSystem);
    }

private:
    platform::Ref<platform::ParticleSystem> m_WaterParticleSystem;
    bool m_dead = false;
};

/// Loads a fixture scene (world.scene.json unless a test says otherwise) and starts the run.
class WorldScene : public ::testing::Test {
protected:
    explicit WorldScene(std::string scene = "world.scene.json") : m_sceneFile(std::move(scene)) {}

    void SetUp() override {
        engine = MakeGameEngine();
        ASSERT_NE(engine, nullptr);
        platform::TypeRegistry::Global().Register<Victim>("Victim");
        loader = std::make_unique<platform::ContentLoader>(engine->GetScene(), Fixtures());
        loader->LoadScene(Fixtures() + "/scenes/" + m_sceneFile);
        game = Tolvane::GameManager::Singleton();
        ASSERT_NE(game, nullptr);
    }

    void TearDown() override {
        trace.reset();
        loader.reset();
        engine.reset();
        if (!m_traceDir.empty()) std::filesystem::remove_all(m_traceDir);
    }

    static std::string Fixtures() { return FixturesDir(); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->RunFrame();
    }
    /// Runs frames until `done` holds, at most `limit` of them; true when it came to hold.
    template <class F>
    bool FramesUntil(F done, int limit = 600) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            engine->RunFrame();
        }
        return done();
    }

    platform::GameObject* Object(const std::string& name) const {
        return engine->GetScene().Find(name, true);
    }
    int Count(const std::string& name) const {
        int n = 0;
        for (platform::GameObject* o : engine->GetScene().AllObjects()) n += o->Name() == name ? 1 : 0;
        return n;
    }
    template <class T>
    T* Find(const std::string& name) const {
        platform::GameObject* o = Object(name);
        return o ? o->GetComponent<T>() : nullptr;
    }

    /// A copy of a fixture template, placed at `position`.
    platform::GameObject* Spawn(const std::string& templatePath, platform::Vector3 position) {
        return platform::Instantiate(*loader->LoadTemplate(templatePath), position, 0);
    }
    /// Puts an object with a body at `p`, at rest.
    static void Place(platform::GameObject& o, platform::Vector3 p) {
        o.transform().SetPosition(p);
        if (auto* body = o.GetComponent<platform::Rigidbody2D>()) body->SetVelocity({0, 0});
    }

    /// Writes the headless trace into a file of this test process, read back by TraceLines.
    void OpenTrace() {
        m_traceDir = std::filesystem::temp_directory_path() / ("ardo_world_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_traceDir);
        trace = std::make_unique<platform::TraceWriter>();
        std::string error;
        ASSERT_TRUE(trace->Open((m_traceDir / "trace.jsonl").string(), error)) << error;
    }
    /// The trace's lines naming `event`, from the frame field on (the times are left out).
    std::vector<std::string> TraceLines(const std::string& event) {
        trace.reset();  // flushes and closes
        std::vector<std::string> lines;
        std::ifstream in(m_traceDir / "trace.jsonl");
        for (std::string line; std::getline(in, line);) {
            if (line.find("\"event\": \"" + event + "\"") == std::string::npos) continue;
            lines.push_back(line.substr(line.find("\"event\"")));
        }
        return lines;
    }

    std::unique_ptr<platform::Engine> engine;
    std::unique_ptr<platform::ContentLoader> loader;
    std::unique_ptr<platform::TraceWriter> trace;
    Tolvane::GameManager* game = nullptr;

private:
    std::string m_sceneFile;
    std::filesystem::path m_traceDir;
};

}  // namespace test
