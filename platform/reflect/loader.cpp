#include "platform/reflect/loader.hpp"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "platform/core/layers.hpp"
#include "platform/reflect/content_file.hpp"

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

std::string FirstFolder(std::string_view path) {
    const auto slash = path.find('/');
    return slash == std::string::npos ? std::string() : std::string(path.substr(0, slash));
}

// Calls `visit` with each string of JSON text that holds a '/' and no escape, in text order, whether
// a key or a value: what may be a reference, found without parsing. Text that is not JSON gives
// whatever strings it seems to hold, which is harmless: they are only read ahead. False when it
// passed over a string with an escape, which may spell a reference all the same.
template <class Visit>
bool EachPathLikeString(std::string_view text, Visit&& visit) {
    bool everyOne = true;
    std::size_t at = 0;
    while ((at = text.find('"', at)) != std::string_view::npos) {
        const std::size_t begin = ++at;
        bool plain = true;
        bool slash = false;
        for (; at < text.size() && text[at] != '"'; ++at) {
            if (text[at] == '\\') {
                plain = false;
                ++at;  // the escaped character, a quote among them
            } else if (text[at] == '/') {
                slash = true;
            }
        }
        if (at >= text.size()) break;
        if (plain && slash) visit(text.substr(begin, at - begin));
        everyOne = everyOne && plain;
        ++at;
    }
    return everyOne;
}

}  // namespace

// The keys of the scene file and of the walk that finds what it names; no reference can spell them.
const std::string kScene = "\x01scene";
const std::string kSceneWalk = "\x01scene-walk";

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
        JsonReader data;
    };
    std::vector<Pending> pending;
    GameObject* root = nullptr;
    bool fieldsSet = false;

    [[noreturn]] void Fail(const JsonPointer& path, const std::string& what) const {
        throw LoadError(ContentMessage(displayPath, path, what));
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

ContentLoader::ContentLoader(Scene& scene, std::string assetRoot)
    : m_scene(scene),
      m_contentRoot(std::move(assetRoot)),
      m_readAhead([this](const std::string& fullPath, std::string& error) {
          auto document = ReadJsonFile(fullPath, error);
          if (document) PrefetchAssets(*document);
          return document;
      }) {}
ContentLoader::~ContentLoader() = default;

std::string ContentLoader::AssetRootOf(const std::string& scenePath) {
    const std::filesystem::path p(scenePath);
    const auto folder = p.parent_path();
    if (folder.filename() == "scenes") return folder.parent_path().string();
    return folder.string();
}

std::string ContentLoader::FullPath(const std::string& relativePath) {
    // Resolve checks references first, for a message at their place; this holds for direct loads too.
    std::string why;
    if (auto full = m_contentRoot.Path(relativePath, why)) return *full;
    throw LoadError(OneLine(relativePath) + ": " + why);
}

void ContentLoader::PrefetchAssets(const Json& document) {
    // A walk of its own stack: a file may nest far deeper than the loader accepts, and says so later.
    // It queues the file's references in file order, the order the loader asks for them: the workers
    // then keep ahead of it, and it builds only what none of them has begun. Templates and data assets
    // are read ahead too, and their own references queued as each is read, so the whole tree of files
    // below the scene is under way while the loader builds its objects. Runs on workers as well: it
    // touches only the content root and the prefetch, which both take that.
    std::vector<const Json*> pending{&document};
    // A file names the same few sprites and templates many times over: each is looked at once.
    std::unordered_set<std::string_view> seen;
    while (!pending.empty()) {
        const Json& value = *pending.back();
        pending.pop_back();
        if (value.is_structured()) {
            // Pushed in file order and turned round, so that they are taken in file order.
            const std::size_t mark = pending.size();
            for (const Json& item : value)
                if (item.is_structured() || item.is_string()) pending.push_back(&item);  // numbers name nothing
            std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(mark), pending.end());
            continue;
        }
        if (!value.is_string()) continue;
        const std::string& reference = value.get_ref<const std::string&>();
        if (seen.insert(reference).second) PrefetchReference(reference);
    }
}

