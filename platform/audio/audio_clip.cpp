/*
 * Holds a sound's samples, or the function that will make them, and builds clips from recipe and
 * recording files. A recording is decoded at load, while a recipe is only checked then and
 * rendered when its samples are first needed. That happens in MakeReady, which runs the render at
 * most once and fills mutable members from const methods. It takes no lock, so two threads must
 * not make first use of the same clip together.
 */
#include "platform/audio/audio_clip.hpp"

#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/audio/synth.hpp"
#include "platform/audio/synth_recipe.hpp"
#include "platform/audio/wav.hpp"
#include "platform/core/log.hpp"
#include "platform/reflect/content_file.hpp"

namespace platform {
namespace {

/// The asset's name as scene data refers to it: the path from the "sounds" folder down.
std::string AssetName(const std::filesystem::path& path) {
    // Grows the name from the file upwards: "/data/sounds/ui/coin.json" gives "coin.json",
    // "ui/coin.json", then "sounds/ui/coin.json". The "sounds" folder nearest the file wins, and a
    // file itself called "sounds" does not count as the folder. Without such a folder the bare
    // file name is used.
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

/// The recipe file read and checked, not yet rendered; none, with the reason in `error`.
std::optional<synth_detail::SynthRecipe> ReadRecipeFile(const std::string& path, std::string& error) {
    const auto json = ReadJsonFile(path, error);
    if (!json) return std::nullopt;
    return synth_detail::ReadSynthRecipe(*json, error);
}

}  // namespace

// The length is read from the member, as the parameter has been moved from by then. Members are
// initialised in declaration order, so m_pcm must stay declared before m_length.
AudioClip::AudioClip(std::string name, PcmBuffer pcm)
    : m_name(std::move(name)), m_pcm(std::move(pcm)), m_length(m_pcm.Seconds()) {}

AudioClip::AudioClip(std::string name, Render render) : m_name(std::move(name)), m_render(std::move(render)) {}

AudioClip::AudioClip(std::string name, Render render, double seconds)
    : m_name(std::move(name)), m_render(std::move(render)), m_length(seconds), m_lengthKnown(true) {}

const PcmBuffer& AudioClip::Pcm() const {
    MakeReady();
    return m_pcm;
}

double AudioClip::LengthExact() const {
    // A length given at construction is answered without rendering; otherwise the samples have to
    // be made to measure it.
    if (!m_lengthKnown) MakeReady();
    return m_length;
}

void AudioClip::MakeReady() const {
    if (!m_render) return;
    // Taken out before it is called, so a failed render is not tried again and whatever it
    // captured is freed when this method returns. A moved-from std::function may still hold
    // something, so the explicit null is what makes Ready true.
    const Render render = std::move(m_render);
    m_render = nullptr;
    std::string error;
    if (std::optional<PcmBuffer> pcm = render(error)) {
        m_pcm = std::move(*pcm);
    } else {
        m_pcm = PcmBuffer{};
        Log(m_name + ": " + error + " (the sound stays silent)");
    }
    // The measured length replaces one given at construction.
    m_length = m_pcm.Seconds();
}

AudioClip::BackendData* AudioClip::BackendDataFor(std::uint64_t backendId) const {
    return backendId == m_backendId ? m_backendData.get() : nullptr;
}

AudioClip::BackendData& AudioClip::KeepBackendData(std::uint64_t backendId,
                                                   std::unique_ptr<BackendData> data) {
    // There is one slot, so the previous data is destroyed here and pointers to it from
    // BackendDataFor become invalid. The new data must not be null, since it is returned by
    // reference.
    m_backendData = std::move(data);
    m_backendId = backendId;
    return *m_backendData;
}

std::unique_ptr<AudioClip> LoadAudioClip(const std::string& path, std::string& error) {
    // Compared as written, so ".WAV" is refused.
    const std::string extension = std::filesystem::path(path).extension().string();
    std::optional<PcmBuffer> pcm;
    if (extension == ".json") {
        // The file is read and checked now, so a missing, garbled or wrong recipe is refused at
        // load; the samples are made when the clip is first played.
        auto recipe = ReadRecipeFile(path, error);
        if (!recipe) return nullptr;
        // Samples divided by rate: 22050 samples at 44100 a second are 0.5 s. This must come
        // before the recipe is moved into the render below.
        const double seconds =
            static_cast<double>(synth_detail::RenderedSamples(*recipe)) / static_cast<double>(recipe->sampleRate);
        return std::make_unique<AudioClip>(
            AssetName(path),
            [recipe = std::move(*recipe)](std::string&) {
                return std::optional<PcmBuffer>(synth_detail::RenderSynthRecipe(recipe));
            },
            seconds);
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
