// The DOS view of a host directory: read once (names and types from the directory, a stat only of
// the entries whose name or attributes depend on it, the rest looked up when asked for; no file
// is ever opened), named by the 8.3 and alias rules, and kept in a small cache so that resolving
// a path and listing the same directory again cost no second read.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "dos_internal.h"
#include "pc/machine_state.h"

namespace pc::dosimpl {
namespace {

constexpr size_t kCacheSize = 32;
// A listing reused for find-first is at most this old: sizes and attributes of the files in it
// can change without the directory's own time changing.
constexpr uint64_t kListingFreshUs = 500000;
// A directory changed less than this before it was read may change again within the same tick of
// the file system's clock, unseen in its mtime; such a view is never reused.
constexpr int64_t kSettleNs = 100000000;
// A view seen unchanged this recently resolves names without a new look at the directory; a name
// not found in it always makes that look.
constexpr uint64_t kTrustUs = 100000;

struct RawEntry {
    uint32_t offset, length;
    uint8_t attr;
    uint8_t known;
    bool isDirectory;
    bool executableNoDot;
    uint32_t size, time;
};

using NameList = std::vector<std::string>;

struct MountTable {
    std::vector<std::pair<dev_t, bool>> devices;  // sorted; true: pseudo or network file system
    // The last components of the places where pseudo and network file systems are mounted
    // (sorted): only a directory of such a name can be one of those mount points.
    std::shared_ptr<const NameList> systemNames = std::make_shared<NameList>();
    uint64_t readUs = 0;
    bool read = false;
};
// The mount table is read again when it is this old: mounts come and go.
constexpr uint64_t kMountsFreshUs = 2000000;
// Up to this many subdirectories in one read of a directory are looked at with stat instead.
constexpr int kFewDirectories = 8;

struct Identity {
    uid_t uid = 0;
    std::vector<gid_t> groups;
};

struct TimeCache {
    int64_t bucket = INT64_MIN;  // quarter hours since the epoch
    struct tm start {};
};

// What one build of a view works in; one per thread that builds views.
struct BuildScratch {
    std::vector<RawEntry> raw;
    std::vector<NameInput> names;
    std::vector<uint32_t> hostOrder;
    std::vector<uint32_t> dosOrder;
    std::vector<uint32_t> inverse;
    std::vector<DosName> dosNames;
    std::vector<char> buffer;  // directory entries as the kernel gives them
};

struct ViewState {
    std::vector<std::shared_ptr<View>> cache;  // most recent first; the program's thread only
    // Facts about the host shared by every thread that builds views (the read-ahead workers too).
    std::mutex hostLock;  // guards mounts and readOnly
    MountTable mounts;
    std::vector<std::pair<dev_t, bool>> readOnly;  // device -> mounted read-only
    // Who the program runs as, learnt at the first need; every one learnt is kept, since a build
    // on another thread may still be using it when tests make the program learn it again.
    std::atomic<const Identity*> identity{nullptr};
    std::vector<std::unique_ptr<Identity>> identities;  // guarded by hostLock
};
ViewState state;
thread_local BuildScratch scratch;
thread_local TimeCache timeCache;

bool IsSystemFsType(const char* type) {
    static const char* const kTypes[] = {
        // pseudo file systems
        "proc", "sysfs", "devtmpfs", "devpts", "cgroup", "cgroup2", "debugfs", "securityfs", "pstore", "bpf",
        "tracefs", "fusectl", "configfs", "mqueue", "hugetlbfs", "autofs", "binfmt_misc", "nsfs", "efivarfs",
        "selinuxfs", "rpc_pipefs",
        // network file systems
        "nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "9p", "ceph", "afs", "coda", "glusterfs", "davfs",
        "fuse", "sshfs"};
    for (const char* t : kTypes)
        if (std::strcmp(type, t) == 0) return true;
    return std::strncmp(type, "fuse.", 5) == 0;
}

// The last component of the mount point (the fifth field, with octal escapes for blanks).
std::string MountName(const char* line) {
    const char* p = line;
    for (int field = 0; field < 4 && p; ++field) {
        p = std::strchr(p, ' ');
        if (p) ++p;
    }
    std::string path;
    for (; p && *p && *p != ' '; ++p) {
        if (p[0] == '\\' && p[1] >= '0' && p[1] <= '3' && p[2] >= '0' && p[2] <= '7' && p[3] >= '0' &&
            p[3] <= '7') {
            path.push_back(char((p[1] - '0') << 6 | (p[2] - '0') << 3 | (p[3] - '0')));
            p += 3;
        } else {
            path.push_back(*p);
        }
    }
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Lock held.
void ReadMounts() {
    MountTable& m = state.mounts;
    m.devices.clear();
    m.read = true;
    m.readUs = NowUs();
    auto names = std::make_shared<NameList>();
    FILE* f = std::fopen("/proc/self/mountinfo", "re");
    if (f) {
        char* line = nullptr;
        size_t size = 0;
        while (getline(&line, &size, f) > 0) {
            unsigned major = 0, minor = 0;
            if (std::sscanf(line, "%*u %*u %u:%u", &major, &minor) != 2) continue;
            const char* sep = std::strstr(line, " - ");
            if (!sep) continue;
            char type[64] = {};
            if (std::sscanf(sep + 3, "%63s", type) != 1) continue;
            bool system = IsSystemFsType(type);
            m.devices.emplace_back(makedev(major, minor), system);
            if (system) names->push_back(MountName(line));
        }
        std::free(line);
        std::fclose(f);
    }
    std::sort(m.devices.begin(), m.devices.end());
    std::sort(names->begin(), names->end());
    names->erase(std::unique(names->begin(), names->end()), names->end());
    m.systemNames = std::move(names);
}

bool MountTableFresh() {
    std::lock_guard<std::mutex> lock(state.hostLock);
    return state.mounts.read && NowUs() - state.mounts.readUs < kMountsFreshUs;
}

std::shared_ptr<const NameList> SystemMountNames() {
    std::lock_guard<std::mutex> lock(state.hostLock);
    MountTable& m = state.mounts;
    if (!m.read || NowUs() - m.readUs >= kMountsFreshUs) ReadMounts();
    return m.systemNames;
}

// A directory on another device than its parent is a mount point; it is a system entry when a
// pseudo or network file system is mounted there.
bool SystemMount(dev_t dev) {
    std::lock_guard<std::mutex> lock(state.hostLock);
    MountTable& m = state.mounts;
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto it = std::lower_bound(m.devices.begin(), m.devices.end(), std::make_pair(dev, false));
        if (it != m.devices.end() && it->first == dev) return it->second;
        if (m.read && NowUs() - m.readUs < kMountsFreshUs) return false;
        ReadMounts();
    }
    return false;
}

const Identity& Me() {
    if (const Identity* id = state.identity.load(std::memory_order_acquire)) return *id;
    std::lock_guard<std::mutex> lock(state.hostLock);
    if (const Identity* id = state.identity.load(std::memory_order_relaxed)) return *id;
    auto id = std::make_unique<Identity>();
    id->uid = geteuid();
    int n = getgroups(0, nullptr);
    id->groups.resize(size_t(n > 0 ? n : 0));
    if (n > 0) id->groups.resize(size_t(std::max(0, getgroups(n, id->groups.data()))));
    id->groups.push_back(getegid());
    const Identity* made = id.get();
    state.identities.push_back(std::move(id));
    state.identity.store(made, std::memory_order_release);
    return *made;
}

// May the user write (bit 2) or execute (bit 1) the file, by its mode, owner and group.
bool Allowed(const struct stat& st, mode_t userBit, mode_t groupBit, mode_t otherBit, bool rootAlways) {
    const Identity& me = Me();
    if (me.uid == 0) return rootAlways || (st.st_mode & (userBit | groupBit | otherBit));
    if (st.st_uid == me.uid) return st.st_mode & userBit;
    if (std::find(me.groups.begin(), me.groups.end(), st.st_gid) != me.groups.end())
        return st.st_mode & groupBit;
    return st.st_mode & otherBit;
}

int64_t Ns(const timespec& t) {
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

bool ReadOnlyDevice(int fd, dev_t dev) {
    std::lock_guard<std::mutex> lock(state.hostLock);
    for (const auto& d : state.readOnly)
        if (d.first == dev) return d.second;
    struct statvfs vfs;
    bool readOnly = fstatvfs(fd, &vfs) == 0 && (vfs.f_flag & ST_RDONLY);
    state.readOnly.emplace_back(dev, readOnly);
    return readOnly;
}

bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// What every entry of one directory is read against.
struct DirFacts {
    const struct stat& st;
    bool readOnlyFs;
    bool root;  // the user may write whatever the mode says
    // See MountTable. Fetched at the first subdirectory: reading the mount table costs more than
    // listing a small directory, and a directory of files (a menu directory) never needs it.
    mutable std::shared_ptr<const NameList> systemNames;
    // A few subdirectories are cheaper to stat than the mount table is to read (a program that
    // opens one file lists each directory of its path once); a tree walk soon has the table.
    bool statDirectories = false;
    const NameList& SystemNames() const {
        if (!systemNames) systemNames = SystemMountNames();
        return *systemNames;
    }
};

// An entry's attributes, size and time from its stat (links followed, so a link to a file is that
// file).
void FromStat(const struct stat& st, const char* name, bool link, const DirFacts& dir, RawEntry& r) {
    if (S_ISDIR(st.st_mode)) {
        r.attr = kAttrDirectory;
        r.isDirectory = true;
        if (link || (st.st_dev != dir.st.st_dev && SystemMount(st.st_dev))) r.attr |= kAttrSystem;
    } else if (S_ISREG(st.st_mode)) {
        r.attr = kAttrArchive;
        if (dir.readOnlyFs || !Allowed(st, S_IWUSR, S_IWGRP, S_IWOTH, true)) r.attr |= kAttrReadOnly;
        r.size = st.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : uint32_t(st.st_size);
        r.executableNoDot =
            std::strchr(name, '.') == nullptr && Allowed(st, S_IXUSR, S_IXGRP, S_IXOTH, false);
    } else {
        r.attr = kAttrSystem;  // devices, sockets, FIFOs
    }
    r.time = DosTime(st.st_mtime);
    r.known = kKnownAttr | kKnownSizeTime;
}

// Whether the directory's type says all that naming and matching need of an entry: a stat is
// wanted for links, for types the directory does not give, for regular files without a dot
// (.EXE when executable) and for directories that may be mount points of system file systems.
bool TypeIsEnough(const dirent64& de, const DirFacts& dir) {
    switch (de.d_type) {
        case DT_DIR:
            if (dir.statDirectories) return false;
            return !std::binary_search(dir.SystemNames().begin(), dir.SystemNames().end(), de.d_name);
        case DT_REG:
            return std::strchr(de.d_name, '.') != nullptr;
        case DT_FIFO:
        case DT_SOCK:
        case DT_CHR:
        case DT_BLK:
            return true;
        default:
            return false;
    }
}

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

// One directory entry. Where its type is enough, no stat: its size and time (and for a user the
// read-only bit of a regular file) are looked up when asked for (Detail). False for "." and "..",
// and for an entry gone meanwhile.
bool ReadEntry(int fd, const dirent64& de, const DirFacts& dir, std::string& pool, RawEntry& r) {
    const char* name = de.d_name;
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) return false;
    if (TypeIsEnough(de, dir)) {
        if (de.d_type == DT_DIR) {
            r.attr = kAttrDirectory;
            r.isDirectory = true;
            r.known = kKnownAttr;
        } else if (de.d_type == DT_REG) {
            r.attr = kAttrArchive;
            if (dir.readOnlyFs) r.attr |= kAttrReadOnly;
            r.known = dir.root || dir.readOnlyFs ? kKnownAttr : 0;
        } else {
            r.attr = kAttrSystem;
            r.known = kKnownAttr;
        }
    } else {
        struct stat st;
        bool link = de.d_type == DT_LNK;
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
            r.attr = kAttrSystem;  // a link to nothing (or a loop) names no file that could be opened
            r.time = DosTime(st.st_mtime);
            r.known = kKnownAttr | kKnownSizeTime;
        } else {
            FromStat(st, name, link, dir, r);
        }
    }
    r.offset = uint32_t(pool.size());
    r.length = uint32_t(std::strlen(name));
    pool.append(name, r.length + 1);
    if (name[0] == '.') r.attr |= kAttrHidden;
    return true;
}

// Puts the indices 0..n-1 in the byte order of their names (as strcmp orders them). The first 16
// bytes of each name are compared as two numbers, so that most comparisons touch no name; only
// names equal that far are compared on from there.
template <typename NameOf>
void SortByName(std::vector<uint32_t>& order, size_t n, NameOf nameOf) {
    struct Keyed {
        uint64_t prefix[2];
        uint32_t index;
    };
    std::vector<Keyed> keyed(n);
    for (size_t i = 0; i < n; ++i) {
        const char* name = nameOf(uint32_t(i));
        Keyed& k = keyed[i];
        k.index = uint32_t(i);
        for (uint64_t& part : k.prefix) {
            part = 0;
            for (int b = 0; b < 8; ++b) {
                uint8_t c = uint8_t(*name);
                part = part << 8 | c;
                if (c) ++name;
            }
        }
    }
    std::sort(keyed.begin(), keyed.end(), [&nameOf](const Keyed& a, const Keyed& b) {
        if (a.prefix[0] != b.prefix[0]) return a.prefix[0] < b.prefix[0];
        if (a.prefix[1] != b.prefix[1]) return a.prefix[1] < b.prefix[1];
        if ((a.prefix[1] & 0xFF) == 0) return false;  // both ended within the prefix: equal
        return std::strcmp(nameOf(a.index) + 16, nameOf(b.index) + 16) < 0;
    });
    order.resize(n);
    for (size_t i = 0; i < n; ++i) order[i] = keyed[i].index;
}

// A scratch vector of a very large directory is let go once the view is built.
template <typename T>
void ReleaseIfLarge(std::vector<T>& v) {
    if (v.capacity() * sizeof(T) > (size_t(1) << 20)) std::vector<T>().swap(v);
}

}  // namespace

