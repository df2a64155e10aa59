/*
 * One function-local static loader serves every caller; C++ makes its construction thread-safe.
 */
#include "platform/ui/detail/font_library.hpp"

namespace platform::detail {

const FontLibrary* Fonts(std::string& error) {
    static const LazyLibrary<FontLibrary> library(kFontSoname);
    return library.Get(error);
}

}  // namespace platform::detail
