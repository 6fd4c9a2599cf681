// Whole screens compared with the ones kept beside the tests: a scenario writes down what it saw
// (every cell, the cursor, the mouse driver's pointer state, and the retrace waits and interrupt
// brackets the output took) as text, and the test compares that with the file of its name in
// tests/golden/data. A change of one cell, of the pacing or of the cursor shows as a line of the
// difference. TAV_GOLDEN_WRITE=1 writes the files instead (after a change meant to be seen).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "pc/bios.h"
#include "pc/machine_state.h"
#include "pc/ports.h"

namespace golden {

class Transcript {
   public:
    Transcript() { Mark(); }

    // The counters from here on (a fresh machine starts its own).
    void Mark() {
        cliStart_ = pc::InterruptDisableCount();
        stiStart_ = pc::InterruptEnableCount();
        readsStart_ = pc::MachineStarted() ? pc::Machine().ports.statusReads : 0;
    }

    void Note(const std::string& line) { text_ += line + "\n"; }

    // The active text buffer, the cursor, the mouse driver and the counters since Mark.
    void Screen(const std::string& label) {
        const pc::MachineState& m = pc::Machine();
        uint8_t col = 0, row = 0;
        pc::BiosGetCursorPos(col, row);
        char head[256];
        std::snprintf(head, sizeof head,
                      "== %s\nmode %u cursor %u,%u shape %04X status-reads %llu cli %llu sti %llu\n"
                      "mouse %d,%d shown %d masks %04X %04X box %d-%d %d-%d\n",
                      label.c_str(), unsigned(pc::PeekByte(0x40, pc::kBdaVideoMode)), unsigned(col),
                      unsigned(row), unsigned(pc::BiosGetCursorShape()),
                      static_cast<unsigned long long>(m.ports.statusReads - readsStart_),
                      static_cast<unsigned long long>(pc::InterruptDisableCount() - cliStart_),
                      static_cast<unsigned long long>(pc::InterruptEnableCount() - stiStart_), int(m.mouse.x),
                      int(m.mouse.y), int(m.mouse.visible), unsigned(m.mouse.screenMask),
                      unsigned(m.mouse.cursorMask), int(m.mouse.minX), int(m.mouse.maxX), int(m.mouse.minY),
                      int(m.mouse.maxY));
        text_ += head;
        const uint8_t* cells = pc::MemoryAt(pc::VideoBase());
        for (int r = 0; r < pc::kRows; ++r) text_ += Row(cells + r * pc::kColumns * 2);
    }

    // Compares with (or writes) tests/golden/data/NAME.txt.
    void Check(const std::string& name) const {
        const std::string path = std::string(TAV_SOURCE_DIR) + "/tests/golden/data/" + name + ".txt";
        if (const char* write = std::getenv("TAV_GOLDEN_WRITE"); write && *write == '1') {
            std::ofstream(path, std::ios::binary) << text_;
            GTEST_SKIP() << "wrote " << path;
        }
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in) << "no golden file " << path << " (TAV_GOLDEN_WRITE=1 writes it)";
        const std::string kept((std::istreambuf_iterator<char>(in)), {});
        if (kept == text_) return;
        // The first line that differs, with its screen's label, is enough to start looking.
        std::istringstream a(kept), b(text_);
        std::string la, lb, label;
        for (int line = 1;; ++line) {
            bool ga = bool(std::getline(a, la)), gb = bool(std::getline(b, lb));
            if (gb && lb.rfind("== ", 0) == 0) label = lb;
            if (!ga && !gb) break;
            if (la != lb || ga != gb) {
                ADD_FAILURE() << name << " line " << line << " (" << label << ")\n  kept: " << la
                              << "\n  now:  " << lb;
                return;
            }
        }
    }

   private:
    // One row: the characters (printable ASCII as itself, others as \xHH) between bars, then the
    // attributes as runs ("1Fx12").
    static std::string Row(const uint8_t* cells) {
        std::string chars = "|", attrs;
        char hex[16];  // room for any int the compiler sees as a run length
        for (int c = 0; c < pc::kColumns; ++c) {
            uint8_t ch = cells[2 * c];
            if (ch >= 0x20 && ch < 0x7F && ch != '\\') {
                chars += char(ch);
            } else {
                std::snprintf(hex, sizeof hex, "\\x%02X", unsigned(ch));
                chars += hex;
            }
        }
        for (int c = 0; c < pc::kColumns;) {
            int run = 1;
            while (c + run < pc::kColumns && cells[2 * (c + run) + 1] == cells[2 * c + 1]) ++run;
            std::snprintf(hex, sizeof hex, " %02Xx%d", unsigned(cells[2 * c + 1]), run);
            attrs += hex;
            c += run;
        }
        return chars + "|" + attrs + "\n";
    }

    std::string text_;
    uint64_t cliStart_ = 0, stiStart_ = 0, readsStart_ = 0;
};

// A headless machine whose status ports run through their full cycle (pacing on), so that the
// reads a retrace wait takes are those of the PC; nothing sleeps on a headless machine.
inline void PacedPorts() {
    pc::Machine().settings.pace = true;
}

// A screen of every character in changing attributes, as a parent might leave it.
inline void Pattern(uint32_t base = pc::kColourVideo) {
    uint8_t* cells = pc::MemoryAt(base);
    for (int i = 0; i < pc::kRows * pc::kColumns; ++i) {
        cells[2 * i] = uint8_t(i * 7 + 1);
        cells[2 * i + 1] = uint8_t(i * 13 + 5);
    }
}

}  // namespace golden
