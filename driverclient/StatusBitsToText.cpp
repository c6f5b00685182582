#include "driverclient/StatusBitsToText.h"

#include <cstring>

namespace {

struct BitName {
    ResultCode bits;
    const char *name;
};

// In the order the names appear. BUSWARNING and BUSHEAVY are one bit.
const BitName kLeadingBits[] = {
    {ZEKO_ERROR_BUSOFF, "BUSOFF "},       {ZEKO_ERROR_BUSPASSIVE, "BUSPASSIVE "},
    {ZEKO_ERROR_BUSWARNING, "BUSWARNING "}, {ZEKO_ERROR_BUSLIGHT, "BUSLIGHT "},
    {ZEKO_ERROR_BUSHEAVY, "BUSHEAVY "},   {ZEKO_ERROR_XMTFULL, "XMTFULL "},
    {ZEKO_ERROR_OVERRUN, "OVERRUN "},     {ZEKO_ERROR_QRCVEMPTY, "QRCVEMPTY "},
    {ZEKO_ERROR_QOVERRUN, "QOVERRUN "},   {ZEKO_ERROR_QXMTFULL, "QXMTFULL "},
    {ZEKO_ERROR_REGTEST, "REGTEST "},     {ZEKO_ERROR_NODRIVER, "NODRIVER "},
};
// Bits 0x400 and 0x800 are names of their own only while 0x1000 is clear;
// with it, 0x1C00 is one field that names an invalid handle.
const BitName kInUseBits[] = {
    {ZEKO_ERROR_HWINUSE, "HWINUSE "},
    {ZEKO_ERROR_NETINUSE, "NETINUSE "},
};
constexpr ResultCode kHandleField = 0x1C00;
const BitName kHandleFieldValues[] = {
    {ZEKO_ERROR_ILLHW, "ILLHW "},
    {ZEKO_ERROR_ILLNET, "ILLNET "},
    {ZEKO_ERROR_ILLCLIENT, "ILLCLIENT "},
};
const BitName kTrailingBits[] = {
    {ZEKO_ERROR_RESOURCE, "RESOURCE "},         {ZEKO_ERROR_ILLPARAMTYPE, "ILLPARAMTYPE "},
    {ZEKO_ERROR_ILLPARAMVAL, "ILLPARAMVAL "},   {ZEKO_ERROR_UNKNOWN, "UNKNOWN "},
    {ZEKO_ERROR_ILLFUNCTION, "ILLFUNCTION "},   {ZEKO_ERROR_ILLMODE, "ILLMODE"},
};

class TextBuilder {
public:
    TextBuilder(char *buffer, uint32_t size) : buffer_(buffer), size_(size) { buffer_[0] = '\0'; }

    void Append(const char *text)
    {
        size_t length = std::strlen(text);
        size_t room = size_ - 1 - used_;
        if (length > room) {
            length = room;
            cut_ = true;
        }
        std::memcpy(buffer_ + used_, text, length);
        used_ += length;
        buffer_[used_] = '\0';
    }
    template <size_t N>
    void AppendSetBits(ResultCode r, const BitName (&table)[N])
    {
        for (const BitName &bit : table)
            if (r & bit.bits)
                Append(bit.name);
    }

    bool cut() const { return cut_; }
    bool empty() const { return used_ == 0; }

private:
    char *buffer_;
    size_t size_;
    size_t used_ = 0;
    bool cut_ = false;
};

}  // namespace

ResultCode StatusBitsToText(ResultCode r, char *buffer, uint32_t size)
{
    if (!buffer || size == 0)
        return ZEKO_ERROR_ILLPARAMVAL;
    TextBuilder text(buffer, size);
    if (r == ZEKO_ERROR_OK) {
        text.Append("OK ");
        return text.cut() ? ZEKO_ERROR_ILLPARAMVAL : ZEKO_ERROR_OK;
    }
    text.AppendSetBits(r, kLeadingBits);
    if (!(r & 0x1000))
        text.AppendSetBits(r, kInUseBits);
    for (const BitName &value : kHandleFieldValues)
        if ((r & kHandleField) == value.bits)
            text.Append(value.name);
    text.AppendSetBits(r, kTrailingBits);
    return text.cut() || text.empty() ? ZEKO_ERROR_ILLPARAMVAL : ZEKO_ERROR_OK;
}
