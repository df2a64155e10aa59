// A path: an ordered list of points, handed out one after another, back and forth or round in a loop.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/object.hpp"

namespace Tolvane::Utilities {

class PathPoint;

class PathDefinition : public platform::Component {
public:
    /// Walks the points without end: 0, 1, 2, 3, 2, 1, 0, 1, ... or, continuing to the start, 0, 1, 2, 3,
    /// 0, 1, ... Each follower takes its own. It outlives nothing: once its path is destroyed it has no
    /// current point.
    class Enumerator {
    public:
        explicit Enumerator(PathDefinition& path) : m_path(&path) {}
        /// Moves to the next point; false, with no current point, for a path without points.
        bool MoveNext();
        /// The point handed out last, or none (before the first move, for an empty path, or a point or path
        /// destroyed since).
        PathPoint* Current() const;

    private:
        platform::Ref<PathDefinition> m_path;
        int m_direction = 1;
        int m_index = 0;
        bool m_started = false;
        bool m_ended = false;
    };

    virtual const std::vector<platform::Ref<PathPoint>>& Points() const { return m_Points; }
    virtual bool UseGlobalDelay() const { return m_UseGlobalDelay; }
    virtual float GlobalDelay() const { return m_GlobalDelay; }
    virtual bool ContinueToStart() const { return m_ContinueToStart; }
    /// The index most recently handed out by any enumerator of this path.
    virtual std::int32_t CurrentPointIndex() const { return m_CurrentPointIndex; }

    Enumerator GetPathEnumerator() { return Enumerator(*this); }

    void Describe(platform::Fields& fields) override;

private:
    std::vector<platform::Ref<PathPoint>> m_Points;
    bool m_UseGlobalDelay = false;
    float m_GlobalDelay = 0;
    bool m_ContinueToStart = false;
    std::int32_t m_CurrentPointIndex = 0;
};

}  // namespace Tolvane::Utilities
