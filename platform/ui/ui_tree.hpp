// The widgets below a canvas, laid out and kept from frame to frame: the tree is walked (and each
// object's widget, group and button found) only when its shape changes, and laid out only when
// something the layout reads changes, so a frame in which the interface stands still costs a check.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/object.hpp"
#include "platform/ui/layout.hpp"
#include "platform/ui/ui_widget.hpp"

namespace platform {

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
    /// units); true when it was laid out again, false when the kept items still hold.
    bool Update(const Transform& root, const UiBox& rootBox);
    const std::vector<Item>& Items() const { return m_items; }
    /// Counts the layouts made: what was worked out from the items is stale when it differs.
    std::uint64_t Version() const { return m_version; }

private:
    /// One object of the tree as the last walk found it, and what the last layout read of it. An
    /// inactive object's children are not kept: it counts its widgets again when it wakes.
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
        bool active = false;
        bool hasWidget = false, hasGroup = false;
        bool widgetLive = false;
        bool groupLive = false;
        // Read by the last layout.
        UiAnchoring anchoring;
        Vector3 position, scale;
        bool buttonInteractable = false, widgetCatches = false;
        float alpha = 1;
        bool groupInteractable = true, groupBlocks = true;
        // Laid out: what its children are placed in and inherit.
        UiBox box;
        UiWidgetState state;
        bool blocks = true;
        UiGroup* nearestGroup = nullptr;
    };
    enum class Change { None, Inputs, Shape };

    Change Check(const Transform& root) const;
    void Walk(const Transform& transform, std::uint32_t parent);
    void Layout(const UiBox& rootBox);

    std::vector<Node> m_nodes;
    std::vector<Item> m_items;
    UiBox m_rootBox;
    std::uint64_t m_version = 0;
};

}  // namespace platform
