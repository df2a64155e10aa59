#include "platform/app/script.hpp"

#include <algorithm>
#include <fstream>
#include <map>

#include "platform/core/log.hpp"
#include "platform/reflect/registry.hpp"

namespace platform {
namespace {

std::map<std::string, ScriptCommand>& Commands() {
    static std::map<std::string, ScriptCommand> commands;
    return commands;
}

bool IsOfType(const Component& c, const std::string& typeName) {
    const TypeInfo* info = TypeRegistry::Global().FindFor(c);
    return info && info->name == typeName;
}

}  // namespace

void RegisterScriptCommand(const std::string& key, ScriptCommand command) { Commands()[key] = std::move(command); }

bool ParseCallTarget(const std::string& text, CallTarget& out) {
    std::string rest = text;
    out = {};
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
        if (!target.objectName.empty() && o->Name() != target.objectName) continue;
        for (const auto& c : o->Components())
            if (IsOfType(*c, target.typeName)) return c.get();
    }
    return nullptr;
}

bool Script::Load(const std::string& path, const Scene& scene, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        ++number;
        const std::string where = path + ":" + std::to_string(number) + ": ";
        if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
        Json line;
        try {
            line = Json::parse(text);
        } catch (const Json::exception&) {  // a number past a double's range is out_of_range
            error = where + "not a JSON line";
            return false;
        }
        if (!line.is_object() || !line.contains("frame") || !line["frame"].is_number_integer() ||
            line["frame"].get<long long>() < 0) {
            error = where + "a line needs \"frame\": a frame number from 0";
            return false;
        }
        std::string key;
        for (const auto& [k, v] : line.items()) {
            if (k == "call" || Commands().count(k)) {
                key = k;
                break;
            }
        }
        if (key.empty()) {
            error = where + "says nothing to do (call, or an input line)";
            return false;
        }
        if (key == "call") {
            for (const auto& [k, v] : line.items()) {
                if (k != "frame" && k != "call" && k != "arg") {
                    error = where + "unknown key '" + k + "'";
                    return false;
                }
            }
            CallTarget target;
            if (!line["call"].is_string() || !ParseCallTarget(line["call"].get<std::string>(), target)) {
                error = where + "\"call\" needs \"Type.Operation\" or \"Name/Type.Operation\"";
                return false;
            }
            const TypeInfo* info = TypeRegistry::Global().Find(target.typeName);
            if (!info) {
                error = where + "there is no type " + target.typeName;
                return false;
            }
            const int arity = line.contains("arg") ? 1 : 0;
            const OperationInfo* operation = info->FindOperation(target.operation, arity);
            if (!operation) {
                error = where + target.typeName + " has no operation " + target.operation +
                        (arity ? " taking one argument" : " without arguments");
                return false;
            }
            if (arity) {
                const std::optional<Variant> arg = VariantFromJson(line["arg"]);
                if (!arg) {
                    error = where + "\"arg\" must be a boolean, number or string";
                    return false;
                }
                // Caught here, not at its frame: a call that would fail then is a broken script now.
                std::string expected;
                if (!operation->accepts(std::span(&*arg, 1), expected)) {
                    error = where + "\"arg\" of " + target.typeName + "." + target.operation + " must be " + expected +
                            ", not " + DescribeVariant(*arg);
                    return false;
                }
            }
            if (!FindCallTarget(scene, target)) {
                error = where + (target.objectName.empty() ? "no " + target.typeName + " in the scene"
                                                           : "no object " + target.objectName + " with a " + target.typeName);
                return false;
            }
        } else if (const auto& check = Commands()[key].check; check && !check(line, error)) {
            error = where + error;
            return false;
        }
        m_lines.push_back({line["frame"].get<long long>(), std::move(line), key});
    }
    std::stable_sort(m_lines.begin(), m_lines.end(), [](const Line& a, const Line& b) { return a.frame < b.frame; });
    return true;
}

void Script::RunFrame(long long frame) {
    while (m_next < m_lines.size() && m_lines[m_next].frame <= frame) {
        const Line& line = m_lines[m_next++];
        if (line.frame < frame) continue;
        if (line.key != "call") {
            if (const auto& run = Commands()[line.key].run) run(line.data);
            continue;
        }
        CallTarget target;
        ParseCallTarget(line.data["call"].get<std::string>(), target);
        Scene* scene = Scene::Active();
        Component* component = scene ? FindCallTarget(*scene, target) : nullptr;
        if (!component) {
            Log("Script: " + line.data["call"].get<std::string>() + " names nothing now");
            continue;
        }
        std::vector<Variant> args;
        if (line.data.contains("arg")) args.push_back(*VariantFromJson(line.data["arg"]));
        std::string error;
        if (!TypeRegistry::Global().Invoke(*component, target.operation, args, error))
            Log("Script: " + line.data["call"].get<std::string>() + ": " + error);
    }
}

}  // namespace platform
