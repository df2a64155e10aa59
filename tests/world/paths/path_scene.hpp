// Paths for tests, built the way a loaded piece is: points, the path and a follower that wake together.
#pragma once

#include <string>
#include <vector>

#include "platform/core/scene.hpp"
#include "support/set_fields.hpp"
#include "world/paths/path_definition.hpp"
#include "world/paths/path_follower.hpp"
#include "world/paths/path_point.hpp"
#include "world/world_scene.hpp"

namespace test {

class PathScene : public WorldScene {
protected:
    /// Points named Point0, Point1, ... at `positions`, each with its entry of `pointFields` (when there is
    /// one), on a path named Path with `pathFields`.
    Tolvane::Utilities::PathDefinition* BuildPath(const std::vector<platform::Vector3>& positions,
                                                  const platform::Json& pathFields = platform::Json::object(),
                                                  const std::vector<platform::Json>& pointFields = {}) {
        platform::Scene& scene = engine->GetScene();
        scene.BeginBatch();
        platform::Json points = platform::Json::array();
        for (std::size_t i = 0; i < positions.size(); ++i) {
            platform::GameObject* o = scene.CreateObject("Point" + std::to_string(i));
            o->transform().SetPosition(positions[i]);
            auto* point = o->AddComponent<Tolvane::Utilities::PathPoint>();
            if (i < pointFields.size()) SetFields(*point, pointFields[i]);
            points.push_back("#Point" + std::to_string(i));
        }
        auto* path = scene.CreateObject("Path")->AddComponent<Tolvane::Utilities::PathDefinition>();
        platform::Json fields = pathFields;
        fields["m_Points"] = points;
        SetFields(*path, fields);
        scene.EndBatch();
        return path;
    }

    /// A follower named Follower, standing at `at`, following the path named Path unless `fields` say
    /// otherwise.
    Tolvane::Utilities::PathFollower* AddFollower(platform::Json fields = platform::Json::object(),
                                                  platform::Vector3 at = {}) {
        platform::Scene& scene = engine->GetScene();
        scene.BeginBatch();
        platform::GameObject* o = scene.CreateObject("Follower");
        o->transform().SetPosition(at);
        auto* follower = o->AddComponent<Tolvane::Utilities::PathFollower>();
        if (!fields.contains("m_PathDefinition") && Object("Path")) fields["m_PathDefinition"] = "#Path";
        SetFields(*follower, fields);
        scene.EndBatch();
        return follower;
    }
};

}  // namespace test
