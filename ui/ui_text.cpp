/*
 * Fills a count into a format in one left-to-right pass, so inserted digits are not scanned again.
 */
#include "ui/ui_text.hpp"

namespace Tolvane::UI {

std::string UIText::FormatCount(const std::string& format, int count) {
    const std::string number = std::to_string(count);
    std::string out;
    out.reserve(format.size() + number.size());
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        // Tested before the placeholder: "{{0}}" with count 7 gives "{0}", not "{7}".
        if ((c == '{' || c == '}') && i + 1 < format.size() && format[i + 1] == c) {
            out += c;
            ++i;
        } else if (format.compare(i, 3, "{0}") == 0) {
            out += number;
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace Tolvane::UI
