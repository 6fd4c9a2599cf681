// Read-ahead of tree walks: worker threads read the views of the directories that a depth-first
// walk in DOS order lists next, so that reading directories and the stat of every entry overlap
// with the walk itself. The programs stay single-threaded: only finished views cross threads,
// under one lock, and the program's thread checks each one it takes as it checks a cached view.
#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "dos_internal.h"

namespace pc {
namespace dosimpl {
namespace {

// Bounds of what is read ahead: some milliseconds of a walk (so that a large directory is begun
// well before the walk needs it), and a small part of the memory a program may take.
constexpr size_t kMaxAhead = 256;
constexpr size_t kMaxAheadBytes = size_t(4) << 20;

// A directory's place in the walk: the entry indices leading to it from the directory the walk
// was last seen listing. Depth-first order is the lexicographic order of places.
using Place = std::vector<uint32_t>;

struct Item {
    std::string path;
    std::shared_ptr<View> view;  // null while a worker reads it
    size_t bytes = 0;
};

struct AheadState {
    std::mutex lock;  // guards everything below but `on` and `workers` (the program's thread only)
    std::condition_variable work;   // workers wait here for something to read
    std::condition_variable ready;  // the program's thread waits here for `awaited`
    const Item* awaited = nullptr;
    size_t idle = 0;  // workers waiting for work
    bool stop = false;
    uint64_t generation = 0;               // bumped whenever all that was read ahead is dropped
    std::map<Place, std::string> pending;  // to read, in walk order
    std::map<Place, Item> items;           // read, or being read
    size_t bytes = 0;                      // of the views read
    // Where the walk is when the program's thread reads a directory itself.
    Place place;
    std::string placePath;
    bool on = false;
    bool exitHook = false;
    size_t forcedWorkers = 0;
    uint64_t taken = 0;
    std::vector<std::thread> workers;
};
AheadState ahead;

size_t ViewBytes(const View& v) {
    return sizeof(View) + v.hostPath.capacity() + v.entries.capacity() * sizeof(ViewEntry) +
           v.byHost.capacity() * sizeof(uint32_t) + v.hostNames.capacity();
}

void DropAll() {
    ++ahead.generation;
    ahead.placePath.clear();
    ahead.pending.clear();
    ahead.items.clear();
    ahead.bytes = 0;
}

// Whether a worker may read one more view now. When the bounds are reached, the view read
// farthest ahead gives way to a nearer one still waiting (it is read again in its turn).
bool Room() {
    if (ahead.stop || ahead.pending.empty()) return false;
    if (ahead.items.size() < kMaxAhead && (ahead.bytes < kMaxAheadBytes || ahead.items.empty())) return true;
    auto last = std::prev(ahead.items.end());
    if (!last->second.view || !(ahead.pending.begin()->first < last->first)) return false;
    ahead.pending.emplace(last->first, std::move(last->second.path));
    ahead.bytes -= last->second.bytes;
    ahead.items.erase(last);
    return true;
}

// The lock is held for microseconds at a time, by three threads: spinning a little before
// sleeping spares most of the cost of sleeping and waking (tens of microseconds on a virtual
// machine).
std::unique_lock<std::mutex> Hold() {
    std::unique_lock<std::mutex> hold(ahead.lock, std::try_to_lock);
    for (int i = 0; i < 200 && !hold.owns_lock(); ++i) {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
        hold.try_lock();
    }
    if (!hold.owns_lock()) hold.lock();
    return hold;
}

using Children = std::vector<std::pair<Place, std::string>>;

// The subdirectories of a view that the walk enters, in its order.
void ChildrenOf(const Place& place, const View& view, Children& out) {
    out.clear();
    std::string base = view.hostPath;
    if (base != "/") base.push_back('/');
    for (uint32_t j = 0; j < view.entries.size(); ++j) {
        const ViewEntry& e = view.entries[j];
        if (e.attr != kAttrDirectory || !e.isDirectory) continue;
        Place child = place;
        child.push_back(j);
        out.emplace_back(std::move(child), base + std::string(view.HostName(e)));
    }
}

// Lock held.
void Queue(Children& children) {
    for (auto& [place, path] : children)
        if (!ahead.items.count(place)) ahead.pending.emplace(std::move(place), std::move(path));
    children.clear();
}

void Work() {
    Children children;
    std::unique_lock<std::mutex> hold = Hold();
    while (!ahead.stop) {
        if (!Room()) {
            ++ahead.idle;
            ahead.work.wait(hold);
            --ahead.idle;
            continue;
        }
        auto next = ahead.pending.begin();
        Place place = next->first;
        std::string path = std::move(next->second);
        ahead.pending.erase(next);
        ahead.items[place].path = path;
        uint64_t generation = ahead.generation;
        hold.unlock();
        int error = kErrNone;
        std::shared_ptr<View> view = BuildView(path, error);
        size_t bytes = 0;
        if (view) {
            ChildrenOf(place, *view, children);
            bytes = ViewBytes(*view);
        }
        hold = Hold();
        auto it = ahead.items.find(place);
        // Dropped meanwhile: passed by the walk, or forgotten after a change.
        if (generation != ahead.generation || it == ahead.items.end() || it->second.view) continue;
        bool awaited = ahead.awaited == &it->second;
        if (!view) {
            ahead.items.erase(it);  // the program's thread reads it itself and meets the error
        } else {
            it->second.bytes = bytes;
            ahead.bytes += bytes;
            it->second.view = std::move(view);
            Queue(children);
            if (ahead.idle && !ahead.pending.empty()) ahead.work.notify_one();
        }
        if (awaited) ahead.ready.notify_one();
    }
}

void Stop() {
    {
        std::lock_guard<std::mutex> hold(ahead.lock);
        ahead.stop = true;
        DropAll();
    }
    ahead.work.notify_all();
    for (std::thread& t : ahead.workers) t.join();
    ahead.workers.clear();
    ahead.on = false;
}

// A program may end in the middle of a walk (a run-time error stop): the workers finish their
// directory and end before anything they use is destroyed.
void StopAtExit() {
    if (ahead.on) Stop();
}

}  // namespace

bool ReadingAhead() {
    return ahead.on;
}

std::shared_ptr<View> TakeAhead(const std::string& hostDir) {
    std::unique_lock<std::mutex> hold = Hold();
    ahead.placePath.clear();
    for (;;) {
        auto it = std::find_if(ahead.items.begin(), ahead.items.end(),
                               [&](const auto& item) { return item.second.path == hostDir; });
        if (it == ahead.items.end()) {
            // Not started yet: the program's thread reads it itself, and the read-ahead goes on
            // from there (ReadAheadFrom) without losing what it read already.
            auto queued = std::find_if(ahead.pending.begin(), ahead.pending.end(),
                                       [&](const auto& p) { return p.second == hostDir; });
            if (queued == ahead.pending.end()) return nullptr;
            ahead.place = queued->first;
            ahead.placePath = hostDir;
            ahead.pending.erase(ahead.pending.begin(), std::next(queued));
            auto passed = ahead.items.lower_bound(ahead.place);
            for (auto p = ahead.items.begin(); p != passed; ++p) ahead.bytes -= p->second.bytes;
            ahead.items.erase(ahead.items.begin(), passed);
            return nullptr;
        }
        if (!it->second.view) {
            ahead.awaited = &it->second;
            ahead.ready.wait(hold);
            ahead.awaited = nullptr;
            continue;
        }
        std::shared_ptr<View> view = std::move(it->second.view);
        ++ahead.taken;
        // Everything before this place in walk order has been passed.
        for (auto p = ahead.items.begin(); p != std::next(it); ++p) ahead.bytes -= p->second.bytes;
        ahead.pending.erase(ahead.pending.begin(), ahead.pending.lower_bound(it->first));
        ahead.items.erase(ahead.items.begin(), std::next(it));
        // Workers that stopped at the bounds go on once half the room is free, not for every
        // view taken: waking a thread costs more than reading a small directory.
        if (ahead.idle && ahead.items.size() <= kMaxAhead / 2 && ahead.bytes <= kMaxAheadBytes / 2)
            ahead.work.notify_all();
        return view;
    }
}

void ReadAheadFrom(const View& view) {
    Children children;
    {
        std::unique_lock<std::mutex> hold = Hold();
        bool known = ahead.placePath == view.hostPath;
        Place place = known ? ahead.place : Place();
        if (!known) DropAll();
        ahead.placePath.clear();
        hold.unlock();
        ChildrenOf(place, view, children);
        hold = Hold();
        Queue(children);
    }
    ahead.work.notify_all();
}

void SetReadAheadWorkers(size_t count) {
    ahead.forcedWorkers = count;
}

uint64_t ViewsTakenAhead() {
    return ahead.taken;
}

void ForgetAhead() {
    if (!ahead.on) return;
    std::unique_lock<std::mutex> hold = Hold();
    DropAll();
}

}  // namespace dosimpl

namespace {

// The processors this program may run on (its affinity, as a container or taskset sets it).
size_t UsableCpus() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return size_t(std::max(1, CPU_COUNT(&set)));
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

void ReadAheadTrees(bool on) {
    using namespace dosimpl;
    if (on == ahead.on) return;
    if (!on) {
        Stop();
        return;
    }
    if (!ahead.exitHook) ahead.exitHook = std::atexit(StopAtExit) == 0;
    if (!ahead.exitHook) return;
    ahead.stop = false;
    // The walk's own thread is as busy as either worker: two workers beside it pay from three
    // processors on; on fewer, the threads only take turns and contend (measured), and a third
    // worker gains nothing.
    size_t count = ahead.forcedWorkers ? ahead.forcedWorkers : UsableCpus() >= 3 ? 2 : 0;
    try {
        for (size_t i = 0; i < count; ++i) ahead.workers.emplace_back(Work);
    } catch (const std::system_error&) {
        // No threads to be had: whatever started reads ahead, or the walk reads everything itself.
    }
    ahead.on = !ahead.workers.empty();
}

}  // namespace pc
