// Copies of templates: whole trees, references inside re-pointed, references outside kept.
#include <gtest/gtest.h>

#include <functional>

#include "platform/core/block_pool.hpp"
#include "platform/core/engine.hpp"
#include "platform/reflect/instantiate.hpp"
#include "platform/reflect/loader.hpp"
#include "platform/reflect/registry.hpp"
#include "support/probe.hpp"

namespace {

const std::string kFixtures = std::string(ARDO_SOURCE_DIR) + "/tests/fixtures";

TEST(InstantiateTest, CopiesTheTreeAndRepointsReferencesInsideIt) {
    test::RegisterTestTypes();
    // The journal is shared by all probes and outlives a test, so entries from earlier tests have
    // to go first.
    test::Probe::Journal().clear();
    platform::Engine engine(platform::Clock::Fixed(1.0 / 60));
    platform::Scene& scene = engine.GetScene();
    platform::ContentLoader loader(scene, kFixtures);
    platform::GameObject* spike = loader.LoadTemplate("templates/spike.json");
    auto* outside = scene.CreateObject("Outside")->AddComponent<test::Probe>();
    outside->label = "outside";
    // Cleared again, so that loading the template and making the outside object leave no entries
    // and the journal checked below holds the copy's alone.
    test::Probe::Journal().clear();

    auto* original = spike->GetComponent<test::Probe>();
    // The template's own reference is set before copying. It has no counterpart in the copy, so it
    // must come over unchanged, unlike partner, which points at the template's tip.
    original->target = &outside->gameObject();  // a reference out of the tree

    platform::GameObject* copy = platform::Instantiate(*spike, {5, 1, 0}, 45, &outside->transform());
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->IsTemplate());
    EXPECT_EQ(copy->Name(), "Spike");
    EXPECT_EQ(copy->Tag(), "Hazard");
    EXPECT_TRUE(copy->transform().Position() == platform::Vector3(5, 1, 0));
    EXPECT_FLOAT_EQ(copy->transform().Rotation(), 45);
    EXPECT_EQ(copy->transform().Parent(), &outside->transform());

    auto* probe = copy->GetComponent<test::Probe>();
    auto* tip = copy->transform().Find("Tip")->gameObject().GetComponent<test::Probe>();
    EXPECT_EQ(probe->label, "spike");
    // Compared by address, as the template's tip carries the same label and could not be told
    // apart by it.
    EXPECT_EQ(probe->partner.Get(), tip) << "re-pointed to the copy's tip";
    EXPECT_NE(probe->partner.Get(), original->partner.Get());
    EXPECT_EQ(probe->target.Get(), &outside->gameObject()) << "kept: it points out of the tree";

    auto* base = copy->transform().Find("Base");
    ASSERT_NE(base, nullptr);
    EXPECT_FALSE(base->gameObject().ActiveSelf()) << "an inactive original gives an inactive copy";
    // Fixes the order of waking: the parent's component gets both Awake and OnEnable before the
    // child's component gets its Awake.
    EXPECT_EQ(test::Probe::Journal(),
              (std::vector<std::string>{"spike.Awake", "spike.OnEnable", "tip.Awake", "tip.OnEnable"}));

    // Poke sets off the listeners wired in the content. The hit has to land on the copy's tip, and
    // the template's tip must stay at 0.
    probe->Poke();
    EXPECT_EQ(tip->hits, 1) << "wired listeners are re-pointed too";
    EXPECT_EQ(original->partner->hits, 0);

    auto* tipCopy = platform::Instantiate(*original->partner.Get(), {0, 0, 0}, 0);
    ASSERT_NE(tipCopy, nullptr);
    EXPECT_EQ(tipCopy->label, "tip") << "copying a component copies its object and returns the copy's component";

    platform::GameObject* elsewhere = scene.CreateObject("Elsewhere");
    original->target = elsewhere;
    auto* again = platform::Instantiate(*spike, {0, 0, 0}, 0)->GetComponent<test::Probe>();
    platform::Destroy(elsewhere);
    // The destruction is carried out here; only after this call is the copy's reference expected
    // to read as null.
    scene.ProcessDestroys();
    EXPECT_EQ(again->target.Get(), nullptr) << "a reference kept out of the tree still sees its target go";
}

