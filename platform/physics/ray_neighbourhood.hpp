// What a caller that casts the same few short rays from about the same place every frame (a ground
// check) keeps between frames, so that the world need not be searched again while nothing near them
// has changed. Only the world reads and writes it; its contents mean nothing elsewhere.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace platform {

namespace physics_detail {
class World;
}

class RayNeighbourhood {
public:
    /// The most candidates kept; a place with more near it is searched every frame.
    static constexpr std::size_t kCapacity = 24;

    /// Forgets what was found, so that the next cast searches the world.
    void Forget() { m_world = 0; }

private:
    friend class physics_detail::World;

    std::uint64_t m_world = 0;  // the world it was made in; 0 for none
    // The world's counts of changes on the layers asked for, when it was made.
    std::uint64_t m_fixtureEdits = 0, m_layerEdits = 0, m_moverEdits = 0, m_layerChanges = 0;
    std::uint32_t m_mask = 0;
    float m_lowX = 0, m_lowY = 0, m_highX = 0, m_highY = 0;  // the region searched
    std::uint32_t m_count = 0;
    std::array<const void*, kCapacity> m_candidates{};  // in the order the world's search met them
};

}  // namespace platform
