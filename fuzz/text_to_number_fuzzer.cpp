// Any text: a number or ConversionError, never a crash or undefined behaviour.
#include <cstdlib>

#include "FuzzInput.h"
#include "base/TextToNumber.h"

namespace {

bool Convert(const std::wstring &text, uint32_t &value)
{
    try {
        value = TextToNumber(text);
        return true;
    } catch (const ConversionError &) {
        return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput input(data, size);
    const std::wstring text = input.Text();
    uint32_t value = 0;
    const bool converted = Convert(text, value);

    // Blanks around the text never change the outcome.
    uint32_t padded = 0;
    if (Convert(L" \t" + text + L"\r\n ", padded) != converted || (converted && padded != value))
        std::abort();
    return 0;
}
