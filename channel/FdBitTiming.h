// FdBitTiming.h - the bit timing of a channel: the CAN FD timing record,
// its bit-rate string, its text, its driver record and its bus speeds, and
// the classic BTR0BTR1 codes. Pure conversions: no driver, lock or state.
#pragma once

#include <cstdint>
#include <string>

#include "driverclient/ZekoWire.h"

struct FdBitTiming {
    uint32_t f_clock = 0;
    uint32_t data_brp = 0;
    uint32_t data_tseg1 = 0;
    uint32_t data_tseg2 = 0;
    uint32_t data_sjw = 0;
    uint32_t nom_brp = 0;
    uint32_t nom_tseg1 = 0;
    uint32_t nom_tseg2 = 0;
    uint32_t nom_sjw = 0;
    uint8_t nom_sam = 0;
    uint32_t data_ssp_offset = 0;

    // Record 206 with object kind 2 and index 0; the caller sets kind and index.
    ZekoFdTimingRecord ToParamRecord() const;
    // "f_clock=%d,nom_brp=%d,...,data_sjw=%d" (nom_sam and data_ssp_offset left out).
    std::wstring ToText() const;
    // Bus speeds in bit/s; 0 for a prescaler of 0 or a divisor that wraps to 0.
    uint32_t NominalBitRate() const;
    uint32_t DataBitRate() const;
};

// A timing read back from the driver's record 206 (nom_sam 1 when the byte
// at 32 is above 1).
FdBitTiming FdBitTimingFromRecord(const ZekoFdTimingRecord &record);
// The request for record 206 of one object: its kind and index, the timing 0.
ZekoFdTimingRecord TimingRequest(uint32_t kind, uint32_t index);

// Bits of the key mask of ParseFdBitrate.
enum FdBitrateKey : uint32_t {
    kKeyNomBrp = 0x1,
    kKeyNomTseg1 = 0x2,
    kKeyNomTseg2 = 0x4,
    kKeyNomSjw = 0x8,
    kKeyDataBrp = 0x10,
    kKeyDataTseg1 = 0x20,
    kKeyDataTseg2 = 0x40,
    kKeyDataSjw = 0x80,
    kKeyClock = 0x100,
    kKeyDataSspOffset = 0x200,
    kKeyNomSam = 0x400,
};

// Parses a CAN FD bit-rate string; never refuses a text (unknown keys and
// malformed pairs are skipped). A value that is no number raises
// ConversionError, and then no mask is stored.
FdBitTiming ParseFdBitrate(const std::wstring &text, uint32_t *keyMask = nullptr);

// The completeness rule of CAN_InitializeFD: clock and four nominal keys are
// required; the four data keys come all together, or none and then the
// data phase copies the nominal one. False for an incomplete mask.
bool CompleteFdBitrate(FdBitTiming &timing, uint32_t keyMask);

// The timing that a classic BTR0BTR1 code stands for (f_clock 8 MHz, the
// data phase equal to the nominal one).
FdBitTiming TimingOfBtr0Btr1(uint16_t btr0btr1);

// "500 kBit/s" for the known codes, else "0x%.4X".
std::wstring BitrateToText(uint16_t btr0btr1);
