#include "platform/audio/audio_clip.hpp"

#include <filesystem>

#include "platform/audio/synth.hpp"
#include "platform/audio/wav.hpp"

namespace platform {
namespace {

/// The asset's name as scene data refers to it: the path from the "sounds" folder down.
std::string AssetName(const std::filesystem::path& path) {
    std::filesystem::path name;
    for (auto it = path.end(); it != path.begin();) {
        --it;
        name = name.empty() ? *it : *it / name;
        if (*it == "sounds" && name != "sounds") return name.generic_string();
    }
    return path.filename().generic_string();
}

void DropPathPrefix(std::string& error, const std::string& path) {
    const std::string prefix = path + ": ";
    if (error.starts_with(prefix)) error.erase(0, prefix.size());
}

}  // namespace

AudioClip::AudioClip(std::string name, PcmBuffer pcm)
    : m_name(std::move(name)), m_pcm(std::move(pcm)), m_length(m_pcm.Seconds()) {}

AudioClip::BackendData* AudioClip::BackendDataFor(std::uint64_t backendId) const {
    return backendId == m_backendId ? m_backendData.get() : nullptr;
}

AudioClip::BackendData& AudioClip::KeepBackendData(std::uint64_t backendId,
                                                   std::unique_ptr<BackendData> data) {
    m_backendData = std::move(data);
    m_backendId = backendId;
    return *m_backendData;
}

std::unique_ptr<AudioClip> LoadAudioClip(const std::string& path, std::string& error) {
    const std::string extension = std::filesystem::path(path).extension().string();
    std::optional<PcmBuffer> pcm;
    if (extension == ".json") {
        pcm = SynthesizeFile(path, error);
    } else if (extension == ".wav") {
        pcm = LoadWav(path, error);
    } else {
        error = "a sound is a recipe (.json) or a recording (.wav), not '" + extension + "'";
        return nullptr;
    }
    if (!pcm) {
        DropPathPrefix(error, path);
        return nullptr;
    }
    return std::make_unique<AudioClip>(AssetName(path), std::move(*pcm));
}

}  // namespace platform
