// The script's "set" lines: a described field of a component given a value at the start of a frame.
//
//   {"frame": 5, "set": "GameManager.m_Coin", "value": 150}
//   {"frame": 5, "set": "Ardo/ArdoCharacter.m_RunSpeed", "value": 6}
//   {"frame": 5, "set": "CameraRig/CameraController.m_Followee", "value": "#Zibbo"}   (an object by name)
#pragma once

#include "platform/core/scene.hpp"
#include "platform/reflect/json_reader.hpp"

namespace platform {

/// Throws `FieldError` for a set line that names no type, field or object there is, or whose value
/// the field does not take (its kind and its limits, as a scene's value is checked).
void CheckSetLine(const JsonReader& line, const Scene& scene);
/// Writes the value into the named component of the active scene; one log line when it cannot.
void RunSetLine(const Json& line);

}  // namespace platform
