// The script of a headless run: JSON lines, each carried out at the start of its frame.
//
//   {"frame": 10, "call": "GameManager.StartGame"}
//   {"frame": 12, "call": "GameManager.SetAudioEnabled", "arg": false}
//   {"frame": 14, "call": "Ardo/ArdoCharacter.Jump"}      (the component on the object called Ardo)
//   {"frame": 5, "set": "GameManager.m_Coin", "value": 150}   (a described field; script_set.hpp)
// Services add their own kinds of line (input: "press", "release", "axis", "touch", "key").
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/scene.hpp"
#include "platform/reflect/json_reader.hpp"
#include "platform/reflect/variant.hpp"

namespace platform {

struct ScriptCommand {
    /// Checks a line before the run starts; false with `error` when it names nothing that exists. It
    /// may instead read the line through a `JsonReader` and let its `FieldError` out.
    std::function<bool(const Json& line, std::string& error)> check;
    /// Carries the line out at the start of its frame.
    std::function<void(const Json& line)> run;
};
/// Makes lines with the key `key` a kind of script line.
void RegisterScriptCommand(const std::string& key, ScriptCommand command);

class Script {
public:
    /// Reads and checks the whole script against the loaded scene; false with one message when a line
    /// is malformed or names nothing that exists.
    bool Load(const std::string& path, const Scene& scene, std::string& error);
    /// Carries out the lines of `frame`, in file order.
    void RunFrame(long long frame);
    std::size_t Size() const { return m_lines.size(); }

private:
    /// Throws `FieldError` for a call line that names nothing it could call.
    static void CheckCall(const JsonReader& line, const Scene& scene);

    struct Line {
        long long frame;
        Json data;
        std::string key;
    };
    std::vector<Line> m_lines;
    std::size_t m_next = 0;
};

/// Splits "Name/Type.Operation" or "Type.Operation".
struct CallTarget {
    std::string objectName;
    std::string typeName;
    std::string operation;
};
bool ParseCallTarget(const std::string& text, CallTarget& out);
/// The component a call names: the first of its type in the scene, or on the object so named.
Component* FindCallTarget(const Scene& scene, const CallTarget& target);

struct TypeInfo;
/// Reads a line's "Type.member" or "Name/Type.member" into `out` and finds the type; throws
/// `FieldError` at `text` when it is malformed (`member` names what follows the dot) or names no type.
const TypeInfo& ReadCallTarget(const JsonReader& text, const char* key, const char* member, CallTarget& out);
/// Throws `FieldError` at `text` unless the scene holds the component `target` names.
void RequireCallTarget(const JsonReader& text, const Scene& scene, const CallTarget& target);

}  // namespace platform
