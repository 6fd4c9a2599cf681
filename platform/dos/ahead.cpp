// Read-ahead of tree walks: worker threads read the views of the directories that a depth-first
// walk in DOS order lists next, so that reading directories and the stat of their entries overlap
// with the walk itself and with each other. The programs stay single-threaded: only finished views
// cross threads, under one lock, and the program's thread checks each one it takes as it checks a
// cached view.
//
// What is read ahead is a tree: the directory the walk last read itself at its root, below every
// node the subdirectories of its view that the walk enters (attribute exactly 10h), in DOS order.
// The walk takes the nodes in preorder; workers read the earliest unread ones, a bounded number
// ahead of it. A node passed by the walk is freed at once, so the tree holds the path to where the
// walk stands and what lies a little ahead of it, however deep or wide the walk.
//
// The walk's thread is the one that cannot be helped, so it does as little as it can: it takes
// the views read for its next places together, and what it is done with (directories to close,
// views and nodes to free) goes back to the worker that made it, so that no thread frees into
// another's memory arena.
#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "dos_internal.h"
#include "pc/trace.h"
#include "spin.h"

namespace pc {
namespace dosimpl {
namespace {

// Bounds of what is read ahead: thousands of directories, so that below a wide directory the
// subtree the walk enters next is read while the siblings after it wait read already (a window
// that later siblings can fill leaves the walk to read that subtree itself), and a small part of
// the memory a program may take, the view the walk lists now counted in (so a directory of
// 100,000 names holds the read-ahead back).
constexpr size_t kMaxAhead = 4096;
constexpr size_t kMaxAheadBytes = size_t(2) << 20;
// A walk that skips this many directories of the tree at once has left it.
constexpr size_t kMaxSkip = 4096;
// More workers than this gain nothing: the walk's own thread is then the bottleneck.
constexpr size_t kMaxWorkers = 8;
// Views the walk takes with one hold of the lock: those read for its next places.
constexpr size_t kTakeAtOnce = 16;
// How much a memory arena grows by at least, and keeps free at its top.
constexpr size_t kArenaPad = size_t(1) << 20;
constexpr size_t kArenaKept = size_t(2) << 20;
constexpr size_t kArenaBlock = size_t(64) << 10;
// The lock is held for a microsecond or two at a time by every worker and the walk's thread:
// asked for while another holds it, it is tried awake about that long before the thread sleeps.
constexpr BriefSpin kLockSpin{std::chrono::microseconds(3)};
// A directory is read in some microseconds: the walk waits that long awake for one being read,
// and sleeps only for a large one.
constexpr BriefSpin kReadSpin{std::chrono::microseconds(50)};
// What waits for a sleeping worker to free it beyond this is freed by the walk's thread.
constexpr size_t kMaxWaiting = 1024;

enum class NodeState : uint8_t { Pending, Reading, Ready, Taken };

struct Node {
    std::string path;  // host path
    Node* parent = nullptr;
    uint32_t index = 0;  // among the parent's children
    uint32_t depth = 0;
    Expected expected{};
    NodeState state = NodeState::Pending;
    std::atomic<bool> read{false};  // no longer being read: the walk may look without the lock
    bool orphan = false;            // freed while a worker reads it: the worker deletes it
    bool inRanges = false;          // its children still to be read are among the ranges
    bool awaited = false;           // the walk waits for it
    int builder = -1;               // the worker that made it, -1: the walk's thread
    std::shared_ptr<View> view;
    size_t bytes = 0;
    std::vector<std::unique_ptr<Node>> children;  // in DOS order, once read; null when freed
    size_t nextChild = 0;                         // children before it were handed out or taken
};

// Whether node a comes before node b in preorder.
bool Before(const Node* a, const Node* b) {
    if (a == b) return false;
    while (a->depth > b->depth) {
        a = a->parent;
        if (a == b) return false;  // b is an ancestor of a
    }
    while (b->depth > a->depth) {
        b = b->parent;
        if (b == a) return true;  // a is an ancestor of b
    }
    while (a->parent != b->parent) {
        a = a->parent;
        b = b->parent;
    }
    return a->index < b->index;
}

// Parents whose children still to be read form a range, kept as a heap whose top is the range
// that begins earliest in preorder.
struct RangeAfter {
    bool operator()(const Node* a, const Node* b) const {
        return Before(b->children[b->nextChild].get(), a->children[a->nextChild].get());
    }
};

// What goes back to one worker to free.
struct Returned {
    std::vector<std::shared_ptr<View>> views;
    std::vector<std::unique_ptr<Node>> nodes;
};

struct AheadState {
    std::mutex lock;                // guards everything below but what the program's thread owns
    std::condition_variable work;   // workers wait here for something to read
    std::condition_variable ready;  // the program's thread waits here for an awaited node
    size_t idle = 0;                // workers waiting for work
    size_t workerCount = 0;         // workers running
    bool stop = false;
    std::unique_ptr<Node> root;
    Node* cursor = nullptr;  // the node the walk listed last
    std::vector<Node*> ranges;
    size_t reading = 0, readyCount = 0, readyBytes = 0;
    size_t heldBytes = 0;       // of the last view the walk took
    size_t window = kMaxAhead;  // views read ahead at most: each holds its directory open
    uint64_t takenCount = 0;
    std::vector<int> closing;        // directories the walk is done with
    std::vector<Returned> returned;  // per worker
    // Of the walk's thread, destroyed outside the lock.
    std::vector<std::unique_ptr<Node>> freed;
    std::vector<std::shared_ptr<View>> freeing;
    // The program's thread only.
    bool on = false;
    bool exitHook = false;
    std::vector<int> toClose;  // handed over at the next take
    std::vector<std::shared_ptr<View>> toFree;
    // Views taken ahead of the walk's asking, in its order, with their nodes: the next few takes
    // need no lock. Only the program's thread frees nodes, so these stay while held here.
    std::vector<std::pair<Node*, std::shared_ptr<View>>> taken;
    size_t takenNext = 0;
    Node* takenLast = nullptr;  // the last of them the walk took: where the cursor is
    size_t forcedWorkers = 0;
    std::vector<std::thread> workers;
};
AheadState ahead;

void Lock(std::unique_lock<std::mutex>& hold) {
    kLockSpin.Lock(hold);
}

// ---- What is done with, back to its maker (lock held) ----

void ReturnView(std::shared_ptr<View> view) {
    if (!view) return;
    size_t builder = size_t(view->builder);
    if (view->builder >= 0 && builder < ahead.returned.size() &&
        ahead.returned[builder].views.size() < kMaxWaiting)
        ahead.returned[builder].views.push_back(std::move(view));
    else
        ahead.freeing.push_back(std::move(view));
}

void ReturnNode(std::unique_ptr<Node> node) {
    ReturnView(std::move(node->view));
    size_t builder = size_t(node->builder);
    if (node->builder >= 0 && builder < ahead.returned.size() &&
        ahead.returned[builder].nodes.size() < kMaxWaiting)
        ahead.returned[builder].nodes.push_back(std::move(node));
    else
        ahead.freed.push_back(std::move(node));
}

// ---- The tree (lock held) ----

void AddRange(Node* n) {
    while (n->nextChild < n->children.size() &&
           (!n->children[n->nextChild] || n->children[n->nextChild]->state != NodeState::Pending))
        ++n->nextChild;
    if (n->nextChild < n->children.size()) {
        n->inRanges = true;
        ahead.ranges.push_back(n);
        std::push_heap(ahead.ranges.begin(), ahead.ranges.end(), RangeAfter());
    }
}

void RemoveRange(Node* n) {
    if (!n->inRanges) return;
    auto it = std::find(ahead.ranges.begin(), ahead.ranges.end(), n);
    *it = ahead.ranges.back();
    ahead.ranges.pop_back();
    std::make_heap(ahead.ranges.begin(), ahead.ranges.end(), RangeAfter());
    n->inRanges = false;
}

// Frees a node and what lies below it; a node a worker is reading is left to the worker.
void Free(std::unique_ptr<Node>& slot) {
    Node* n = slot.get();
    if (!n) return;
    RemoveRange(n);
    for (std::unique_ptr<Node>& child : n->children) Free(child);
    if (n->state == NodeState::Ready) {
        --ahead.readyCount;
        ahead.readyBytes -= n->bytes;
    }
    // The parent's range may begin at this node: it is ordered anew without it.
    Node* parent = n->parent;
    bool first = parent && parent->inRanges && parent->nextChild == n->index;
    if (first) RemoveRange(parent);
    if (n->state == NodeState::Reading) {
        n->orphan = true;
        n->parent = nullptr;
        slot.release();  // NOLINT: the worker reading it deletes it
    } else {
        ReturnNode(std::move(slot));
    }
    if (first) AddRange(parent);
}

void DropAll() {
    ahead.taken.clear();
    ahead.takenNext = 0;
    ahead.takenLast = nullptr;
    Free(ahead.root);
    ahead.cursor = nullptr;
}

// The cursor where the walk is, after takes that needed no lock.
void SyncCursor() {
    if (ahead.takenLast) ahead.cursor = ahead.takenLast;
    ahead.takenLast = nullptr;
    ahead.taken.clear();
    ahead.takenNext = 0;
}

using Children = std::vector<std::unique_ptr<Node>>;

// The nodes of a view's subdirectories that the walk enters; made without the lock held.
Children ChildrenOf(const View& view, int builder) {
    Children children;
    std::string base = view.hostPath;
    if (base != "/") base.push_back('/');
    children.reserve(view.subdirectories.size());
    for (const Subdirectory& s : view.subdirectories) {
        auto child = std::make_unique<Node>();
        child->path = base;
        child->path.append(view.entries[s.entry].HostName());
        child->expected = Expected{view.dev, s.ino};
        child->builder = builder;
        children.push_back(std::move(child));
    }
    return children;
}

// The children of a node, in place of any it had.
void Attach(Node* n, Children children) {
    RemoveRange(n);
    for (std::unique_ptr<Node>& child : n->children) Free(child);
    n->children = std::move(children);
    n->nextChild = 0;
    for (size_t i = 0; i < n->children.size(); ++i) {
        Node* child = n->children[i].get();
        child->parent = n;
        child->index = uint32_t(i);
        child->depth = n->depth + 1;
    }
    AddRange(n);
}

// The node after n in preorder, without freeing anything.
Node* Peek(Node* n) {
    if (!n->children.empty() && n->children[0]) return n->children[0].get();
    for (; n->parent; n = n->parent) {
        uint32_t next = n->index + 1;
        if (next < n->parent->children.size() && n->parent->children[next])
            return n->parent->children[next].get();
    }
    return nullptr;
}

// The node after n in preorder, freeing what the walk has finished when it moves past it; null
// at the end of the tree.
Node* Advance(Node* n) {
    if (!n->children.empty() && n->children[0]) return n->children[0].get();
    while (Node* parent = n->parent) {
        uint32_t next = n->index + 1;
        Free(parent->children[n->index]);  // n's subtree is done
        if (next < parent->children.size() && parent->children[next]) return parent->children[next].get();
        n = parent;
    }
    return nullptr;
}

// The node of hostDir at or after the walk's place, with the walk moved there; null (and the tree
// dropped) when the walk has left the tree.
Node* Find(const std::string& hostDir) {
    Node* n = ahead.cursor;
    for (size_t skipped = 0; n && skipped < kMaxSkip; ++skipped) {
        n = Advance(n);
        if (n && n->path == hostDir) {
            ahead.cursor = n;
            return n;
        }
    }
    DropAll();
    return nullptr;
}

// A view read ahead taken by the walk.
std::shared_ptr<View> TakeView(Node* n) {
    std::shared_ptr<View> view = std::move(n->view);
    n->state = NodeState::Taken;
    --ahead.readyCount;
    ahead.readyBytes -= n->bytes;
    ahead.heldBytes += n->bytes;
    if (view) ++ahead.takenCount;
    return view;
}

bool Room() {
    return ahead.readyCount + ahead.reading < ahead.window &&
           (ahead.readyBytes + ahead.heldBytes < kMaxAheadBytes || ahead.readyCount == 0);
}

// The earliest node still to be read, marked as being read; null when there is none.
Node* NextToRead() {
    while (!ahead.ranges.empty()) {
        std::pop_heap(ahead.ranges.begin(), ahead.ranges.end(), RangeAfter());
        Node* parent = ahead.ranges.back();
        ahead.ranges.pop_back();
        parent->inRanges = false;
        Node* child = parent->children[parent->nextChild++].get();
        AddRange(parent);
        if (child && child->state == NodeState::Pending) {
            child->state = NodeState::Reading;
            ++ahead.reading;
            return child;
        }
    }
    return nullptr;
}

// ---- The workers ----

// Closes and frees what came back to this worker (lock held; let go meanwhile).
void Discard(std::unique_lock<std::mutex>& hold, size_t me) {
    std::vector<int> fds;
    Returned mine;
    fds.swap(ahead.closing);
    std::swap(mine, ahead.returned[me]);
    hold.unlock();
    for (int fd : fds) close(fd);
    mine = Returned();
    Lock(hold);
}

bool HasDiscards(size_t me) {
    return !ahead.closing.empty() || !ahead.returned[me].views.empty() || !ahead.returned[me].nodes.empty();
}

// Grows this thread's memory arena at once, by blocks below the size malloc maps on their own,
// so that the views of the first thousand or so directories need no system call to grow it.
void GrowArena() {
    void* blocks[kArenaPad / kArenaBlock];
    for (void*& b : blocks) b = std::malloc(kArenaBlock);
    for (void* b : blocks) std::free(b);
}

void Work(size_t me) {
    GrowArena();
    std::unique_lock<std::mutex> hold(ahead.lock, std::defer_lock);
    Lock(hold);
    while (!ahead.stop) {
        if (HasDiscards(me)) {
            Discard(hold, me);
            continue;  // the lock was let go: stop may have come meanwhile
        }
        Node* n = Room() ? NextToRead() : nullptr;
        if (!n) {
            ++ahead.idle;
            ahead.work.wait(hold);
            --ahead.idle;
            continue;
        }
        // More to read than this worker takes: another one goes too. So the walk's thread wakes
        // one worker at most, and the workers wake each other as long as there is work.
        if (ahead.idle > 0 && !ahead.ranges.empty() && Room()) ahead.work.notify_one();
        std::string path = n->path;
        Expected expected = n->expected;
        hold.unlock();
        int error = kErrNone;
        std::shared_ptr<View> view = BuildView(path, error, &expected);
        Children children;
        size_t bytes = 0;
        if (view) {
            view->builder = int(me);
            bytes = view->Bytes();
            children = ChildrenOf(*view, int(me));
        }
        Lock(hold);
        --ahead.reading;
        if (n->orphan) {
            // Passed or dropped meanwhile.
            hold.unlock();
            delete n;
            view.reset();
            children.clear();
            Lock(hold);
            continue;
        }
        n->state = NodeState::Ready;
        n->read.store(true, std::memory_order_release);
        n->view = std::move(view);  // null: the walk reads it itself and meets the error
        n->bytes = bytes;
        ++ahead.readyCount;
        ahead.readyBytes += bytes;
        // This worker goes on with the children; it wakes another when it takes one and more
        // are left (a chain of single directories keeps one worker, and no thread is woken).
        if (!children.empty()) Attach(n, std::move(children));
        if (n->awaited) ahead.ready.notify_one();
    }
    // What came back to be freed goes too, by the worker whose arena it is in, while the
    // program's thread waits for the workers to end.
    while (HasDiscards(me)) Discard(hold, me);
}

void Stop() {
    std::vector<std::unique_ptr<Node>> freed;
    std::vector<std::shared_ptr<View>> freeing;
    {
        std::lock_guard<std::mutex> hold(ahead.lock);
        ahead.stop = true;
        DropAll();
        for (std::shared_ptr<View>& v : ahead.toFree) ReturnView(std::move(v));
        ahead.toFree.clear();
        freed.swap(ahead.freed);
        freeing.swap(ahead.freeing);
    }
    ahead.work.notify_all();
    for (std::thread& t : ahead.workers) t.join();
    ahead.workers.clear();
    ahead.on = false;
    for (std::vector<int>* fds : {&ahead.closing, &ahead.toClose}) {
        for (int fd : *fds) close(fd);
        fds->clear();
    }
    ahead.returned.clear();
    ahead.toFree.clear();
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

void DiscardLater(int fd) {
    if (ahead.on)
        ahead.toClose.push_back(fd);
    else
        close(fd);
}

void DiscardLater(std::shared_ptr<View> view) {
    if (ahead.on && view && view->builder >= 0) ahead.toFree.push_back(std::move(view));
}

std::shared_ptr<View> TakeAhead(const std::string& hostDir) {
    // Taken already, when the walk goes on as a walk does.
    if (ahead.takenNext < ahead.taken.size()) {
        auto& [node, view] = ahead.taken[ahead.takenNext];
        if (node->path == hostDir) {
            ++ahead.takenNext;
            ahead.takenLast = node;
            return std::move(view);
        }
    }
    std::vector<std::unique_ptr<Node>> freed;  // destroyed last, the lock let go
    std::vector<std::shared_ptr<View>> freeing;
    std::unique_lock<std::mutex> hold(ahead.lock, std::defer_lock);
    Lock(hold);
    SyncCursor();
    ahead.closing.insert(ahead.closing.end(), ahead.toClose.begin(), ahead.toClose.end());
    ahead.toClose.clear();
    for (std::shared_ptr<View>& v : ahead.toFree) ReturnView(std::move(v));
    ahead.toFree.clear();
    Node* n = Find(hostDir);
    freed.swap(ahead.freed);
    freeing.swap(ahead.freeing);
    if (!n) return nullptr;
    if (n->state == NodeState::Reading) {
        hold.unlock();
        kReadSpin.Until([n] { return n->read.load(std::memory_order_acquire); });
        Lock(hold);
    }
    while (n->state == NodeState::Reading) {
        n->awaited = true;
        ahead.ready.wait(hold);
        n->awaited = false;
    }
    std::shared_ptr<View> view;
    ahead.heldBytes = 0;  // what the walk holds from here on
    if (n->state != NodeState::Ready) {
        // Not begun yet: the walk reads it itself, and the read-ahead goes on from there
        // (ReadAheadFrom) without losing what it read already.
        n->state = NodeState::Taken;
    } else {
        view = TakeView(n);
        // The views read for the next places of the walk go along, up to the first not read yet.
        for (Node* next = Peek(n);
             next && next->state == NodeState::Ready && ahead.taken.size() < kTakeAtOnce; next = Peek(next))
            ahead.taken.emplace_back(next, TakeView(next));
    }
    // Workers that all stopped at the bounds go on once half the room is free, not for every
    // view taken: waking a thread costs more than reading a small directory. One is woken, and
    // it wakes the others.
    if (ahead.idle == ahead.workerCount && ahead.readyCount + ahead.reading <= ahead.window / 2 &&
        ahead.readyBytes + ahead.heldBytes <= kMaxAheadBytes / 2 && !ahead.ranges.empty())
        ahead.work.notify_one();
    return view;
}

void ReadAheadFrom(const View& view) {
    Children children = ChildrenOf(view, -1);
    size_t held = view.Bytes();
    std::vector<std::unique_ptr<Node>> freed;
    std::vector<std::shared_ptr<View>> freeing;
    size_t wake = 0;
    {
        std::lock_guard<std::mutex> hold(ahead.lock);
        SyncCursor();
        ahead.heldBytes = held;
        Node* n = ahead.cursor;
        if (!n || n->path != view.hostPath) {
            // A walk begins here.
            DropAll();
            ahead.root = std::make_unique<Node>();
            n = ahead.root.get();
            n->path = view.hostPath;
            n->state = NodeState::Taken;
            ahead.cursor = n;
        }
        // Read here, so what was read of its subdirectories before may be of another listing.
        Attach(n, std::move(children));
        wake = std::min(ahead.idle, n->children.size());
        freed.swap(ahead.freed);
        freeing.swap(ahead.freeing);
    }
    // One worker; it wakes others while there is more to read.
    if (wake > 0) ahead.work.notify_one();
}

void SetReadAheadWorkers(size_t count) {
    ahead.forcedWorkers = count;
}

uint64_t ViewsTakenAhead() {
    std::lock_guard<std::mutex> hold(ahead.lock);
    return ahead.takenCount;
}

void ForgetAhead() {
    if (!ahead.on) return;
    std::vector<std::unique_ptr<Node>> freed;
    std::vector<std::shared_ptr<View>> freeing;
    std::lock_guard<std::mutex> hold(ahead.lock);
    DropAll();
    freed.swap(ahead.freed);
    freeing.swap(ahead.freeing);
}

}  // namespace dosimpl

void ReadAheadTrees(bool on) {
    using namespace dosimpl;
    if (on == ahead.on) return;
    if (!on) {
        if (TraceOn())
            TraceLine("DOS read-ahead off, %llu views taken",
                      static_cast<unsigned long long>(ahead.takenCount));
        Stop();
        return;
    }
    if (!ahead.exitHook) ahead.exitHook = std::atexit(StopAtExit) == 0;
    if (!ahead.exitHook) return;
    // Every view is memory made and freed again in a worker's own arena: the arenas grow in
    // larger steps and keep what was freed at their top, instead of a system call to grow or
    // shrink them for nearly every directory of a narrow tree.
    mallopt(M_TOP_PAD, int(kArenaPad));
    mallopt(M_TRIM_THRESHOLD, int(kArenaKept));
    ahead.stop = false;
    // Every view read ahead holds its directory open until the walk takes it: the window leaves
    // most of the descriptors this program may open to the program.
    struct rlimit files {};
    size_t limit = getrlimit(RLIMIT_NOFILE, &files) == 0 ? size_t(files.rlim_cur) : 1024;
    ahead.window = std::clamp(limit > 64 ? (limit - 64) / 2 : 8, size_t(8), kMaxAhead);
    // The kernel grows a process's table of descriptors as they are opened, and while threads
    // share it each growth waits for every processor to pass a quiescent point: milliseconds for
    // a worker, which the walk would wait for. Grown here at once, for the window's descriptors
    // and the program's, before the workers start.
    if (ahead.workers.empty()) {
        int grown = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, int(ahead.window + 64));
        if (grown >= 0) close(grown);
    }
    // More workers than processors: a worker spends much of its time in the kernel's reading
    // and the walk's thread in its own work, so they overlap, up to where the walk's thread is
    // the bottleneck; one worker alone costs more than it saves. On one processor the threads
    // would only take turns.
    size_t cpus = UsableCpus();
    size_t count = ahead.forcedWorkers ? ahead.forcedWorkers
                   : cpus >= 2         ? std::clamp(cpus + 1, size_t(3), kMaxWorkers)
                                       : 0;
    ahead.returned.clear();
    ahead.returned.resize(count);
    {
        std::lock_guard<std::mutex> hold(ahead.lock);
        ahead.workerCount = 0;
        try {
            for (size_t i = 0; i < count; ++i) {
                ahead.workers.emplace_back(Work, i);
                ++ahead.workerCount;
            }
        } catch (const std::system_error&) {
            // No threads to be had: whatever started reads ahead, or the walk reads everything
            // itself.
        }
    }
    ahead.on = !ahead.workers.empty();
    if (TraceOn()) TraceLine("DOS read-ahead on, %zu workers", ahead.workers.size());
}

}  // namespace pc
