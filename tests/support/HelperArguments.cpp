#include "HelperArguments.h"

#include <windows.h>

#include <shellapi.h>

#include "base/UniqueHandle.h"

std::vector<HelperArgument> ReadHelperArguments()
{
    std::vector<HelperArgument> arguments;
    int count = 0;
    wchar_t **words = CommandLineToArgvW(GetCommandLineW(), &count);
    UniqueLocalMem owner(words);
    if (!words)
        return arguments;
    for (int i = 1; i < count; ++i) {
        std::wstring word = words[i];
        size_t equals = word.find(L'=');
        if (equals == std::wstring::npos)
            arguments.push_back({word, L""});
        else
            arguments.push_back({word.substr(0, equals), word.substr(equals + 1)});
    }
    return arguments;
}
