// Components found as their bases and interfaces: the same answers as dynamic_cast, first call or later.
#include <gtest/gtest.h>

#include <utility>

#include "platform/core/engine.hpp"
#include "platform/core/scene.hpp"

namespace {

struct Marker {
    virtual ~Marker() = default;
    int mark = 7;
};
struct NoMarker {};
struct Shape : platform::Component {};
struct Circle : Shape {};
struct Tagged : platform::Component, Marker {};

// Many classes, every other one also a Marker: more than a thread's table for one type holds.
template <int N>
struct Numbered : platform::Component, std::conditional_t<N % 2 == 0, Marker, NoMarker> {};

template <int... N>
void AddNumbered(platform::GameObject& o, std::integer_sequence<int, N...>) {
    (o.AddComponent<Numbered<N>>(), ...);
}

TEST(ComponentCastTest, FindsBasesAndInterfacesAsDynamicCastDoes) {
    platform::Engine engine(platform::Clock::Fixed(1.0 / 60));
    platform::GameObject* o = engine.GetScene().CreateObject("O");
    auto* tagged = o->AddComponent<Tagged>();
    auto* circle = o->AddComponent<Circle>();
    auto* shape = o->AddComponent<Shape>();
    platform::GameObject* bare = engine.GetScene().CreateObject("Bare");
    bare->AddComponent<Shape>();
    for (int pass = 0; pass < 2; ++pass) {  // the first pass learns each class, the second reads it back
        SCOPED_TRACE(pass);
        EXPECT_EQ(o->GetComponent<Shape>(), circle) << "the first component that is one, in order";
        EXPECT_EQ(o->GetComponent<Circle>(), circle);
        EXPECT_EQ(o->GetComponent<Marker>(), static_cast<Marker*>(tagged)) << "an interface beside Component";
        EXPECT_EQ(o->GetComponent<Marker>()->mark, 7);
        EXPECT_EQ(o->GetComponents<Shape>(), (std::vector<Shape*>{circle, shape}));
        EXPECT_EQ(bare->GetComponent<Circle>(), nullptr) << "a base is not one of its derived classes";
        EXPECT_EQ(bare->GetComponent<Marker>(), nullptr);
    }
}

TEST(ComponentCastTest, MoreClassesThanTheTableHoldsStillAnswerRightly) {
    platform::Engine engine(platform::Clock::Fixed(1.0 / 60));
    platform::GameObject* o = engine.GetScene().CreateObject("O");
    AddNumbered(*o, std::make_integer_sequence<int, 80>{});
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& c : o->Components())
            EXPECT_EQ(platform::ComponentCast<Marker>(c.get()), dynamic_cast<Marker*>(c.get()));
    }
    EXPECT_EQ(o->GetComponents<Marker>().size(), 40u);
}

}  // namespace
