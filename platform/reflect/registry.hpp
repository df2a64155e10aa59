// The type registry: type names to factories, described fields and public operations.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/reflect/fields.hpp"

namespace platform {

/// A data asset: authored settings loaded from assets/ through the same reflection as components.
class DataAsset : public Object {
public:
    virtual void Describe(Fields& fields);
    const std::string& DisplayName() const override { return m_assetPath; }
    void SetAssetPath(std::string path) { m_assetPath = std::move(path); }

private:
    std::string m_assetPath;
};

struct TypeInfo {
    enum class Kind { Component, DataAsset, Other };

    std::string name;
    std::type_index type = typeid(void);
    Kind kind = Kind::Other;
    std::uint8_t callbacks = kAllCallbacks;
    std::unique_ptr<Object> (*create)() = nullptr;
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;

    const FieldInfo* FindField(std::string_view field) const;
    /// An operation by name taking `arity` arguments (any number when arity < 0).
    const OperationInfo* FindOperation(std::string_view operation, int arity = -1) const;
    bool HasOperation(std::string_view operation) const { return FindOperation(operation) != nullptr; }
};

class TypeRegistry {
public:
    static TypeRegistry& Global();

    /// Registers a component or data asset class under `name`; again with the same name replaces it.
    template <class T>
    void Register(std::string name) {
        static_assert(std::is_base_of_v<Component, T> || std::is_base_of_v<DataAsset, T>);
        auto prototype = std::make_unique<T>();
        Fields fields(prototype.get());
        prototype->Describe(fields);
        TypeInfo info;
        info.name = std::move(name);
        info.type = typeid(T);
        if constexpr (std::is_base_of_v<Component, T>) {
            info.kind = TypeInfo::Kind::Component;
            info.callbacks = Component::CallbacksOf<T>();
        } else {
            info.kind = TypeInfo::Kind::DataAsset;
        }
        info.create = []() -> std::unique_ptr<Object> { return std::make_unique<T>(); };
        info.fields = std::move(fields.FieldList());
        info.operations = std::move(fields.OperationList());
        Add(std::move(info), sizeof(T));
    }

    /// Operations of a class that is not made from data (GameObject), so that wiring can call them.
    template <class T>
    void RegisterOperations(std::string name, void (*describe)(Fields&)) {
        Fields fields(nullptr);
        describe(fields);
        TypeInfo info;
        info.name = std::move(name);
        info.type = typeid(T);
        info.operations = std::move(fields.OperationList());
        Add(std::move(info), 0);
    }

    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Find(const std::type_info& type) const;
    const TypeInfo* FindFor(const Object& object) const { return Find(typeid(object)); }

    /// Calls a public operation by name on `target`; false (and `error`) when it cannot.
    bool Invoke(Object& target, std::string_view operation, std::span<const Variant> args, std::string& error) const;

private:
    void Add(TypeInfo info, std::size_t size);

    std::vector<std::unique_ptr<TypeInfo>> m_types;
    std::unordered_map<std::string, TypeInfo*> m_byName;
    std::unordered_map<std::type_index, TypeInfo*> m_byType;
};

}  // namespace platform
