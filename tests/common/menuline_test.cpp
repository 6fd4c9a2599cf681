/*
 * Checks how LineReader cuts a file, or bytes in memory, into lines. ReadAll and ReadAllBytes take
 * a reader from opening to closing and collect what ReadLineTo gives, so one table of cases holds
 * both sources to the same result. The other tests go to the edges: lines longer than the caller's
 * buffer, a CR and LF in separate buffer loads, files that do not open, and a handle that goes bad
 * while lines are being read.
 */
#include "common/menuline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/dos.h"
#include "tests/common/tempdir.h"

using namespace common;

namespace {

// A file that cannot be opened gives a marker line, so it is not mistaken for an empty file, which
// gives no lines; *failed is then left as it was.
std::vector<std::string> ReadAll(const char* name, size_t max, bool* failed = nullptr) {
    std::vector<std::string> lines;
    LineReader reader;
    if (!OpenLines(reader, name)) return {"<cannot open>"};
    std::string buffer(max, '\0');
    size_t n = 0;
    while (ReadLineTo(reader, buffer.data(), max, n)) lines.emplace_back(buffer.data(), n);
    if (failed) *failed = reader.failed;
    CloseLines(reader);
    return lines;
}

// The same lines of bytes in memory.
std::vector<std::string> ReadAllBytes(const std::string& bytes, size_t max) {
    std::vector<std::string> lines;
    LineReader reader;
    OpenLinesInMemory(reader, bytes.data(), bytes.size());
    std::string buffer(max, '\0');
    size_t n = 0;
    while (ReadLineTo(reader, buffer.data(), max, n)) lines.emplace_back(buffer.data(), n);
    CloseLines(reader);
    return lines;
}

// The bytes are a std::string because the binary case starts with a zero byte, where a C string
// would end; its length of 8 is therefore given outright.
struct LineCase {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
};

// Ctrl-Z keeps the text before it on its line, as with "tw", but adds no empty line when it
// follows a line end.
TEST(LineReader, LineEndsAndEndOfFile) {
    const LineCase cases[] = {
        {"CR LF", "one\r\ntwo\r\n", {"one", "two"}},
        {"no final line end", "one\r\ntwo", {"one", "two"}},
        {"CR alone ends a line", "one\rtwo\r", {"one", "two"}},
        {"LF alone ends a line", "one\ntwo\r\n", {"one", "two"}},
        {"LF line ends throughout", "one\ntwo\nthree\n", {"one", "two", "three"}},
        {"LF LF after CR: the second is an empty line", "a\r\n\nb\r\n", {"a", "", "b"}},
        {"LF CR: two line ends", "a\n\rb", {"a", "", "b"}},
        {"empty lines", "\r\n\r\nx\r\n", {"", "", "x"}},
        {"empty file", "", {}},
        {"Ctrl-Z ends the file", "one\r\ntw\x1Ao\r\nthree\r\n", {"one", "tw"}},
        {"Ctrl-Z right after a line end", "one\r\n\x1A\r\nmore", {"one"}},
        {"Ctrl-Z between CR and LF", "one\r\x1A\ntwo", {"one"}},
        {"Ctrl-Z first", "\x1Aone\r\n", {}},
        {"binary bytes",
         std::string("\x00\x01\xFF\xB3|\x7F\r\n", 8),
         {std::string("\x00\x01\xFF\xB3|\x7F", 6)}},
    };
    TempDrive drive;
    for (const LineCase& c : cases) {
        drive.Write("T.TXT", c.bytes);
        EXPECT_EQ(ReadAll("T.TXT", 255), c.lines) << c.what;
        EXPECT_EQ(ReadAllBytes(c.bytes, 255), c.lines) << c.what << " in memory";
    }
}

TEST(LineReader, LongLinesAreCutAndTheirRestSkipped) {
    TempDrive drive;
    std::string huge(100000, 'y');
    // The 'A' marks the start of the long line, so a piece from its middle returned as a line
    // would be noticed.
    huge[0] = 'A';
    // The last long line has no line end, so skipping its rest must also stop at the end of the
    // file.
    drive.Write("LONG.TXT", std::string(100, 't') + "\r\n" + huge + "\r\nnext\r\n" + huge);
    std::vector<std::string> lines = ReadAll("LONG.TXT", 80);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], std::string(80, 't'));
    EXPECT_EQ(lines[1], "A" + std::string(79, 'y'));
    EXPECT_EQ(lines[2], "next");
    EXPECT_EQ(lines[3], "A" + std::string(79, 'y'));
}

TEST(LineReader, CrLfAcrossTheBufferBoundary) {
    TempDrive drive;
    // The CR is the last byte of the first buffer load, the LF the first of the next.
    std::string first(sizeof(LineReader::buffer) - 1, 'a');
    drive.Write("EDGE.TXT", first + "\r\nb\r\n");
    for (const std::vector<std::string>& lines :
         {ReadAll("EDGE.TXT", 1000), ReadAllBytes(first + "\r\nb\r\n", 1000)}) {
        // An LF taken as a line end of its own would add an empty line and make three.
        ASSERT_EQ(lines.size(), 2u);
        // Holds only while the reader's buffer is at most 1001 bytes, since both calls cut lines
        // at 1000.
        EXPECT_EQ(lines[0].size(), first.size());
        EXPECT_EQ(lines[1], "b");
    }
}

TEST(LineReader, MissingFileDoesNotOpen) {
    TempDrive drive;
    LineReader reader;
    EXPECT_FALSE(OpenLines(reader, "NOSUCH.TMU"));
    EXPECT_FALSE(OpenLines(reader, "NODIR\\X.TMU"));
    CloseLines(reader);  // harmless on a reader that never opened
}

TEST(LineReader, ReadErrorKeepsTheLinesReadSoFar) {
    TempDrive drive;
    std::string text;
    // This makes 1890 bytes, which must stay more than one buffer load, or the bad handle would
    // not cut the lines short.
    for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + "\r\n";
    drive.Write("ERR.TXT", text);
    LineReader reader;
    ASSERT_TRUE(OpenLines(reader, "ERR.TXT"));
    String255 line;
    ASSERT_TRUE(ReadLineTo(reader, line));
    EXPECT_EQ(line.Str(), "line 0");
    // The handle goes bad under the reader: what is in the buffer still reads, then it stops.
    ASSERT_EQ(pc::FileClose(reader.handle), pc::kErrNone);
    int more = 0;
    while (ReadLineTo(reader, line)) {
        ++more;
        // Stops the test if the reader goes on giving lines without end.
        ASSERT_LT(more, 200);
    }
    EXPECT_TRUE(reader.failed);
    EXPECT_GT(more, 10);
    EXPECT_LT(more, 199);
    // The test closed this handle itself, so the reader does not keep its number.
    reader.handle = -1;
}

}  // namespace
