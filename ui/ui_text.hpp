// The game's text widget: the base of the coin texts, which write a count into an authored format.
#pragma once

#include <string>

#include "platform/ui/ui_text.hpp"

namespace Tolvane::UI {

class UIText : public platform::UiText {
public:
    /// `format` with every "{0}" replaced by `count` in plain decimal digits (a minus sign below 0,
    /// no grouping); "{{" and "}}" stand for single braces. Any other brace is kept as written.
    static std::string FormatCount(const std::string& format, int count);
};

}  // namespace Tolvane::UI
