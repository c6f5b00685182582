// WholeLines.h - the write of the library's text files (the API log and the
// trace files): lines go at the end of the whole lines before them, and a
// write that the system refuses or cuts short (a full disk) is cut off
// again, so that a file holds whole lines only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string_view>

// Writes `bytes` at the file's position, `end`, and moves `end` past them;
// false (`end` unchanged, the file cut back to it) when not all of them
// could be written.
bool AppendWholeLines(HANDLE file, std::string_view bytes, uint64_t &end);
// Cuts the file at `end`, where its next write goes.
void CutBack(HANDLE file, uint64_t end);
