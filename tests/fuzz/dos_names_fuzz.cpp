// DOS names over host names: any set of host names (any bytes but "/" and NUL) in a folder gives a
// listing of valid, distinct 8.3 names, each of which resolves back to its own host file; any DOS
// path (any bytes) resolves or fails with a DOS error, never outside the drive it names.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "dos/dos.h"
#include "tests/fuzz/fuzz_drive.h"

namespace {

bool ValidDosName(const std::string& name) {
    if (name == "." || name == "..") return true;
    size_t dot = name.find('.');
    std::string base = name.substr(0, dot), ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3 || ext.find('.') != std::string::npos) return false;
    for (char c : name) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || std::string("\"*+,/:;<=>?[\\]|").find(c) != std::string::npos) return false;
        if (u >= 'a' && u <= 'z') return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& root = fuzz::DriveRoot();
    std::string dir = root + "/d";
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    mkdir(dir.c_str(), 0755);
    // The input: host names separated by NUL, then (after two NULs) a DOS path.
    std::string text(reinterpret_cast<const char*>(data), size);
    size_t split = text.find(std::string("\0\0", 2));
    std::string names = text.substr(0, split),
                dosPath = split == std::string::npos ? "" : text.substr(split + 2);
    size_t start = 0;
    int made = 0;
    while (start <= names.size() && made < 64) {
        size_t end = names.find('\0', start);
        if (end == std::string::npos) end = names.size();
        std::string name = names.substr(start, end - start);
        start = end + 1;
        if (name.empty() || name == "." || name == ".." || name.size() > 255 ||
            name.find('/') != std::string::npos)
            continue;
        int fd =
            open((dir + "/" + name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, made % 3 == 0 ? 0755 : 0644);
        if (fd >= 0) {
            close(fd);
            ++made;
        }
    }
    std::set<std::string> seen;
    pc::SearchRec rec;
    int result = pc::FindFirst("C:\\D\\*.*", pc::kAttrAny, rec);
    while (result == pc::kErrNone) {
        std::string name = rec.name;
        fuzz::Require(ValidDosName(name));
        fuzz::Require(seen.insert(name).second);
        if (name != "." && name != "..") {
            std::string host;
            fuzz::Require(pc::ResolvePath(("C:\\D\\" + name).c_str(), host) == pc::kErrNone);
            fuzz::Require(host.rfind(dir + "/", 0) == 0 &&
                          host.find('/', dir.size() + 1) == std::string::npos);
            std::string back;
            if (!pc::HostToDos(host.c_str(), back)) std::fprintf(stderr, "host %s\n", host.c_str());
            fuzz::Require(pc::HostToDos(host.c_str(), back), "a listed file has a DOS name");
        }
        result = pc::FindNext(rec);
    }
    fuzz::Require(result == pc::kErrNoMoreFiles || result == pc::kErrFileNotFound);
    if (dosPath.find('\0') == std::string::npos && dosPath.size() < 300) {
        std::string host;
        int error = pc::ResolvePath(("C:\\" + dosPath).c_str(), host);
        if (error == pc::kErrNone) fuzz::Require(host.rfind(root, 0) == 0);
    }
    return 0;
}
