// Any CAN FD bit-rate string: a timing or ConversionError. A parsed timing
// goes through every conversion, and its text form must parse back to it.
#include <cstdlib>

#include "FuzzInput.h"
#include "channel/FdBitTiming.h"
#include "base/TextToNumber.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput input(data, size);
    uint32_t mask = 0;
    FdBitTiming timing;
    try {
        timing = ParseFdBitrate(input.Text(), &mask);
    } catch (const ConversionError &) {
        return 0;
    }
    if (mask & ~0x7FFu)
        std::abort();

    CompleteFdBitrate(timing, mask);
    (void)timing.NominalBitRate();
    (void)timing.DataBitRate();
    // The record carries every u32 field (nom_sam 1 reads back as 0 by design).
    const FdBitTiming fromRecord = FdBitTimingFromRecord(timing.ToParamRecord());
    if (fromRecord.f_clock != timing.f_clock || fromRecord.nom_brp != timing.nom_brp ||
        fromRecord.data_sjw != timing.data_sjw ||
        fromRecord.data_ssp_offset != timing.data_ssp_offset)
        std::abort();

    uint32_t backMask = 0;
    const FdBitTiming back = ParseFdBitrate(timing.ToText(), &backMask);
    if (backMask != 0x1FF || back.f_clock != timing.f_clock || back.nom_brp != timing.nom_brp ||
        back.nom_tseg1 != timing.nom_tseg1 || back.nom_tseg2 != timing.nom_tseg2 ||
        back.nom_sjw != timing.nom_sjw || back.data_brp != timing.data_brp ||
        back.data_tseg1 != timing.data_tseg1 || back.data_tseg2 != timing.data_tseg2 ||
        back.data_sjw != timing.data_sjw)
        std::abort();
    return 0;
}
