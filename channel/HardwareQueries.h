// HardwareQueries.h - what a driver knows of one hardware, asked by the
// hardware's handle without any channel object: features, name, numbers,
// bit rate, timing, firmware, IP address and part number. Each leaves the
// driver's result in `status` (may be null) and returns its failure value
// when the read fails. 8-bit texts of the driver are read through the
// system's ANSI code page.
#pragma once

#include <cstdint>
#include <string>

#include "base/Types.h"
#include "driverclient/ZekoWire.h"

// Bits of the hardware features (ZEKO_CHANNEL_FEATURES).
enum HardwareFeature : uint32_t {
    kFeatureCanFd = 0x1,
    kFeatureInterframeDelay = 0x2,
    kFeatureDigitalIo = 0x4,
};

// The digital I/O records of a hardware.
enum DigitalIoRecordType : uint16_t {
    kDigitalIoConfiguration = 213,
    kDigitalIoValue = 214,
    kDigitalIoSetBits = 215,
    kDigitalIoClearBits = 216,
    kAnalogIoValue = 217,
};

// A digital I/O record of the hardware for ZEKO_GetParam and ZEKO_SetParam:
// 20 bytes, the value record up to its second field, which holds the value.
ZekoValueRecord DigitalIoRecord(uint16_t type, uint8_t hardware, uint32_t value = 0);

// The status is that of the digital I/O record only.
uint32_t QueryHardwareFeatures(DeviceType deviceType, uint8_t hardware, ResultCode *status);
std::wstring QueryHardwareName(DeviceType deviceType, uint8_t hardware, ResultCode *status);
uint32_t QueryControllerNumber(DeviceType deviceType, uint8_t hardware, ResultCode *status);
uint32_t QueryDeviceId(DeviceType deviceType, uint8_t hardware, ResultCode *status);
uint32_t QueryFiveVoltsPower(DeviceType deviceType, uint8_t hardware, ResultCode *status);
uint32_t QueryHardwareBitrate(DeviceType deviceType, uint8_t hardware, ResultCode *status);
// The CAN FD bit-rate text of the device's timing (record 206).
std::wstring QueryHardwareFdBitrateText(DeviceType deviceType, uint8_t hardware,
                                        ResultCode *status);
// "major.minor.build" of record 201.
std::wstring QueryFirmwareVersionText(DeviceType deviceType, uint8_t hardware,
                                      ResultCode *status);
std::wstring QueryIpAddress(DeviceType deviceType, uint8_t hardware, ResultCode *status);
std::wstring QueryPartNumber(DeviceType deviceType, uint8_t hardware, ResultCode *status);
