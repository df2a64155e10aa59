/*
 * Loads a script of JSON lines, checks each against the scene before the first frame, and plays
 * them back by frame. Load keeps the checked lines sorted by frame; RunFrame walks them once with
 * m_next and acts on those that are due. Both look up further kinds of line in one shared table,
 * so a command must be registered before Load reads a line that uses it. Targets are kept as text
 * and found again at their frame.
 */
#include "platform/app/script.hpp"

#include <algorithm>
#include <map>

#include "platform/app/script_set.hpp"
#include "platform/core/log.hpp"
#include "platform/reflect/content_file.hpp"
#include "platform/reflect/json_reader.hpp"
#include "platform/reflect/registry.hpp"

namespace platform {
namespace {

// Built on first use, so a command can be registered during static initialisation, whatever order
// the source files are initialised in.
std::map<std::string, ScriptCommand>& Commands() {
    static std::map<std::string, ScriptCommand> commands;
    return commands;
}

bool IsOfType(const Component& c, const std::string& typeName) {
    const TypeInfo* info = TypeRegistry::Global().FindFor(c);
    return info && info->name == typeName;
}

}  // namespace

// A second registration of a key replaces the first. "call" and "set" are tested before this
// table, so a command under either name is not reached.
void RegisterScriptCommand(const std::string& key, ScriptCommand command) { Commands()[key] = std::move(command); }

bool ParseCallTarget(const std::string& text, CallTarget& out) {
    std::string rest = text;
    out = {};
    // The object name is cut off before the dot is looked for, so it may hold dots itself.
    // "Ardo/ArdoCharacter.Jump" gives "Ardo", "ArdoCharacter" and "Jump".
    if (auto slash = rest.find('/'); slash != std::string::npos) {
        out.objectName = rest.substr(0, slash);
        rest = rest.substr(slash + 1);
    }
    const auto dot = rest.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == rest.size()) return false;
    out.typeName = rest.substr(0, dot);
    out.operation = rest.substr(dot + 1);
    return true;
}

Component* FindCallTarget(const Scene& scene, const CallTarget& target) {
    for (GameObject* o : scene.AllObjects()) {
        // An object with the right name but without the component does not end the search; a later
        // one of the same name may still match.
        if (!target.objectName.empty() && o->Name() != target.objectName) continue;
        for (const auto& c : o->Components())
            if (IsOfType(*c, target.typeName)) return c.get();
    }
    return nullptr;
}

bool Script::Load(const std::string& path, const Scene& scene, std::string& error) {
    const auto text = ReadContentFile(path, error);
    if (!text) {
        error = OneLine(path) + ": " + error;
        return false;
    }
    std::size_t start = 0;
    int number = 0;
    while (start < text->size()) {
        // Without a final newline, find gives npos and min turns it into the text's size; `start`
        // then lands past the end and the loop stops.
        const std::size_t end = std::min(text->find('\n', start), text->size());
        const std::string_view raw(text->data() + start, end - start);
        start = end + 1;
        ++number;
        const std::string where = OneLine(path) + ":" + std::to_string(number) + ": ";
        // Blank lines are skipped after being counted, so the number in a message matches the line
        // in the file. "\r" covers files with Windows line ends.
        if (raw.find_first_not_of(" \t\r") == std::string_view::npos) continue;
        std::string why;
        auto parsed = ParseJson(raw, why);
        if (!parsed) {
            error = where + "not a JSON line: " + why;
            return false;
        }
        Json line = std::move(*parsed);
        std::string key;
        try {
            const JsonReader in(line);
            in.Object("a line {\"frame\": n, ...}");
            in.Required("frame", "a frame number from 0").Integer<long long>(0);
            // The first key that names an action decides the kind of line. A second action beside
            // "call" or "set" is then refused by the OnlyKeys test of that kind.
            for (const auto& [k, v] : line.items()) {
                if (k == "call" || k == "set" || Commands().count(k)) {
                    key = k;
                    break;
                }
            }
            if (key.empty()) in.Fail("says nothing to do (call, set, or an input line)");
            if (key == "call") {
                CheckCall(in, scene);
            } else if (key == "set") {
                CheckSetLine(in, scene);
            } else if (const auto& check = Commands()[key].check; check && !check(line, error)) {
                error = where + OneLine(error);
                return false;
            }
        } catch (const FieldError& e) {  // a check may also read the line through a JsonReader
            error = where + (e.subpath.empty() ? "" : OneLine(e.subpath.to_string()) + ": ") + OneLine(e.what());
            return false;
        }
        // Braced values are evaluated left to right, so the frame is read before `line` is moved
        // away. The Integer check above has made sure that it is a number from 0.
        m_lines.push_back({line["frame"].get<long long>(), std::move(line), key});
    }
    // Stable, so that lines of the same frame keep their file order; RunFrame also needs ascending
    // frames to stop at the first later one.
    std::stable_sort(m_lines.begin(), m_lines.end(), [](const Line& a, const Line& b) { return a.frame < b.frame; });
    return true;
}