std::shared_ptr<View> BuildView(const std::string& hostDir, int& error) {
    timespec wall;
    clock_gettime(CLOCK_REALTIME, &wall);
    uint64_t startUs = NowUs();
    int fd = open(hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = ErrnoToDos(errno, kErrPathNotFound);
        return nullptr;
    }
    struct stat dirStat;
    if (fstat(fd, &dirStat) != 0) {
        error = ErrnoToDos(errno, kErrPathNotFound);
        close(fd);
        return nullptr;
    }
    DirFacts facts{dirStat, ReadOnlyDevice(fd, dirStat.st_dev), Me().uid == 0, nullptr};
    auto view = std::make_shared<View>();
    view->hostPath = hostDir;
    view->readOnlyFs = facts.readOnlyFs;
    std::string& pool = view->hostNames;
    std::vector<RawEntry>& raw = scratch.raw;
    raw.clear();
    std::vector<char>& buffer = scratch.buffer;
    buffer.resize(65536);
    for (;;) {
        ssize_t got = getdents64(fd, buffer.data(), buffer.size());
        if (got <= 0) break;
        facts.statDirectories =
            !facts.systemNames && !MountTableFresh() && DirectoriesIn(buffer.data(), got) <= kFewDirectories;
        for (ssize_t at = 0; at < got;) {
            const dirent64* de = reinterpret_cast<const dirent64*>(buffer.data() + at);
            at += de->d_reclen;
            RawEntry r{};
            if (ReadEntry(fd, *de, facts, pool, r)) raw.push_back(r);
        }
    }
    view->selfTime = DosTime(dirStat.st_mtime);
    close(fd);

    size_t n = raw.size();
    std::vector<NameInput>& names = scratch.names;
    names.resize(n);
    for (size_t i = 0; i < n; ++i)
        names[i] = NameInput{pool.data() + raw[i].offset, raw[i].length, raw[i].executableNoDot};
    std::vector<uint32_t>& hostOrder = scratch.hostOrder;
    SortByName(hostOrder, n, [&names](uint32_t i) { return names[i].host; });
    scratch.dosNames.resize(n);
    AssignDosNames(names.data(), n, hostOrder.data(), scratch.dosNames.data());
    ReleaseIfLarge(names);

    std::vector<uint32_t>& dosOrder = scratch.dosOrder;
    SortByName(dosOrder, n, [](uint32_t i) { return scratch.dosNames[i].text; });
    std::vector<uint32_t>& inverse = scratch.inverse;
    inverse.resize(n);
    view->entries.resize(n);
    for (size_t j = 0; j < n; ++j) {
        uint32_t i = dosOrder[j];
        inverse[i] = uint32_t(j);
        const RawEntry& r = raw[i];
        ViewEntry& e = view->entries[j];
        std::memcpy(e.name, scratch.dosNames[i].text, sizeof e.name);
        e.attr = r.attr;
        e.known = r.known;
        e.isDirectory = r.isDirectory;
        e.size = r.size;
        e.time = r.time;
        e.hostOffset = r.offset;
        e.hostLength = r.length;
    }
    view->byHost.resize(n);
    for (size_t k = 0; k < n; ++k) view->byHost[k] = inverse[hostOrder[k]];
    ReleaseIfLarge(raw);
    ReleaseIfLarge(hostOrder);
    ReleaseIfLarge(dosOrder);
    ReleaseIfLarge(inverse);
    ReleaseIfLarge(scratch.dosNames);

    view->dev = dirStat.st_dev;
    view->ino = dirStat.st_ino;
    view->mtime = dirStat.st_mtim;
    view->ctime = dirStat.st_ctim;
    view->builtUs = startUs;
    view->checkedUs = startUs;
    view->settled = Ns(wall) - std::max(Ns(dirStat.st_mtim), Ns(dirStat.st_ctim)) > kSettleNs;
    return view;
}

