/*
 * Makes the test components known to the loader: each Describe ties field and operation names to
 * members, and RegisterTestTypes ties type names to classes. Fixture scenes use these names, so a
 * renamed one must change there too.
 */
#include "support/probe.hpp"

#include "platform/app/platform_types.hpp"
#include "platform/reflect/fields.hpp"
#include "platform/reflect/registry.hpp"
#include "support/end_listener.hpp"
#include "support/test_character.hpp"

namespace test {

std::vector<std::string>& Probe::Journal() {
    // One journal serves all probes and outlives every scene, so entries of earlier tests stay
    // until someone clears it.
    static std::vector<std::string> journal;
    return journal;
}

void Probe::Describe(platform::Fields& f) {
    Component::Describe(f);
    f.Field("label", label);
    f.Field("partner", partner);
    f.Field("target", target);
    f.Field("onPoke", onPoke);
    f.Field("onValue", onValue);
    // Operations are callable by name, so events can be wired to them.
    f.Operation("Hit", &Probe::Hit);
    f.Operation("Value", &Probe::Value);
    f.Operation("Text", &Probe::Text);
    f.Operation("Poke", &Probe::Poke);
    f.Operation("SendValue", &Probe::SendValue);
}

void Settings::Describe(platform::Fields& f) {
    DataAsset::Describe(f);
    f.Field("speed", speed);
    f.Field("counts", counts);
    f.Field("piece", piece);
}

void Holder::Describe(platform::Fields& f) {
    Component::Describe(f);
    f.Field("settings", settings);
    f.Field("pieces", pieces);
    f.Field("required", required, platform::Required);
    f.Field("offset", offset);
    f.Field("tint", tint);
}

void RegisterTestTypes() {
    platform::RegisterPlatformTypes();
    auto& r = platform::TypeRegistry::Global();
    r.Register<Probe>("Probe");
    r.Register<Quiet>("Quiet");
    // The registered name differs from the class name here.
    r.Register<Settings>("TestSettings");
    r.Register<Holder>("Holder");
    r.Register<TestCharacter>("TestCharacter");
    r.Register<EndListener>("EndListener");
}

}  // namespace test
