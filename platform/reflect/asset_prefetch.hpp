// Content files read and built on worker threads before the loader reaches them: a scene names dozens
// of templates, sprites, clips and sounds, each a file to parse on its own, and reading them one after
// another was most of the time a game took to start.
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

#include <nlohmann/json.hpp>

#include "platform/core/object.hpp"

namespace platform {

class AssetPrefetch {
public:
    /// Builds an asset from its file's full path, or gives none with `error` set. Called on any thread.
    using Build = std::function<std::unique_ptr<Object>(const std::string& fullPath, std::string& error)>;

    /// Reads a file into a document (a template, a data asset), or gives none with `error` set.
    using Read = std::function<std::optional<nlohmann::json>(const std::string& fullPath, std::string& error)>;

    /// What a build or a read gave: the asset or the document, or none and the error, or what it threw.
    struct Result {
        std::unique_ptr<Object> asset;
        std::optional<nlohmann::json> document;
        std::string error;
        std::exception_ptr thrown;
    };

    /// At most `threads` workers, started with the first job; with none, nothing is built ahead.
    explicit AssetPrefetch(unsigned threads);
    /// Waits for the builds under way; assets never taken are dropped.
    ~AssetPrefetch();
    /// Nothing more will be queued: what no worker has begun is dropped, and the workers stop once
    /// they have freed the documents handed back. Returns at once; the destructor joins them.
    void Close();
    AssetPrefetch(const AssetPrefetch&) = delete;
    AssetPrefetch& operator=(const AssetPrefetch&) = delete;

    /// Queues `key` to be built from `fullPath`, unless it was queued or asked for before. `build` must
    /// outlive this. May be called from any thread, a build or a read among them.
    void Start(const std::string& key, const std::string& fullPath, const Build& build);
    /// Where a job joins the queue.
    enum class Order {
        Front,          // ahead of everything waiting
        AheadOfAssets,  // behind the documents and tasks queued before, ahead of every asset
        Back,
    };
    /// Queues `key` to be read from `fullPath` as `Start` does, ahead of the assets waiting (a document
    /// names further files, which the workers can then begin), or where `order` says.
    void StartRead(const std::string& key, const std::string& fullPath, const Read& read,
                   Order order = Order::AheadOfAssets);
    /// Queues `task` under `key` ahead of everything waiting (finding what a document names, which
    /// queues the rest). Its result is empty; `Take` waits for it, or runs it if no worker has begun it.
    void StartTask(const std::string& key, std::function<void()> task);
    /// The result for `key`: built now on this thread if no worker has begun it, else waited for. None
    /// when it was never queued or was taken before; from then on the key is never queued again, so
    /// nothing the caller made itself is built a second time.
    std::optional<Result> Take(const std::string& key);

    /// Hands a document that is no longer needed to the workers to free, when they have nothing else
    /// to do: freeing a large tree of JSON costs the loader's thread as much as reading it. Whatever
    /// is left is freed before this goes.
    void Discard(nlohmann::json document);

    /// A worker count for this machine: a few, leaving one of the cores this process may run on for
    /// the game's own thread.
    static unsigned DefaultThreads();

private:
    struct Job {
        std::string fullPath;
        const Build* build = nullptr;  // one of these three
        const Read* read = nullptr;
        std::function<void()> task;
        bool begun = false;
        bool done = false;
        Result result;
    };
    void Queue(const std::string& key, Job job, Order order);
    void Work();
    /// Frees one discarded document, if there is one; `lock` is held on entry and on return.
    bool FreeOne(std::unique_lock<std::mutex>& lock);
    static void Run(Job& job);
    /// Runs the job at the front of the queue; `lock` is held on entry and on return.
    void RunFront(std::unique_lock<std::mutex>& lock);

    unsigned m_maxThreads;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<std::string, std::unique_ptr<Job>> m_jobs;  // a key taken keeps its entry, with no job
    std::deque<Job*> m_queue;
    std::vector<nlohmann::json> m_discards;
    bool m_stopping = false;
    std::vector<std::jthread> m_threads;  // last: they go first, while what they use is still there
};

}  // namespace platform