Details Detail(const View& view, const ViewEntry& e) {
    Details d{e.attr, e.size, e.time};
    if ((e.known & (kKnownAttr | kKnownSizeTime)) == (kKnownAttr | kKnownSizeTime)) return d;
    std::string path = view.hostPath;
    if (path != "/") path.push_back('/');
    path.append(view.HostName(e));
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {  // gone since the view was read
        if (!(e.known & kKnownSizeTime)) d.time = DosTime(0);
        return d;
    }
    if (!(e.known & kKnownSizeTime)) {
        d.time = DosTime(st.st_mtime);
        if (S_ISREG(st.st_mode)) d.size = st.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : uint32_t(st.st_size);
    }
    if (!(e.known & kKnownAttr) && S_ISREG(st.st_mode) && !view.readOnlyFs &&
        !Allowed(st, S_IWUSR, S_IWGRP, S_IWOTH, true))
        d.attr |= kAttrReadOnly;
    return d;
}

const ViewEntry* View::FindDos(std::string_view upperName) const {
    auto it = std::lower_bound(
        entries.begin(), entries.end(), upperName,
        [](const ViewEntry& e, std::string_view name) { return std::string_view(e.name) < name; });
    return it != entries.end() && std::string_view(it->name) == upperName ? &*it : nullptr;
}

