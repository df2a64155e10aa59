/*
 * Keeps the library table in a function-local static that callers of Mixer share.
 */
#include "platform/audio/detail/mixer_library.hpp"

namespace platform::detail {

const MixerLibrary* Mixer(std::string& error) {
    static const LazyLibrary<MixerLibrary> library(kMixerSoname);
    return library.Get(error);
}

}  // namespace platform::detail
