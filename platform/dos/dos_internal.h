// What the DOS file services' files share among themselves: names, directory views, path
// resolution. Not for use outside platform/dos.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos.h"

namespace pc::dosimpl {

// ---- Names (names.cpp) ----

// The DOS upper case of one code page 437 character (a-z and the accented letters 81h-A7h).
uint8_t UpperDos(uint8_t ch);
void UpperDos(std::string& text);

// Host name (UTF-8) to code page 437. Characters that have no code page 437 form (and bytes that
// are no UTF-8) become "_"; returns false when that happened.
bool HostToCp437(std::string_view host, std::string& out);
// Code page 437 to UTF-8 (for names created as given).
void Cp437ToHost(std::string_view dos, std::string& out);

// A valid 8.3 name in code page 437 (either case): one to eight name characters, an optional dot
// and one to three extension characters, none of them forbidden by DOS.
bool IsValidShortName(std::string_view name);

// What a view entry knows besides its name, its type and the hidden, system and directory bits
// (always known): a listing needs a stat of an entry only where its name or those bits depend on
// it; the rest is looked up when asked for (Detail). And what it is.
constexpr uint8_t kKnownAttr = 0x01;        // the read-only bit too
constexpr uint8_t kKnownSizeTime = 0x02;    // size and time
constexpr uint8_t kIsDirectory = 0x04;      // can be entered (symbolic links followed)
constexpr uint8_t kExecutableNoDot = 0x08;  // a regular executable file whose host name has no dot

struct ViewEntry {
    char name[13];  // DOS name
    uint8_t attr;
    uint8_t flags;       // kKnown..., kIsDirectory, kExecutableNoDot
    uint8_t hostLength;  // host names are at most 255 bytes
    uint32_t size;
    uint32_t time;     // DOS packed date and time
    const char* host;  // host name, NUL-terminated, kept by the view
    bool IsDirectory() const { return flags & kIsDirectory; }
    uint8_t Known() const { return flags & (kKnownAttr | kKnownSizeTime); }
    std::string_view HostName() const { return std::string_view(host, hostLength); }
};

// One host name of a directory as the naming needs it, and the place for its DOS name.
struct NameInput {
    const char* host;
    uint32_t length;
    bool executableNoDot;  // shows with the extension .EXE
    char dos[13];
};
// Gives every host name of one directory its DOS name (NUL-terminated, at most 12 characters).
// hostOrder lists the indices in byte order of the host names; aliases are numbered in that order,
// so the result does not depend on the order the host listed the directory in.
void AssignDosNames(NameInput* items, size_t count, const uint32_t* hostOrder);
void AssignDosNames(ViewEntry* entries, size_t count);  // entries in host name order
// The same as a plain function of the names of one directory (any order), for tests and fuzzing.
std::vector<std::string> DosNamesOf(const std::vector<std::string>& hostNames,
                                    const std::vector<bool>& executableNoDot);

// ---- Directory views (view.cpp) ----

// A subdirectory a tree walk enters (attribute exactly 10h), with the inode its directory entry
// names, so that what is read of it ahead can be checked to be that directory.
struct Subdirectory {
    uint32_t entry;  // index into View::entries
    ino_t ino;
};

struct View {
    std::string hostPath;
    std::vector<ViewEntry> entries;              // in host name order (bytes, as strcmp orders them)
    std::vector<uint32_t> byDos;                 // entry indices in DOS name order
    std::vector<Subdirectory> subdirectories;    // those a walk enters, in DOS name order
    std::vector<std::unique_ptr<char[]>> names;  // the host names, a block per read of the directory
    size_t nameBytes = 0;
    uint32_t selfTime = 0;    // time of "."
    bool readOnlyFs = false;  // mounted read-only
    // What makes the view still true: the directory itself unchanged since it was read. A view
    // read ahead without a look at the directory itself (provisional) has the device and inode
    // its parent's listing gave and the time its reading began; the first check completes it.
    bool provisional = false;
    int fd = -1;       // a provisional view's directory, open: the check looks at what was read
    int builder = -1;  // the read-ahead worker that read it, -1: the program's thread
    dev_t dev = 0;
    ino_t ino = 0;
    timespec mtime{}, ctime{};
    int64_t readWallNs = 0;  // when reading began, by the clock of file times
    uint64_t builtUs = 0;
    mutable uint64_t checkedUs = 0;  // last time the directory was seen unchanged
    bool settled = false;            // read long enough after its last change that a new one shows in mtime

