/*
 * Parses JSON text into a document and reads typed values out of it, with every failed check
 * worded for the author of the content. ParseJson makes the document; a reader over it gives child
 * readers through Find, Required, Item and Pick, and values through calls such as Number and
 * String. Readers hold the addresses of their value and of the top value, so the document must
 * neither move nor change while they are used. A failed check throws FieldError, and At searches
 * down from the top for its path only then.
 */
#include "platform/reflect/json_reader.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/reflect/plain_json.hpp"

namespace platform {
namespace {

// With `quotes` false, backslashes pass unchanged, so ContentMessage can run text already escaped
// by Quoted through here again without doubling its escapes.
std::string Escaped(std::string_view text, bool quotes) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, the bytes of UTF-8 letters are negative and would pass the `<
        // 0x20` test below; as unsigned they are copied through unchanged.
        const auto u = static_cast<unsigned char>(c);
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (u < 0x20 || u == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", u);
            out += hex;
        } else if (quotes && (c == '\'' || c == '\\')) {
            out += '\\';
            out += c;
        } else {
            out += c;
        }
    }
    return out;
}

// %g keeps six significant digits and drops trailing zeros: 0.5 gives "0.5" and 1234567 gives
// "1.23457e+06".
std::string Figure(double x) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", x);
    return text;
}

}  // namespace

std::string Quoted(std::string_view text) { return "'" + Escaped(text, true) + "'"; }

std::string OneLine(std::string_view text) { return Escaped(text, false); }

std::string PointerText(const JsonPointer& where) { return where.empty() ? "/" : where.to_string(); }

std::string ContentMessage(std::string_view file, const JsonPointer& where, std::string_view what) {
    return OneLine(file) + ": " + OneLine(PointerText(where)) + ": " + OneLine(what);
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

std::optional<Json> ParseJson(std::string_view text, std::string& error) {
    // Content is nearly always plain JSON, which the quick reader takes; the library reads the rest
    // and words every error.
    if (auto plain = ParsePlainJson(text)) return plain;
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::exception& e) {
        // "[json.exception.parse_error.101] parse error at line 1, ...": the id means nothing to an author.
        std::string what = e.what();
        // A match at position 0 only, so the same words later in a message are left alone.
        if (what.rfind("[json.exception", 0) == 0)
            if (const auto end = what.find("] "); end != std::string::npos) what.erase(0, end + 2);
        error = OneLine(what);
        return std::nullopt;
    }
}

JsonPointer JsonReader::At() const {
    JsonPointer at = m_topAt ? *m_topAt : JsonPointer();
    if (m_value == m_top) return at;
    // The value is somewhere below the top: a depth-first walk (of its own stack: any nesting) finds
    // it by its address, and the open containers on the way are its path.
    struct Open {
        const Json* container;
        Json::const_iterator next;
        std::size_t index;
    };
    // Each entry's `next` stays on the container being searched below it, so the stack spells the
    // path. For the 2 in {"a":[1,{"b":2}]} it holds "a", index 1 and "b", giving /a/1/b.
    std::vector<Open> open{{m_top, m_top->cbegin(), 0}};
    while (!open.empty()) {
        Open& o = open.back();
        if (o.next == o.container->cend()) {
            open.pop_back();
            // The parent moves on only now that its child is used up. `o` refers to the popped
            // entry here, so the parent is reached through back().
            if (!open.empty()) ++open.back().next, ++open.back().index;
            continue;
        }
        const Json& item = *o.next;
        // Compares addresses, not contents: equal values may occur many times in a document.
        if (&item == m_value) {
            for (const Open& step : open) {
                if (step.container->is_object())
                    at /= step.next.key();
                else
                    at /= step.index;
            }
            return at;
        }
        if (item.is_structured()) {
            open.push_back({&item, item.cbegin(), 0});
        } else {
            ++o.next;
            ++o.index;
        }
    }
    return at;
}

void JsonReader::Fail(const std::string& what) const { throw FieldError(what, At()); }

const JsonReader& JsonReader::Object(std::string_view what) const {
    if (!m_value->is_object()) Fail("expected " + std::string(what) + ", got " + KindOf(*m_value));
    return *this;
}

std::size_t JsonReader::List(std::string_view what) const {
    if (!m_value->is_array()) Fail("expected " + std::string(what) + ", got " + KindOf(*m_value));
    return m_value->size();
}

