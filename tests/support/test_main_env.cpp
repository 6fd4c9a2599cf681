// Tests never inherit a machine from the shell that runs them, nor its settings, nor its locale:
// the programs they run write UTF-8 (the tests of other locales set their own).
#include <cstdlib>

namespace {
struct CleanEnvironment {
    CleanEnvironment() {
        unsetenv("TAVPC_FD");
        unsetenv("TAVPC");
        setenv("LC_ALL", "C.UTF-8", 1);
    }
} cleanEnvironment;
}  // namespace