void ContentLoader::PrefetchReference(std::string_view reference) {
    const std::string folder = FirstFolder(reference);
    if (folder.empty() || folder == "scenes") return;
    const auto kind = AssetKinds().find(folder);
    const bool asset = kind != AssetKinds().end();
    const std::size_t hash = reference.find('#');
    if (asset && hash != std::string_view::npos) return;
    const std::string_view path = reference.substr(0, hash);
    if (!asset && !path.ends_with(".json")) return;
    // A reference that is wrong is left for its own place in the file to say so.
    std::string unused;
    const auto full = m_contentRoot.Path(path, unused);
    if (!full) return;
    if (asset)
        m_prefetch.Start(std::string(path), *full, kind->second);
    else
        m_prefetch.StartRead(std::string(path), *full, m_readAhead);
}

void ContentLoader::PrefetchScene(const std::string& path) noexcept {
    // Without workers nothing would take the text; a second scene is read when it is loaded.
    if (AssetPrefetch::DefaultThreads() == 0 || m_sceneAhead) return;
    try {
        std::string unused;
        std::optional<std::string> read = ReadContentFile(path, unused);
        if (!read) return;
        auto text = std::make_shared<const std::string>(std::move(*read));
        m_sceneAheadPath = path;
        // The worker that parses the text lets go of it at once; the search below keeps it meanwhile.
        m_sceneAhead = [text](const std::string&, std::string& error) mutable {
            std::optional<Json> document = ParseContentJson(*text, error);
            text.reset();
            return document;
        };
        m_prefetch.StartRead(kScene, path, m_sceneAhead, AssetPrefetch::Order::Front);
        // The references are found in the text while a worker parses it, so that the files they name
        // are under way long before the document is there to walk (LoadScene walks it only should
        // this search pass over a string it cannot read as it stands).
        std::unordered_set<std::string_view> seen;
        m_sceneSearched = EachPathLikeString(*text, [&](std::string_view reference) {
            if (seen.insert(reference).second) PrefetchReference(reference);
        });
    } catch (...) {
        // Memory or threads running out: LoadScene reads the scene itself and says so if it must.
    }
}

void ContentLoader::WaitForSceneWalk() {
    // Its result says nothing: a reference it could not use is reported at its own place.
    m_prefetch.Take(kSceneWalk);
}

ContentLoader::FileState& ContentLoader::Parse(const std::string& relativePath, const std::string& fullPath,
                                               bool walkHere, std::optional<Json> readAhead) {
    auto state = std::make_unique<FileState>();
    state->relativePath = relativePath;
    state->displayPath = fullPath;
    std::string error;
    std::optional<Json> document = std::move(readAhead);
    if (document) {
        if (walkHere) PrefetchAssets(*document);
    } else if (std::optional<AssetPrefetch::Result> read = m_prefetch.Take(relativePath)) {
        if (read->thrown) std::rethrow_exception(read->thrown);
        document = std::move(read->document);
        error = std::move(read->error);
    } else {
        document = walkHere ? m_readAhead(fullPath, error) : ReadJsonFile(fullPath, error);
    }
    if (!document) throw LoadError(OneLine(fullPath) + ": " + error);
    state->document = std::move(*document);
    auto& slot = m_files[relativePath];
    slot = std::move(state);
    return *slot;
}

void ContentLoader::LoadScene(const std::string& path, std::optional<Json> document) {
    const std::size_t assetMark = m_scene.AssetCount();
    try {
        LoadSceneFile(path, assetMark, std::move(document));
    } catch (const LoadError&) {
        throw;
    } catch (const std::exception& e) {
        // A library's own exception (a filesystem error, memory running out) is still a file that
        // cannot be used, said the same way.
        throw LoadError(OneLine(path) + ": cannot be loaded: " + OneLine(e.what()));
    }
}

