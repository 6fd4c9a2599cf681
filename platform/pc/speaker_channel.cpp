#include "pc/speaker_channel.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <ctime>

namespace pc {
namespace {

// The words are shared between processes; every access to them goes through atomic_ref.
template <typename T>
std::atomic_ref<T> Shared(T& word) {
    return std::atomic_ref<T>(word);
}
template <typename T>
std::atomic_ref<T> Shared(const T& word) {
    return std::atomic_ref<T>(const_cast<T&>(word));
}

// Not FUTEX_PRIVATE: the word lives in memory shared with another process.
void FutexWake(uint32_t& word) {
    syscall(SYS_futex, &word, FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

void FutexWait(uint32_t& word, uint32_t expected, uint64_t timeoutUs) {
    timespec limit{time_t(timeoutUs / 1000000), long(timeoutUs % 1000000) * 1000};
    syscall(SYS_futex, &word, FUTEX_WAIT, expected, timeoutUs ? &limit : nullptr, nullptr, 0);
}

SpeakerEvent ReadSlot(const SpeakerState& s, uint32_t sequence) {
    const SpeakerEvent& slot = s.events[sequence % kSpeakerEvents];
    SpeakerEvent e;
    // Acquire: the sequence is looked at again only after the slot was read.
    e.atUs = Shared(slot.atUs).load(std::memory_order_acquire);
    e.frequency = Shared(slot.frequency).load(std::memory_order_acquire);
    return e;
}

}  // namespace

uint32_t LoadPlayerStatus(const SpeakerState& s) {
    return Shared(s.playerStatus).load(std::memory_order_acquire);
}

void StorePlayerStatus(SpeakerState& s, uint32_t status, uint32_t output) {
    Shared(s.playerOutput).store(output, std::memory_order_relaxed);
    Shared(s.playerStatus).store(status, std::memory_order_release);
}

bool ClaimPlayer(SpeakerState& s) {
    uint32_t absent = kPlayerAbsent;
    return Shared(s.playerStatus).compare_exchange_strong(absent, kPlayerStarting);
}

void PostSpeakerChange(SpeakerState& s, uint64_t atUs, uint32_t frequency, bool wake) {
    // One program writes at a time, so the sequence needs no read-modify-write.
    uint32_t sequence = Shared(s.sequence).load(std::memory_order_relaxed);
    SpeakerEvent& slot = s.events[sequence % kSpeakerEvents];
    Shared(slot.atUs).store(atUs, std::memory_order_relaxed);
    Shared(slot.frequency).store(frequency, std::memory_order_relaxed);
    // Asked once: a process of ours never forks without exec.
    static const int32_t self = int32_t(getpid());
    Shared(s.writerPid).store(self, std::memory_order_relaxed);
    // Sequentially consistent against the player's "waiting, then look at the sequence": either
    // it sees this change before it sleeps, or this sees it sleeping and wakes it.
    Shared(s.sequence).store(sequence + 1, std::memory_order_seq_cst);
    if (wake) WakeSpeakerPlayer(s);
}

void WakeSpeakerPlayer(SpeakerState& s) {
    if (Shared(s.playerWaiting).load(std::memory_order_seq_cst)) FutexWake(s.sequence);
}

uint64_t SpeakerClock(const SpeakerState& s) {
    return Shared(s.clockUs).load(std::memory_order_acquire);
}

void SetSpeakerClock(SpeakerState& s, uint64_t us) {
    Shared(s.clockUs).store(us, std::memory_order_release);
}

uint32_t SpeakerSequence(const SpeakerState& s) {
    return Shared(s.sequence).load(std::memory_order_acquire);
}

bool PeekSpeakerChange(const SpeakerState& s, SpeakerReader& reader, SpeakerEvent& change) {
    for (;;) {
        uint32_t written = SpeakerSequence(s);
        if (written == reader.next) return false;
        if (written - reader.next > kSpeakerEvents - 1) reader.next = written - 1;
        change = ReadSlot(s, reader.next);
        // The slot may have been overwritten while it was read: then it is read again, newer.
        if (SpeakerSequence(s) - reader.next <= kSpeakerEvents - 1) return true;
    }
}

SpeakerEvent NewestSpeakerChange(const SpeakerState& s) {
    SpeakerReader reader{SpeakerSequence(s)};
    if (reader.next == 0) return {};
    --reader.next;
    SpeakerEvent change;
    if (!PeekSpeakerChange(s, reader, change)) return {};
    return change;
}

void WaitSpeakerChange(SpeakerState& s, const SpeakerReader& reader, uint64_t timeoutUs) {
    Shared(s.playerWaiting).store(1, std::memory_order_seq_cst);
    uint32_t written = Shared(s.sequence).load(std::memory_order_seq_cst);
    if (written == reader.next) FutexWait(s.sequence, written, timeoutUs);
    Shared(s.playerWaiting).store(0, std::memory_order_seq_cst);
}

}  // namespace pc
