// Keys written as a short script: characters stand for themselves, <Name> for a key without one,
// <Name*n> for n of it. Names: Enter Esc BS Tab Up Down Left Right Home End Ins Del F1.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/keys.h"

namespace keyscript {

inline uint16_t NamedKey(std::string_view name) {
    struct Named {
        std::string_view name;
        uint16_t word;
    };
    static constexpr Named kNames[] = {
        {"Enter", keys::kEnter}, {"Esc", keys::kEsc},   {"BS", keys::kBackspace}, {"Tab", keys::kTab},
        {"Up", keys::kUp},       {"Down", keys::kDown}, {"Left", keys::kLeft},    {"Right", keys::kRight},
        {"Home", keys::kHome},   {"End", keys::kEnd},   {"Ins", keys::kIns},      {"Del", keys::kDel},
        {"F1", keys::kF1},
    };
    for (const Named& n : kNames)
        if (n.name == name) return n.word;
    ADD_FAILURE() << "no key named " << name;
    return 0;
}

inline std::vector<uint16_t> Script(std::string_view script) {
    std::vector<uint16_t> words;
    for (size_t i = 0; i < script.size(); ++i) {
        size_t close = script[i] == '<' ? script.find('>', i) : std::string_view::npos;
        if (close == std::string_view::npos) {
            words.push_back(uint8_t(script[i]));
            continue;
        }
        std::string_view name = script.substr(i + 1, close - i - 1);
        int count = 1;
        if (size_t star = name.find('*'); star != std::string_view::npos) {
            count = std::atoi(std::string(name.substr(star + 1)).c_str());
            name = name.substr(0, star);
        }
        for (int n = 0; n < count; ++n) words.push_back(NamedKey(name));
        i = close;
    }
    return words;
}

}  // namespace keyscript
