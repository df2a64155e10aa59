#include "platform/reflect/plain_json.hpp"

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "platform/reflect/plain_number.hpp"

namespace platform {
namespace {

using Json = nlohmann::json;

// One pass over the text with a stack of open containers (no recursion, so no nesting can exhaust
// the call stack). Every method returns false to give up; the library then reads the text itself.
class PlainParser {
public:
    explicit PlainParser(std::string_view text) : m_at(text.data()), m_end(text.data() + text.size()) {}

    bool Document(Json& root) {
        Json* slot = &root;
        for (;;) {
            SkipSpace();
            if (m_at == m_end) return false;
            switch (*m_at) {
                case '{':
                    ++m_at;
                    *slot = Json::object();
                    SkipSpace();
                    if (Take('}')) break;
                    m_open.push_back(slot);
                    if (!(slot = Member(*slot))) return false;
                    continue;
                case '[':
                    ++m_at;
                    *slot = Json::array();
                    SkipSpace();
                    if (Take(']')) break;
                    m_open.push_back(slot);
                    slot = &Items().emplace_back();
                    continue;
                default:
                    if (!Scalar(*slot)) return false;
            }
            // A value is complete: close what it completes, or find where the next one goes.
            for (;;) {
                SkipSpace();
                if (m_open.empty()) return m_at == m_end;
                Json& open = *m_open.back();
                if (m_at == m_end) return false;
                const char c = *m_at++;
                if (c == ',') {
                    if (open.is_object()) {
                        SkipSpace();
                        slot = Member(open);
                        if (!slot) return false;
                    } else {
                        slot = &Items().emplace_back();
                    }
                    break;
                }
                if (c != (open.is_object() ? '}' : ']')) return false;
                if (open.is_array()) {
                    // Moved in at its final size: most lists are a point's two numbers, which grown
                    // item by item took three allocations, and now take two.
                    std::vector<Json>& items = Items();
                    open.get_ref<Json::array_t&>().assign(std::make_move_iterator(items.begin()),
                                                          std::make_move_iterator(items.end()));
                    items.clear();
                }
                m_open.pop_back();
            }
        }
    }

private:
    // The items read so far of the innermost open list. Each depth has a list of its own, kept
    // between lists; a list open below another is the last item of its parent's and stays put.
    std::vector<Json>& Items() {
        const std::size_t depth = m_open.size() - 1;
        if (m_items.size() <= depth) m_items.resize(depth + 1);
        return m_items[depth];
    }

    void SkipSpace() {
        while (m_at != m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t')) ++m_at;
    }
    bool Take(char c) {
        if (m_at == m_end || *m_at != c) return false;
        ++m_at;
        return true;
    }

    // `"key":` and the place for its value. A key given twice keeps its last value, as the library does.
    Json* Member(Json& object) {
        if (!Take('"') || !String(m_text)) return nullptr;
        SkipSpace();
        if (!Take(':')) return nullptr;
        return &object.get_ref<Json::object_t&>()[m_text];
    }

    // The rest of a string after its opening quote.
    bool String(std::string& out) {
        out.clear();
        for (;;) {
            const char* run = m_at;
            while (m_at != m_end && *m_at != '"' && *m_at != '\\' && static_cast<unsigned char>(*m_at) >= 0x20 &&
                   static_cast<unsigned char>(*m_at) < 0x80)
                ++m_at;
            out.append(run, m_at);
            if (m_at == m_end) return false;
            const char c = *m_at++;
            if (c == '"') return true;
            if (c != '\\' || m_at == m_end) return false;  // a control character or a byte above 127
            switch (*m_at++) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                default: return false;  // \u and anything unknown
            }
        }
    }

    bool Literal(std::string_view word) {
        if (static_cast<std::size_t>(m_end - m_at) < word.size() || std::string_view(m_at, word.size()) != word)
            return false;
        m_at += word.size();
        return true;
    }

    bool Scalar(Json& out) {
        switch (*m_at) {
            case '"':
                ++m_at;
                if (!String(m_text)) return false;
                out = m_text;
                return true;
            case 't': out = true; return Literal("true");
            case 'f': out = false; return Literal("false");
            case 'n': out = nullptr; return Literal("null");
            default: return Number(out);
        }
    }

    bool Number(Json& out) {
        PlainNumber number;
        if (!ReadPlainNumber(m_at, m_end, number)) return false;
        switch (number.kind) {
            case PlainNumber::Kind::kUnsigned: out = number.unsignedValue; break;
            case PlainNumber::Kind::kSigned: out = number.signedValue; break;
            case PlainNumber::Kind::kDouble: out = number.doubleValue; break;
        }
        return true;
    }

    const char* m_at;
    const char* m_end;
    std::vector<Json*> m_open;  // the containers not yet closed, innermost last
    std::vector<std::vector<Json>> m_items;  // by depth: the items of the open lists
    std::string m_text;         // the string being read, reused
};

}  // namespace

std::optional<Json> ParsePlainJson(std::string_view text) {
    Json root;
    if (!PlainParser(text).Document(root)) return std::nullopt;
    return root;
}

}  // namespace platform
