// Where a value of a document sits, as a chain of steps on the reader's stack, for readers that check
// every value: a JSON pointer made for each value read costs more than the reading. The pointer is
// spelt out only for a message.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/reflect/json_reader.hpp"

namespace platform {

/// A step below another place. It refers to its parent and to its key, so both must outlive it: make
/// steps from places further up the stack and from keys that are not temporaries.
class JsonPlace {
public:
    JsonPlace() = default;
    JsonPlace operator/(std::string_view key) const { return JsonPlace(this, key, 0); }
    JsonPlace operator/(std::size_t index) const { return JsonPlace(this, {}, index + 1); }

    JsonPointer Pointer() const {
        if (!m_parent) return JsonPointer();
        JsonPointer at = m_parent->Pointer();
        if (m_index > 0) return at / (m_index - 1);
        return at / std::string(m_key);
    }

private:
    JsonPlace(const JsonPlace* parent, std::string_view key, std::size_t index)
        : m_parent(parent), m_key(key), m_index(index) {}
    const JsonPlace* m_parent = nullptr;  // none for the root
    std::string_view m_key;
    std::size_t m_index = 0;  // one past the list index, or 0 for a key
};

}  // namespace platform