void ContentLoader::LoadSceneFile(const std::string& path, std::size_t assetMark, std::optional<Json> document) {
    bool searched = false;  // for what the scene names
    if (!m_sceneAheadPath.empty()) {
        // Read ahead: only the scene it was read for, and only a good document, is taken; a scene
        // that did not parse is read again below, which says what is wrong with it as ever.
        std::optional<AssetPrefetch::Result> ahead = m_prefetch.Take(kScene);
        if (!document && ahead && path == m_sceneAheadPath && ahead->document && !ahead->thrown) {
            document = std::move(ahead->document);
            searched = m_sceneSearched;
        }
        m_sceneAheadPath.clear();
        m_sceneSearched = false;
    }
    FileState& file = Parse(kScene, path, false, std::move(document));
    // What the scene names, unless its text was searched for it, is found on a worker while this
    // thread builds the scene's objects: the scene is the largest file, and the one nothing else is
    // under way for. The document is only read there, and outlives the walk (WaitForSceneWalk).
    if (!searched)
        m_prefetch.StartTask(kSceneWalk, [this, &document = std::as_const(file.document)] { PrefetchAssets(document); });
    const JsonReader doc(file.document);
    try {
        doc.Object("an object with \"objects\"");
        if (auto layers = doc.Find("layers")) {
            std::vector<std::string> names(layers->List("a list of layer names"));
            if (names.size() > static_cast<std::size_t>(Layers::kMaxLayers)) layers->Fail("at most 32 layers");
            for (std::size_t i = 0; i < names.size(); ++i) names[i] = layers->Item(i).Name("a layer name");
            Layers::Define(std::move(names));
        } else {
            Layers::Define({"Default"});
        }
        doc.EachMember([&](const std::string& key, const JsonReader& value) {
            if (key == "layers" || key == "objects") return;
            auto handler = SceneSections().find(key);
            if (handler == SceneSections().end()) value.Fail("unknown section " + Quoted(key));
            try {
                handler->second(value.Value());
            } catch (const FieldError& e) {
                throw FieldError(e.what(), value.At() / e.subpath);
            }
        });
        doc.Required("objects", "a list of objects").List("a list of objects");
    } catch (const FieldError& e) {
        file.Fail(e.subpath, e.what());
    }

    m_scene.BeginBatch();
    try {
        LoadObjects(file, doc.Required("objects", "a list of objects"), false);
        // The fields name the files: from here on the loader asks for them, and what it asked for
        // before the walk queued it, it would build itself, on the one thread everything waits for.
        WaitForSceneWalk();
        SetFields(file);
    } catch (...) {
        WaitForSceneWalk();
        m_scene.AbortBatch();
        m_scene.DropAssetsAfter(assetMark);
        m_files.clear();
        m_assets.clear();
        throw;
    }
    m_scene.EndBatch();
}

void ContentLoader::LoadObjects(FileState& file, const JsonReader& objects, bool asTemplates) {
    for (std::size_t i = 0; i < objects.Value().size(); ++i) CreateObject(file, objects.Item(i), nullptr, asTemplates);
}

GameObject* ContentLoader::CreateObject(FileState& file, const JsonReader& root, Transform* parent, bool asTemplate) {
    // Children are walked with a stack of our own, not by recursion, so no nesting can exhaust the
    // call stack; the depth is still capped, for the transforms' sake.
    struct Pending {
        JsonReader data;
        Transform* parent;
        int depth;
    };
    std::vector<Pending> stack{{root, parent, 0}};
    std::vector<std::pair<GameObject*, bool>> activity;
    GameObject* first = nullptr;
    try {
        while (!stack.empty()) {
            const Pending next = stack.back();
            stack.pop_back();
            ObjectKeys keys;
            GameObject* made = CreateOne(file, next.data, next.parent, asTemplate, keys);
            if (!first) first = made;
            if (const auto& active = keys[kActive]) activity.emplace_back(made, active->Bool());
            if (const auto& children = keys[kChildren]) {
                const std::size_t count = children->List("a list of objects");
                if (count > 0 && next.depth + 1 > kMaxObjectDepth)
                    children->Fail("objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels");
                // Pushed last to first, so that children are created in file order.
                for (std::size_t i = count; i-- > 0;)
                    stack.push_back({children->Item(i), &made->transform(), next.depth + 1});
            }
        }
    } catch (const FieldError& e) {
        file.Fail(e.subpath, e.what());
    }
    // Activity last, so that children are created under a parent that is still active; backwards,
    // so that each object's activity is set after that of everything below it.
    for (auto it = activity.rbegin(); it != activity.rend(); ++it) it->first->SetActive(it->second);
    return first;
}

