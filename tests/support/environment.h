// Environment variables set for one test and put back after it.
#pragma once

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace test {

// Set records a variable's earlier state before changing it, and the destructor puts every
// recorded state back.
class Environment {
   public:
    void Set(const char* name, std::optional<std::string> value) {
        // Only the first Set of a name records it; a second would save the test's own value.
        if (!saved_.count(name)) {
            const char* old = std::getenv(name);
            // Copied, since setenv may invalidate getenv's pointer; nullopt means it was unset.
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~Environment() {
        for (auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

   private:
    std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace test
