/*
 * Keeps one process-wide list of layer names in which a name's position is its layer index, and
 * turns names into indices and bit masks. Define replaces the whole list, so indices and masks
 * worked out before it do not follow the change.
 */
#include "platform/core/layers.hpp"

namespace platform {
namespace {
std::vector<std::string>& Table() {
    static std::vector<std::string> names{"Default"};
    return names;
}
}  // namespace

void Layers::Define(std::vector<std::string> names) {
    if (names.empty()) names.emplace_back("Default");
    // Each layer takes one bit of a 32-bit mask, so names past index 31 could not be represented
    // and are dropped.
    if (names.size() > kMaxLayers) names.resize(kMaxLayers);
    Table() = std::move(names);
}

int Layers::NameToLayer(std::string_view name) {
    const auto& t = Table();
    for (std::size_t i = 0; i < t.size(); ++i)
        if (t[i] == name) return static_cast<int>(i);
    return -1;
}

const std::string& Layers::LayerToName(int layer) {
    // The result is a reference, so the answer for an index out of range must outlive the call.
    static const std::string none;
    const auto& t = Table();
    return layer >= 0 && static_cast<std::size_t>(layer) < t.size() ? t[static_cast<std::size_t>(layer)] : none;
}

std::uint32_t Layers::GetMask(std::initializer_list<std::string_view> names) {
    std::uint32_t mask = 0;
    // Unknown names add nothing: names at indices 0 and 3 give 1 | 8 = 9.
    for (auto n : names)
        if (int l = NameToLayer(n); l >= 0) mask |= 1u << l;
    return mask;
}

std::uint32_t Layers::GetMask(const std::vector<std::string>& names) {
    std::uint32_t mask = 0;
    for (const auto& n : names)
        if (int l = NameToLayer(n); l >= 0) mask |= 1u << l;
    return mask;
}

const std::vector<std::string>& Layers::Names() { return Table(); }

}  // namespace platform