void Script::CheckCall(const JsonReader& line, const Scene& scene) {
    line.OnlyKeys({"frame", "call", "arg"}, "a call line");
    const JsonReader call = line.Required("call", "\"Type.Operation\"");
    CallTarget target;
    const TypeInfo* info = &ReadCallTarget(call, "call", "Operation", target);
    const auto arg = line.Find("arg");
    // Operations are looked up by name and argument count, so a missing "arg" and a surplus one
    // both fail here.
    const int arity = arg ? 1 : 0;
    const OperationInfo* operation = info->FindOperation(target.operation, arity);
    if (!operation)
        call.Fail(target.typeName + " has no operation " + Quoted(target.operation) +
                  (arity ? " taking one argument" : " without arguments"));
    if (arg) {
        const std::optional<Variant> value = VariantFromJson(arg->Value());
        if (!value) arg->Fail("\"arg\" must be a boolean, number or string");
        // Caught here, not at its frame: a call that would fail then is a broken script now.
        std::string expected;
        if (!operation->accepts(std::span(&*value, 1), expected))
            arg->Fail("\"arg\" of " + target.typeName + "." + target.operation + " must be " + expected + ", not " +
                      DescribeVariant(*value));
    }
    RequireCallTarget(call, scene, target);
}

const TypeInfo& ReadCallTarget(const JsonReader& text, const char* key, const char* member, CallTarget& out) {
    // The type test comes first, so String() is called only on a JSON string.
    if (!text.Value().is_string() || !ParseCallTarget(text.String(), out))
        text.Fail("\"" + std::string(key) + "\" needs \"Type." + member + "\" or \"Name/Type." + member + "\"");
    const TypeInfo* info = TypeRegistry::Global().Find(out.typeName);
    if (!info) text.Fail("there is no type " + Quoted(out.typeName));
    return *info;
}

void RequireCallTarget(const JsonReader& text, const Scene& scene, const CallTarget& target) {
    if (!FindCallTarget(scene, target))
        text.Fail(target.objectName.empty() ? "no " + target.typeName + " in the scene"
                                            : "no object " + Quoted(target.objectName) + " with a " + target.typeName);
}

void Script::RunFrame(long long frame) {
    while (m_next < m_lines.size() && m_lines[m_next].frame <= frame) {
        const Line& line = m_lines[m_next++];
        // Lines of a frame already passed are used up without being run: if the first call is for
        // frame 5, a line for frame 3 is dropped.
        if (line.frame < frame) continue;
        if (line.key == "set") {
            RunSetLine(line.data);
            continue;
        }
        if (line.key != "call") {
            if (const auto& run = Commands()[line.key].run) run(line.data);
            continue;
        }
        CallTarget target;
        ParseCallTarget(line.data["call"].get<std::string>(), target);
        Scene* scene = Scene::Active();
        // Searched anew at each call, since the component Load found may have gone or another
        // scene may be active; then the line is logged and the run goes on.
        Component* component = scene ? FindCallTarget(*scene, target) : nullptr;
        if (!component) {
            Log("Script: " + line.data["call"].get<std::string>() + " names nothing now");
            continue;
        }
        std::vector<Variant> args;
        // Dereferenced without a test because CheckCall has already refused an "arg" that does not
        // convert.
        if (line.data.contains("arg")) args.push_back(*VariantFromJson(line.data["arg"]));
        std::string error;
        if (!TypeRegistry::Global().Invoke(*component, target.operation, args, error))
            Log("Script: " + line.data["call"].get<std::string>() + ": " + error);
    }
}

}  // namespace platform
