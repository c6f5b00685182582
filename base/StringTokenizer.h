// StringTokenizer.h - splits a text into its non-empty pieces between
// separator characters (each character of the separator set separates).
#pragma once

#include <cstddef>
#include <list>
#include <string>

class StringTokenizer {
public:
    StringTokenizer(const std::wstring &text, const std::wstring &separators);

    // Stores both and splits again.
    void Assign(const std::wstring &text, const std::wstring &separators);
    // Rebuilds the token list from the stored text.
    void Split();
    // A copy of the token at index (from 0); callers keep index below count.
    std::wstring Token(size_t index) const;

    std::wstring text;
    std::wstring separators;
    std::list<std::wstring> tokens;
    size_t count = 0;
};