const ViewEntry* View::FindHost(std::string_view hostName) const {
    auto it =
        std::lower_bound(byHost.begin(), byHost.end(), hostName,
                         [&](uint32_t i, std::string_view name) { return HostName(entries[i]) < name; });
    return it != byHost.end() && HostName(entries[*it]) == hostName ? &entries[*it] : nullptr;
}

const ViewEntry* View::FindHostNoCase(std::string_view hostName) const {
    for (uint32_t i : byHost) {
        std::string_view name = HostName(entries[i]);
        if (name.size() == hostName.size() && strncasecmp(name.data(), hostName.data(), name.size()) == 0)
            return &entries[i];
    }
    return nullptr;
}

namespace {

// Whether a view read earlier still tells the truth about its directory for this use.
bool StillTrue(const View& v, const std::string& hostDir, Freshness freshness, uint64_t now) {
    if (!v.settled) return false;
    if (freshness == Freshness::Names && now - v.checkedUs < kTrustUs) return true;
    struct stat st;
    bool valid = stat(hostDir.c_str(), &st) == 0 && v.dev == st.st_dev && v.ino == st.st_ino &&
                 SameTime(v.mtime, st.st_mtim) && SameTime(v.ctime, st.st_ctim) &&
                 (freshness != Freshness::Listing || now - v.builtUs < kListingFreshUs);
    if (valid) v.checkedUs = now;
    return valid;
}

std::shared_ptr<const View> Keep(std::shared_ptr<View> view) {
    std::vector<std::shared_ptr<View>>& cache = state.cache;
    cache.insert(cache.begin(), view);
    if (cache.size() > kCacheSize) cache.pop_back();
    return view;
}

}  // namespace