    size_t Size() const { return byDos.size(); }
    const ViewEntry& InDosOrder(size_t k) const { return entries[byDos[k]]; }
    const ViewEntry* FindDos(std::string_view upperName) const;
    const ViewEntry* FindHost(std::string_view hostName) const;
    const ViewEntry* FindHostNoCase(std::string_view hostName) const;
    size_t Bytes() const { return bytes; }  // the memory it holds
    size_t bytes = 0;                       // reckoned once it is read

    View() = default;
    View(const View&) = delete;
    View& operator=(const View&) = delete;
    ~View();
};

// An entry's attributes, size and time complete: what the view knows, the rest from a stat now.
struct Details {
    uint8_t attr;
    uint32_t size, time;
};
Details Detail(const View& view, const ViewEntry& e);

// Names: good enough to resolve a path (names change only with the directory's mtime); a view
// seen unchanged a moment ago is taken without looking again. Checked: the same, but the
// directory is looked at. Listing: also attributes, sizes and times, read recently.
enum class Freshness { Names, Checked, Listing };

// Whether a view read earlier still tells the truth about its directory for this use (looking at
// the directory unless trusted for names a moment ago).
bool StillTrue(const View& v, Freshness freshness, uint64_t now);
// The DOS view of one host directory, from the cache when still valid. error: 3 when it is no
// directory, 5 when it cannot be read.
std::shared_ptr<const View> GetView(const std::string& hostDir, Freshness freshness, int& error);
// Forgets every cached view (after this program changed a directory itself), the views read
// ahead and those being read ahead included.
void ForgetViews();
// Forgets the mount table, as if it had gone stale (for tests of both ways a listing finds the
// mount points of pseudo file systems).
void ForgetMountTable();
// For tests that change the user a process runs as: who it is is learnt again at the next need.
void ForgetIdentity();
// Reads the view of a host directory afresh, bypassing every cache. Safe on any thread. With
// `expected`, the directory is taken to be the one of that device and inode (as its parent's
// listing says) without a look at it: the view is provisional, its directory kept open, until a
// check completes it.
struct Expected {
    dev_t dev;
    ino_t ino;
};
std::shared_ptr<View> BuildView(const std::string& hostDir, int& error, const Expected* expected = nullptr);
// Checks a provisional view against its directory now: true (and the view complete) when it is
// the directory expected, unchanged since before its reading began. Closes the directory.
bool CompleteView(View& view, uint64_t now);
// For tests: how many views have been read so far (by any thread).
uint64_t ViewsBuilt();

// ---- Read-ahead of tree walks (ahead.cpp) ----
//
// While on (ReadAheadTrees), worker threads read the views of the directories a depth-first walk
// in DOS order will list next (the subdirectories whose attribute is exactly 10h), a bounded
// number ahead of it. The program's thread takes them in place of reading them itself; whatever
// it takes is checked like a cached view, so the results are those of reading it then.

bool ReadingAhead();
// The view of hostDir read ahead (waiting for it when a worker is reading it now), or null. A view
// taken moves the walk on: what a depth-first walk has passed by then is dropped.
std::shared_ptr<View> TakeAhead(const std::string& hostDir);
// The walk lists this view, read by the program's thread: read ahead from here.
void ReadAheadFrom(const View& view);
// Drops every view read ahead and every one being read (their directories may have changed).
void ForgetAhead();
// While reading ahead, what the walk's thread is done with is closed or freed by a worker.
void DiscardLater(int fd);
void DiscardLater(std::shared_ptr<View> view);
// For tests: the number of workers whatever the processors (0: as the processors allow), and how
// many views the walk has taken from the read-ahead so far.
void SetReadAheadWorkers(size_t count);
uint64_t ViewsTakenAhead();

// ---- Facts about the host (facts.cpp), safe on any thread ----

using NameList = std::vector<std::string>;
struct Identity {
    uid_t uid = 0;
    std::vector<gid_t> groups;
};
const Identity& Me();  // who the program runs as
// The processors this program may run on (its affinity, as a container or taskset sets it).
size_t UsableCpus();
// May the user write or execute the file, by its mode, owner and group (the bits for the user,
// the group and the others); root may always when rootAlways, else when any of the bits is set.
bool Allowed(const struct stat& st, mode_t userBit, mode_t groupBit, mode_t otherBit, bool rootAlways);
// What the device of a directory is: mounted read-only, and whether a read of a directory there
// fills the buffer as far as its entries go. Learnt from the directory open as fd, remembered by
// device when `remember`.
struct DeviceFacts {
    dev_t dev;
    bool readOnly;
    bool fillsReads;
};
DeviceFacts FactsOfDevice(int fd, dev_t dev, bool remember);
// Whether a pseudo or network file system is mounted on the device; the mount table is read
// again when it has grown old.
bool SystemMount(dev_t dev);
bool MountTableFresh();
// The last components of the places where pseudo and network file systems are mounted (sorted).
std::shared_ptr<const NameList> SystemMountNames();

uint32_t DosTime(time_t t);
int ErrnoToDos(int err, int notFound);

// ---- Paths (paths.cpp, drives.cpp) ----

struct Resolved {
    char drive = 0;    // 'A'..'Z'
    std::string host;  // host path; the last component as given when it does not exist
    std::string dos;   // "\DIR\NAME" below the drive root ("" for the root)
    bool exists = false;
    bool isDirectory = false;
    bool isRoot = false;
    uint8_t attr = 0;
    uint32_t size = 0, time = 0;
    uint32_t parentTime = 0;  // the time of the directory's parent when known on the way, or 0
    std::string asked;        // the last component as asked for, in DOS upper case
};

// Resolves a DOS path (drive optional, relative to the drive's current directory unless it
// starts with a backslash) component by component through the DOS views. A last component that
// is not there is taken as given (exists false). Its attributes, size and time are complete
// only with lastFreshness Listing. Errors: 3 when a directory on the way does not exist or the
// drive is not mapped.
int Resolve(std::string_view dosPath, Resolved& out, Freshness lastFreshness = Freshness::Names);

// Where a write to a resolved DOS path may land (the rules of dos.h): the host file to write or
// replace, a symbolic link's final target. Errors: 3 for a new name DOS would not give, 5 for
// anything else that may not be written.
struct WriteTarget {
    std::string host;
    bool exists = false;
    struct stat st {};  // of host, when it exists
};
int WriteTargetOf(const Resolved& r, WriteTarget& out);
// rename(2) that fails with EEXIST instead of replacing what is under the new name.
int RenameNoReplace(const char* from, const char* to);

// Forgets the directories resolved lately (with the views: after this program changed one).
void ForgetResolved();

// The drive whose root holds a real host path, the longest root first, the earlier letter on a
// tie; 0 when none does. rootLength: how much of the path the root takes (0 for "/").
char DriveHolding(std::string_view path, size_t& rootLength);

// Drive state helpers.
bool DriveMapped(char letter);
const char* DriveRoot(char letter);
const char* DriveCwd(char letter);
char CurrentDriveLetter();
// Brings the host working directory in line with the current drive's directory when a drive
// mapping changed it without a chdir yet.
void SyncHostCwd();

}  // namespace pc::dosimpl
