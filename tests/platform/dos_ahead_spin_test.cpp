// The read-ahead's short wait awake: it ends when what it waits for is done or its time is up,
// and a lock it takes is held (the tests run under ThreadSanitizer too).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "spin.h"

namespace {

using pc::dosimpl::BriefSpin;
using std::chrono::microseconds;
using std::chrono::seconds;

TEST(DosAheadSpin, EndsWhenDoneOrWhenTheTimeIsUp) {
    int asked = 0;
    EXPECT_TRUE(BriefSpin(seconds(60)).Until([&] { return ++asked > 0; }));
    EXPECT_EQ(asked, 1) << "done at once: no round spun";

    asked = 0;
    EXPECT_TRUE(BriefSpin(seconds(60)).Until([&] { return ++asked == 100; }));
    EXPECT_EQ(asked, 100) << "true only once done said so";

    for (auto budget : {microseconds(0), microseconds(20)}) {
        asked = 0;
        EXPECT_FALSE(BriefSpin(budget).Until([&] { return ++asked < 0; }));
        EXPECT_GT(asked, 1) << "spun at least one round before the time was up";
    }
}

// What another thread did before it said done is seen by the waiter.
TEST(DosAheadSpin, SeesWhatTheOtherThreadDidBeforeItWasDone) {
    for (int round = 0; round < 100; ++round) {
        int written = 0;
        std::atomic<bool> ready{false};
        std::thread writer([&] {
            written = round + 1;
            ready.store(true, std::memory_order_release);
        });
        // Long enough never to run out under load; a wait that ran out would only read early.
        ASSERT_TRUE(BriefSpin(seconds(60)).Until([&] { return ready.load(std::memory_order_acquire); }));
        EXPECT_EQ(written, round + 1);
        writer.join();
    }
}

// Threads that take one lock through the spin, with a time that runs out at once (every
// contended take sleeps), a short one and one that never runs out: every increment of the
// unguarded counter is made holding the lock.
TEST(DosAheadSpin, ALockTakenThroughTheSpinIsHeld) {
    constexpr int kThreads = 4, kTakes = 20000;
    for (auto budget : {microseconds(0), microseconds(3), microseconds(60000000)}) {
        SCOPED_TRACE(budget.count());
        const BriefSpin spin(budget);
        std::mutex lock;
        long counter = 0;
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&] {
                for (int i = 0; i < kTakes; ++i) {
                    std::unique_lock<std::mutex> hold(lock, std::defer_lock);
                    spin.Lock(hold);
                    ASSERT_TRUE(hold.owns_lock());
                    ++counter;
                }
            });
        }
        for (std::thread& t : threads) t.join();
        EXPECT_EQ(counter, long(kThreads) * kTakes);
    }
}

}  // namespace
