// Loads scenes, templates and data assets from assets/, through the type registry.
//
// A scene file: {"layers": [names], "<section>": {...}, "objects": [object, ...]}.
// A template file: one object. A data asset: {"type": "TypeName", fields...}.
// An object: {"id", "name", "tag", "layer", "active", "position": [x, y(, z)], "rotation": degrees,
//             "scale": [x, y(, z)], "components": [{"type", "id", "enabled", fields...}], "children": [...]}
// References: "#id" inside the same file; "templates/spike.json", "templates/spike.json#id",
// "settings/terrain.json" or "sprites/coin.json" across files, relative to the asset root.
#pragma once

#include <array>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/core/scene.hpp"
#include "platform/reflect/asset_prefetch.hpp"
#include "platform/reflect/content_file.hpp"
#include "platform/reflect/json_reader.hpp"
#include "platform/reflect/registry.hpp"

namespace platform {

/// A file that cannot be used: one line naming the file, the JSON path and what is wrong.
struct LoadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// Loaders of asset kinds that are not reflected classes, by their folder ("sprites", "sounds").
/// A loader returns the asset, or none with `error` set. It may run on a worker thread before the
/// asset is asked for (AssetPrefetch): it reads its file and builds the asset, and touches nothing else.
using AssetKindLoader = std::function<std::unique_ptr<Object>(const std::string& fullPath, std::string& error)>;
void RegisterAssetKind(const std::string& folder, AssetKindLoader loader);

/// Handlers of the top-level sections of a scene file other than "objects" and "layers" (the
/// physics layer matrix, input bindings). They throw `FieldError` for bad data, at a pointer below
/// the section (read the section through a `JsonReader`).
using SceneSectionHandler = std::function<void(const Json& section)>;
void RegisterSceneSection(const std::string& key, SceneSectionHandler handler);

/// How deep objects may nest in a scene or template ("children" of "children" ...).
inline constexpr int kMaxObjectDepth = 64;
/// What an authored transform may hold: positions, scales and rotations (degrees) far beyond any
/// level, yet small enough that the physics layer's sizes and masses stay finite.
inline constexpr Limits kPositionLimits{-1e6, 1e6};
inline constexpr float kMaxScale = 1e3f;
inline constexpr float kMaxDegrees = 1e6f;

class ContentLoader {
public:
    /// `assetRoot` is the folder that holds scenes/, templates/ and the other content folders.
    ContentLoader(Scene& scene, std::string assetRoot);
    ~ContentLoader();

    /// Starts on the scene at `path` before it is asked for, so that its files are under way while the
    /// caller starts its services: the text is read here, parsed on a worker, and every file it names
    /// queued to be read or built ahead. Says nothing and throws nothing: should the file not be
    /// readable, or no worker be had, `LoadScene` reads it itself and says what is wrong.
    void PrefetchScene(const std::string& path) noexcept;
    /// Loads a scene into `scene`; everything in it wakes at the end, in creation order. On a bad
    /// file throws `LoadError` and leaves nothing of it behind. `document` is the file's text already
    /// parsed, if it was read ahead; without it the file is taken from `PrefetchScene` or read here.
    void LoadScene(const std::string& path, std::optional<Json> document = std::nullopt);
    /// A template (the root of its tree), loading it on first use. Throws `LoadError`.
    GameObject* LoadTemplate(const std::string& relativePath);
    /// A data asset or an asset of a registered kind, loading it on first use. Throws `LoadError`.
    Object* LoadAsset(const std::string& relativePath);

    /// Loading is over: the workers free what is left to free on their own, while the game plays on,
    /// and are joined when this loader goes. Anything loaded after this is read on this thread.
    void FinishLoading() { m_prefetch.Close(); }

    /// The asset root that holds a scene file: the folder above its scenes/ folder.
    static std::string AssetRootOf(const std::string& scenePath);

private:
    struct FileState;
    /// A file's document, taken from the prefetch or read here; what it names is queued to be read
    /// ahead unless `walkHere` is false.
    FileState& Parse(const std::string& relativePath, const std::string& fullPath, bool walkHere = true,
                     std::optional<Json> readAhead = std::nullopt);
    /// Waits for the walk of the scene's document, if one is under way: before the document goes.
    void WaitForSceneWalk();
    void LoadSceneFile(const std::string& path, std::size_t assetMark, std::optional<Json> document);
    Object* Resolve(FileState& from, const std::string& reference);
    void LoadObjects(FileState& file, const JsonReader& objects, bool asTemplates);
    /// An object and all of its children, depth first in file order.
    GameObject* CreateObject(FileState& file, const JsonReader& data, Transform* parent, bool asTemplate);
    /// The keys an object may have, in the order of `ObjectKeys`.
    enum ObjectKey { kId, kName, kTag, kLayer, kActive, kPosition, kRotation, kScale, kComponents, kChildren, kKeyCount };
    static constexpr std::array<std::string_view, kKeyCount> kObjectKeys{
        "id", "name", "tag", "layer", "active", "position", "rotation", "scale", "components", "children"};
    using ObjectKeys = std::array<std::optional<JsonReader>, kKeyCount>;
    /// One object without its children; `keys` is left holding what the object gave for each key.
    GameObject* CreateOne(FileState& file, const JsonReader& data, Transform* parent, bool asTemplate, ObjectKeys& keys);
    void SetFields(FileState& file);
    void ReadFields(FileState& file, const TypeInfo& info, char* base, const JsonReader& data,
                    std::initializer_list<std::string_view> skip, ReferenceResolver& resolver);
    std::string FullPath(const std::string& relativePath);
    /// Queues every file that `document` names (assets of a registered kind, templates, data assets)
    /// to be built or read ahead. Safe on any thread.
    void PrefetchAssets(const Json& document);
    /// Queues the file `reference` names, if it names one that can be read or built ahead.
    void PrefetchReference(std::string_view reference);

    Scene& m_scene;
    ContentRoot m_contentRoot;  // checks every reference against the root
    std::map<std::string, std::unique_ptr<FileState>> m_files;
    std::map<std::string, Object*> m_assets;
    AssetPrefetch::Read m_readAhead;  // a file's document, with what it names queued
    AssetPrefetch::Read m_sceneAhead;  // the scene's document, from the text PrefetchScene read
    std::string m_sceneAheadPath;      // the scene PrefetchScene began on
    bool m_sceneSearched = false;      // every file its text names was found and queued
    // Last: its workers stop before anything else here goes.
    AssetPrefetch m_prefetch{AssetPrefetch::DefaultThreads()};
};

}  // namespace platform
