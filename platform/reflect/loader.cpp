#include "platform/reflect/loader.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/layers.hpp"

namespace platform {
namespace {

std::map<std::string, AssetKindLoader>& AssetKinds() {
    static std::map<std::string, AssetKindLoader> kinds;
    return kinds;
}

std::map<std::string, SceneSectionHandler>& SceneSections() {
    static std::map<std::string, SceneSectionHandler> sections;
    return sections;
}

std::string KindOf(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "a boolean";
        case Json::value_t::string: return "a string";
        case Json::value_t::array: return "a list";
        case Json::value_t::object: return "an object";
        default: return "a number";
    }
}

std::string FirstFolder(const std::string& path) {
    const auto slash = path.find('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

void RegisterAssetKind(const std::string& folder, AssetKindLoader loader) { AssetKinds()[folder] = std::move(loader); }

void RegisterSceneSection(const std::string& key, SceneSectionHandler handler) {
    SceneSections()[key] = std::move(handler);
}

struct ContentLoader::FileState {
    std::string relativePath;
    std::string displayPath;
    Json document;
    std::map<std::string, Object*> ids;
    struct Pending {
        Component* component;
        const TypeInfo* info;
        const Json* data;
        std::string path;
    };
    std::vector<Pending> pending;
    GameObject* root = nullptr;
    bool fieldsSet = false;

    [[noreturn]] void Fail(const std::string& path, const std::string& what) const {
        throw LoadError(displayPath + ": " + (path.empty() ? "/" : path) + ": " + what);
    }
};

namespace {
class NullResolver final : public ReferenceResolver {
public:
    Object* Resolve(const std::string&) override { throw FieldError("no reference is allowed here"); }
};

class FileResolver final : public ReferenceResolver {
public:
    FileResolver(std::function<Object*(const std::string&)> resolve) : m_resolve(std::move(resolve)) {}
    Object* Resolve(const std::string& reference) override { return m_resolve(reference); }

private:
    std::function<Object*(const std::string&)> m_resolve;
};
}  // namespace

ContentLoader::ContentLoader(Scene& scene, std::string assetRoot) : m_scene(scene), m_assetRoot(std::move(assetRoot)) {}
ContentLoader::~ContentLoader() = default;

std::string ContentLoader::AssetRootOf(const std::string& scenePath) {
    const std::filesystem::path p(scenePath);
    const auto folder = p.parent_path();
    if (folder.filename() == "scenes") return folder.parent_path().string();
    return folder.string();
}

std::string ContentLoader::FullPath(const std::string& relativePath) const {
    return (std::filesystem::path(m_assetRoot) / relativePath).string();
}

ContentLoader::FileState& ContentLoader::Parse(const std::string& relativePath, const std::string& fullPath) {
    auto state = std::make_unique<FileState>();
    state->relativePath = relativePath;
    state->displayPath = fullPath;
    std::ifstream in(fullPath, std::ios::binary);
    if (!in) throw LoadError(fullPath + ": cannot be read");
    std::stringstream text;
    text << in.rdbuf();
    try {
        state->document = Json::parse(text.str());
    } catch (const Json::parse_error& e) {
        std::string what = e.what();
        if (auto at = what.find("] "); at != std::string::npos) what = what.substr(at + 2);
        throw LoadError(fullPath + ": not valid JSON: " + what);
    }
    auto& slot = m_files[relativePath];
    slot = std::move(state);
    return *slot;
}

void ContentLoader::LoadScene(const std::string& path) {
    const std::size_t assetMark = m_scene.AssetCount();
    FileState& file = Parse("\x01scene", path);
    const Json& doc = file.document;
    if (!doc.is_object()) file.Fail("", "expected an object with \"objects\"");

    if (doc.contains("layers")) {
        const Json& layers = doc["layers"];
        if (!layers.is_array()) file.Fail("/layers", "expected a list of layer names");
        std::vector<std::string> names;
        for (std::size_t i = 0; i < layers.size(); ++i) {
            if (!layers[i].is_string()) file.Fail("/layers/" + std::to_string(i), "expected a layer name");
            names.push_back(layers[i].get<std::string>());
        }
        if (names.size() > static_cast<std::size_t>(Layers::kMaxLayers))
            file.Fail("/layers", "at most 32 layers");
        Layers::Define(std::move(names));
    } else {
        Layers::Define({"Default"});
    }
    for (const auto& [key, value] : doc.items()) {
        if (key == "layers" || key == "objects") continue;
        auto handler = SceneSections().find(key);
        if (handler == SceneSections().end()) file.Fail("/" + key, "unknown section '" + key + "'");
        try {
            handler->second(value);
        } catch (const FieldError& e) {
            file.Fail("/" + key + e.subpath, e.what());
        }
    }
    if (!doc.contains("objects") || !doc["objects"].is_array()) file.Fail("/objects", "expected a list of objects");

    m_scene.BeginBatch();
    try {
        LoadObjects(file, doc["objects"], "/objects", false);
        SetFields(file);
    } catch (...) {
        m_scene.AbortBatch();
        m_scene.DropAssetsAfter(assetMark);
        m_files.clear();
        m_assets.clear();
        throw;
    }
    m_scene.EndBatch();
}

void ContentLoader::LoadObjects(FileState& file, const Json& objects, const std::string& path, bool asTemplates) {
    for (std::size_t i = 0; i < objects.size(); ++i)
        CreateObject(file, objects[i], path + "/" + std::to_string(i), nullptr, asTemplates);
}

GameObject* ContentLoader::CreateObject(FileState& file, const Json& data, const std::string& path, Transform* parent,
                                        bool asTemplate) {
    if (!data.is_object()) file.Fail(path, "expected an object, got " + KindOf(data));
    static const char* const kKeys[] = {"id",       "name",  "tag",        "layer",   "active",
                                        "position", "rotation", "scale", "components", "children"};
    for (const auto& [key, value] : data.items()) {
        bool known = false;
        for (const char* k : kKeys) known = known || key == k;
        if (!known) file.Fail(path + "/" + key, "unknown key '" + key + "' of an object");
    }
    auto text = [&](const char* key, const std::string& fallback) {
        if (!data.contains(key)) return fallback;
        if (!data[key].is_string()) file.Fail(path + "/" + key, "expected a string, got " + KindOf(data[key]));
        return data[key].get<std::string>();
    };
    GameObject* object = m_scene.CreateObject(text("name", "GameObject"), parent, asTemplate);
    if (!parent) file.root = file.root ? file.root : object;
    object->SetTag(text("tag", "Untagged"));
    if (data.contains("layer")) {
        const std::string layer = text("layer", "Default");
        const int index = Layers::NameToLayer(layer);
        if (index < 0) file.Fail(path + "/layer", "unknown layer '" + layer + "'");
        object->SetLayer(index);
    }
    if (data.contains("id")) {
        const std::string id = text("id", "");
        if (!file.ids.emplace(id, object).second) file.Fail(path + "/id", "the id '" + id + "' is used twice");
    }
    try {
        NullResolver none;
        if (data.contains("position")) {
            Vector3 p;
            FieldTraits<Vector3>::Read(p, data["position"], none);
            object->transform().SetLocalPosition(p);
        }
        if (data.contains("rotation")) {
            if (!data["rotation"].is_number()) throw FieldError("expected a number of degrees", "/rotation");
            object->transform().SetLocalRotation(data["rotation"].get<float>());
        }
        if (data.contains("scale")) {
            const Json& s = data["scale"];
            if (!s.is_array() || s.size() < 2 || s.size() > 3)
                throw FieldError("expected a scale [x, y] or [x, y, z]", "/scale");
            object->transform().SetLocalScale(
                {ReadNumber(s[0], "x"), ReadNumber(s[1], "y"), s.size() == 3 ? ReadNumber(s[2], "z") : 1.0f});
        }
    } catch (const FieldError& e) {
        file.Fail(path + (e.subpath.empty() ? "/position" : e.subpath), e.what());
    }
    if (data.contains("components")) {
        const Json& components = data["components"];
        if (!components.is_array()) file.Fail(path + "/components", "expected a list of components");
        for (std::size_t i = 0; i < components.size(); ++i) {
            const std::string at = path + "/components/" + std::to_string(i);
            const Json& c = components[i];
            if (!c.is_object()) file.Fail(at, "expected a component {\"type\": ...}");
            if (!c.contains("type") || !c["type"].is_string()) file.Fail(at + "/type", "expected a type name");
            const std::string typeName = c["type"].get<std::string>();
            const TypeInfo* info = TypeRegistry::Global().Find(typeName);
            if (!info || info->kind != TypeInfo::Kind::Component)
                file.Fail(at + "/type", "unknown component type '" + typeName + "'");
            std::unique_ptr<Object> made = info->create();
            std::unique_ptr<Component> component(static_cast<Component*>(made.release()));
            if (c.contains("enabled")) {
                if (!c["enabled"].is_boolean()) file.Fail(at + "/enabled", "expected a boolean");
                component->SetEnabled(c["enabled"].get<bool>());
            }
            Component* raw = object->AddComponent(std::move(component), info->callbacks);
            if (c.contains("id")) {
                if (!c["id"].is_string()) file.Fail(at + "/id", "expected a string");
                const std::string id = c["id"].get<std::string>();
                if (!file.ids.emplace(id, raw).second) file.Fail(at + "/id", "the id '" + id + "' is used twice");
            }
            file.pending.push_back({raw, info, &c, at});
        }
    }
    if (data.contains("children")) {
        const Json& children = data["children"];
        if (!children.is_array()) file.Fail(path + "/children", "expected a list of objects");
        for (std::size_t i = 0; i < children.size(); ++i)
            CreateObject(file, children[i], path + "/children/" + std::to_string(i), &object->transform(), asTemplate);
    }
    // Activity last, so that children are created under a parent that is still active.
    if (data.contains("active")) {
        if (!data["active"].is_boolean()) file.Fail(path + "/active", "expected a boolean");
        object->SetActive(data["active"].get<bool>());
    }
    return object;
}

void ContentLoader::SetFields(FileState& file) {
    if (file.fieldsSet) return;
    file.fieldsSet = true;
    FileResolver resolver([this, &file](const std::string& ref) { return Resolve(file, ref); });
    for (const auto& p : file.pending) {
        // Fields were described from the most derived object's address.
        char* base = static_cast<char*>(dynamic_cast<void*>(p.component));
        for (const auto& [key, value] : p.data->items()) {
            if (key == "type" || key == "id" || key == "enabled") continue;
            const FieldInfo* field = p.info->FindField(key);
            if (!field) file.Fail(p.path + "/" + key, "unknown field '" + key + "' of " + p.info->name);
            try {
                field->ops->read(base + field->offset, value, resolver);
            } catch (const FieldError& e) {
                file.Fail(p.path + "/" + key + e.subpath, e.what());
            }
        }
        for (const auto& field : p.info->fields) {
            if (field.required && !field.ops->isSet(base + field.offset))
                file.Fail(p.path, "the reference " + std::string(field.name) + " of " + p.info->name + " must be set");
        }
    }
}

Object* ContentLoader::Resolve(FileState& from, const std::string& reference) {
    const auto hash = reference.find('#');
    const std::string path = reference.substr(0, hash);
    const std::string id = hash == std::string::npos ? std::string() : reference.substr(hash + 1);
    if (path.empty() || path == from.relativePath) {
        if (id.empty()) throw FieldError("expected a reference \"#id\"");
        auto it = from.ids.find(id);
        if (it == from.ids.end()) throw FieldError("reference to nothing: no object or component has the id '" + id + "'");
        return it->second;
    }
    if (!std::filesystem::exists(FullPath(path))) throw FieldError("reference to nothing: there is no file '" + path + "'");
    const std::string folder = FirstFolder(path);
    if (folder == "templates") {
        GameObject* root = LoadTemplate(path);
        if (id.empty()) return root;
        FileState& file = *m_files.at(path);
        auto it = file.ids.find(id);
        if (it == file.ids.end()) throw FieldError("reference to nothing: " + path + " has no id '" + id + "'");
        return it->second;
    }
    if (folder == "scenes") throw FieldError("a scene cannot be referenced");
    if (!id.empty()) throw FieldError("only templates have ids to refer to ('" + reference + "')");
    return LoadAsset(path);
}

GameObject* ContentLoader::LoadTemplate(const std::string& relativePath) {
    if (auto it = m_files.find(relativePath); it != m_files.end() && it->second->root) return it->second->root;
    FileState& file = Parse(relativePath, FullPath(relativePath));
    m_scene.BeginBatch();  // templates never wake; the batch only lets a failed load drop them
    CreateObject(file, file.document, "", nullptr, true);
    m_scene.EndBatch();
    SetFields(file);
    return file.root;
}

Object* ContentLoader::LoadAsset(const std::string& relativePath) {
    if (auto it = m_assets.find(relativePath); it != m_assets.end()) return it->second;
    const std::string full = FullPath(relativePath);
    const std::string folder = FirstFolder(relativePath);
    std::unique_ptr<Object> asset;
    if (auto kind = AssetKinds().find(folder); kind != AssetKinds().end()) {
        std::string error;
        asset = kind->second(full, error);
        if (!asset) throw LoadError(full + ": " + error);
    } else {
        FileState& file = Parse(relativePath, full);
        const Json& doc = file.document;
        if (!doc.is_object() || !doc.contains("type") || !doc["type"].is_string())
            file.Fail("/type", "expected a data asset {\"type\": ...}");
        const std::string typeName = doc["type"].get<std::string>();
        const TypeInfo* info = TypeRegistry::Global().Find(typeName);
        if (!info || info->kind != TypeInfo::Kind::DataAsset)
            file.Fail("/type", "unknown data asset type '" + typeName + "'");
        asset = info->create();
        static_cast<DataAsset*>(asset.get())->SetAssetPath(relativePath);
        FileResolver resolver([this, &file](const std::string& ref) { return Resolve(file, ref); });
        char* base = static_cast<char*>(dynamic_cast<void*>(asset.get()));
        for (const auto& [key, value] : doc.items()) {
            if (key == "type") continue;
            const FieldInfo* field = info->FindField(key);
            if (!field) file.Fail("/" + key, "unknown field '" + key + "' of " + info->name);
            try {
                field->ops->read(base + field->offset, value, resolver);
            } catch (const FieldError& e) {
                file.Fail("/" + key + e.subpath, e.what());
            }
        }
        for (const auto& field : info->fields) {
            if (field.required && !field.ops->isSet(base + field.offset))
                file.Fail("", "the reference " + std::string(field.name) + " of " + info->name + " must be set");
        }
    }
    Object* raw = m_scene.Adopt(std::move(asset));
    m_assets[relativePath] = raw;
    return raw;
}

}  // namespace platform
