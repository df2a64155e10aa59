// Named layers (at most 32) and the masks built from their names.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Layers {
public:
    static constexpr int kMaxLayers = 32;

    /// Names the layers in index order; layer 0 is "Default" unless the list says otherwise.
    static void Define(std::vector<std::string> names);
    /// The index of a layer, or -1 when no layer has that name.
    static int NameToLayer(std::string_view name);
    static const std::string& LayerToName(int layer);
    static std::uint32_t GetMask(std::initializer_list<std::string_view> names);
    static std::uint32_t GetMask(const std::vector<std::string>& names);
    static const std::vector<std::string>& Names();
};

}  // namespace platform
