#include "platform/reflect/asset_prefetch.hpp"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <system_error>

#include "platform/reflect/thread_heap.hpp"

namespace platform {
namespace {
// About what a worker allocates while the main scene loads (documents, sprites, clips).
constexpr std::size_t kWorkerHeapBytes = 2u << 20;
}  // namespace

AssetPrefetch::AssetPrefetch(unsigned threads) : m_maxThreads(threads) {}

AssetPrefetch::~AssetPrefetch() {
    std::unique_lock lock(m_mutex);
    m_stopping = true;
    m_queue.clear();
    m_changed.notify_all();
    // The workers free what was discarded and then stop; this thread lends a hand.
    while (FreeOne(lock)) {
    }
    lock.unlock();
    m_threads.clear();  // joins
}

void AssetPrefetch::Close() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_queue.clear();
    }
    m_changed.notify_all();
}

void AssetPrefetch::Discard(nlohmann::json document) {
    {
        const std::lock_guard lock(m_mutex);
        if (m_threads.empty() || m_stopping) return;  // freed here, as it goes
        m_discards.push_back(std::move(document));
    }
    m_changed.notify_one();
}

bool AssetPrefetch::FreeOne(std::unique_lock<std::mutex>& lock) {
    if (m_discards.empty()) return false;
    nlohmann::json document = std::move(m_discards.back());
    m_discards.pop_back();
    lock.unlock();
    document = nullptr;
    lock.lock();
    return true;
}

unsigned AssetPrefetch::DefaultThreads() {
    // The cores this process may use (taskset, a container's share), not all the machine has.
    unsigned cores = std::thread::hardware_concurrency();
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) cores = static_cast<unsigned>(CPU_COUNT(&allowed));
    return cores <= 1 ? 0 : std::min(cores - 1, 4u);
}

void AssetPrefetch::Start(const std::string& key, const std::string& fullPath, const Build& build) {
    Job job;
    job.fullPath = fullPath;
    job.build = &build;
    Queue(key, std::move(job), Order::Back);
}

void AssetPrefetch::StartRead(const std::string& key, const std::string& fullPath, const Read& read, Order order) {
    Job job;
    job.fullPath = fullPath;
    job.read = &read;
    Queue(key, std::move(job), order);
}

void AssetPrefetch::StartTask(const std::string& key, std::function<void()> task) {
    Job job;
    job.task = std::move(task);
    Queue(key, std::move(job), Order::Front);
}

void AssetPrefetch::Queue(const std::string& key, Job job, Order order) {
    if (m_maxThreads == 0) return;
    {
        const std::lock_guard lock(m_mutex);
        if (m_stopping) return;
        auto [at, added] = m_jobs.try_emplace(key);
        if (!added) return;
        at->second = std::make_unique<Job>(std::move(job));
        if (order == Order::Front) {
            m_queue.push_front(at->second.get());
        } else if (order == Order::AheadOfAssets) {
            // Ahead of every asset, behind the documents queued before: the loader asks for those
            // roughly in the order their references were found.
            const auto assets = std::find_if(m_queue.begin(), m_queue.end(), [](const Job* j) { return j->build; });
            m_queue.insert(assets, at->second.get());
        } else {
            m_queue.push_back(at->second.get());
        }
        if (m_threads.size() < std::min<std::size_t>(m_maxThreads, m_queue.size())) {
            try {
                m_threads.emplace_back([this] { Work(); });
            } catch (const std::system_error&) {
                // No thread to be had (a process limit): the workers there are carry on, and what no
                // one begins is built by whoever asks for it, as without workers.
                m_maxThreads = static_cast<unsigned>(m_threads.size());
            }
        }
    }
    m_changed.notify_one();
}

std::optional<AssetPrefetch::Result> AssetPrefetch::Take(const std::string& key) {
    std::unique_lock lock(m_mutex);
    auto& slot = m_jobs[key];
    if (!slot) return std::nullopt;
    const std::unique_ptr<Job> job = std::move(slot);
    if (!job->begun) {
        // Nobody has begun it: waiting would be slower than building it here.
        std::erase(m_queue, job.get());
        lock.unlock();
        Run(*job);
    } else {
        // The loader's thread would only wait: it takes on what waits in the queue meanwhile, the
        // file the loader asks for next as often as not, and so the workers stay ahead of it.
        while (!job->done) {
            if (m_queue.empty())
                m_changed.wait(lock, [&] { return job->done || !m_queue.empty(); });
            else
                RunFront(lock);
        }
    }
    return std::move(job->result);
}

void AssetPrefetch::Run(Job& job) {
    try {
        if (job.task)
            job.task();
        else if (job.read)
            job.result.document = (*job.read)(job.fullPath, job.result.error);
        else
            job.result.asset = (*job.build)(job.fullPath, job.result.error);
    } catch (...) {
        job.result.thrown = std::current_exception();
    }
}

void AssetPrefetch::Work() {
    // Named, so that a profile or a debugger tells the readers from the game's own thread.
    pthread_setname_np(pthread_self(), "ardo-prefetch");
    ReserveThreadHeap(kWorkerHeapBytes);
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [&] { return m_stopping || !m_queue.empty() || !m_discards.empty(); });
        // Reading ahead comes first; freeing only when nothing waits to be read.
        if (m_queue.empty()) {
            if (FreeOne(lock)) continue;
            if (m_stopping) return;
            continue;
        }
        RunFront(lock);
    }
}

void AssetPrefetch::RunFront(std::unique_lock<std::mutex>& lock) {
    Job* job = m_queue.front();
    m_queue.pop_front();
    job->begun = true;
    lock.unlock();
    Run(*job);
    lock.lock();
    job->done = true;
    m_changed.notify_all();
}

}  // namespace platform
