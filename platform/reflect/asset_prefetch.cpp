#include "platform/reflect/asset_prefetch.hpp"

#include <algorithm>

namespace platform {

AssetPrefetch::AssetPrefetch(unsigned threads) : m_maxThreads(threads) {}

AssetPrefetch::~AssetPrefetch() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_queue.clear();
    }
    m_changed.notify_all();
    m_threads.clear();  // joins
}

unsigned AssetPrefetch::DefaultThreads() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores <= 1 ? 0 : std::min(cores - 1, 4u);
}

void AssetPrefetch::Start(const std::string& key, const std::string& fullPath, const Build& build) {
    if (m_maxThreads == 0) return;
    {
        const std::lock_guard lock(m_mutex);
        auto [at, added] = m_jobs.try_emplace(key);
        if (!added) return;
        at->second = std::make_unique<Job>(Job{fullPath, &build});
        m_queue.push_back(at->second.get());
        if (m_threads.size() < std::min<std::size_t>(m_maxThreads, m_queue.size()))
            m_threads.emplace_back([this] { Work(); });
    }
    m_changed.notify_one();
}

std::optional<AssetPrefetch::Result> AssetPrefetch::Take(const std::string& key) {
    std::unique_lock lock(m_mutex);
    const auto at = m_jobs.find(key);
    if (at == m_jobs.end()) return std::nullopt;
    const std::unique_ptr<Job> job = std::move(at->second);
    m_jobs.erase(at);
    if (!job->begun) {
        // Nobody has begun it: waiting would be slower than building it here.
        std::erase(m_queue, job.get());
        lock.unlock();
        Run(*job);
    } else {
        m_changed.wait(lock, [&] { return job->done; });
    }
    return std::move(job->result);
}

void AssetPrefetch::Run(Job& job) {
    try {
        job.result.asset = (*job.build)(job.fullPath, job.result.error);
    } catch (...) {
        job.result.thrown = std::current_exception();
    }
}

void AssetPrefetch::Work() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
        if (m_stopping) return;
        Job* job = m_queue.front();
        m_queue.pop_front();
        job->begun = true;
        lock.unlock();
        Run(*job);
        lock.lock();
        job->done = true;
        m_changed.notify_all();
    }
}

}  // namespace platform