GameObject* ContentLoader::CreateOne(FileState& file, const JsonReader& data, Transform* parent, bool asTemplate,
                                     ObjectKeys& keys) {
    data.Object("an object");
    data.Pick(kObjectKeys, keys, "an object");
    GameObject* object = m_scene.CreateObject(keys[kName] ? keys[kName]->String() : std::string("GameObject"), parent,
                                              asTemplate);
    if (!parent) file.root = file.root ? file.root : object;
    object->SetTag(keys[kTag] ? keys[kTag]->String() : std::string("Untagged"));
    if (const auto& layer = keys[kLayer]) {
        const int index = Layers::NameToLayer(layer->String());
        if (index < 0) layer->Fail("unknown layer " + Quoted(layer->String()));
        object->SetLayer(index);
    }
    if (const auto& id = keys[kId]) {
        if (!file.ids.emplace(id->String(), object).second) id->Fail("the id " + Quoted(id->String()) + " is used twice");
    }
    if (const auto& p = keys[kPosition]) {
        CheckLimits(p->Value(), kPositionLimits);
        Vector3 position;
        NullResolver none;
        try {
            FieldTraits<Vector3>::Read(position, p->Value(), none);
        } catch (const FieldError& e) {
            throw FieldError(e.what(), p->At() / e.subpath);
        }
        object->transform().SetLocalPosition(position);
    }
    if (const auto& r = keys[kRotation]) object->transform().SetLocalRotation(r->Float(-kMaxDegrees, kMaxDegrees));
    if (const auto& s = keys[kScale]) {
        const std::size_t n = s->List("a scale [x, y] or [x, y, z]");
        if (n < 2 || n > 3) s->Fail("expected a scale [x, y] or [x, y, z]");
        const auto axis = [&](std::size_t i) { return s->Item(i).Float(-kMaxScale, kMaxScale); };
        object->transform().SetLocalScale({axis(0), axis(1), n == 3 ? axis(2) : 1.0f});
    }
    if (const auto& components = keys[kComponents]) {
        const std::size_t count = components->List("a list of components");
        for (std::size_t i = 0; i < count; ++i) {
            const JsonReader c = components->Item(i);
            c.Object("a component {\"type\": ...}");
            const JsonReader type = c.Required("type", "a component type name");
            const TypeInfo* info = TypeRegistry::Global().Find(type.String());
            if (!info || info->kind != TypeInfo::Kind::Component)
                type.Fail("unknown component type " + Quoted(type.String()));
            std::unique_ptr<Object> made = info->create();
            std::unique_ptr<Component> component(static_cast<Component*>(made.release()));
            if (auto enabled = c.Find("enabled")) component->SetEnabled(enabled->Bool());
            Component* raw = object->AddComponent(std::move(component), info->callbacks);
            if (auto id = c.Find("id")) {
                if (!file.ids.emplace(id->String(), raw).second)
                    id->Fail("the id " + Quoted(id->String()) + " is used twice");
            }
            file.pending.push_back({raw, info, c});
        }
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
        ReadFields(file, *p.info, base, p.data, {"type", "id", "enabled"}, resolver);
        for (const auto& field : p.info->fields) {
            if (field.required && !field.ops->isSet(base + field.offset))
                file.Fail(p.data.At(), "the reference " + std::string(field.name) + " of " + p.info->name + " must be set");
        }
    }
    // Read through: only its ids are asked for from here on.
    file.pending = {};
    if (file.relativePath == kScene) WaitForSceneWalk();
    m_prefetch.Discard(std::move(file.document));
}

void ContentLoader::ReadFields(FileState& file, const TypeInfo& info, char* base, const JsonReader& data,
                               std::initializer_list<std::string_view> skip, ReferenceResolver& resolver) {
    data.EachMember([&](const std::string& key, const JsonReader& value) {
        if (std::find(skip.begin(), skip.end(), key) != skip.end()) return;
        const FieldInfo* field = info.FindField(key);
        if (!field) file.Fail(value.At(), "unknown field " + Quoted(key) + " of " + info.name);
        try {
            CheckLimits(value.Value(), field->limits);
            field->ops->read(base + field->offset, value.Value(), resolver);
        } catch (const FieldError& e) {
            file.Fail(value.At() / e.subpath, e.what());
        }
    });
}

