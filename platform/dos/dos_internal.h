// What the DOS file services' files share among themselves: names, directory views, path
// resolution. Not for use outside platform/dos*.cpp.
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

// ---- Names (dos_names.cpp) ----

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

// One host name of a directory, as the naming needs it.
struct NameInput {
    const char* host;
    uint32_t length;
    bool executableNoDot;  // a regular executable file whose host name has no dot: shows as .EXE
};
struct DosName {
    char text[13];
};
// Gives every host name of one directory its DOS name (out[i].text, NUL-terminated, at most 12
// characters). hostOrder lists the indices in byte order of the host names; aliases are numbered
// in that order, so the result does not depend on the order the host listed the directory in.
void AssignDosNames(const NameInput* items, size_t count, const uint32_t* hostOrder, DosName* out);

// ---- Directory views (dos_view.cpp) ----

// What a view entry knows besides its name, its type and the hidden, system and directory bits
// (always known): a listing needs a stat of an entry only where its name or those bits depend on
// it; the rest is looked up when asked for (Detail).
constexpr uint8_t kKnownAttr = 0x01;      // the read-only bit too
constexpr uint8_t kKnownSizeTime = 0x02;  // size and time

struct ViewEntry {
    char name[13];  // DOS name
    uint8_t attr;
    uint8_t known;     // kKnown... bits
    bool isDirectory;  // can be entered (symbolic links followed)
    uint32_t size;
    uint32_t time;        // DOS packed date and time
    uint32_t hostOffset;  // host name in View::hostNames
    uint32_t hostLength;
};

struct View {
    std::string hostPath;
    std::vector<ViewEntry> entries;  // in DOS name order
    std::vector<uint32_t> byHost;    // entry indices in host name order
    std::string hostNames;           // NUL-separated host names
    uint32_t selfTime = 0;           // time of "."
    bool readOnlyFs = false;         // mounted read-only
    // What makes the view still true: the directory itself unchanged since it was read.
    dev_t dev = 0;
    ino_t ino = 0;
    timespec mtime{}, ctime{};
    uint64_t builtUs = 0;
    mutable uint64_t checkedUs = 0;  // last time the directory was seen unchanged
    bool settled = false;            // read long enough after its last change that a new one shows in mtime

    std::string_view HostName(const ViewEntry& e) const {
        return std::string_view(hostNames.data() + e.hostOffset, e.hostLength);
    }
    const ViewEntry* FindDos(std::string_view upperName) const;
    const ViewEntry* FindHost(std::string_view hostName) const;
    const ViewEntry* FindHostNoCase(std::string_view hostName) const;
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
// Reads the view of a host directory afresh, bypassing every cache. Safe on any thread.
std::shared_ptr<View> BuildView(const std::string& hostDir, int& error);

// ---- Read-ahead of tree walks (dos_ahead.cpp) ----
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
// For tests: the number of workers whatever the processors (0: as the processors allow), and how
// many views the walk has taken from the read-ahead so far.
void SetReadAheadWorkers(size_t count);
uint64_t ViewsTakenAhead();

uint32_t DosTime(time_t t);
int ErrnoToDos(int err, int notFound);

// ---- Paths (dos_paths.cpp, dos_drives.cpp) ----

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

// Drive state helpers.
bool DriveMapped(char letter);
const char* DriveRoot(char letter);
const char* DriveCwd(char letter);
char CurrentDriveLetter();
// Brings the host working directory in line with the current drive's directory when a drive
// mapping changed it without a chdir yet.
void SyncHostCwd();

}  // namespace pc::dosimpl
