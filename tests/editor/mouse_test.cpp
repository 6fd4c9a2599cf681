// The mouse in the editor: buttons and vertical movement while a field waits. The editor runs in
// a forked child on the shared machine; the test acts each time the child's cursor shows at the
// place it is expected to wait.
#include "pc/mouse.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "editor/fieldedit.h"
#include "editor_fixture.h"
#include "pc/machine_state.h"

namespace edtest {
namespace {

struct Step {
    int col, row;  // screen cell where the child's cursor waits first; 0: just after the last step
    std::function<void()> act;
};

class MouseTest : public EditorTest {
   protected:
    void SetUp() override {
        EditorTest::SetUp();
        pc::MouseAttachHeadless();
        Move(20);  // the real pointer's row is known before the driver is reset
    }

    static void Move(int16_t row) { pc::MouseReport(10, int16_t(row - 1), 3, false, true); }
    static void Press(uint16_t button) { pc::MouseReport(10, Row(), button, true, false); }
    static void Release() { pc::MouseReport(10, Row(), 3, false, false); }
    static int16_t Row() { return pc::Machine().mouse.hostRow; }

    static bool WaitingAt(int col, int row) {
        uint8_t c = 0, r = 0;
        pc::BiosGetCursorPos(c, r);
        return !pc::CursorShapeHidden(pc::BiosGetCursorShape()) && c + 1 == col && r + 1 == row &&
               !KeyWaiting();
    }

    // Runs `body` in a child and the steps against it; gives the child's exit code.
    int Drive(const std::function<int()>& body, const std::vector<Step>& steps) {
        std::fflush(nullptr);
        pid_t pid = fork();
        if (pid == 0) _exit(body());
        child_ = pid;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        auto alive = [&] { return std::chrono::steady_clock::now() < deadline; };
        for (const Step& step : steps) {
            while (step.col != 0 && !WaitingAt(step.col, step.row) && alive())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));  // well inside the wait
            step.act();
        }
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) != pid) {
            if (!alive()) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                ADD_FAILURE() << "the editor did not end";
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    }
    // The child reads the mouse state while this process writes it: a report of several fields
    // that must arrive as one is written while the child stands still.
    static void WhileChildStopped(const std::function<void()>& write) {
        int status = 0;
        if (kill(child_, SIGSTOP) == 0) waitpid(child_, &status, WUNTRACED);
        write();
        kill(child_, SIGCONT);
    }
    static inline pid_t child_ = -1;

    int DriveEdit(char command, int slot, const std::vector<Step>& steps) {
        return Drive([&] { return Edit(command, slot) ? 1 : 0; }, steps);
    }

    // Field f of the item form, and the Yes/No field, as screen cells (the cursor on the first).
    static int FieldRow(int f) { return DialogRow(f == 5 ? 9 : 2 * f); }
    static int FieldCol(int f) { return DialogCol(f == 5 ? 26 : 2); }
};

TEST_F(MouseTest, VerticalMovementMovesThroughTheForm) {
    Write("TAVREN.TMU", "M\r\nEdit|C:\\ED|ED|x|\r\n");
    int code = DriveEdit('3', 1,
                         {
                             {FieldCol(1), FieldRow(1), [] { Move(21); }},  // down: field 2
                             {FieldCol(2), FieldRow(2), [] { Move(23); }},  // two rows down: field 3
                             {FieldCol(3), FieldRow(3), [] { Move(22); }},  // up: field 2
                             {FieldCol(2), FieldRow(2), [] { Keys("Z"); }},
                             {FieldCol(2) + 1, FieldRow(2), [] { Keys("<Down*3>"); }},
                             {FieldCol(5), FieldRow(5), [] { Move(21); }},  // up from Yes/No: field 4
                             {FieldCol(4), FieldRow(4), [] { Press(0); }},  // left button: Enter
                             {0, 0, [] { Release(); }},
                         });
    EXPECT_EQ(code, 1);
    EXPECT_EQ(Read("TAVREN.TMU"), "M\r\nEdit|ZC:\\ED|ED|x|\r\n");
}

TEST_F(MouseTest, TheRightButtonIsEscAndStoresNothing) {
    Write("TAVREN.TMU", "M\r\nEdit|C:\\ED|ED|x|\r\n");
    int code = DriveEdit('3', 1,
                         {
                             {FieldCol(1), FieldRow(1), [] { Keys("Z"); }},
                             {FieldCol(1) + 1, FieldRow(1), [] { Press(2); }},
                             {0, 0, [] { Release(); }},
                         });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(Read("TAVREN.TMU"), "M\r\nEdit|C:\\ED|ED|x|\r\n");
}

TEST_F(MouseTest, TheYesNoFieldAnswersButtonsAndMovement) {
    Write("TAVREN.TMU", "M\r\nEdit|C:\\ED|ED|x|\r\n");
    int code = DriveEdit('3', 1,
                         {
                             {FieldCol(1), FieldRow(1), [] { Keys("<Down*4>"); }},
                             {FieldCol(5), FieldRow(5), [] { Keys("y"); }},
                             {FieldCol(5), FieldRow(5), [] { Move(19); }},  // up: field 4
                             {FieldCol(4), FieldRow(4), [] { Move(20); }},  // down: field 5 again
                             {FieldCol(5), FieldRow(5), [] { Press(0); }},
                             {0, 0, [] { Release(); }},
                         });
    EXPECT_EQ(code, 1);
    EXPECT_EQ(Read("TAVREN.TMU"), "M\r\nEdit|C:\\ED|ED|?|\r\n");
}

TEST_F(MouseTest, OutsideAFormMovementDoesNotEndTheFieldWhichThenTakesKeys) {
    Write("TAVREN.TMU", "Main\r\n");
    int code = DriveEdit('1', 1,
                         {
                             {DialogCol(9), DialogRow(3),
                              [] {
                                  Keys("A<Enter>");
                                  Move(24);
                              }},
                         });
    EXPECT_EQ(code, 1);
    EXPECT_EQ(Read("TAVREN.TMU"), "AMain\r\n");
}

TEST_F(MouseTest, InAFormMovementWinsOverAButton) {
    SetTextRegion(1, 1, 80, 25);
    Editor().mouseInUse = true;
    int code = Drive(
        [] {
            FieldText text = LoadFieldText("ab");
            int16_t key = 0;
            EditField(text, 3, 2, 5, true, key);
            return int(key);
        },
        {
            {3, 2,
             [] {
                 // Pressed and moved down in one go.
                 WhileChildStopped([] { pc::MouseReport(10, 24, 0, true, false); });
             }},
            {0, 0, [] { Release(); }},
        });
    EXPECT_EQ(code, 80);
}

TEST_F(MouseTest, AButtonHeldWhenTheCommandStartsIsWaitedOut) {
    Write("TAVREN.TMU", "Main\r\n");
    Press(0);
    int code = DriveEdit('1', 1,
                         {
                             {0, 0, [] { Release(); }},
                             {DialogCol(9), DialogRow(3), [] { Keys("B<Enter>"); }},
                         });
    EXPECT_EQ(code, 1);
    EXPECT_EQ(Read("TAVREN.TMU"), "BMain\r\n");
}

}  // namespace
}  // namespace edtest
