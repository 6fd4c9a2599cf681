// DOS file services over the host file system.
//
// Drives map letters to host directories; each host directory has a DOS view: 8.3 names as they
// are (upper case), stable NAME~N.EXT aliases for every other host name, .EXE for executables
// without a dot, the attribute rules (hidden dot files, system for devices, links to directories
// and pseudo file systems). Errors are DOS error numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// DOS error numbers.
constexpr int kErrNone = 0;
constexpr int kErrInvalidFunction = 1;
constexpr int kErrFileNotFound = 2;
constexpr int kErrPathNotFound = 3;
constexpr int kErrTooManyFiles = 4;
constexpr int kErrAccessDenied = 5;
constexpr int kErrInvalidHandle = 6;
constexpr int kErrNotEnoughMemory = 8;
constexpr int kErrBadFormat = 11;
constexpr int kErrInvalidDrive = 15;
constexpr int kErrNotSameDevice = 17;  // rename across drives
constexpr int kErrNoMoreFiles = 18;
constexpr int kErrWriteFault = 29;
constexpr int kErrReadFault = 30;
constexpr int kErrSharing = 32;     // sharing violation
constexpr int kErrDiskFull = 39;    // as the run time reports it (101 "disk write error" there)
constexpr int kErrFileExists = 80;  // create new file: the name is taken
constexpr int kErrCannotMake = 82;  // cannot make directory entry
// A replacement refused because the file is no longer the one that was read (DOS's sharing
// violation: another program has the file).
constexpr int kErrChangedMeanwhile = kErrSharing;

// A DOS text file ends at its first Ctrl+Z, whatever follows it.
constexpr char kTextEnd = 0x1A;

// Attributes.
constexpr uint8_t kAttrReadOnly = 0x01;
constexpr uint8_t kAttrHidden = 0x02;
constexpr uint8_t kAttrSystem = 0x04;
constexpr uint8_t kAttrVolume = 0x08;
constexpr uint8_t kAttrDirectory = 0x10;
constexpr uint8_t kAttrArchive = 0x20;
constexpr uint8_t kAttrAny = 0x3F;

// Drive map. Letters are 'A'..'Z'. Z: is the host root unless mapped elsewhere.
[[nodiscard]] bool MapDrive(char letter, const char* hostRoot);  // false when the directory does not exist
void UnmapDrive(char letter);
bool DriveExists(char letter);

// Current drive and directories (kept in the machine). Paths are DOS text in code page 437.
char GetCurrentDrive();                            // 'C'
[[nodiscard]] int SetCurrentDrive(char letter);    // kErrInvalidDrive when unmapped
std::string GetCurrentDir(char letter = 0);        // "C:\UTIL" (letter 0: current drive); "C:\" at root
[[nodiscard]] int ChangeDir(const char* dosPath);  // may name a drive; kErrPathNotFound on failure

// Host path <-> DOS path. ResolvePath: for an existing or to-be-created file: resolves every
// component through the DOS view; a last component that resolves to nothing is taken as given.
// Returns kErrPathNotFound when a directory on the way does not exist.
[[nodiscard]] int ResolvePath(const char* dosPath, std::string& hostPath);
[[nodiscard]] bool HostToDos(const char* hostPath,
                             std::string& dosPath);  // by the longest matching drive root
std::string FullDosPath(const char* dosPath);        // "x\y" -> "C:\CUR\X\Y" (syntax only, upper case)
// Whether two DOS paths name the same existing host file, whatever links or drives lead there.
bool SameFile(const char* dosPathA, const char* dosPathB);
// A DOS path for a host file that stays true when written into a menu: a component whose DOS name
// is an alias (NAME~N, numbered by what else is in its directory) is given by its host name
// instead, which resolving takes as well. The directory's links are resolved, the file's own name
// is kept. False when some component cannot be written so (not printable ASCII, say).
[[nodiscard]] bool StableDosPath(const std::string& hostPath, std::string& dosPath);
// The same in two parts, for many files of a few directories: a directory's form (and its real
// path), then the form of one name in that real directory.
[[nodiscard]] bool StableDosDirectory(const std::string& hostDir, std::string& dosDir, std::string& realDir);
[[nodiscard]] bool StableDosName(const std::string& realDir, std::string_view name, std::string& dosName);
// A file name DOS allows: one to eight name characters, optionally a dot and one to three
// extension characters, none of them a control character, a blank or one of "*+,./:;<=>?[\]|.
bool ValidFileName(std::string_view name);

