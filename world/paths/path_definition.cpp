/*
 * Hands out a path's points one at a time through enumerators that each keep their own index and
 * direction. MoveNext has to be called once before Current gives a point. The path's
 * m_CurrentPointIndex is shared, so the enumerator that moved last decides it.
 */
#include "world/paths/path_definition.hpp"

#include "platform/reflect/fields.hpp"
#include "world/paths/path_point.hpp"

namespace Tolvane::Utilities {

void PathDefinition::Describe(platform::Fields& f) {
    Component::Describe(f);
    f.Field("m_Points", m_Points);
    f.Field("m_UseGlobalDelay", m_UseGlobalDelay);
    f.Field("m_GlobalDelay", m_GlobalDelay);
    f.Field("m_ContinueToStart", m_ContinueToStart);
}

bool PathDefinition::Enumerator::MoveNext() {
    PathDefinition* path = m_path.Get();
    if (m_ended || !path) return false;
    const int count = static_cast<int>(path->m_Points.size());
    if (!m_started) {
        m_started = true;
        if (count == 0) {
            m_ended = true;
            return false;
        }
        m_direction = 1;
        m_index = 0;
        path->m_CurrentPointIndex = 0;
        return true;
    }
    // A single point is handed out again and again; stepping on from index 0 could reach index 1,
    // past the end.
    if (count == 1) return true;
    if (m_index < 1) m_direction = 1;
    else if (m_index >= count - 1) m_direction = -1;
    // With four points, index 3 is followed by 0 when looping, otherwise by 2.
    m_index = m_index == count - 1 && path->m_ContinueToStart ? 0 : m_index + m_direction;
    path->m_CurrentPointIndex = m_index;
    return true;
}

PathPoint* PathDefinition::Enumerator::Current() const {
    const PathDefinition* path = m_path.Get();
    if (!path || !m_started || m_ended) return nullptr;
    // The list is authored and stays as it is; an index beyond it is only possible if it shrank.
    if (m_index < 0 || static_cast<std::size_t>(m_index) >= path->m_Points.size()) return nullptr;
    return path->m_Points[static_cast<std::size_t>(m_index)].Get();
}

}  // namespace Tolvane::Utilities
