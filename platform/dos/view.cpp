// The DOS view of a host directory, built in three steps: reading (the names and types the
// directory gives, and a stat only of the entries whose name or attributes depend on it; no file
// is ever opened), naming (the entries put in host name order, the 8.3 and alias rules) and
// indexing (DOS order, the subdirectories a walk enters). Sizes, times and the read-only bit of
// the other entries are looked up when asked for.
//
// A view holds its host names where the reading put them, one block per read of the directory,
// and its entries in host name order with the DOS order as an index array beside: a directory
// of 100,000 long names costs its names and 36 bytes an entry, with nothing copied or grown.
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "dos_internal.h"
#include "name_sort.h"
#include "pc/machine_state.h"

namespace pc::dosimpl {
namespace {

// A directory changed less than this before it was read may change again within the same tick of
// the file system's clock, unseen in its mtime; such a view is never reused.
constexpr int64_t kSettleNs = 100000000;
// Up to this many subdirectories in one read of a directory are looked at with stat instead.
constexpr int kFewDirectories = 8;
constexpr size_t kReadBuffer = 65536;
// The size a directory read gives an entry of the longest name (255 bytes), rounded up as it is.
constexpr size_t kLongestEntry = (offsetof(dirent64, d_name) + 256 + 7) / 8 * 8;

// A name as the reading keeps it in a block: type, length, the inode for directories, the name.
constexpr size_t kRecordHead = 2;

struct BuildScratch {
    std::vector<char> buffer;                                 // directory entries as the kernel gives them
    std::vector<std::pair<uint32_t, ino_t>> directoryInodes;  // entry index -> inode, in entry order
    NameSortScratch sort;
    std::vector<uint32_t> done;  // see PutInOrder
};
thread_local BuildScratch scratch;

// A scratch vector of a very large directory is let go once the view is built.
template <typename T>
void ReleaseIfLarge(std::vector<T>& v) {
    if (v.capacity() * sizeof(T) > (size_t(128) << 10)) std::vector<T>().swap(v);
}

// The sort's keys of a large directory are let go before the next step takes its own memory.
void ReleaseSortIfLarge() {
    ReleaseIfLarge(scratch.sort.keys);
    ReleaseIfLarge(scratch.sort.moved);
}

int64_t Ns(const timespec& t) {
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

bool IsDots(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// A subdirectory a walk enters, which has its inode in scratch.directoryInodes.
bool Entered(const ViewEntry& e) {
    return e.attr == kAttrDirectory && e.IsDirectory();
}

// What every entry of one directory is read against.
struct DirFacts {
    dev_t dev;
    bool readOnlyFs;
    bool root;  // the user may write whatever the mode says
    // See SystemMountNames. Fetched at the first subdirectory: reading the mount table costs more
    // than listing a small directory, and a directory of files (a menu directory) never needs it.
    mutable std::shared_ptr<const NameList> systemNames;
    // A few subdirectories are cheaper to stat than the mount table is to read (a program that
    // opens one file lists each directory of its path once); a tree walk soon has the table.
    bool statDirectories = false;
    bool fillsReads = false;  // see DeviceFacts
    const NameList& SystemNames() const {
        if (!systemNames) systemNames = SystemMountNames();
        return *systemNames;
    }
};

// ---- Reading ----

// Subdirectories among the entries of one getdents64 read.
int DirectoriesIn(const char* entries, ssize_t length) {
    int directories = 0;
    for (ssize_t at = 0; at < length;) {
        const dirent64* de = reinterpret_cast<const dirent64*>(entries + at);
        directories += de->d_type == DT_DIR;
        at += de->d_reclen;
    }
    return directories;
}

// An entry's attributes, size and time from its stat (links followed, so a link to a file is that
// file).
void FromStat(const struct stat& st, bool link, const DirFacts& dir, ViewEntry& e) {
    if (S_ISDIR(st.st_mode)) {
        e.attr = kAttrDirectory;
        e.flags |= kIsDirectory;
        if (link || (st.st_dev != dir.dev && SystemMount(st.st_dev))) e.attr |= kAttrSystem;
    } else if (S_ISREG(st.st_mode)) {
        e.attr = kAttrArchive;
        if (dir.readOnlyFs || !Allowed(st, S_IWUSR, S_IWGRP, S_IWOTH, true)) e.attr |= kAttrReadOnly;
        e.size = st.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : uint32_t(st.st_size);
        if (std::strchr(e.host, '.') == nullptr && Allowed(st, S_IXUSR, S_IXGRP, S_IXOTH, false))
            e.flags |= kExecutableNoDot;
    } else {
        e.attr = kAttrSystem;  // devices, sockets, FIFOs
    }
    e.time = DosTime(st.st_mtime);
    e.flags |= kKnownAttr | kKnownSizeTime;
}

// Whether an entry that is no directory needs a stat for what naming and matching need of it:
// links, types the directory does not give, and regular files without a dot (.EXE when
// executable).
bool FileNeedsStat(uint8_t type, const char* name) {
    switch (type) {
        case DT_REG:
            return std::strchr(name, '.') == nullptr;
        case DT_FIFO:
        case DT_SOCK:
        case DT_CHR:
        case DT_BLK:
            return false;
        default:
            return true;
    }
}

// Whether the directory's type says all that naming and matching need of an entry: a stat is
// wanted for the files above and for directories that may be mount points of system file
// systems.
bool TypeIsEnough(uint8_t type, const char* name, const DirFacts& dir) {
    if (type != DT_DIR) return !FileNeedsStat(type, name);
    if (dir.statDirectories) return false;
    return !std::binary_search(dir.SystemNames().begin(), dir.SystemNames().end(), name);
}

// An entry's attributes (but the hidden bit), size and time from a stat of its name, which its
// type does not tell. False for an entry gone meanwhile. `ino` gets the inode of a directory.
bool StatEntry(int fd, uint8_t type, const DirFacts& dir, ViewEntry& e, ino_t& ino) {
    const char* name = e.host;
    struct stat st;
    bool link = type == DT_LNK;
    bool broken = false;
    if (link) {
        broken = fstatat(fd, name, &st, 0) != 0;
    } else {
        if (fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
        if (S_ISLNK(st.st_mode)) {
            link = true;
            broken = fstatat(fd, name, &st, 0) != 0;
        }
    }
    if (broken && fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (broken) {
        e.attr = kAttrSystem;  // a link to nothing (or a loop) names no file that could be opened
        e.time = DosTime(st.st_mtime);
        e.flags = kKnownAttr | kKnownSizeTime;
    } else {
        FromStat(st, link, dir, e);
        if (!link) ino = st.st_ino;
    }
    return true;
}

// The attributes of an entry whose type is enough (see TypeIsEnough): no stat, its size and time
// (and for a user the read-only bit of a regular file) are looked up when asked for (Detail).
void EntryOfType(uint8_t type, const DirFacts& dir, ViewEntry& e) {
    if (type == DT_DIR) {
        e.attr = kAttrDirectory;
        e.flags = kIsDirectory | kKnownAttr;
    } else if (type == DT_REG) {
        e.attr = kAttrArchive;
        if (dir.readOnlyFs) e.attr |= kAttrReadOnly;
        e.flags = dir.root || dir.readOnlyFs ? kKnownAttr : 0;
    } else {
        e.attr = kAttrSystem;
        e.flags = kKnownAttr;
    }
}

// ---- Stats beside the reading ----

// The stat of one name of a block, and what came of it.
struct StatJob {
    ViewEntry entry;  // host, hostLength; then attr, flags, size, time
    ino_t ino = 0;
    uint8_t type = 0;
    bool there = false;  // false: gone meanwhile
};

// The stats of a large directory's names, made by a thread of its own while this one reads on.
// The kernel's reading of a large directory takes its time whatever is done beside it, and the
// stats of the names it gave cost a good part of that again (100,000 names, one in ten without a
// dot: 23 ms of reading, 7 ms of stats). The reading hands over the names of each block that
// need a stat; the thread makes them in order and ends when the reading is done. Only the
// program's thread starts one: the workers of a read-ahead are threads enough.
class StatHelper {
   public:
    StatHelper(int fd, const DirFacts& facts) : fd_(fd), facts_(facts) {}
    ~StatHelper() { Finish(); }
    // Tried once: a thread where a second processor is to be had (on one the two would only
    // take turns). Without one, the entries make their stats themselves.
    void Start() {
        if (tried_) return;
        tried_ = true;
        if (UsableCpus() < 2) return;
        // The program's signals stay with the program's thread: the new one starts with them
        // blocked.
        sigset_t all, before;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &before);
        try {
            thread_ = std::thread([this] { Work(); });
            started_ = true;
        } catch (const std::system_error&) {
        }
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
    }
    bool Started() const { return started_; }
    // The jobs of a block, in the order of its records.
    void HandOver(std::vector<StatJob> jobs) {
        std::lock_guard<std::mutex> hold(lock_);
        blocks_.push_back(std::move(jobs));
        handed_.notify_one();
    }
    // Every job handed over made, the thread ended.
    void Finish() {
        if (!started_) return;
        {
            std::lock_guard<std::mutex> hold(lock_);
            finished_ = true;
            handed_.notify_one();
        }
        thread_.join();
        started_ = false;
    }
    // The jobs in reading order, once finished.
    const std::deque<std::vector<StatJob>>& Blocks() const { return blocks_; }

   private:
    void Work() {
        std::unique_lock<std::mutex> hold(lock_);
        for (;;) {
            handed_.wait(hold, [this] { return finished_ || made_ < blocks_.size(); });
            if (made_ == blocks_.size()) return;          // finished, and nothing left
            std::vector<StatJob>& jobs = blocks_[made_];  // a deque's elements stay where they are
            hold.unlock();
            for (StatJob& job : jobs) job.there = StatEntry(fd_, job.type, facts_, job.entry, job.ino);
            hold.lock();
            ++made_;
        }
    }

    const int fd_;
    const DirFacts& facts_;
    std::mutex lock_;
    std::condition_variable handed_;
    std::deque<std::vector<StatJob>> blocks_;  // guarded by lock_ while the thread runs
    size_t made_ = 0;
    bool finished_ = false;
    bool tried_ = false, started_ = false;
    std::thread thread_;
};

// Every name the directory lists (but "." and ".."), kept in blocks of the view, one per read:
// its type, for a directory the inode, and the name. Gives the number of names. With `stats`,
// a directory of more than one read hands the names that need a stat over to it, block by block
// from the first full read that has any.
size_t ReadNames(int fd, View& view, DirFacts& facts, StatHelper* stats) {
    std::vector<char>& buffer = scratch.buffer;
    buffer.resize(kReadBuffer);
    size_t count = 0;
    int directories = 0;
    for (;;) {
        ssize_t got = getdents64(fd, buffer.data(), buffer.size());
        if (got <= 0) break;
        directories += DirectoriesIn(buffer.data(), got);
        // Room left for the longest entry there is: this file system would have put the next
        // one in, so there is none. A read that leaves no such room may have more behind it.
        bool full = size_t(got) + kLongestEntry > buffer.size();
        bool last = facts.fillsReads && !full;
        bool collect = stats && (full || stats->Started());
        size_t bytes = 1;  // a block ends with a type of 0
        size_t statsWanted = 0;
        for (ssize_t at = 0; at < got;) {
            const dirent64* de = reinterpret_cast<const dirent64*>(buffer.data() + at);
            at += de->d_reclen;
            if (IsDots(de->d_name)) continue;
            bytes += kRecordHead + (de->d_type == DT_DIR ? sizeof(ino_t) : 0) + std::strlen(de->d_name) + 1;
            statsWanted += collect && de->d_type != DT_DIR && FileNeedsStat(de->d_type, de->d_name);
        }
        auto block = std::make_unique<char[]>(bytes);
        char* p = block.get();
        std::vector<StatJob> jobs;
        jobs.reserve(statsWanted);
        for (ssize_t at = 0; at < got;) {
            const dirent64* de = reinterpret_cast<const dirent64*>(buffer.data() + at);
            at += de->d_reclen;
            if (IsDots(de->d_name)) continue;
            size_t length = std::strlen(de->d_name);
            *p++ = char(de->d_type == DT_UNKNOWN ? 0xFF : de->d_type);  // 0 ends the block
            *p++ = char(uint8_t(length));
            if (de->d_type == DT_DIR) {
                ino_t ino = de->d_ino;
                std::memcpy(p, &ino, sizeof ino);
                p += sizeof ino;
            }
            std::memcpy(p, de->d_name, length + 1);
            if (statsWanted > 0 && de->d_type != DT_DIR && FileNeedsStat(de->d_type, p)) {
                StatJob& job = jobs.emplace_back();
                job.entry.host = p;
                job.entry.hostLength = uint8_t(length);
                job.type = de->d_type;
            }
            p += length + 1;
            ++count;
        }
        *p = '\0';
        view.nameBytes += bytes;
        view.names.push_back(std::move(block));
        if (!jobs.empty()) {
            stats->Start();
            if (stats->Started()) stats->HandOver(std::move(jobs));
        }
        if (last) break;
    }
    facts.statDirectories = directories <= kFewDirectories && !MountTableFresh();
    return count;
}

// The entries of the names read, in the order read, with the stats made beside the reading.
// The hidden bit is that of a name beginning with a dot.
void ReadEntries(int fd, View& view, size_t count, const DirFacts& facts, const StatHelper& stats) {
    view.entries.resize(count);
    std::vector<std::pair<uint32_t, ino_t>>& inodes = scratch.directoryInodes;
    inodes.clear();
    // The stats made beside the reading are in the order of the records they are for.
    auto block = stats.Blocks().begin();
    size_t made = 0;  // the next of *block
    auto madeFor = [&](const char* name) -> const StatJob* {
        if (block != stats.Blocks().end() && made == block->size()) {
            ++block;
            made = 0;
        }
        if (block == stats.Blocks().end() || (*block)[made].entry.host != name) return nullptr;
        return &(*block)[made++];
    };
    size_t n = 0;
    for (const std::unique_ptr<char[]>& names : view.names) {
        for (const char* p = names.get(); *p;) {
            uint8_t type = uint8_t(p[0]) == 0xFF ? uint8_t(DT_UNKNOWN) : uint8_t(p[0]);
            uint8_t length = uint8_t(p[1]);
            p += kRecordHead;
            ino_t ino = 0;
            if (type == DT_DIR) {
                std::memcpy(&ino, p, sizeof ino);
                p += sizeof ino;
            }
            const char* name = p;
            p += length + 1;
            ViewEntry& e = view.entries[n];
            if (const StatJob* job = madeFor(name)) {
                if (!job->there) continue;
                e = job->entry;
                ino = job->ino;
            } else {
                e = ViewEntry{};
                e.host = name;
                e.hostLength = length;
                if (TypeIsEnough(type, name, facts))
                    EntryOfType(type, facts, e);
                else if (!StatEntry(fd, type, facts, e, ino))
                    continue;
            }
            if (name[0] == '.') e.attr |= kAttrHidden;
            if (Entered(e)) inodes.emplace_back(uint32_t(n), ino);
            ++n;
        }
    }
    view.entries.resize(n);
}

// ---- Naming ----

// Puts the entries in the order of the sorted keys (keys[k].index: the entry that goes to k) in
// place, following each cycle of the order, and the inodes of the subdirectories with them.
void PutInOrder(std::vector<ViewEntry>& entries, const std::vector<NameKey>& keys) {
    std::vector<std::pair<uint32_t, ino_t>>& inodes = scratch.directoryInodes;
    std::vector<uint32_t>& done = scratch.done;  // a bit for each position filled
    done.assign((keys.size() + 31) / 32, 0);
    std::vector<uint32_t> movedTo(inodes.size());  // the new index of each of inodes
    auto placed = [&](size_t k, uint32_t from) {
        done[k / 32] |= 1u << (k % 32);
        if (!Entered(entries[k])) return;
        auto it = std::lower_bound(inodes.begin(), inodes.end(), std::make_pair(from, ino_t(0)));
        movedTo[size_t(it - inodes.begin())] = uint32_t(k);
    };
    for (size_t start = 0; start < keys.size(); ++start) {
        if (done[start / 32] & (1u << (start % 32))) continue;
        ViewEntry held = entries[start];
        size_t k = start;
        for (uint32_t from = keys[k].index; from != start; from = keys[k].index) {
            entries[k] = entries[from];
            placed(k, from);
            k = from;
        }
        entries[k] = held;
        placed(k, uint32_t(start));
    }
    for (size_t j = 0; j < inodes.size(); ++j) inodes[j].first = movedTo[j];
    std::sort(inodes.begin(), inodes.end());
    ReleaseIfLarge(done);
}

// The entries in host name order, and their DOS names: the naming then goes through the entries
// in the order they lie in memory, and so does the sort for the DOS order as far as it can.
void NameEntries(View& view) {
    std::vector<ViewEntry>& entries = view.entries;
    const std::vector<NameKey>& byHost = SortByName(
        entries.size(), [&entries](uint32_t i) { return entries[i].host; }, scratch.sort);
    PutInOrder(entries, byHost);
    ReleaseSortIfLarge();
    AssignDosNames(entries.data(), entries.size());
}

// ---- Indexing ----

void IndexEntries(View& view) {
    const std::vector<ViewEntry>& entries = view.entries;
    std::vector<uint32_t>& dosOrder = view.byDos;
    const std::vector<NameKey>& keys = SortByName(
        entries.size(), [&entries](uint32_t i) { return entries[i].name; }, scratch.sort);
    dosOrder.resize(keys.size());
    for (size_t k = 0; k < keys.size(); ++k) dosOrder[k] = keys[k].index;
    ReleaseSortIfLarge();
    const std::vector<std::pair<uint32_t, ino_t>>& inodes = scratch.directoryInodes;
    view.subdirectories.clear();
    view.subdirectories.reserve(inodes.size());
    for (uint32_t i : dosOrder) {
        if (!Entered(entries[i])) continue;
        auto it = std::lower_bound(inodes.begin(), inodes.end(), std::make_pair(i, ino_t(0)));
        view.subdirectories.push_back(Subdirectory{i, it != inodes.end() && it->first == i ? it->second : 0});
    }
    ReleaseIfLarge(scratch.directoryInodes);
}

}  // namespace

namespace {

size_t BytesOf(const View& view) {
    return sizeof(View) + view.hostPath.capacity() + view.entries.capacity() * sizeof(ViewEntry) +
           view.byDos.capacity() * sizeof(uint32_t) + view.subdirectories.capacity() * sizeof(Subdirectory) +
           view.names.capacity() * sizeof(view.names[0]) + view.nameBytes;
}

std::atomic<uint64_t> viewsBuilt{0};

}  // namespace

uint64_t ViewsBuilt() {
    return viewsBuilt.load(std::memory_order_relaxed);
}

std::shared_ptr<View> BuildView(const std::string& hostDir, int& error, const Expected* expected) {
    viewsBuilt.fetch_add(1, std::memory_order_relaxed);
    timespec wall;
    clock_gettime(CLOCK_REALTIME, &wall);
    uint64_t startUs = NowUs();
    int fd = open(hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = ErrnoToDos(errno, kErrPathNotFound);
        return nullptr;
    }
    auto view = std::make_shared<View>();
    // A directory a walk reads ahead is the one its parent's listing named (checked when taken);
    // any other is looked at now.
    struct stat dirStat {};
    if (expected) {
        dirStat.st_dev = expected->dev;
        dirStat.st_ino = expected->ino;
    } else if (fstat(fd, &dirStat) != 0) {
        error = ErrnoToDos(errno, kErrPathNotFound);
        close(fd);
        return nullptr;
    }
    DeviceFacts device = FactsOfDevice(fd, dirStat.st_dev, !expected);
    DirFacts facts{dirStat.st_dev, device.readOnly, Me().uid == 0, nullptr};
    facts.fillsReads = device.fillsReads;
    view->hostPath = hostDir;
    view->readOnlyFs = facts.readOnlyFs;
    {
        StatHelper stats(fd, facts);  // its jobs let go once the entries have what they made
        size_t count = ReadNames(fd, *view, facts, expected ? nullptr : &stats);
        ReleaseIfLarge(scratch.buffer);
        stats.Finish();
        ReadEntries(fd, *view, count, facts, stats);
    }
    if (expected)
        view->fd = fd;
    else
        close(fd);
    NameEntries(*view);
    IndexEntries(*view);

    view->dev = dirStat.st_dev;
    view->ino = dirStat.st_ino;
    view->readWallNs = Ns(wall);
    view->builtUs = startUs;
    view->checkedUs = startUs;
    view->provisional = expected != nullptr;
    view->bytes = BytesOf(*view);
    if (!expected) {
        view->selfTime = DosTime(dirStat.st_mtime);
        view->mtime = dirStat.st_mtim;
        view->ctime = dirStat.st_ctim;
        view->settled = Ns(wall) - std::max(Ns(dirStat.st_mtim), Ns(dirStat.st_ctim)) > kSettleNs;
    }
    return view;
}

View::~View() {
    if (fd >= 0) close(fd);
}

bool CompleteView(View& view, uint64_t now) {
    // Unchanged since before its reading began, and long enough before that a change would show.
    // The directory read is the one the path named then (a directory moved or removed since has
    // a new change time); it was the one expected when its inode is that of its parent's entry.
    struct stat st;
    bool ok = view.fd >= 0 && fstat(view.fd, &st) == 0;
    if (view.fd >= 0) DiscardLater(view.fd);
    view.fd = -1;
    if (!ok || st.st_dev != view.dev || st.st_ino != view.ino ||
        view.readWallNs - std::max(Ns(st.st_mtim), Ns(st.st_ctim)) <= kSettleNs)
        return false;
    view.provisional = false;
    view.settled = true;
    view.mtime = st.st_mtim;
    view.ctime = st.st_ctim;
    view.selfTime = DosTime(st.st_mtime);
    view.checkedUs = now;
    return true;
}

Details Detail(const View& view, const ViewEntry& e) {
    Details d{e.attr, e.size, e.time};
    if (e.Known() == (kKnownAttr | kKnownSizeTime)) return d;
    std::string path = view.hostPath;
    if (path != "/") path.push_back('/');
    path.append(e.HostName());
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {  // gone since the view was read
        if (!(e.Known() & kKnownSizeTime)) d.time = DosTime(0);
        return d;
    }
    if (!(e.Known() & kKnownSizeTime)) {
        d.time = DosTime(st.st_mtime);
        if (S_ISREG(st.st_mode)) d.size = st.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : uint32_t(st.st_size);
    }
    if (!(e.Known() & kKnownAttr) && S_ISREG(st.st_mode) && !view.readOnlyFs &&
        !Allowed(st, S_IWUSR, S_IWGRP, S_IWOTH, true))
        d.attr |= kAttrReadOnly;
    return d;
}

const ViewEntry* View::FindDos(std::string_view upperName) const {
    auto it = std::lower_bound(byDos.begin(), byDos.end(), upperName, [&](uint32_t i, std::string_view name) {
        return std::string_view(entries[i].name) < name;
    });
    return it != byDos.end() && std::string_view(entries[*it].name) == upperName ? &entries[*it] : nullptr;
}

const ViewEntry* View::FindHost(std::string_view hostName) const {
    auto it = std::lower_bound(entries.begin(), entries.end(), hostName,
                               [](const ViewEntry& e, std::string_view name) { return e.HostName() < name; });
    return it != entries.end() && it->HostName() == hostName ? &*it : nullptr;
}

const ViewEntry* View::FindHostNoCase(std::string_view hostName) const {
    for (const ViewEntry& e : entries) {
        std::string_view name = e.HostName();
        if (name.size() == hostName.size() && strncasecmp(name.data(), hostName.data(), name.size()) == 0)
            return &e;
    }
    return nullptr;
}

}  // namespace pc::dosimpl
