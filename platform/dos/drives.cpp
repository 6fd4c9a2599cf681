// The drive map and the current drive and directories, kept in the machine so that every program
// of a run shares them; the host working directory follows the current drive's directory.
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dos_internal.h"
#include "pc/machine_state.h"
#include "pc/trace.h"

namespace pc {
namespace {

struct DriveModuleState {
    // A mapping changed the current drive's directory, and the host working directory has not
    // followed yet. Mapping never changes the working directory at once, so that a program that
    // maps its drives at start-up still sees the directory it was started in.
    bool hostCwdPending = false;
};
DriveModuleState state;

int Index(char letter) {
    int c = std::toupper(static_cast<unsigned char>(letter));
    return c >= 'A' && c <= 'Z' ? c - 'A' : -1;
}

DriveState* Drive(char letter) {
    int i = Index(letter);
    return i < 0 ? nullptr : &Machine().dos.drive[i];
}

void SetRoot(DriveState& d, const char* root) {
    std::snprintf(d.root, sizeof d.root, "%s", root);
    std::snprintf(d.cwd, sizeof d.cwd, "\\");
    d.mapped = true;
}

// chdir to the current drive's directory; a directory that has gone makes the root current.
void FollowHost() {
    state.hostCwdPending = false;
    char letter = GetCurrentDrive();
    dosimpl::Resolved r;
    std::string path(1, letter);
    path += ":";
    if (dosimpl::Resolve(path, r) != kErrNone || !r.isDirectory) {
        DriveState* d = Drive(letter);
        if (!d || !d->mapped) return;
        std::snprintf(d->cwd, sizeof d->cwd, "\\");
        r.host = d->root;
    }
    if (chdir(r.host.c_str()) != 0) {
        // Nothing better to do: the DOS state stays as it is.
    }
}

}  // namespace

namespace dosimpl {

bool DriveMapped(char letter) {
    DriveState* d = Drive(letter);
    return d && d->mapped;
}
const char* DriveRoot(char letter) {
    return Drive(letter)->root;
}
const char* DriveCwd(char letter) {
    const DriveState* d = Drive(letter);
    return d ? d->cwd : "\\";
}
char CurrentDriveLetter() {
    return char('A' + Machine().dos.currentDrive % kDrives);
}

void SyncHostCwd() {
    if (state.hostCwdPending) FollowHost();
}

}  // namespace dosimpl

namespace {

bool Map(char letter, const char* hostRoot) {
    DriveState* d = Drive(letter);
    if (!d || !hostRoot || !*hostRoot) return false;
    char real[PATH_MAX];
    struct stat st;
    if (!realpath(hostRoot, real) || stat(real, &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    if (std::strlen(real) >= sizeof d->root) return false;
    SetRoot(*d, real);
    if (Index(letter) == Machine().dos.currentDrive) state.hostCwdPending = true;
    return true;
}

int ChangeDirectory(const char* dosPath);

}  // namespace

bool MapDrive(char letter, const char* hostRoot) {
    bool ok = Map(letter, hostRoot);
    if (TraceOn())
        TraceLine("DOS map %c: %s -> %s", letter, hostRoot ? hostRoot : "", ok ? "mapped" : "refused");
    return ok;
}

void UnmapDrive(char letter) {
    DriveState* d = Drive(letter);
    if (!d) return;
    if (TraceOn()) TraceLine("DOS unmap %c:", letter);
    DosState& dos = Machine().dos;
    bool wasCurrent = Index(letter) == dos.currentDrive;
    // Z: is always there, so every host path keeps a DOS name.
    if (Index(letter) == 'Z' - 'A') {
        SetRoot(*d, "/");
    } else {
        *d = DriveState();
        if (wasCurrent) dos.currentDrive = 'Z' - 'A';
    }
    if (wasCurrent) state.hostCwdPending = true;
}

bool DriveExists(char letter) {
    return dosimpl::DriveMapped(letter);
}

char GetCurrentDrive() {
    return dosimpl::CurrentDriveLetter();
}

int SetCurrentDrive(char letter) {
    if (TraceOn()) TraceLine("DOS set-drive %c: -> %d", letter, DriveExists(letter) ? 0 : kErrInvalidDrive);
    if (!DriveExists(letter)) return kErrInvalidDrive;
    int i = Index(letter);
    if (Machine().dos.currentDrive != i) {
        Machine().dos.currentDrive = uint8_t(i);
        FollowHost();
    }
    return kErrNone;
}

std::string GetCurrentDir(char letter) {
    if (letter == 0) letter = GetCurrentDrive();
    DriveState* d = Drive(letter);
    if (!d || !d->mapped) return std::string();
    std::string dir(1, char(std::toupper(static_cast<unsigned char>(letter))));
    dir += ':';
    dir += d->cwd[0] ? d->cwd : "\\";
    return dir;
}

int ChangeDir(const char* dosPath) {
    int error = ChangeDirectory(dosPath);
    if (TraceOn()) TraceLine("DOS chdir %s -> %d %s", dosPath ? dosPath : "", error, GetCurrentDir().c_str());
    return error;
}

namespace {

// As the run time's ChDir: a path that names a drive makes that drive current too, and a bare
// drive ("A:") only does that. Nothing changes when the directory cannot be entered.
int ChangeDirectory(const char* dosPath) {
    if (!dosPath) return kErrPathNotFound;
    std::string_view path(dosPath);
    char letter = GetCurrentDrive();
    if (path.size() >= 2 && path[1] == ':') {
        letter = char(std::toupper(static_cast<unsigned char>(path[0])));
        if (!DriveExists(letter)) return kErrInvalidDrive;
        if (path.size() == 2) return SetCurrentDrive(letter);
    }
    if (path.empty()) return kErrNone;
    dosimpl::SyncHostCwd();
    dosimpl::Resolved r;
    int error = dosimpl::Resolve(path, r);
    if (error != kErrNone) return kErrPathNotFound;
    if (!r.exists || !r.isDirectory) return kErrPathNotFound;
    DriveState* d = Drive(r.drive);
    std::string dir = r.dos.empty() ? std::string("\\") : r.dos;
    if (dir.size() >= sizeof d->cwd) return kErrPathNotFound;
    std::snprintf(d->cwd, sizeof d->cwd, "%s", dir.c_str());
    Machine().dos.currentDrive = uint8_t(Index(r.drive));
    state.hostCwdPending = false;
    if (chdir(r.host.c_str()) != 0) {
        // Just resolved; should it vanish now, the next change of directory repairs it.
    }
    return kErrNone;
}

}  // namespace

}  // namespace pc
