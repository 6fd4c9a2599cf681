// Starting the speaker's player, and telling whether it is still there.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "pc/machine_state.h"
#include "pc/speaker_channel.h"

extern char** environ;

namespace pc {
namespace {

constexpr const char* kPlayerName = "tavsound";
constexpr int kPlayerMachineFd = 3;  // where the player finds the machine

struct ModuleState {
    std::string directory;  // where the player lives; empty: beside this program
};
ModuleState state;

std::string OwnDirectory() {
    char path[kHostPathMax];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    std::string own(path, size_t(n));
    size_t slash = own.rfind('/');
    return slash == std::string::npos ? std::string() : own.substr(0, slash);
}

// A player this program started is reaped here; one started by another program is asked after.
bool Alive(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return false;
    return kill(pid, 0) == 0 || errno == EPERM;
}

// The player gets the machine as descriptor 3 and nothing else of ours: no terminal (its own
// session, /dev/null for its standard streams, so that the sound library's messages never reach
// the screen), no other descriptor (a pipe a caller reads to its end is not held open by it). It
// is told the machine's owner, with whom it ends.
pid_t Spawn(const std::string& path, pid_t owner) {
    std::string fd = std::to_string(kPlayerMachineFd);
    std::string ownerText = std::to_string(owner);
    char* argv[] = {const_cast<char*>(path.c_str()), fd.data(), ownerText.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    if (posix_spawn_file_actions_init(&actions) != 0) return -1;
    if (posix_spawnattr_init(&attr) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return -1;
    }
    // The machine first: it may itself sit on a standard stream's number.
    int error = posix_spawn_file_actions_adddup2(&actions, MachineDescriptor(), kPlayerMachineFd);
    if (error == 0)
        error = posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (error == 0)
        error = posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (error == 0) error = posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    if (error == 0) error = posix_spawn_file_actions_addclosefrom_np(&actions, kPlayerMachineFd + 1);
    sigset_t defaults, none;
    sigfillset(&defaults);
    sigemptyset(&none);
    if (error == 0) error = posix_spawnattr_setsigdefault(&attr, &defaults);
    if (error == 0) error = posix_spawnattr_setsigmask(&attr, &none);
    if (error == 0)
        error = posix_spawnattr_setflags(&attr,
                                         POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = -1;
    if (error == 0) error = posix_spawn(&pid, path.c_str(), &actions, &attr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    return error == 0 ? pid : -1;
}

void Launch(SpeakerState& s) {
    if (!ClaimPlayer(s)) return;
    // The change about to be posted started it: every change from it on is to be heard, however
    // far the program has run on by the time the player looks.
    s.playerFrom = SpeakerSequence(s);
    std::string directory = state.directory.empty() ? OwnDirectory() : state.directory;
    std::string path = directory + "/" + kPlayerName;
    pid_t owner = s.ownerPid > 0 ? pid_t(s.ownerPid) : getpid();
    pid_t pid = access(path.c_str(), X_OK) == 0 ? Spawn(path, owner) : -1;
    if (pid <= 0) {
        // No player to be had: this machine rings the bell from now on.
        s.playerPid = 0;
        StorePlayerStatus(s, kPlayerDown, kOutputNone);
        return;
    }
    s.playerPid = pid;
}

}  // namespace

void StartPlayer(const char* programDirectory) {
    SetPlayerDirectory(programDirectory);
    KeepPlayer();
}

void SetPlayerDirectory(const char* programDirectory) {
    if (programDirectory && *programDirectory) state.directory = programDirectory;
}

void KeepPlayer() {
    SpeakerState& s = Machine().speaker;
    uint32_t status = LoadPlayerStatus(s);
    if (status != kPlayerAbsent) {
        if (s.playerPid <= 0 || Alive(s.playerPid)) return;
        s.playerPid = 0;
        StorePlayerStatus(s, kPlayerAbsent, kOutputNone);
    }
    Launch(s);
}

bool PlayerAnswers() {
    uint32_t status = LoadPlayerStatus(Machine().speaker);
    return status == kPlayerStarting || status == kPlayerReady;
}

}  // namespace pc
