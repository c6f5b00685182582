// HelperArguments.h - the command line of a helper process: words of the
// form key=value, numbers in C notation (0x for hexadecimal).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct HelperArgument {
    std::wstring key;
    std::wstring value;
    uint32_t Number() const { return static_cast<uint32_t>(std::wcstoul(value.c_str(), nullptr, 0)); }
};

// The arguments after the program name.
std::vector<HelperArgument> ReadHelperArguments();
