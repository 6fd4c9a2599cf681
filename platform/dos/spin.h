// A short wait awake, for what another thread finishes within microseconds (a lock held for a
// moment, a directory being read): a sleep and the wake-up after it cost two system calls and
// tens of microseconds, a wait awake a fraction of that. Past its time the caller sleeps instead.
//
// Each round tells the processor that the thread spins (pause on x86, yield on Arm), so that the
// other hardware thread of its core runs on meanwhile; on any other processor the round gives up
// the processor to the scheduler, as a bare loop would keep the thread it waits for from running.
#pragma once

#include <chrono>
#include <mutex>
#include <thread>

namespace pc {
namespace dosimpl {

class BriefSpin {
   public:
    explicit constexpr BriefSpin(std::chrono::nanoseconds budget) : budget_(budget) {}

    // Asks `done` until it says true (then true) or the time is up (then false). A `done` that
    // says true at once costs no look at the clock.
    template <typename Done>
    bool Until(Done&& done) const {
        if (done()) return true;
        const auto until = std::chrono::steady_clock::now() + budget_;
        for (;;) {
            for (int i = 0; i < kRoundsPerLook; ++i) {
                Relax();
                if (done()) return true;
            }
            if (std::chrono::steady_clock::now() >= until) return false;
        }
    }

    // Takes the lock: tried awake for the time, then waited for asleep.
    void Lock(std::unique_lock<std::mutex>& hold) const {
        if (!Until([&hold] { return hold.try_lock(); })) hold.lock();
    }

   private:
    // Rounds between two looks at the clock: a look costs more than a round.
    static constexpr int kRoundsPerLook = 16;

    static void Relax() {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#elif defined(__aarch64__) || defined(__arm__)
        asm volatile("yield" ::: "memory");
#else
        std::this_thread::yield();
#endif
    }

    std::chrono::nanoseconds budget_;
};

}  // namespace dosimpl
}  // namespace pc
