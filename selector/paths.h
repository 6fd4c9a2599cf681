// Path strings of the file selector: the split of a mask path into its directory and file parts,
// the joins, the full paths through the DOS current directories, and the code page 437 case.
//
// Paths hold up to 255 characters. DOS kept its paths under 80; the machine's directories can
// lie deeper than that, and a path cut short would name another directory. A join that does not
// fit fails instead of cutting.
#pragma once

#include <string_view>

#include "common/shortstr.h"

namespace selector {

using PathString = common::String255;

// Everything after the last ':' or '\'.
std::string_view FilePart(std::string_view path);
// Everything up to that delimiter: without it when it is a backslash that does not follow a
// colon, with it otherwise, just the first character when the delimiter stands first; empty
// without a delimiter. C:\DOCS\*.TXT gives C:\DOCS, C:\*.TXT C:\, C:*.TXT C:, \*.TXT \.
std::string_view DirectoryPart(std::string_view path);
bool EndsInDelimiter(std::string_view path);  // ends in ':' or '\' (or is empty)
// directory, a backslash unless it is empty or ends in ':' or '\', and name; false when the
// result would not fit.
bool JoinPath(std::string_view directory, std::string_view name, PathString& out);

void UpperCase(PathString& text);

// The full path of a directory as DOS reports it once it is current ("C:\DOCS"); the path as it
// was when it cannot be entered. The current drive and directories are the same afterwards.
PathString FullDirectoryPath(std::string_view directory);
// The full path of its directory part joined with its file part (at most 13 characters kept).
bool FullFilePath(std::string_view path, PathString& out);

}  // namespace selector
