// Asset files read and built on worker threads before the loader reaches them: a scene names dozens
// of sprites, clips and sounds, each a file to parse on its own, and building them one after another
// was most of the time a game took to start.
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/object.hpp"

namespace platform {

class AssetPrefetch {
public:
    /// Builds an asset from its file's full path, or gives none with `error` set. Called on any thread.
    using Build = std::function<std::unique_ptr<Object>(const std::string& fullPath, std::string& error)>;

    /// What a build gave: the asset, or none and the error, or what it threw.
    struct Result {
        std::unique_ptr<Object> asset;
        std::string error;
        std::exception_ptr thrown;
    };

    /// At most `threads` workers, started with the first job; with none, nothing is built ahead.
    explicit AssetPrefetch(unsigned threads);
    /// Waits for the builds under way; assets never taken are dropped.
    ~AssetPrefetch();
    AssetPrefetch(const AssetPrefetch&) = delete;
    AssetPrefetch& operator=(const AssetPrefetch&) = delete;

    /// Queues `key` to be built from `fullPath`, unless it was queued before. `build` must outlive this.
    void Start(const std::string& key, const std::string& fullPath, const Build& build);
    /// The result for `key`: built now on this thread if no worker has begun it, else waited for. None
    /// when it was never queued or was taken before.
    std::optional<Result> Take(const std::string& key);

    /// A worker count for this machine: a few, leaving a core for the game's own thread.
    static unsigned DefaultThreads();

private:
    struct Job {
        std::string fullPath;
        const Build* build;
        bool begun = false;
        bool done = false;
        Result result;
    };
    void Work();
    static void Run(Job& job);

    unsigned m_maxThreads;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<std::string, std::unique_ptr<Job>> m_jobs;
    std::deque<Job*> m_queue;
    bool m_stopping = false;
    std::vector<std::jthread> m_threads;  // last: they go first, while what they use is still there
};

}  // namespace platform
