// The exit codes with which the shell hands a program to the launcher; both sides read them here.
#pragma once

namespace common {

// The launcher runs the program in 80 x 25, and what it leaves on the screen stays under the
// continue prompt.
constexpr int kExitRunProgram = 122;
// The program gets the whole terminal at its own size; the menus come back at once afterwards.
constexpr int kExitRunDirect = 123;

}  // namespace common