std::shared_ptr<const View> GetView(const std::string& hostDir, Freshness freshness, int& error) {
    std::vector<std::shared_ptr<View>>& cache = state.cache;
    uint64_t now = NowUs();
    for (size_t i = 0; i < cache.size(); ++i) {
        if (cache[i]->hostPath != hostDir) continue;
        if (StillTrue(*cache[i], hostDir, freshness, now)) {
            std::rotate(cache.begin(), cache.begin() + long(i), cache.begin() + long(i) + 1);
            return cache.front();
        }
        cache.erase(cache.begin() + long(i));
        break;
    }
    // A tree walk lists directories with find first; the read-ahead may have this one ready.
    bool walking = freshness == Freshness::Listing && ReadingAhead();
    if (walking) {
        std::shared_ptr<View> ahead = TakeAhead(hostDir);
        if (ahead && StillTrue(*ahead, hostDir, freshness, NowUs())) return Keep(std::move(ahead));
    }
    std::shared_ptr<View> view = BuildView(hostDir, error);
    if (!view) return nullptr;
    if (walking) ReadAheadFrom(*view);
    return Keep(std::move(view));
}

void ForgetIdentity() {
    state.identity.store(nullptr, std::memory_order_release);
}

void ForgetMountTable() {
    std::lock_guard<std::mutex> lock(state.hostLock);
    state.mounts.read = false;
}