/// A tree written out: each object's name, its components' registered names and its children.
std::string ShapeOf(const platform::GameObject& o) {
    // Writes the tree depth first, parent before children, so two trees give equal text only if
    // names, active flags, component order and child order agree. A switched-off B starts as
    // "B(off)[". Every component's type must be registered, because the result of the lookup is
    // used without a check.
    std::string out = o.Name() + (o.ActiveSelf() ? "" : "(off)") + "[";
    for (const auto& c : o.Components()) out += platform::TypeRegistry::Global().FindFor(*c)->name + " ";
    out += "]{";
    for (const platform::Transform* child : o.transform().Children()) out += ShapeOf(child->gameObject()) + " ";
    return out + "}";
}

// A template is copied as it is at each copy, however it changed since the last.
TEST(InstantiateTest, EachCopyFollowsTheTemplateAsItIsNow) {
    test::RegisterTestTypes();
    struct Change {
        const char* what;
        std::function<void(platform::Scene&, platform::GameObject& piece)> apply;
    };
    // Counts children in the order make adds them: 0 is A, which has a Probe and a Holder, and 1
    // is B, which has no components of its own.
    auto child = [](platform::GameObject& piece, std::size_t i) { return &piece.transform().GetChild(i)->gameObject(); };
    const std::vector<Change> changes = {
        {"a component added", [](platform::Scene&, platform::GameObject& piece) { piece.AddComponent<test::Quiet>(); }},
        {"a component removed",
         [&](platform::Scene& scene, platform::GameObject& piece) {
             // Destroy alone is not enough; ProcessDestroys has to run before the next copy is
             // taken for the Holder to be gone from the template.
             platform::Destroy(child(piece, 0)->GetComponent<test::Holder>());
             scene.ProcessDestroys();
         }},
        {"a child added",
         [&](platform::Scene& scene, platform::GameObject& piece) {
             // The last argument makes Late a template object too. It goes under B, so the change
             // lies two levels below the root that is copied.
             scene.CreateObject("Late", &child(piece, 1)->transform(), true)->AddComponent<test::Probe>();
         }},
        {"a child removed",
         [&](platform::Scene& scene, platform::GameObject& piece) {
             platform::Destroy(child(piece, 0));
             scene.ProcessDestroys();
         }},
        {"children reordered",
         [&](platform::Scene&, platform::GameObject& piece) {
             platform::GameObject* first = child(piece, 0);
             // Taking A out and putting it back appends it after B, so the order A, B becomes B, A
             // with the same objects and components.
             first->transform().SetParent(nullptr, false);
             first->transform().SetParent(&piece.transform(), false);
         }},
        {"a child in play under it gains a component",  // no template changed shape
         [&](platform::Scene& scene, platform::GameObject& piece) {
             // Loose is made without the template flag but hangs under one. The template is copied
             // once with Loose bare, and then Loose gains a Probe, which the next copy has to
             // show.
             platform::GameObject* loose = scene.CreateObject("Loose", &child(piece, 1)->transform());
             platform::Instantiate(piece);
             loose->AddComponent<test::Probe>();
         }},
        {"a child switched off", [&](platform::Scene&, platform::GameObject& piece) { child(piece, 1)->SetActive(false); }},
        {"the template replaced",  // its memory likely goes to the next template made
         [](platform::Scene& scene, platform::GameObject& piece) {
             // From here on piece points at a destroyed object, so the loop below may not use it
             // and looks the root up again.
             platform::Destroy(&piece);
             scene.ProcessDestroys();
             scene.CreateObject("Other", nullptr, true)->AddComponent<test::Holder>();
         }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        // A fresh engine for each change, so that the scene's templates are only those made in
        // this round.
        platform::Engine engine(platform::Clock::Fixed(1.0 / 60));
        platform::Scene& scene = engine.GetScene();
        auto make = [&] {
            platform::GameObject* piece = scene.CreateObject("Piece", nullptr, true);
            piece->AddComponent<test::Probe>();
            platform::GameObject* a = scene.CreateObject("A", &piece->transform(), true);
            a->AddComponent<test::Probe>();
            a->AddComponent<test::Holder>();
            scene.CreateObject("B", &piece->transform(), true);
            return piece;
        };
        platform::GameObject* piece = make();
        // This first copy matters beyond its own check: whatever is worked out and kept for a
        // template exists before the change, so a stale plan would show in the copies after it.
        ASSERT_EQ(ShapeOf(*platform::Instantiate(*piece)), ShapeOf(*piece));
        change.apply(scene, *piece);
        platform::GameObject* now = nullptr;  // the template's root as it is now
        // Templates lists children too, so only an object without a parent can be the root. Each
        // change leaves exactly one such object, Piece or Other.
        for (platform::GameObject* t : scene.Templates())
            if (!t->transform().Parent()) now = t;
        ASSERT_NE(now, nullptr);
        // Written down before copying, so both copies are held against the template as the change
        // left it.
        const std::string expected = ShapeOf(*now);
        EXPECT_EQ(ShapeOf(*platform::Instantiate(*now)), expected);
        EXPECT_EQ(ShapeOf(*platform::Instantiate(*now)), expected) << "and again";
    }
}

// Preparing copies of a template makes nothing and wakes nothing; once a copy has shown what it takes,
// preparing holds that many recycled blocks for each copy to come, and the copies come out the same.
TEST(InstantiateTest, PreparedCopiesMakeNothingAheadAndFindTheirRoom) {
    test::RegisterTestTypes();
    platform::Engine engine(platform::Clock::Fixed(1.0 / 60));
    platform::Scene& scene = engine.GetScene();
    platform::GameObject* piece = scene.CreateObject("Piece", nullptr, true);
    piece->AddComponent<test::Probe>()->label = "piece";
    scene.CreateObject("Child", &piece->transform(), true)->AddComponent<test::Holder>();
    test::Probe::Journal().clear();

    // The count is taken after the template is built, so only what copying makes is added to it.
    const std::uint64_t made = scene.MadeCount();
    platform::PrepareCopies(*piece, 4);
    // The inner call makes the one copy this block allows: Piece and Child with a Probe and a
    // Holder, four things in all. It also shows what a copy takes, which the next PrepareCopies on
    // the template can go by.
    platform::PrepareCopies(*platform::Instantiate(*piece), 4);  // an object in play: nothing to prepare
    EXPECT_EQ(scene.MadeCount(), made + 4) << "only the one copy was made: two objects, two components";
    EXPECT_EQ(test::Probe::Journal(), (std::vector<std::string>{"piece.Awake", "piece.OnEnable"}));

    platform::PrepareCopies(*piece, 4);
    const std::size_t objects = platform::detail::PoolClassOf(sizeof(platform::GameObject));
    // Read before the copies are made, since they draw on these free blocks and would lower the
    // count.
    const std::size_t room = platform::detail::PoolFreeCount(objects);
    platform::detail::PoolTally tally;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ShapeOf(*platform::Instantiate(*piece)), ShapeOf(*piece));
    // Four copies of two objects make 8. The test asks for at least that, because other things of
    // the same size class are counted along with the objects.
    EXPECT_GE(tally.Counts()[objects], 8u) << "two objects a copy";
    // Where the pool does not recycle blocks, the number of free ones says nothing about room for
    // copies, so the comparison is left out.
    if (platform::detail::kPoolRecycles) {
        EXPECT_GE(room, tally.Counts()[objects]) << "the room held was enough";
    }
}

