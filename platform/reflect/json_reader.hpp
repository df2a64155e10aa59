// The one way content JSON is read: each value knows where it sits (a JSON pointer), objects say
// which keys they allow, numbers come ranged, and every error has the same wording.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace platform {

using Json = nlohmann::json;
using JsonPointer = Json::json_pointer;

/// A value that does not fit, thrown where it is read; the loader adds the file in front.
struct FieldError : std::runtime_error {
    explicit FieldError(const std::string& what, JsonPointer sub = JsonPointer())
        : std::runtime_error(what), subpath(std::move(sub)) {}
    JsonPointer subpath;  // below the value that was being read
};

/// `text` in single quotes with control characters, quotes and backslashes escaped, so that an
/// echoed key or value never breaks a message over lines: 'a\nb'.
std::string Quoted(std::string_view text);
/// `text` with control characters escaped (\n, \t, \x01): one line, whatever it held.
std::string OneLine(std::string_view text);
/// "FILE: /json/pointer: what is wrong" (the root is "/"), on one line.
std::string ContentMessage(std::string_view file, const JsonPointer& where, std::string_view what);
/// The pointer as it reads in messages: "/" for the root.
std::string PointerText(const JsonPointer& where);
/// "a number", "a list", ...: what a value is, for "expected X, got Y".
std::string KindOf(const Json& value);

/// Parses JSON text. On failure (bad syntax, or a number too large for a double) returns none and
/// sets `error` to nlohmann's own explanation without its "[json.exception...]" prefix.
std::optional<Json> ParseJson(std::string_view text, std::string& error);

/// A view of one value of a document and its place in it. Cheap to copy; the document must outlive it.
/// Every check throws `FieldError` at this value's pointer (or a child's).
class JsonReader {
public:
    /// `value` as the root of its document. Made for every value some readers read, so it makes no
    /// pointer, not even an empty one (nlohmann's parses one from an empty string).
    explicit JsonReader(const Json& value) : m_value(&value), m_top(&value) {}
    /// `value` at `at`: the readers made from this one (its children and theirs) sit below `at`.
    explicit JsonReader(const Json& value, JsonPointer at)
        : m_value(&value),
          m_top(&value),
          m_topAt(at.empty() ? nullptr : std::make_shared<const JsonPointer>(std::move(at))) {}

    const Json& Value() const { return *m_value; }
    /// Where the value sits. Worked out when asked, which is when something is wrong: reading a file
    /// then carries no path from value to value.
    JsonPointer At() const;

    [[noreturn]] void Fail(const std::string& what) const;

    /// Throws "expected <what>, got <kind>" unless the value is an object / a list.
    const JsonReader& Object(std::string_view what) const;
    std::size_t List(std::string_view what) const;
    /// Refuses any key not in `allowed`, naming it and the keys `owner` (e.g. "a burst") takes.
    /// An empty `owner` leaves out the " of ..." part.
    const JsonReader& OnlyKeys(std::span<const std::string_view> allowed, std::string_view owner) const;
    const JsonReader& OnlyKeys(std::initializer_list<std::string_view> allowed, std::string_view owner) const {
        return OnlyKeys(std::span<const std::string_view>(allowed.begin(), allowed.size()), owner);
    }

    /// The children named in `keys`, found in one pass over the object (a look-up for each key would
    /// search it once a key): `found[i]` is the child `keys[i]`, or none. Any other key is refused as
    /// OnlyKeys refuses it. `found` holds one place for each key.
    void Pick(std::span<const std::string_view> keys, std::span<std::optional<JsonReader>> found,
              std::string_view owner) const;

    bool Has(std::string_view key) const;
    std::optional<JsonReader> Find(std::string_view key) const;
    /// The child `key`; when it is missing: "missing (expected <what>)" at /key.
    JsonReader Required(std::string_view key, std::string_view what) const;
    /// The list's i-th item (the value must be a list of at least i + 1 items).
    JsonReader Item(std::size_t i) const;
    /// Calls `visit(key, JsonReader)` for each member of an object, in file order.
    template <class F>
    void EachMember(F&& visit) const {
        for (const auto& [key, value] : m_value->items()) visit(key, JsonReader(value, *this));
    }

    /// A finite number in [min, max]; else "expected a number from min to max".
    double Number(double min = -std::numeric_limits<double>::max(),
                  double max = std::numeric_limits<double>::max()) const;
    /// A finite number that fits a float, in [min, max].
    float Float(float min = -std::numeric_limits<float>::max(), float max = std::numeric_limits<float>::max()) const;
    /// A whole number in [min, max] (and so in T), never wrapped or truncated.
    template <class T>
    T Integer(T min = std::numeric_limits<T>::lowest(), T max = std::numeric_limits<T>::max()) const {
        static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>);
        static_assert(static_cast<unsigned long long>(std::numeric_limits<T>::max()) <=
                      static_cast<unsigned long long>(std::numeric_limits<long long>::max()));
        return static_cast<T>(IntegerIn(static_cast<long long>(min), static_cast<long long>(max)));
    }
    bool Bool() const;
    const std::string& String() const;
    /// A string that is not empty.
    const std::string& Name(std::string_view what) const;

    /// The optional child `key` read by `read` (a member function pointer like &JsonReader::Bool),
    /// or `fallback` when it is missing.
    template <class T, class Read>
    T Optional(std::string_view key, T fallback, Read read) const {
        if (auto child = Find(key)) return std::invoke(read, *child);
        return fallback;
    }

private:
    JsonReader(const Json& child, const JsonReader& parent)
        : m_value(&child), m_top(parent.m_top), m_topAt(parent.m_topAt) {}
    long long IntegerIn(long long min, long long max) const;

    const Json* m_value;
    const Json* m_top;                            // the value the first reader was made for
    std::shared_ptr<const JsonPointer> m_topAt;  // where that sits; none for the root

};

}  // namespace platform
