// The views read lately, so that resolving a path and listing the same directory again cost no
// second read; a view is reused only while it still tells the truth about its directory.
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "dos_internal.h"
#include "pc/machine_state.h"

namespace pc::dosimpl {
namespace {

constexpr size_t kCacheSize = 32;
// Views kept besides the latest hold at most this much: one directory of 100,000 names is
// kept while it is the latest, not for the next 31 directories of a walk as well.
constexpr size_t kCacheBytes = size_t(2) << 20;
// A listing reused for find-first is at most this old: sizes and attributes of the files in it
// can change without the directory's own time changing.
constexpr uint64_t kListingFreshUs = 500000;
// A view seen unchanged this recently resolves names without a new look at the directory; a name
// not found in it always makes that look.
constexpr uint64_t kTrustUs = 100000;

struct CacheState {
    std::vector<std::shared_ptr<View>> cache;  // most recent first; the program's thread only
};
CacheState state;

bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

std::shared_ptr<const View> Keep(std::shared_ptr<View> view) {
    std::vector<std::shared_ptr<View>>& cache = state.cache;
    cache.insert(cache.begin(), view);
    size_t bytes = 0;
    size_t kept = 1;
    while (kept < cache.size() && kept < kCacheSize && bytes + cache[kept]->Bytes() <= kCacheBytes)
        bytes += cache[kept++]->Bytes();
    while (cache.size() > kept) {
        DiscardLater(std::move(cache.back()));
        cache.pop_back();
    }
    return view;
}

}  // namespace

bool StillTrue(const View& v, Freshness freshness, uint64_t now) {
    if (!v.settled) return false;
    if (freshness == Freshness::Names && now - v.checkedUs < kTrustUs) return true;
    struct stat st;
    bool valid = stat(v.hostPath.c_str(), &st) == 0 && v.dev == st.st_dev && v.ino == st.st_ino &&
                 SameTime(v.mtime, st.st_mtim) && SameTime(v.ctime, st.st_ctim) &&
                 (freshness != Freshness::Listing || now - v.builtUs < kListingFreshUs);
    if (valid) v.checkedUs = now;
    return valid;
}

std::shared_ptr<const View> GetView(const std::string& hostDir, Freshness freshness, int& error) {
    std::vector<std::shared_ptr<View>>& cache = state.cache;
    uint64_t now = NowUs();
    for (size_t i = 0; i < cache.size(); ++i) {
        if (cache[i]->hostPath != hostDir) continue;
        if (StillTrue(*cache[i], freshness, now)) {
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
        if (ahead) {
            now = NowUs();
            bool valid = false;
            if (ahead->provisional) {
                valid = CompleteView(*ahead, now) && now - ahead->builtUs < kListingFreshUs;
            } else {
                valid = StillTrue(*ahead, freshness, now);
            }
            if (valid) return Keep(std::move(ahead));
        }
    }
    std::shared_ptr<View> view = BuildView(hostDir, error);
    if (!view) return nullptr;
    if (walking) ReadAheadFrom(*view);
    return Keep(std::move(view));
}

void ForgetViews() {
    state.cache.clear();
    ForgetResolved();
    ForgetAhead();
}

}  // namespace pc::dosimpl