/// Every kind of field a copy handles: plain values, text, references and lists of them.
class Kinds : public platform::Component {
public:
    bool flag = false;
    int count = 0;
    float weight = 0;
    platform::Vector2 size;
    platform::Vector3 offset;
    platform::Color tint;
    std::string label;
    platform::Ref<platform::GameObject> object;
    platform::Ref<Kinds> peer;
    platform::Ref<platform::Transform> anchor;
    std::vector<platform::Ref<platform::GameObject>> list;
    // The comparison below goes through the registered fields, so a member added above is tested
    // only once it is listed here as well. The base class describes its own fields first.
    void Describe(platform::Fields& f) override {
        Component::Describe(f);
        f.Field("flag", flag);
        f.Field("count", count);
        f.Field("weight", weight);
        f.Field("size", size);
        f.Field("offset", offset);
        f.Field("tint", tint);
        f.Field("label", label);
        f.Field("object", object);
        f.Field("peer", peer);
        f.Field("anchor", anchor);
        f.Field("list", list);
    }
};

/// Both trees in the order copies are made, side by side.
void Pair(const platform::GameObject& original, platform::GameObject& copy,
          std::vector<std::pair<const platform::GameObject*, platform::GameObject*>>& out) {
    // Lists a parent before its children, and pairs children by position. The copy must therefore
    // have at least as many children as the original, in the same order.
    out.push_back({&original, &copy});
    for (std::size_t i = 0; i < original.transform().Children().size(); ++i)
        Pair(original.transform().GetChild(i)->gameObject(), copy.transform().GetChild(i)->gameObject(), out);
}

