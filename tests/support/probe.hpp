// A component for tests that writes every moment it is called at into a shared journal.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/object.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/reflect/wired_event.hpp"

namespace test {

class Probe : public platform::Component {
public:
    static std::vector<std::string>& Journal();

    std::string label = "probe";
    int hits = 0;
    float lastValue = 0;
    std::string lastText;
    platform::Ref<Probe> partner;
    platform::Ref<platform::GameObject> target;
    platform::WiredEvent<> onPoke;
    platform::WiredEvent<float> onValue;

    void Hit() { ++hits; }
    void Value(float v) { lastValue = v; ++hits; }
    void Text(std::string s) { lastText = std::move(s); ++hits; }
    void Poke() { onPoke.Raise(); }
    void SendValue(float v) { onValue.Raise(v); }

    void Describe(platform::Fields& f) override;
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationQuit() override { Note("OnApplicationQuit"); }
    void OnApplicationPause(bool paused) override { Note(paused ? "Pause" : "Resume"); }

private:
    void Note(const char* moment) { Journal().push_back(label + "." + moment); }
};

/// A data asset for tests of the loader.
class Settings : public platform::DataAsset {
public:
    float speed = 1.5f;
    std::vector<int> counts;
    platform::Ref<platform::GameObject> piece;
    void Describe(platform::Fields& f) override;
};

/// A component holding a data asset and a list of references.
class Holder : public platform::Component {
public:
    platform::Ref<Settings> settings;
    std::vector<platform::Ref<platform::GameObject>> pieces;
    platform::Ref<Probe> required;
    platform::Vector3 offset;
    platform::Color tint;
    void Describe(platform::Fields& f) override;
};

/// A component without per-frame moments, to check that the scene leaves it out of its lists.
class Quiet : public platform::Component {};

/// Registers the test components (idempotent).
void RegisterTestTypes();

}  // namespace test