// Find first / find next. The mask may hold a path and wildcards (* and ?, 8.3 matching as DOS).
// Attribute rule: normal, read-only and archive entries always match; hidden, system and
// directory entries only when the mask has their bit; volume label never. "." and ".." are listed
// first in every directory but a root.
struct SearchRec {
    char name[13] = {};  // DOS name, e.g. "README.TXT"
    uint8_t attr = 0;
    uint32_t size = 0;
    uint32_t time = 0;  // DOS packed date (high word) and time (low word)
    // The search state: the listing of one directory, taken when FindFirst runs. Only this record
    // holds it, so a search abandoned part-way holds nothing but memory the record frees.
    struct State;
    State* state = nullptr;
    SearchRec() = default;
    SearchRec(const SearchRec&) = delete;
    SearchRec& operator=(const SearchRec&) = delete;
    ~SearchRec();
};
[[nodiscard]] int FindFirst(const char* mask, uint8_t attr, SearchRec& rec);  // 0, 2, 3 or 18
[[nodiscard]] int FindNext(SearchRec& rec);                                   // 0 or 18
// The same search for a program that uses only the names and attributes of what it finds (a walk
// of whole trees): sizes and times are left 0, which spares a stat of most entries.
[[nodiscard]] int FindFirstNames(const char* mask, uint8_t attr, SearchRec& rec);
// Whether a DOS name that find first gave (NAME.EXT) matches the file part of a mask, as find
// first matches it (* and ?, the name and the extension apart): a program that lists a directory
// once with *.* can pick out what a narrower mask would have found.
bool MatchesFileMask(const char* name, const char* filePart);
// The same with the file part parsed once, for a listing that matches every name it finds.
struct FileMask {
    char pattern[11] = {};  // name and extension as a directory entry holds them, ? for any
    bool matchAll = false;  // every name matches (as *.* does)
    bool empty = true;      // no file part, which matches nothing
};
[[nodiscard]] FileMask ParseFileMask(const char* filePart);
[[nodiscard]] bool MatchesFileMask(const char* name, const FileMask& mask);
[[nodiscard]] int GetFileAttr(const char* dosPath, uint8_t& attr);
// For a program about to walk whole trees: depth first, in DOS order, listing each directory with
// find first and entering the subdirectories whose attribute is exactly 10h. While on, the
// services read the next directories of such a walk in the background; every call returns what
// it would without. Off stops the background reading and frees what it holds.
void ReadAheadTrees(bool on);

// Files by handle: opened whole for reading, rewriting or appending, read and written in blocks,
// closed right after. Handles are small integers.
//
// Only regular files open by name: a device, FIFO or socket is refused with error 5 (a stream
// that never ends must not hang a reader; a program's own standard input is read as a stream
// with ReadStandardInput of program/program.h). Writing keeps to the file the DOS name means: a new
// file gets the name as given only when that is a valid 8.3 name no host entry has yet (error 3
// for a name DOS would not give, 5 for a host entry under it whose DOS name is another), an
// existing one only under its own DOS name (not under the host name of NAME.EXE, say), and a
// symbolic link is written through only to a regular, non-executable file with the link's
// extension, one of the system's own: menu (.TMU), help (.HLP), table (.TBL), result (.OP).
// CreateNew is DOS's "create new file": a new file by those rules, or error 80 when anything has
// the name already (a dangling symbolic link included), so two programs never take one new name.
enum class OpenMode : uint8_t { Read, Rewrite, Append, CreateNew };
[[nodiscard]] int FileOpen(const char* dosPath, OpenMode mode, int& handle);
[[nodiscard]] int FileRead(int handle, void* buffer, size_t size, size_t& got);  // got 0 at end of file
[[nodiscard]] int FileWrite(int handle, const void* buffer, size_t size);
[[nodiscard]] int FileClose(int handle);
// Closes a handle that was only read from, or a spool file (which goes with its handle): nothing
// written can be lost, so there is no error to give (the trace still shows the close).
void FileCloseRead(int handle);
// For a program that takes host paths as a Linux program does (the pager under its Linux name):
// opens a host path for reading, regular files only, as FileOpen does for a DOS name. On an error
// other than "not found", kind holds what the path is: kAttrDirectory for a directory, kAttrSystem
// for a device, FIFO or socket, 0 for a file this user may not read.
[[nodiscard]] int FileOpenHost(const char* hostPath, int& handle, uint8_t& kind);
// A temporary file of the program's own, for reading and writing, that no directory shows and
// that goes with its handle: the pager keeps a stream it has read there, not in memory.
[[nodiscard]] int FileOpenSpool(int& handle);
// The bytes the file system that holds an open file has free for this user: how far a file
// that grows (a spool) may still grow before it takes the last of the room.
[[nodiscard]] int FileRoom(int handle, uint64_t& bytes);
// Reads at an offset without moving the file's position; got is 0 at or past the end.
[[nodiscard]] int FileReadAt(int handle, uint64_t offset, void* buffer, size_t size, size_t& got);
// The size the file has now.
[[nodiscard]] int FileSize(int handle, uint64_t& size);
[[nodiscard]] int FileDelete(const char* dosPath);
[[nodiscard]] int FileRename(const char* fromDos, const char* toDos);  // replaces the target atomically

