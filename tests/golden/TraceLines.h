// TraceLines.h - the lines of a trace file's bytes: CR LF ends each line and
// every byte is one character. Shared by the native tests and the Windows
// test support.
#pragma once

#include <string>
#include <vector>

// `complete` turns false when the last line lacks its CR LF.
inline std::vector<std::wstring> SplitTraceLines(const std::string &bytes, bool *complete = nullptr)
{
    std::vector<std::wstring> lines;
    if (complete)
        *complete = true;
    size_t at = 0;
    while (at < bytes.size()) {
        size_t end = bytes.find("\r\n", at);
        if (end == std::string::npos) {
            if (complete)
                *complete = false;
            end = bytes.size();
        }
        std::wstring line;
        for (size_t i = at; i < end; ++i)
            line += static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]));
        lines.push_back(line);
        at = end + 2;
    }
    return lines;
}
