// A trace for bug reports: with trace=/path in the machine settings (tavrun --trace), every program
// of the run appends one line per event to that file: the decoded input, each frame presented with
// its size, the DOS calls with their results, the programs started. Off by default; then a call
// site costs the one test of TraceOn().
#pragma once

namespace pc {

bool TraceOn();
// One line: the time since the machine was made, the program and its process, then the text.
void TraceLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace pc
