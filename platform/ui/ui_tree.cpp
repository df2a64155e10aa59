#include "platform/ui/ui_tree.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.hpp"
#include "platform/core/transform.hpp"
#include "platform/ui/ui_button.hpp"
#include "platform/ui/ui_changes.hpp"
#include "platform/ui/ui_group.hpp"

namespace platform {
namespace {

// Exactly equal: math's == forgives small differences, and a small move is still a move.
bool Same(Vector2 a, Vector2 b) { return a.x == b.x && a.y == b.y; }
bool Same(Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
bool Same(const UiAnchoring& a, const UiAnchoring& b) {
    return Same(a.anchorMin, b.anchorMin) && Same(a.anchorMax, b.anchorMax) && Same(a.pivot, b.pivot) &&
           Same(a.size, b.size) && Same(a.offset, b.offset);
}

// An animator moves and scales the widget's object: its local position is a further offset in canvas
// units, its local scale grows the rectangle about the pivot (and the texts in it).
UiBox Animated(UiBox box, Vector2 pivot, Vector3 position, Vector3 scale, UiWidgetState& state) {
    const float kx = std::abs(scale.x), ky = std::abs(scale.y);
    if (kx != 1 || ky != 1) {
        const float px = box.x + box.w * pivot.x, py = box.y + box.h * pivot.y;
        box = {px - (px - box.x) * kx, py - (py - box.y) * ky, box.w * kx, box.h * ky};
        state.scale *= std::min(kx, ky);
    }
    box.x += position.x;
    box.y += position.y;
    return box;
}

std::size_t CountBelow(const Transform& t) {
    std::size_t count = 1;
    for (const Transform* child : t.Children()) count += CountBelow(*child);
    return count;
}

/// A live group whose alpha leaves nothing of its widgets to see.
bool FadedOut(const UiGroup* group) { return group && group->IsActiveAndEnabled() && group->Alpha() <= 0; }

}  // namespace

bool UiTree::Update(const Transform& root, const UiBox& rootBox) {
    // Nothing a layout reads changes unseen by these counts, so a still one means a still interface.
    const std::uint64_t changes = UiChanges::Count(), poses = Transform::WatchedPoseChanges();
    const std::uint64_t settings = UiChanges::Settings();
    Change change = Change::None;
    if (m_nodes.empty() || m_nodes.front().transform != &root) {
        change = Change::Shape;
    } else if (changes != m_seenChanges) {
        // Settings alone (a page fading), few enough that each is named: only their objects, and those
        // of the poses that moved, are looked at.
        const bool named = changes - m_seenChanges == settings - m_seenSettings &&
                           settings - m_seenSettings <= UiChanges::kRecentSettings &&
                           poses - m_seenPoses <= Transform::kRecentPoses;
        change = named ? CheckNamed(m_seenSettings, settings, m_seenPoses, poses) : Check(root);
    } else if (poses != m_seenPoses) {
        change = CheckPoses(m_seenPoses, poses);
    }
    m_seenChanges = changes;
    m_seenPoses = poses;
    m_seenSettings = settings;
    if (change == Change::Shape) {
        // Room for every object below the root, shown or not: pages that come and go find it ready.
        const std::size_t most = CountBelow(root);
        m_nodes.reserve(most);
        m_items.reserve(most);
        m_poses.reserve(most);
        m_poseOf.reserve(most);
        m_settingOf.reserve(2 * most);
        m_changed.reserve(most);
        m_moved.reserve(Transform::kRecentPoses + UiChanges::kRecentSettings);
        Unwatch();
        m_nodes.clear();
        m_items.clear();
        m_poses.clear();
        m_settingOf.clear();
        Walk(root, 0);
        m_poseOf.clear();
        for (std::uint32_t i = 0; i < m_poses.size(); ++i) m_poseOf.emplace_back(m_poses[i].transform, i);
        std::sort(m_poseOf.begin(), m_poseOf.end());
        std::sort(m_settingOf.begin(), m_settingOf.end());
        ++m_buttonsVersion;
    }
    if (change == Change::Shape || !(rootBox == m_rootBox)) {
        m_rootBox = rootBox;
        Layout(0, m_nodes.size());
    } else if (change == Change::Inputs) {
        for (const std::uint32_t first : m_changed) Layout(first, m_nodes[first].end);
    } else {
        return false;
    }
    ++m_version;
    return true;
}

// Every node is looked at only once its parent has shown it still among its children, so a kept
// pointer is followed only while it is known to be live.
UiTree::Change UiTree::Check(const Transform& root) {
    m_changed.clear();
    if (m_nodes.front().transform != &root) return Change::Shape;
    std::size_t coveredUntil = 0;  // a changed node's subtree is laid out whole
    for (std::size_t i = 0; i < m_nodes.size(); ++i) {
        const Node& node = m_nodes[i];
        const GameObject* object = node.object.Get();
        if (!object || object->ActiveInHierarchy() != node.active) return Change::Shape;
        if (!node.active) continue;
        if (object->Components().size() != node.components) return Change::Shape;
        // A widget or group gone while another component came keeps the count: its reference tells.
        const UiGroup* group = node.group.Get();
        if (!GroupStands(node, group)) return Change::Shape;
        if (node.hidden) continue;
        const auto& children = node.transform->Children();
        if (children.size() != node.children) return Change::Shape;
        for (std::size_t k = 0, at = i + 1; k < children.size(); ++k, at = m_nodes[at].end)
            if (children[k] != m_nodes[at].transform) return Change::Shape;
        const UiWidget* widget = node.widget.Get();
        if (!WidgetStands(node, widget)) return Change::Shape;
        if (i >= coveredUntil && InputsChanged(node, widget, group)) {
            m_changed.push_back(static_cast<std::uint32_t>(i));
            coveredUntil = node.end;
        }
    }
    return m_changed.empty() ? Change::None : Change::Inputs;
}

UiTree::Change UiTree::CheckNamed(std::uint64_t settingsSeen, std::uint64_t settingsNow, std::uint64_t posesSeen,
                                  std::uint64_t posesNow) {
    m_changed.clear();
    // Here the nodes to look at: those whose group or widget a setting was written to, and those of the
    // watched transforms that moved. The others are as the last look left them (their objects, children
    // and components did not change, or a note other than a setting's would have come).
    m_moved.clear();
    for (std::uint64_t note = settingsSeen; note < settingsNow; ++note) {
        const Component* who = UiChanges::RecentSetting(note);
        const auto at = std::lower_bound(m_settingOf.begin(), m_settingOf.end(), std::make_pair(who, std::uint32_t{0}));
        if (at != m_settingOf.end() && at->first == who) m_moved.push_back(at->second);
    }
    for (std::uint64_t change = posesSeen; change < posesNow; ++change) {
        const Transform* t = Transform::RecentPose(change);
        const auto at = std::lower_bound(m_poseOf.begin(), m_poseOf.end(), std::make_pair(t, std::uint32_t{0}));
        if (at != m_poseOf.end() && at->first == t) m_moved.push_back(m_poses[at->second].node);
    }
    std::sort(m_moved.begin(), m_moved.end());
    m_moved.erase(std::unique(m_moved.begin(), m_moved.end()), m_moved.end());
    std::uint32_t coveredUntil = 0;
    for (const std::uint32_t i : m_moved) {
        const Node& node = m_nodes[i];
        const UiGroup* group = node.group.Get();
        if (!GroupStands(node, group)) return Change::Shape;
        if (node.hidden) continue;
        const UiWidget* widget = node.widget.Get();
        if (!WidgetStands(node, widget)) return Change::Shape;
        if (i >= coveredUntil && InputsChanged(node, widget, group)) {
            m_changed.push_back(i);
            coveredUntil = node.end;
        }
    }
    return m_changed.empty() ? Change::None : Change::Inputs;
}

void UiTree::Unwatch() {
    for (const Node& node : m_nodes)
        if (node.object.Get()) node.transform->Unwatch();
}

bool UiTree::GroupStands(const Node& node, const UiGroup* group) {
    return (group != nullptr) == node.hasGroup && (!group || group->IsActiveAndEnabled() == node.groupLive) &&
           FadedOut(group) == node.hidden;
}

bool UiTree::WidgetStands(const Node& node, const UiWidget* widget) {
    return (widget != nullptr) == node.hasWidget && (!widget || widget->IsActiveAndEnabled() == node.widgetLive);
}

UiTree::Change UiTree::CheckPoses(std::uint64_t seen, std::uint64_t now) {
    m_changed.clear();
    const auto moved = [](const Pose& pose) {
        return !Same(pose.transform->LocalPosition(), pose.position) || !Same(pose.transform->LocalScale(), pose.scale);
    };
    std::uint32_t coveredUntil = 0;
    const auto mark = [&](const Pose& pose) {
        if (pose.node < coveredUntil || !moved(pose)) return;
        m_changed.push_back(pose.node);
        coveredUntil = pose.end;
    };
    if (now - seen > Transform::kRecentPoses) {
        for (const Pose& pose : m_poses) mark(pose);
        return m_changed.empty() ? Change::None : Change::Inputs;
    }
    // Few enough changes that each one's transform is known: those of them that are drawn widgets
    // here (others are elsewhere, or plain holders whose pose nothing reads), in drawing order.
    m_moved.clear();
    for (std::uint64_t change = seen; change < now; ++change) {
        const Transform* t = Transform::RecentPose(change);
        const auto at = std::lower_bound(m_poseOf.begin(), m_poseOf.end(), std::make_pair(t, std::uint32_t{0}));
        if (at != m_poseOf.end() && at->first == t) m_moved.push_back(at->second);
    }
    std::sort(m_moved.begin(), m_moved.end());
    for (const std::uint32_t pose : m_moved) mark(m_poses[pose]);
    return m_changed.empty() ? Change::None : Change::Inputs;
}

bool UiTree::InputsChanged(const Node& node, const UiWidget* widget, const UiGroup* group) const {
    if (node.groupLive && (group->Alpha() != node.alpha || group->Interactable() != node.groupInteractable ||
                           group->BlocksInput() != node.groupBlocks))
        return true;
    if (node.item == kNoItem) return false;
    const Transform& t = *node.transform;
    const Pose& pose = m_poses[node.item];
    return !Same(widget->Anchoring(), node.anchoring) || !Same(t.LocalPosition(), pose.position) ||
           !Same(t.LocalScale(), pose.scale) || widget->CatchesPointer() != node.widgetCatches ||
           (node.button && node.button->Interactable() != node.buttonInteractable);
}

void UiTree::Walk(const Transform& transform, std::uint32_t parent) {
    const auto index = static_cast<std::uint32_t>(m_nodes.size());
    GameObject& object = transform.gameObject();
    Node& node = m_nodes.emplace_back();
    transform.Watch();
    node.transform = &transform;
    node.object = &object;
    node.parent = parent;
    node.active = object.ActiveInHierarchy();
    if (node.active) {
        // The first of each, as GetComponent finds it; whether it is live is the layout's to read.
        UiGroup* group = object.GetComponent<UiGroup>();
        node.group = group;
        node.hasGroup = group != nullptr;
        if (group) m_settingOf.emplace_back(group, index);
        node.groupLive = group && group->IsActiveAndEnabled();
        node.components = static_cast<std::uint32_t>(object.Components().size());
        node.hidden = FadedOut(group);
    }
    if (node.active && !node.hidden) {
        UiWidget* widget = object.GetComponent<UiWidget>();
        node.widget = widget;
        if (widget) m_settingOf.emplace_back(widget, index);
        node.button = dynamic_cast<UiButton*>(widget);
        node.hasWidget = widget != nullptr;
        node.widgetLive = widget && widget->IsActiveAndEnabled();
        node.children = static_cast<std::uint32_t>(transform.ChildCount());
        // The canvas's own widget, if it has one, is not drawn: the canvas is the whole drawing area.
        if (node.widgetLive && index > 0) {
            node.item = static_cast<std::uint32_t>(m_items.size());
            m_items.push_back({widget, {}, {}, false, nullptr, nullptr});
            m_poses.push_back({&transform, {}, {}, index, 0});
        }
        for (const Transform* child : transform.Children()) Walk(*child, index);
    }
    Node& walked = m_nodes[index];
    walked.end = static_cast<std::uint32_t>(m_nodes.size());
    if (walked.item != kNoItem) m_poses[walked.item].end = walked.end;
}

void UiTree::Layout(std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
        Node& node = m_nodes[i];
        if (!node.active || node.hidden) continue;
        const bool isRoot = i == 0;
        const Node* above = isRoot ? nullptr : &m_nodes[node.parent];
        node.box = isRoot ? m_rootBox : above->box;
        node.state = isRoot ? UiWidgetState{} : above->state;
        node.blocks = isRoot || above->blocks;
        node.nearestGroup = isRoot ? nullptr : above->nearestGroup;
        if (node.groupLive) {
            UiGroup& group = *node.group.Get();
            node.alpha = group.Alpha();
            node.groupInteractable = group.Interactable();
            node.groupBlocks = group.BlocksInput();
            node.state.alpha *= node.alpha;
            node.state.interactable = node.state.interactable && node.groupInteractable;
            node.blocks = node.blocks && node.groupBlocks;
            node.nearestGroup = &group;
        }
        if (node.item == kNoItem) continue;
        UiWidget& widget = *node.widget.Get();
        Pose& pose = m_poses[node.item];
        node.anchoring = widget.Anchoring();
        pose.position = node.transform->LocalPosition();
        pose.scale = node.transform->LocalScale();
        node.widgetCatches = widget.CatchesPointer();
        node.buttonInteractable = node.button && node.button->Interactable();
        node.box = Animated(PlaceInParent(node.box, node.anchoring), node.anchoring.pivot, pose.position, pose.scale,
                            node.state);
        UiButton* usable = node.state.interactable && node.buttonInteractable ? node.button : nullptr;
        Item& item = m_items[node.item];
        if (usable != item.button || (usable && (!(node.box == item.box) || node.state.alpha != item.state.alpha ||
                                                 node.nearestGroup != item.group)))
            ++m_buttonsVersion;
        item = {&widget, node.box, node.state, node.blocks && node.state.alpha > 0 && node.widgetCatches,
                node.nearestGroup, usable};
    }
}

}  // namespace platform
