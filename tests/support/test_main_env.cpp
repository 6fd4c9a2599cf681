// Tests never inherit a machine from the shell that runs them, nor its settings.
#include <cstdlib>

namespace {
struct CleanEnvironment {
    CleanEnvironment() {
        unsetenv("TAVPC_FD");
        unsetenv("TAVPC");
    }
} cleanEnvironment;
}  // namespace