const JsonReader& JsonReader::OnlyKeys(std::span<const std::string_view> allowed, std::string_view owner) const {
    // A value that is not an object passes, so call Object first where the kind matters.
    if (!m_value->is_object()) return *this;
    for (const auto& [key, value] : m_value->items()) {
        if (std::find(allowed.begin(), allowed.end(), key) != allowed.end()) continue;
        std::string known;
        for (const auto k : allowed) known += (known.empty() ? "" : ", ") + std::string(k);
        const std::string of = owner.empty() ? std::string() : " of " + std::string(owner);
        // The path ends in the offending key itself, not in the object that holds it.
        throw FieldError("unknown key " + Quoted(key) + of + " (known: " + known + ")",
                         At() / key);
    }
    return *this;
}

void JsonReader::Pick(std::span<const std::string_view> keys, std::span<std::optional<JsonReader>> found,
                      std::string_view owner) const {
    // Clears what an earlier call left, so a missing key, or a value that is not an object, leaves
    // none.
    for (auto& place : found) place.reset();
    if (!m_value->is_object()) return;
    for (const auto& [key, value] : m_value->items()) {
        const auto known = std::find(keys.begin(), keys.end(), key);
        if (known == keys.end()) {
            // Throws, because this key is not among `keys`.
            OnlyKeys(keys, owner);  // says which, as it would have
            continue;
        }
        found[static_cast<std::size_t>(known - keys.begin())] = JsonReader(value, *this);
    }
}

bool JsonReader::Has(std::string_view key) const {
    return m_value->is_object() && m_value->find(key) != m_value->end();
}

// A key whose value is null counts as present: the caller gets a reader over null, and Optional
// does not use its fallback.
std::optional<JsonReader> JsonReader::Find(std::string_view key) const {
    if (!m_value->is_object()) return std::nullopt;
    const auto it = m_value->find(key);
    if (it == m_value->end()) return std::nullopt;
    return JsonReader(*it, *this);
}

JsonReader JsonReader::Required(std::string_view key, std::string_view what) const {
    if (auto child = Find(key)) return *child;
    throw FieldError("missing (expected " + std::string(what) + ")", At() / std::string(key));
}

JsonReader JsonReader::Item(std::size_t i) const { return JsonReader((*m_value)[i], *this); }

double JsonReader::Number(double min, double max) const {
    const auto range = [&] {
        // The default bounds mean no limit was asked for, so the message leaves out two huge
        // figures.
        if (min == -std::numeric_limits<double>::max() && max == std::numeric_limits<double>::max())
            return std::string("expected a finite number");
        return "expected a number from " + Figure(min) + " to " + Figure(max);
    };
    if (!m_value->is_number()) Fail(range() + ", got " + KindOf(*m_value));
    const double x = m_value->get<double>();
    // NaN compares false with both bounds, so only isfinite stops it.
    if (!std::isfinite(x) || x < min || x > max) Fail(range());
    return x;
}

// The range is checked as a double, before narrowing: with the default bounds 1e39 is refused and
// does not reach the cast.
float JsonReader::Float(float min, float max) const { return static_cast<float>(Number(min, max)); }

long long JsonReader::IntegerIn(long long min, long long max) const {
    // Worded only when it is needed: every whole number of every file comes through here.
    const auto range = [&] { return "expected a whole number from " + std::to_string(min) + " to " + std::to_string(max); };
    // Goes by how the number is stored, so 3.0, held as a floating-point value, is refused
    // although it is whole.
    if (!m_value->is_number_integer()) Fail(range() + ", got " + KindOf(*m_value));
    if (m_value->is_number_unsigned()) {
        const auto u = m_value->get<unsigned long long>();
        if (max < 0 || u > static_cast<unsigned long long>(max)) Fail(range());
        return static_cast<long long>(u);
    }
    const auto i = m_value->get<long long>();
    if (i < min || i > max) Fail(range());
    return i;
}

bool JsonReader::Bool() const {
    if (!m_value->is_boolean()) Fail("expected true or false, got " + KindOf(*m_value));
    return m_value->get<bool>();
}

// The reference points into the document, so it lasts no longer than the document does.
const std::string& JsonReader::String() const {
    if (!m_value->is_string()) Fail("expected a string, got " + KindOf(*m_value));
    return m_value->get_ref<const std::string&>();
}

const std::string& JsonReader::Name(std::string_view what) const {
    const std::string& s = String();
    if (s.empty()) Fail("expected " + std::string(what) + ", got an empty string");
    return s;
}

}  // namespace platform