// Replaces a file whole or not at all, with the rules of writing above: the bytes go to a new
// file created exclusively under a unique hidden name beside the file (beside a symbolic link's
// target, which is what is replaced), flushed to the disk and then renamed over it, so a reader
// sees the old file or the new one and a crash or a full disk leaves the old one. The file keeps
// its mode (and its owner where this user may keep it); a new file gets the usual mode of a new
// file. A read-only file (attribute 01h) is refused with error 5 as DOS refuses it; a full disk
// gives 39 (the run time's 101, "disk write error"), another write failure 29. Returns 0 or the
// DOS error; nothing is left behind on any failure.
//
// With `expected` (the stamp of the file as it was read, GetFileStamp), the file must still be
// that one when the new one is to take its name: another program's write since, or a new file
// where there was none, is refused with kErrChangedMeanwhile and nothing is written.
struct FileStamp {
    bool exists = false;
    uint64_t device = 0, inode = 0, size = 0;
    int64_t modifiedNs = 0, changedNs = 0;
};
[[nodiscard]] int ReplaceTextFile(const char* dosPath, const void* bytes, size_t size,
                                  const FileStamp* expected = nullptr);
// The stamp of the file a replacement of dosPath would replace (exists false when there is none
// yet); a path that cannot be written gives the error ReplaceTextFile would.
[[nodiscard]] int GetFileStamp(const char* dosPath, FileStamp& stamp);
// Whether ReplaceTextFile could replace the file now, found without touching it: 0, the error
// ReplaceTextFile would give for the file itself (5 read-only or not a file of its own, 3 path
// not found), or kErrCannotMake when its directory takes no new file.
[[nodiscard]] int CanReplaceTextFile(const char* dosPath);
// Removes the temporary files of replacements in the current directory that were killed before
// their rename: only files of this user under the names ReplaceTextFile gives files of the
// programs' kinds (.TMU, .HLP, .TBL, .OP, .BAK), unwritten for a minute. Gives how many.
int SweepTemporaryFiles();
// Gives an existing file (by the rules of writing) the permission bits of another: 0 or the DOS
// error.
[[nodiscard]] int SetFileModeLike(const char* dosPath, const char* likeDosPath);

// Whether the host can run the file the DOS path names as a program: a regular file (after
// links), executable for the user, not empty, and beginning as a format the host runs (ELF, or
// "#!" for a script). A batch file (.BAT), which runs as a script of the command interpreter,
// needs only to be a readable regular file that is not empty. Reads the first bytes of the file.
bool HostCanRun(const char* dosPath);

// Programs.
// A command tail split into words at blanks and tabs, as DOS programs see their parameters.
std::vector<std::string> SplitCommandTail(std::string_view tail);

// DOS EXEC: runs the DOS program path (resolved through the drive map) with the command tail,
// the machine inherited, and waits. Returns 0 and sets exitCode, or the DOS error (2 file not
// found, 5 access denied, 8 not enough memory, 11 bad format ...) when it cannot be started.
// A flush point. A child killed by a signal gives the exit code 128 + the signal number.
[[nodiscard]] int Exec(const char* dosPath, const char* tail, int& exitCode);

}  // namespace pc