// The copy plan copies plain fields by assignment and re-points references by its own means: field by
// field it must give what each field's own copy operation gives, over a tree with references within
// it, out of it, to objects, transforms and components, and in lists.
TEST(InstantiateTest, ThePlannedCopyGivesWhatEachFieldsOwnCopyGives) {
    test::RegisterTestTypes();
    // Has to come before the copy and the lookups below, which find the fields of Kinds through
    // the registry.
    platform::TypeRegistry::Global().Register<Kinds>("InstantiateTest.Kinds");
    platform::Engine engine(platform::Clock::Fixed(1.0 / 60));
    platform::Scene& scene = engine.GetScene();
    platform::GameObject* outside = scene.CreateObject("Outside");
    platform::GameObject* root = scene.CreateObject("Root", nullptr, true);
    platform::GameObject* a = scene.CreateObject("A", &root->transform(), true);
    platform::GameObject* deep = scene.CreateObject("Deep", &a->transform(), true);
    platform::GameObject* b = scene.CreateObject("B", &root->transform(), true);
    b->SetActive(false);
    auto* k0 = root->AddComponent<Kinds>();
    root->AddComponent<test::Probe>()->partner = deep->AddComponent<test::Probe>();
    auto* k1 = a->AddComponent<Kinds>();
    auto* k2 = deep->AddComponent<Kinds>();
    auto* k3 = b->AddComponent<Kinds>();
    k0->flag = true, k0->count = -7, k0->weight = 2.5f, k0->size = {1, 2}, k0->offset = {3, 4, 5};
    // The text is long enough to live outside the string object, so a copy of the bare bytes would
    // share its memory instead of holding text of its own. The list mixes targets inside the tree,
    // one outside and a null, whose places must be kept.
    k0->tint = {0.1f, 0.2f, 0.3f, 0.4f}, k0->label = "a label longer than a short string's room";
    k0->object = deep, k0->peer = k2, k0->anchor = &b->transform(), k0->list = {root, outside, nullptr, a};
    k1->object = outside, k1->peer = k0, k1->anchor = &outside->transform();
    // Deep's component refers to itself and lists its own object twice: the first must become the
    // copy itself, and the double entry must stay double.
    k2->peer = k2, k2->list = {deep, deep};
    k3->count = 1 << 30, k3->object = b;

    platform::GameObject* copy = platform::Instantiate(*root, {1, 2, 0}, 0);
    std::vector<std::pair<const platform::GameObject*, platform::GameObject*>> objects;
    Pair(*root, *copy, objects);
    // Built by hand from the paired trees and not taken from Instantiate, so that each field's own
    // copy operation gets an independent statement of which original became which copy.
    platform::CloneMap map;
    for (auto [original, made] : objects) {
        map.Add(original, made);
        map.Add(&original->transform(), &made->transform());
        // An ASSERT, as the loop below uses one index for both lists.
        ASSERT_EQ(original->Components().size(), made->Components().size());
        for (std::size_t i = 0; i < original->Components().size(); ++i)
            map.Add(original->Components()[i].get(), made->Components()[i].get());
        made->SetName("copy of " + original->Name());  // so that a reference written out tells which it is
    }
    // A second loop, because the map must be complete before any field is copied: Root's component
    // refers to Deep and B, which come later in the list.
    for (auto [original, made] : objects) {
        for (std::size_t i = 0; i < original->Components().size(); ++i) {
            const platform::Component& from = *original->Components()[i];
            const platform::Component& to = *made->Components()[i];
            const platform::TypeInfo* info = platform::TypeRegistry::Global().FindFor(from);
            ASSERT_NE(info, nullptr);
            // A blank component that belongs to no object. The field's own copy operation fills
            // it, and the result is what the planned copy is measured against.
            std::unique_ptr<platform::Object> expected = info->create();
            // Casting to void pointer this way gives the start of the whole object, whatever base
            // class the pointer was of. Field offsets are added to that address here and in the
            // next two lines.
            const char* src = static_cast<const char*>(dynamic_cast<const void*>(&from));
            const char* got = static_cast<const char*>(dynamic_cast<const void*>(&to));
            char* want = static_cast<char*>(dynamic_cast<void*>(expected.get()));
            for (const platform::FieldInfo& f : info->fields) {
                f.ops->copy(want + f.offset, src + f.offset, map);
                // Both sides are compared as written out, which gives one test for numbers, text,
                // references and lists alike.
                EXPECT_EQ(f.ops->write(got + f.offset), f.ops->write(want + f.offset))
                    << original->Name() << " " << info->name << "." << f.name;
            }
        }
    }
    auto* copied = copy->GetComponent<Kinds>();
    // Guards the loop itself: had the renaming not reached the referenced object, a reference left
    // on the template would be written just like one to the copy.
    EXPECT_EQ(copied->peer->gameObject().Name(), "copy of Deep") << "the check above tells copies by name";
}

}  // namespace
