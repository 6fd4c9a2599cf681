// Facts about the host that every directory view is read against, shared by every thread that
// builds views (the read-ahead workers too): the mount table (where pseudo and network file
// systems are mounted), which devices are mounted read-only, who the program runs as. And the
// conversions of host times and errors to DOS.
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dos_internal.h"
#include "pc/machine_state.h"

namespace pc::dosimpl {
namespace {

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

struct TimeCache {
    int64_t bucket = INT64_MIN;  // quarter hours since the epoch
    struct tm start {};
};

struct FactsState {
    std::mutex lock;  // guards mounts, devices and identities
    MountTable mounts;
    // When the mount table was read (0: not read, or forgotten) and how often, for the look of
    // each thread at its own copy without the lock.
    std::atomic<uint64_t> mountsReadUs{0};
    std::atomic<uint64_t> mountsGeneration{0};
    std::vector<DeviceFacts> devices;
    // Who the program runs as, learnt at the first need; every one learnt is kept, since a build
    // on another thread may still be using it when tests make the program learn it again.
    std::atomic<const Identity*> identity{nullptr};
    std::vector<std::unique_ptr<Identity>> identities;
};
FactsState state;
thread_local TimeCache timeCache;

// What a thread that builds views last learnt, so that the next views ask no lock.
struct ThreadFacts {
    uint64_t mountsGeneration = 0;
    std::shared_ptr<const NameList> systemNames;
    std::vector<DeviceFacts> devices;
};
thread_local ThreadFacts known;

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
    state.mountsReadUs.store(m.readUs, std::memory_order_release);
    state.mountsGeneration.fetch_add(1, std::memory_order_acq_rel);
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

}  // namespace

bool MountTableFresh() {
    uint64_t read = state.mountsReadUs.load(std::memory_order_acquire);
    return read != 0 && NowUs() - read < kMountsFreshUs;
}

std::shared_ptr<const NameList> SystemMountNames() {
    if (known.systemNames && MountTableFresh() &&
        known.mountsGeneration == state.mountsGeneration.load(std::memory_order_acquire))
        return known.systemNames;
    std::lock_guard<std::mutex> lock(state.lock);
    MountTable& m = state.mounts;
    if (!m.read || NowUs() - m.readUs >= kMountsFreshUs) ReadMounts();
    known.systemNames = m.systemNames;
    known.mountsGeneration = state.mountsGeneration.load(std::memory_order_relaxed);
    return m.systemNames;
}

// A directory on another device than its parent is a mount point; it is a system entry when a
// pseudo or network file system is mounted there.
bool SystemMount(dev_t dev) {
    std::lock_guard<std::mutex> lock(state.lock);
    MountTable& m = state.mounts;
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto it = std::lower_bound(m.devices.begin(), m.devices.end(), std::make_pair(dev, false));
        if (it != m.devices.end() && it->first == dev) return it->second;
        if (m.read && NowUs() - m.readUs < kMountsFreshUs) return false;
        ReadMounts();
    }
    return false;
}

size_t UsableCpus() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return size_t(std::max(1, CPU_COUNT(&set)));
    return std::max(1u, std::thread::hardware_concurrency());
}

const Identity& Me() {
    if (const Identity* id = state.identity.load(std::memory_order_acquire)) return *id;
    std::lock_guard<std::mutex> lock(state.lock);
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

DeviceFacts FactsOfDevice(int fd, dev_t dev, bool remember) {
    for (const DeviceFacts& d : known.devices)
        if (d.dev == dev) return d;
    std::lock_guard<std::mutex> lock(state.lock);
    for (const DeviceFacts& d : state.devices) {
        if (d.dev != dev) continue;
        known.devices.push_back(d);
        return d;
    }
    struct statfs fs;
    DeviceFacts d{dev, false, false};
    if (fstatfs(fd, &fs) == 0) {
        d.readOnly = fs.f_flags & ST_RDONLY;
        // File systems whose reading of a directory fills the caller's buffer as far as the
        // entries go (their iterate loops until an entry does not fit): there, a read that
        // leaves room for the longest entry has reached the end, and no read is needed to learn
        // that. Others (network and user-space file systems) may answer in parts.
        switch (fs.f_type) {
            case 0xEF53:      // ext2, ext3, ext4
            case 0x01021994:  // tmpfs
            case 0x9123683E:  // btrfs
            case 0x58465342:  // xfs
                d.fillsReads = true;
                break;
            default:
                break;
        }
    }
    if (remember) {
        state.devices.push_back(d);
        known.devices.push_back(d);
    }
    return d;
}

void ForgetIdentity() {
    state.identity.store(nullptr, std::memory_order_release);
}

void ForgetMountTable() {
    std::lock_guard<std::mutex> lock(state.lock);
    state.mounts.read = false;
    state.mountsReadUs.store(0, std::memory_order_release);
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
