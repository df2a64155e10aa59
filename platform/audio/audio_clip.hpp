// A sound asset: decoded samples with their length and name, plus whatever a sound backend made of them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/audio/pcm.hpp"
#include "platform/core/object.hpp"

namespace platform {

class AudioClip final : public Object {
public:
    /// What a backend prepared from the samples for itself (the mixer's converted chunks). It lives
    /// as long as the clip, so each clip is converted once and not once per play.
    class BackendData {
    public:
        virtual ~BackendData() = default;
    };

    /// Makes the samples when they are first needed; none, with a message in `error`, if it cannot.
    using Render = std::function<std::optional<PcmBuffer>(std::string& error)>;

    AudioClip(std::string name, PcmBuffer pcm);
    /// Samples made on first use: a synthesised sound costs nothing until it plays (or its length is
    /// asked), so a start-up does not wait for sounds it does not play. A render that fails is logged
    /// once, naming the clip, and leaves the clip empty.
    AudioClip(std::string name, Render render);
    /// The same, for a render known to give `seconds` of sound: its length is then told without
    /// making the samples (a silent run times its voices by it and never renders them).
    AudioClip(std::string name, Render render, double seconds);

    /// "sounds/coin.json" for a loaded asset, so scene data written back names the same file.
    const std::string& Name() const { return m_name; }
    const std::string& DisplayName() const override { return m_name; }
    const PcmBuffer& Pcm() const;
    float Length() const { return static_cast<float>(LengthExact()); }
    double LengthExact() const;
    /// False while the samples are still to be made.
    bool Ready() const { return !m_render; }

    /// The data the backend `backendId` keeps here; none when it has not prepared this clip yet (or
    /// another backend has since).
    BackendData* BackendDataFor(std::uint64_t backendId) const;
    /// Replaces whatever another backend kept here.
    BackendData& KeepBackendData(std::uint64_t backendId, std::unique_ptr<BackendData> data);

private:
    void MakeReady() const;

    std::string m_name;
    mutable Render m_render;  // empty once the samples are made
    mutable PcmBuffer m_pcm;
    mutable double m_length = 0;
    bool m_lengthKnown = false;  // before the samples are made
    std::uint64_t m_backendId = 0;
    std::unique_ptr<BackendData> m_backendData;
};

/// A ".json" file is a synthesis recipe, a ".wav" a recording. None, with one message in `error`
/// that does not repeat the path (the content loader puts it in front), when the file cannot be used.
std::unique_ptr<AudioClip> LoadAudioClip(const std::string& path, std::string& error);

}  // namespace platform
