// A fresh headless PC per test with the toolkit set up over it, and helpers to read video memory.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pc/bios.h"
#include "pc/machine.h"
#include "pc/mouse.h"
#include "program/program.h"
#include "toolkit/keys.h"
#include "toolkit/mouse.h"
#include "toolkit/screen.h"
#include "toolkit_screen.h"

class ToolkitTest : public ::testing::Test, public ToolkitScreen {
   protected:
    void SetUp() override {
        pc::StartHeadlessMachine();
        pc::SetHeapBudget(0);
        tk::InitScreen();
        tk::InitMouse();
        tk::SetQueuedInput(true);
        tk::SetBreakCheck(true);
    }
    void TearDown() override { tk::SetQueuedInput(false); }

    static void UseMode(uint8_t mode) {
        pc::PokeByte(0x40, pc::kBdaVideoMode, mode);
        tk::InitScreen();
    }
};
