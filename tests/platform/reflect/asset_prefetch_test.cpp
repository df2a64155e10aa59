// Assets built ahead on worker threads: each once, handed over whole (asset, error or what was thrown),
// and none lost or left running when the loader goes.
#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "platform/reflect/asset_prefetch.hpp"

namespace {

// Carries the path its build was given, so a test can tell which asset it got. The casts to Named
// below rely on the builds here making nothing else.
struct Named final : platform::Object {
    explicit Named(std::string n) : name(std::move(n)) {}
    std::string name;
};

// The build function holds a pointer to this object and runs on worker threads. It must therefore
// be declared before the prefetch, so that it is destroyed after it, and the count is atomic.
struct Counting {
    std::atomic<int> builds = 0;
    platform::AssetPrefetch::Build build = [this](const std::string& path, std::string& error) -> std::unique_ptr<platform::Object> {
        // Counted before the outcome is chosen, so builds that fail or throw count as well.
        ++builds;
        if (path.ends_with("bad")) {
            error = "no good";
            return nullptr;
        }
        if (path.ends_with("throws")) throw std::runtime_error("thrown");
        return std::make_unique<Named>(path);
    };
};

TEST(AssetPrefetchTest, EachQueuedAssetIsBuiltOnceAndHandedOverAsBuilt) {
    Counting counting;
    platform::AssetPrefetch prefetch(3);
    // The second pass may meet a key that is still queued, being built or already done; in none of
    // these cases may it be built again.
    for (int pass = 0; pass < 2; ++pass)
        for (const char* key : {"a", "b", "bad", "throws"}) prefetch.Start(key, std::string("/root/") + key, counting.build);

    // Results are asked for by key, while the build sees only the path: key "a" gives an asset
    // named "/root/a".
    auto a = prefetch.Take("a");
    ASSERT_TRUE(a && a->asset);
    EXPECT_EQ(static_cast<Named&>(*a->asset).name, "/root/a");
    auto bad = prefetch.Take("bad");
    ASSERT_TRUE(bad);
    EXPECT_FALSE(bad->asset);
    EXPECT_EQ(bad->error, "no good");
    auto thrown = prefetch.Take("throws");
    ASSERT_TRUE(thrown && thrown->thrown);
    // What the build threw does not come out of Take; it is handed over as an exception pointer,
    // and the caller decides when to throw it again.
    EXPECT_THROW(std::rethrow_exception(thrown->thrown), std::runtime_error);
    ASSERT_TRUE(prefetch.Take("b"));

    EXPECT_FALSE(prefetch.Take("a")) << "taken once";
    EXPECT_FALSE(prefetch.Take("never queued"));
    // Read after all four results were taken, so no first build is still to come. The four are a,
    // b, bad and throws, each queued twice.
    EXPECT_EQ(counting.builds, 4) << "queued twice, built once";
}

TEST(AssetPrefetchTest, WithoutWorkersNothingIsBuiltAhead) {
    Counting counting;
    platform::AssetPrefetch prefetch(0);
    // With no workers this key is not even kept for later: Take gives nothing and does not run the
    // build, so the caller has to.
    prefetch.Start("a", "/root/a", counting.build);
    EXPECT_FALSE(prefetch.Take("a")) << "the caller builds it itself";
    EXPECT_EQ(counting.builds, 0);
}

TEST(AssetPrefetchTest, GoingAwayWaitsForBuildsUnderWayAndDropsTheRest) {
    std::atomic<int> begun = 0, finished = 0;
    const platform::AssetPrefetch::Build slow = [&](const std::string& path, std::string&) -> std::unique_ptr<platform::Object> {
        ++begun;
        // All fifty builds would keep two workers busy for about 500 ms (50 x 20 / 2), while the
        // scope below ends as soon as one has begun.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ++finished;
        return std::make_unique<Named>(path);
    };
    {
        platform::AssetPrefetch prefetch(2);
        for (int i = 0; i < 50; ++i) prefetch.Start(std::to_string(i), "/root/x", slow);
        while (begun == 0) std::this_thread::yield();
    }
    // One counter goes up before the sleep and the other after it, so they are equal only if every
    // build that began also ended before the prefetch was gone.
    EXPECT_EQ(begun, finished) << "no build left running";
    EXPECT_LT(finished, 50) << "what was not begun is dropped, not built";
}

TEST(AssetPrefetchTest, DocumentsAreReadAheadAndNothingAskedForIsQueuedAgain) {
    Counting counting;
    std::atomic<int> reads = 0;
    const platform::AssetPrefetch::Read read = [&](const std::string& path, std::string& error) -> std::optional<nlohmann::json> {
        ++reads;
        if (path.ends_with("bad")) {
            error = "not valid JSON";
            return std::nullopt;
        }
        // The JSON library makes an object of a list of pairs that start with a string, so the
        // result can be read with ["path"].
        return nlohmann::json{{"path", path}};
    };
    platform::AssetPrefetch prefetch(2);
    prefetch.StartRead("t", "/root/t", read);
    prefetch.StartRead("bad", "/root/bad", read);
    auto t = prefetch.Take("t");
    ASSERT_TRUE(t && t->document);
    EXPECT_EQ((*t->document)["path"], "/root/t");
    auto bad = prefetch.Take("bad");
    ASSERT_TRUE(bad);
    EXPECT_FALSE(bad->document);
    EXPECT_EQ(bad->error, "not valid JSON");

    // Taken, or asked for before anyone queued it (the loader then reads it itself): never again.
    EXPECT_FALSE(prefetch.Take("made here"));
    // Tries both ways of queueing, for a key already taken and for one that was asked for in vain.
    for (const char* key : {"t", "made here"}) {
        prefetch.StartRead(key, "/root/x", read);
        prefetch.Start(key, "/root/x", counting.build);
    }
    // If either key had been queued again, Take would hand over a result. Checked before the
    // counters, which must show just the reads of "t" and "bad".
    EXPECT_FALSE(prefetch.Take("t"));
    EXPECT_FALSE(prefetch.Take("made here"));
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(counting.builds, 0);

    // Discarded documents are freed by the workers or, at the latest, as the prefetch goes (the
    // sanitizer build would see one left behind).
    for (int i = 0; i < 20; ++i) prefetch.Discard(nlohmann::json::array({i, std::string(100, 'x')}));
}

TEST(AssetPrefetchTest, ClosedItTakesNoMoreWorkAndWhatWasNotBegunIsStillHandedOverOnce) {
    std::atomic<bool> release = false;
    std::atomic<int> begun = 0;
    std::atomic<int> builds = 0;
    // Counts as begun before the gate and as built after it, so the test can hold the one worker
    // inside a build for as long as it likes.
    const platform::AssetPrefetch::Build gated = [&](const std::string& path, std::string&) -> std::unique_ptr<platform::Object> {
        ++begun;
        while (!release) std::this_thread::yield();
        ++builds;
        return std::make_unique<Named>(path);
    };
    // Outlives the prefetch, as the task writes to it, and is read only after Take("task") has
    // returned.
    bool taskRan = false;
    {
        platform::AssetPrefetch prefetch(1);
        prefetch.Start("first", "/root/first", gated);
        while (begun == 0) std::this_thread::yield();
        // The only worker is held at the gate, so this asset and the task are queued but cannot
        // begin before Close.
        prefetch.Start("waiting", "/root/waiting", gated);
        prefetch.StartTask("task", [&] { taskRan = true; });
        // Close must return while the first build is still under way: the gate opens only further
        // down on this same thread, so waiting for the build here would never end.
        prefetch.Close();
        prefetch.Start("after", "/root/after", gated);
        prefetch.Discard(nlohmann::json::array({1, 2, 3}));  // freed here, as it goes
        // Must come before the first Take. That call waits for the held build, and the asset taken
        // next goes through the same gate on whichever thread builds it.
        release = true;

        auto first = prefetch.Take("first");
        ASSERT_TRUE(first && first->asset) << "a build under way is finished and handed over";
        auto waiting = prefetch.Take("waiting");
        ASSERT_TRUE(waiting && waiting->asset) << "dropped from the queue, then built for the one who asks";
        EXPECT_EQ(static_cast<Named&>(*waiting->asset).name, "/root/waiting");
        // A task gives a result to Take as well, which tells the caller that it has been run.
        EXPECT_TRUE(prefetch.Take("task"));
        EXPECT_TRUE(taskRan);
        EXPECT_FALSE(prefetch.Take("after")) << "queued after closing: never";
    }
    // Only "first" and "waiting" were built. Read after the prefetch has gone, so a late build of
    // "after" would be counted too.
    EXPECT_EQ(builds, 2);
}

TEST(AssetPrefetchTest, WhoWaitsForABuildUnderWayBuildsWhatIsQueuedMeanwhile) {
    // The one worker's build can only end once the next asset is built, which no worker is left
    // to begin: the thread that waits must build it (a bounded wait, so a fault fails, not hangs).
    std::atomic<bool> nextBuilt = false, firstBegun = false;
    std::thread::id nextBuiltOn;
    const platform::AssetPrefetch::Build first = [&](const std::string& path, std::string&) -> std::unique_ptr<platform::Object> {
        firstBegun = true;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!nextBuilt && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
        // If the time runs out the asset is null, and the check after Take fails.
        return nextBuilt ? std::make_unique<Named>(path) : nullptr;
    };
    const platform::AssetPrefetch::Build next = [&](const std::string& path, std::string&) -> std::unique_ptr<platform::Object> {
        // The thread is noted before the flag is set, so whoever sees the flag also sees the
        // thread that did the build.
        nextBuiltOn = std::this_thread::get_id();
        nextBuilt = true;
        return std::make_unique<Named>(path);
    };
    platform::AssetPrefetch prefetch(1);
    prefetch.Start("first", "/root/first", first);
    while (!firstBegun) std::this_thread::yield();
    // Queued only once the worker is inside the first build, so the worker cannot pick this one up
    // instead.
    prefetch.Start("next", "/root/next", next);

    auto taken = prefetch.Take("first");
    ASSERT_TRUE(taken && taken->asset) << "the worker's build saw the next one done";
    EXPECT_EQ(nextBuiltOn, std::this_thread::get_id());
    // Being built while someone waited for another key does not use the result up; it stays until
    // its own key is asked for.
    auto handed = prefetch.Take("next");
    ASSERT_TRUE(handed && handed->asset) << "built by the waiting thread, handed over once all the same";
    EXPECT_EQ(static_cast<Named&>(*handed->asset).name, "/root/next");
}

TEST(AssetPrefetchTest, WorkersAreCountedFromTheCoresThisProcessMayUse) {
    // What a thread may run on is its own (taskset sets it for the whole process): try it on one.
    const auto workersOn = [](int cores) {
        // Stays 99 if the cores cannot be set, a number none of the checks below expects.
        unsigned workers = 99;
        // Setting the cores with 0 as the id affects the calling thread alone, so a short-lived
        // thread leaves the test's own thread as it was.
        std::thread([&] {
            cpu_set_t only;
            CPU_ZERO(&only);
            for (int c = 0; c < cores; ++c) CPU_SET(c, &only);
            if (sched_setaffinity(0, sizeof only, &only) == 0) workers = platform::AssetPrefetch::DefaultThreads();
        }).join();
        return workers;
    };
    // The count may also be 0, when it is not known; the test is skipped then too.
    if (std::thread::hardware_concurrency() < 6) GTEST_SKIP() << "needs six cores";
    EXPECT_EQ(workersOn(1), 0u) << "one core: the loader's thread alone";
    EXPECT_EQ(workersOn(2), 1u);
    // The three cases fit one worker fewer than cores, held at four: 1 gives 0, 2 gives 1, and 6
    // would give 5 but gives 4.
    EXPECT_EQ(workersOn(6), 4u) << "never more than four";
}

}  // namespace
