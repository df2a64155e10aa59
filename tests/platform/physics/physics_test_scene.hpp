// A small engine with the physics service for the physics tests, and a component that records messages.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/core/layers.hpp"
#include "platform/core/log.hpp"
#include "platform/physics/physics_2d.hpp"
#include "platform/reflect/registry.hpp"

namespace platform::physics_test {

struct Message {
    std::string kind;   // "enter", "stay", "exit", "trigger"
    std::string other;  // the other object's name, "" when it is gone
    Vector2 normal;     // of the first contact point
    std::size_t contacts = 0;
    Vector2 relativeVelocity;
    std::string ownCollider;  // the receiver's collider's object
    std::int64_t step = 0;
};

/// Writes down every physics message its object receives, with the step it came after.
class Recorder : public Component {
public:
    void OnCollisionEnter2D(const Collision2D& c) override { Add("enter", c); }
    void OnCollisionStay2D(const Collision2D& c) override { Add("stay", c); }
    void OnCollisionExit2D(const Collision2D& c) override { Add("exit", c); }
    void OnTriggerEnter2D(Collider2D& other) override {
        messages.push_back({"trigger", other.gameObject().Name(), {}, 0, {}, "", Steps()});
    }

    std::size_t Count(const std::string& kind) const {
        std::size_t n = 0;
        for (const auto& m : messages) n += m.kind == kind;
        return n;
    }
    const Message* First(const std::string& kind) const {
        for (const auto& m : messages)
            if (m.kind == kind) return &m;
        return nullptr;
    }
    /// The kinds in order with repeats of one kind folded: "enter stay exit".
    std::string Story() const {
        std::string out;
        std::string last;
        for (const auto& m : messages) {
            if (m.kind == last) continue;
            last = m.kind;
            out += (out.empty() ? "" : " ") + m.kind;
        }
        return out;
    }

    std::vector<Message> messages;

private:
    static std::int64_t Steps() {
        Physics2DService* p = Physics2DService::Current();
        return p ? p->StepCount() : -1;
    }
    void Add(const char* kind, const Collision2D& c) {
        Message m;
        m.kind = kind;
        m.other = c.gameObject() ? c.gameObject()->Name() : "";
        m.contacts = c.ContactCount();
        if (m.contacts > 0) m.normal = c.GetContact(0).normal;
        m.relativeVelocity = c.RelativeVelocity();
        m.ownCollider = c.otherCollider() ? c.otherCollider()->gameObject().Name() : "";
        m.step = Steps();
        messages.push_back(m);
    }
};

inline void RegisterTestTypes() {
    RegisterPhysicsTypes();
    TypeRegistry::Global().Register<Recorder>("PhysicsRecorder");
}

inline std::string FixturePath(const std::string& name) {
    return std::string(ARDO_SOURCE_DIR) + "/tests/fixtures/physics/scenes/" + name;
}

class PhysicsTest : public ::testing::Test {
protected:
    PhysicsTest() {
        RegisterTestTypes();
        Physics2D::ResetSettings();
        Layers::Define({"Default"});
    }
    ~PhysicsTest() override { Physics2D::ResetSettings(); }

    Scene& scene() { return engine.GetScene(); }

    /// A static box standing alone (no Rigidbody2D).
    GameObject* Wall(const std::string& name, Vector2 centre, Vector2 size) {
        scene().BeginBatch();
        GameObject* o = scene().CreateObject(name);
        o->transform().SetPosition(centre);
        o->AddComponent<BoxCollider2D>()->SetSize(size);
        scene().EndBatch();
        return o;
    }

    /// A box with a body of the given type.
    GameObject* Body(const std::string& name, Vector2 centre, Vector2 size, BodyType2D type = BodyType2D::Dynamic) {
        scene().BeginBatch();
        GameObject* o = scene().CreateObject(name);
        o->transform().SetPosition(centre);
        o->AddComponent<Rigidbody2D>()->SetBodyType(type);
        o->AddComponent<BoxCollider2D>()->SetSize(size);
        scene().EndBatch();
        return o;
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.RunFrame();
    }
    /// Runs frames until `done` holds; false when it never did within `limit` frames.
    bool RunUntil(const std::function<bool()>& done, int limit = 600) {
        for (int i = 0; i < limit; ++i) {
            engine.RunFrame();
            if (done()) return true;
        }
        return false;
    }

    Engine engine{Clock::Fixed(1.0 / 60.0)};
    Physics2DService& physics = engine.AddService(std::make_unique<Physics2DService>());
};

/// Captures the log for the length of a test.
class LogCapture {
public:
    LogCapture() : m_sink(std::make_shared<MemoryLogSink>()), m_previous(SetLogSink(m_sink)) {}
    ~LogCapture() { SetLogSink(m_previous); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> Lines() const { return m_sink->Lines(); }
    std::size_t CountContaining(const std::string& text) const {
        std::size_t n = 0;
        for (const auto& line : Lines()) n += line.find(text) != std::string::npos;
        return n;
    }

private:
    std::shared_ptr<MemoryLogSink> m_sink;
    std::shared_ptr<LogSink> m_previous;
};

}  // namespace platform::physics_test
