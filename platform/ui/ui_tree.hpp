// The widgets below a canvas, laid out and kept from frame to frame: the tree is walked (and each
// object's widget, group and button found) only when its shape changes, and laid out only when
// something the layout reads changes. It is told of changes (`UiChanges`, the watched transforms), so
// a frame in which the interface stands still costs a comparison, and one in which only widgets move
// (an animated page) a look at the widgets' poses.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/core/object.hpp"
#include "platform/ui/layout.hpp"
#include "platform/ui/ui_widget.hpp"

namespace platform {

class Component;
class GameObject;
class Transform;
class UiButton;
class UiGroup;

class UiTree {
public:
    /// A widget as laid out, in drawing order (parents before children, siblings in order).
    struct Item {
        UiWidget* widget;
        UiBox box;
        UiWidgetState state;
        bool catches;      // a pointer press stops here
        UiGroup* group;    // the nearest group above it, none for the canvas itself
        UiButton* button;  // when it is one, and usable
    };

    /// Brings the layout of the objects below `root` up to date for a canvas of `rootBox` (in canvas
    /// units); true when it was laid out again (whole, or only below the objects whose values
    /// changed), false when the kept items still hold.
    bool Update(const Transform& root, const UiBox& rootBox);

    UiTree() = default;
    UiTree(const UiTree&) = delete;
    UiTree& operator=(const UiTree&) = delete;
    ~UiTree() { Unwatch(); }
    const std::vector<Item>& Items() const { return m_items; }
    /// Counts the layouts made: what was worked out from the items is stale when it differs.
    std::uint64_t Version() const { return m_version; }
    /// Counts the layouts that changed what focus reads of the items: which buttons are usable, and
    /// their boxes, alphas and groups.
    std::uint64_t ButtonsVersion() const { return m_buttonsVersion; }

private:
    /// One object of the tree as the last walk found it, and what the last layout read of it. The
    /// children of an inactive object, or of a group faded out entirely, are not kept: nothing of
    /// theirs is drawn, caught or focused, and they are walked again when it wakes or shows.
    struct Node {
        const Transform* transform = nullptr;
        Ref<GameObject> object;  // the address alone could be a new object's
        Ref<UiWidget> widget;    // the object's first widget, live or not
        Ref<UiGroup> group;      // its first group, live or not
        UiButton* button = nullptr;
        std::uint32_t parent = 0;  // the node of its parent (the root's is itself)
        std::uint32_t end = 0;     // one past the last node of its subtree
        std::uint32_t children = 0;
        std::uint32_t components = 0;
        std::uint32_t item = kNoItem;  // its place among the items, when it draws
        bool active = false;
        bool hidden = false;  // active, but its group is faded out entirely
        bool hasWidget = false, hasGroup = false;
        bool widgetLive = false;
        bool groupLive = false;
        // Read by the last layout (the pose: among `m_poses`).
        UiAnchoring anchoring;
        bool buttonInteractable = false, widgetCatches = false;
        float alpha = 1;
        bool groupInteractable = true, groupBlocks = true;
        // Laid out: what its children are placed in and inherit.
        UiBox box;
        UiWidgetState state;
        bool blocks = true;
        UiGroup* nearestGroup = nullptr;
    };
    /// A drawn widget's transform and the pose the last layout read of it, packed apart from the nodes:
    /// a frame in which only poses may have changed reads these alone. In the order of the items.
    struct Pose {
        const Transform* transform;
        Vector3 position, scale;
        std::uint32_t node;  // its node, and one past the last of its subtree
        std::uint32_t end;
    };
    enum class Change { None, Inputs, Shape };
    static constexpr std::uint32_t kNoItem = ~std::uint32_t{0};

    /// Finds a new shape, or else lists in `m_changed` the first nodes of the subtrees whose values changed.
    Change Check(const Transform& root);
    /// The same when nothing but the poses of watched transforms can have changed since the last look:
    /// the kept widgets are all still there, so only their poses are compared; only those of the
    /// transforms that moved, when the count of pose changes names them all.
    Change CheckPoses(std::uint64_t seen, std::uint64_t now);
    /// The same when nothing but settings noted by name and poses named one by one can have changed
    /// since the last look: only the nodes they belong to are looked at.
    Change CheckNamed(std::uint64_t settingsSeen, std::uint64_t settingsNow, std::uint64_t posesSeen,
                      std::uint64_t posesNow);
    /// The node's group, and its widget, are still the ones walked, as live as they were, and the group
    /// still shows (or still hides) the node.
    /// Lets go of the transforms the last walk watched, those still alive.
    void Unwatch();
    static bool GroupStands(const Node& node, const UiGroup* group);
    static bool WidgetStands(const Node& node, const UiWidget* widget);
    bool InputsChanged(const Node& node, const UiWidget* widget, const UiGroup* group) const;
    void Walk(const Transform& transform, std::uint32_t parent);
    /// Lays out nodes [from, to): their parents' are laid out already.
    void Layout(std::size_t from, std::size_t to);

    std::vector<Node> m_nodes;
    std::vector<Item> m_items;
    std::vector<Pose> m_poses;
    std::vector<std::pair<const Transform*, std::uint32_t>> m_poseOf;  // by transform: its pose
    std::vector<std::pair<const Component*, std::uint32_t>> m_settingOf;  // by group or widget: its node
    std::vector<std::uint32_t> m_moved;  // poses of transforms that moved, or nodes named by a change
    std::vector<std::uint32_t> m_changed;
    UiBox m_rootBox;
    std::uint64_t m_version = 0;
    std::uint64_t m_buttonsVersion = 0;
    // The counts of changes as of the last look.
    std::uint64_t m_seenChanges = 0;
    std::uint64_t m_seenPoses = 0;
    std::uint64_t m_seenSettings = 0;
};

}  // namespace platform
