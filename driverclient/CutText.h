// CutText.h - the driver client's copy of an 8-bit text into a field or a
// caller's buffer: cut to fit, always zero-terminated.
#pragma once

#include <cstdint>
#include <cstring>

// Copies the text at `in` up to its zero byte, at most inMax bytes of it
// and at most outSize - 1, then a zero byte. outSize must be above 0.
inline void CopyCutText(void *out, size_t outSize, const void *in, size_t inMax = SIZE_MAX)
{
    size_t limit = inMax < outSize - 1 ? inMax : outSize - 1;
    size_t length = strnlen(static_cast<const char *>(in), limit);
    std::memcpy(out, in, length);
    static_cast<char *>(out)[length] = '\0';
}
