// How a settings asset reads a list of piece templates: every entry set, each template told the file
// it came from, and each checked by the piece kind's own rule, so bad data stops at load.
#pragma once

#include <string>
#include <vector>

#include "platform/reflect/fields.hpp"

namespace Tolvane::TerrainGeneration {

/// `Check` throws `platform::FieldError` (without a subpath) when a template breaks its kind's rule.
template <class T, void (*Check)(const T&)>
struct TemplateListTraits {
    using List = std::vector<platform::Ref<T>>;

    static std::string Kind() { return "a list of templates"; }

    static void Read(List& field, const platform::Json& v, platform::ReferenceResolver& refs) {
        if (!v.is_array()) throw platform::FieldError("expected a list of templates");
        List out(v.size());
        for (std::size_t i = 0; i < v.size(); ++i) {
            const platform::JsonPointer at = platform::JsonPointer() / i;
            if (v[i].is_null()) throw platform::FieldError("an empty entry: every entry must name a template", at);
            try {
                platform::FieldTraits<platform::Ref<T>>::Read(out[i], v[i], refs);
                if (!out[i]->gameObject().IsTemplate())
                    throw platform::FieldError("expected a template file, not an object in play");
                const std::string reference = v[i].get<std::string>();
                out[i]->SetTemplateFile(reference.substr(0, reference.find('#')));
                Check(*out[i]);
            } catch (const platform::FieldError& e) {
                throw platform::FieldError(e.what(), at / e.subpath);
            }
        }
        field = std::move(out);
    }
    static void Copy(List& d, const List& s, const platform::CloneMap& m) {
        d.resize(s.size());
        for (std::size_t i = 0; i < s.size(); ++i) platform::FieldTraits<platform::Ref<T>>::Copy(d[i], s[i], m);
    }
    static platform::Json Write(const List& f) {
        platform::Json out = platform::Json::array();
        for (const auto& t : f) out.push_back(t ? platform::Json(t->TemplateFile()) : platform::Json(nullptr));
        return out;
    }
    static bool IsSet(const List&) { return true; }
};

}  // namespace Tolvane::TerrainGeneration