void ForgetViews() {
    state.cache.clear();
    ForgetAhead();
}

uint32_t DosTime(time_t t) {
    constexpr uint32_t kFirst = (1u << 5 | 1u) << 16;  // 1980-01-01 00:00:00
    TimeCache& c = timeCache;
    int64_t bucket = int64_t(t) >= 0 ? int64_t(t) / 900 : (int64_t(t) - 899) / 900;
    struct tm tm;
    if (bucket != c.bucket) {
        time_t start = time_t(bucket * 900);
        if (!localtime_r(&start, &c.start)) return kFirst;
        c.bucket = bucket;
    }
    int offset = int(int64_t(t) - bucket * 900);
    if (c.start.tm_sec == 0 && c.start.tm_min % 15 == 0) {
        tm = c.start;
        tm.tm_min += offset / 60;
        tm.tm_sec = offset % 60;
    } else if (!localtime_r(&t, &tm)) {
        return kFirst;
    }
    int year = tm.tm_year + 1900;
    if (year < 1980) return kFirst;
    if (year > 2107) return uint32_t((127u << 9 | 12u << 5 | 31u) << 16 | (23u << 11 | 59u << 5 | 29u));
    uint32_t date = uint32_t((year - 1980) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
    uint32_t clock = uint32_t(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2);
    return date << 16 | clock;
}

int ErrnoToDos(int err, int notFound) {
    switch (err) {
        case ENOENT:
            return notFound;
        case ENOTDIR:
        case ELOOP:
        case ENAMETOOLONG:
            return kErrPathNotFound;
        case EMFILE:
        case ENFILE:
            return kErrTooManyFiles;
        case ENOSPC:
        case EDQUOT:
            return kErrDiskFull;
        case EXDEV:
            return kErrNotSameDevice;
        case EBADF:
            return kErrInvalidHandle;
        case ENOMEM:
            return kErrNotEnoughMemory;
        default:
            return kErrAccessDenied;
    }
}

}  // namespace pc::dosimpl
