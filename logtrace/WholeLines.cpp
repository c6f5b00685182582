#include "logtrace/WholeLines.h"

bool AppendWholeLines(HANDLE file, std::string_view bytes, uint64_t &end)
{
    DWORD written = 0;
    if (WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
        written == bytes.size()) {
        end += bytes.size();
        return true;
    }
    CutBack(file, end);
    return false;
}

void CutBack(HANDLE file, uint64_t end)
{
    LARGE_INTEGER position;
    position.QuadPart = static_cast<LONGLONG>(end);
    if (SetFilePointerEx(file, position, nullptr, FILE_BEGIN))
        SetEndOfFile(file);
}