Object* ContentLoader::Resolve(FileState& from, const std::string& reference) {
    const auto hash = reference.find('#');
    const std::string path = reference.substr(0, hash);
    const std::string id = hash == std::string::npos ? std::string() : reference.substr(hash + 1);
    if (path.empty() || path == from.relativePath) {
        if (id.empty()) throw FieldError("expected a reference \"#id\"");
        auto it = from.ids.find(id);
        if (it == from.ids.end())
            throw FieldError("reference to nothing: no object or component has the id " + Quoted(id));
        return it->second;
    }
    std::string why;
    const auto found = m_contentRoot.Find(path, why);
    if (!found) throw FieldError("the reference " + Quoted(path) + " " + why);
    if (found->type == std::filesystem::file_type::not_found)
        throw FieldError("reference to nothing: there is no file " + Quoted(path));
    if (found->type != std::filesystem::file_type::regular)
        throw FieldError("the reference " + Quoted(path) + " is not a regular file (a folder, a device or a FIFO)");
    const std::string folder = FirstFolder(path);
    if (folder == "templates") {
        GameObject* root = LoadTemplate(path);
        if (id.empty()) return root;
        FileState& file = *m_files.at(path);
        auto it = file.ids.find(id);
        if (it == file.ids.end()) throw FieldError("reference to nothing: " + path + " has no id " + Quoted(id));
        return it->second;
    }
    if (folder == "scenes") throw FieldError("a scene cannot be referenced");
    if (!id.empty()) throw FieldError("only templates have ids to refer to (" + Quoted(reference) + ")");
    return LoadAsset(path);
}

GameObject* ContentLoader::LoadTemplate(const std::string& relativePath) {
    if (auto it = m_files.find(relativePath); it != m_files.end() && it->second->root) return it->second->root;
    FileState& file = Parse(relativePath, FullPath(relativePath));
    m_scene.BeginBatch();  // templates never wake; the batch only lets a failed load drop them
    CreateObject(file, JsonReader(file.document), nullptr, true);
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
        try {
            if (std::optional<AssetPrefetch::Result> built = m_prefetch.Take(relativePath)) {
                if (built->thrown) std::rethrow_exception(built->thrown);
                asset = std::move(built->asset);
                error = std::move(built->error);
            } else {
                asset = kind->second(full, error);
            }
        } catch (const LoadError&) {
            throw;
        } catch (const std::exception& e) {
            throw LoadError(OneLine(full) + ": cannot be loaded: " + OneLine(e.what()));
        }
        if (!asset) throw LoadError(OneLine(full) + ": " + OneLine(error));
    } else {
        FileState& file = Parse(relativePath, full);
        const JsonReader doc(file.document);
        const TypeInfo* info = nullptr;
        try {
            doc.Object("a data asset {\"type\": ...}");
            const JsonReader type = doc.Required("type", "a data asset type name");
            info = TypeRegistry::Global().Find(type.String());
            if (!info || info->kind != TypeInfo::Kind::DataAsset)
                type.Fail("unknown data asset type " + Quoted(type.String()));
        } catch (const FieldError& e) {
            file.Fail(e.subpath, e.what());
        }
        asset = info->create();
        static_cast<DataAsset*>(asset.get())->SetAssetPath(relativePath);
        FileResolver resolver([this, &file](const std::string& ref) { return Resolve(file, ref); });
        char* base = static_cast<char*>(dynamic_cast<void*>(asset.get()));
        ReadFields(file, *info, base, doc, {"type"}, resolver);
        for (const auto& field : info->fields) {
            if (field.required && !field.ops->isSet(base + field.offset))
                file.Fail(JsonPointer(), "the reference " + std::string(field.name) + " of " + info->name + " must be set");
        }
        m_prefetch.Discard(std::move(file.document));
    }
    Object* raw = m_scene.Adopt(std::move(asset));
    m_assets[relativePath] = raw;
    return raw;
}

}  // namespace platform
