// What frames and initialisations leave in the files: the CHANNEL lines of
// the API call log for each direction, the driver-version banner after an
// initialisation, and the trace files of a classic and a CAN FD channel with
// the echoes of the frames they sent.
#include <windows.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Tarnivella.h"
#include "support/ApiChannels.h"
#include "support/LogFiles.h"
#include "support/RawDriver.h"
#include "tests/golden/FdTestData.h"

using apitest::CanFrame;
using apitest::SetNumber;
using apitest::SetText;
using logtest::ClosingBlock;
using logtest::LogBytes;
using logtest::MaskTimes;
using logtest::OpeningBlock;

namespace {

constexpr TARNI_WORD k500k = ZEKO_BAUD_500K;
// Classic channels 1 and 2 of the USB driver on one bus, CAN FD channels 3
// and 4 on another.
class FilesTest : public SimTest {
protected:
    // Leaves all four channels uninitialised, so a test can choose whether the log is already open
    // when its channels start. `hw <= 2 ? 1 : 2` puts hardware 1 and 2 on bus 1, and 3 and 4 on
    // bus 2. All four are CAN FD hardware, which also takes a classic initialisation.
    void SetUp() override
    {
        SimTest::SetUp();
        sim::SetDrivers(sim::Driver(ZEKO_USB));
        for (uint32_t hw = 1; hw <= 4; ++hw)
            sim::SetHardware(ZEKO_USB, hw, sim::FdHardware("USB", hw <= 2 ? 1 : 2));
        // A fixed two-line version text gives the banner test known words to expect, line feeds
        // included.
        sim::ChangeDriverConfig(ZEKO_USB, [](SimDriverConfig &config) {
            config.customVersion = 1;
            std::strcpy(config.versionText, "zeko_usb test driver\nVersion 9.8\n");
        });
    }
    // Runs even when a failed ASSERT has ended a test before its own switch-off, and before dir_
    // is destroyed. The log settings are made through ZEKO_NONEBUS, not through a channel, so
    // uninitialising is followed by resetting them explicitly.
    void TearDown() override
    {
        CAN_Uninitialize(ZEKO_NONEBUS);
        SetNumber(ZEKO_NONEBUS, ZEKO_LOG_STATUS, 0);
        SetNumber(ZEKO_NONEBUS, ZEKO_LOG_CONFIGURE, 0);
    }
    // The ASSERT macros need a function returning void. A failure leaves this helper, not the test
    // that called it.
    static void InitializeAll()
    {
        ASSERT_EQ(CAN_Initialize(ZEKO_USBBUS1, k500k, 0, 0, 0), 0u);
        ASSERT_EQ(CAN_Initialize(ZEKO_USBBUS2, k500k, 0, 0, 0), 0u);
        ASSERT_EQ(CAN_InitializeFD(ZEKO_USBBUS3, kFd500k2M), 0u);
        ASSERT_EQ(CAN_InitializeFD(ZEKO_USBBUS4, kFd500k2M), 0u);
    }
    // Reads the file anew at every call, so call it after ZEKO_LOG_STATUS 0 if the closing block
    // is expected. Masked times let the tests compare whole files.
    std::string Log() const { return MaskTimes(ReadFileBytes(dir_.File(L"Tarnivella.log"))); }

    // GoogleTest builds a new fixture for each test, so no test finds the log or traces of another
    // here.
    TempDirectory dir_;
};

TEST_F(FilesTest, ChannelLinesOfEachDirection)
{
    // Before the log location is set: initialising afterwards would add driver banners that the
    // golden text does not have.
    InitializeAll();
    ASSERT_EQ(SetText(ZEKO_NONEBUS, ZEKO_LOG_LOCATION, dir_.Narrow()), 0u);
    ASSERT_EQ(SetNumber(ZEKO_NONEBUS, ZEKO_LOG_CONFIGURE,
                        ZEKO_LOGFLAG_CHANNEL_IN | ZEKO_LOGFLAG_CHANNEL_OUT),
              0u);

    // Type 0x04 is no classic kind. The expected line is that of a plain 11-bit frame, STD with
    // its two data bytes.
    CanMessage message = CanFrame(0x123, 0x04, {0x11, 0x22});
    ASSERT_EQ(CAN_Write(ZEKO_USBBUS1, &message), 0u);
    ASSERT_EQ(CAN_Read(ZEKO_USBBUS2, &message, nullptr), 0u);
    // The queue is empty now, and the golden text has no line for this read.
    EXPECT_EQ(CAN_Read(ZEKO_USBBUS2, &message, nullptr), ZEKO_ERROR_QRCVEMPTY);
    // Type 0x03 is a remote frame with a 29-bit identifier. It has a length but no data, so LEN is
    // set by hand; the log pads the identifier to eight digits and writes RTR in place of DATA.
    message = CanFrame(0x1ABCDEF, 0x03, {});
    message.LEN = 3;
    ASSERT_EQ(CAN_Write(ZEKO_USBBUS1, &message), 0u);
    ASSERT_EQ(CAN_Read(ZEKO_USBBUS2, &message, nullptr), 0u);
    // A refused record hands out, and logs, a message of zeros.
    sim::InjectErrorFrame(ZEKO_USB, 2, {1, 2, 3, 4, 5});
    ASSERT_EQ(CAN_Read(ZEKO_USBBUS2, &message, nullptr), ZEKO_ERROR_ILLFUNCTION);

    // Type 0x0C is CAN FD with bit-rate switch, logged as [FD|BRS]. DLC 9 stands for 12 bytes,
    // here 0xC0 to 0xCB.
    CanMessageFD fd = PatternedMessageFD(0x456, 0x0C, 9, 0xC0);
    ASSERT_EQ(CAN_WriteFD(ZEKO_USBBUS3, &fd), 0u);
    ASSERT_EQ(CAN_ReadFD(ZEKO_USBBUS4, &fd, nullptr), 0u);
    // Type 0x00 is a classic frame on a CAN FD channel: the bracketed flags vanish but the blanks
    // around them stay, hence two blanks before ID and one after "Len=0,".
    fd = PatternedMessageFD(0x1F, 0x00, 0, 0xC0);
    ASSERT_EQ(CAN_WriteFD(ZEKO_USBBUS3, &fd), 0u);
    ASSERT_EQ(CAN_ReadFD(ZEKO_USBBUS4, &fd, nullptr), 0u);
    // Mismatched calls are logged with their message of zeros as well.
    EXPECT_EQ(CAN_ReadFD(ZEKO_USBBUS1, &fd, nullptr), ZEKO_ERROR_NOT_ALLOWED);

    // One direction switched off.
    ASSERT_EQ(SetNumber(ZEKO_NONEBUS, ZEKO_LOG_CONFIGURE, ZEKO_LOGFLAG_CHANNEL_IN), 0u);
    // Identifier 7 therefore appears once in the golden text, as the IN line of channel 2.
    message = CanFrame(0x7, 0, {0x07});
    ASSERT_EQ(CAN_Write(ZEKO_USBBUS1, &message), 0u);
    ASSERT_EQ(CAN_Read(ZEKO_USBBUS2, &message, nullptr), 0u);
    // With both directions off, the next write and read must add nothing.
    ASSERT_EQ(SetNumber(ZEKO_NONEBUS, ZEKO_LOG_CONFIGURE, 0), 0u);
    ASSERT_EQ(CAN_Write(ZEKO_USBBUS1, &message), 0u);
    ASSERT_EQ(CAN_Read(ZEKO_USBBUS2, &message, nullptr), 0u);
    // Ends the log, which writes the closing block although the flags are already 0.
    ASSERT_EQ(SetNumber(ZEKO_NONEBUS, ZEKO_LOG_STATUS, 0), 0u);

    const std::string fdData9 =
        "Data=0xC0 0xC1 0xC2 0xC3 0xC4 0xC5 0xC6 0xC7 0xC8 0xC9 0xCA 0xCB ";
    const std::string golden = OpeningBlock() +
        "<time> - [{tid}]      CHANNEL  0x501 (OUT) ID=123h STD LEN=2 DATA=11 22\n"
        "<time> - [{tid}]      CHANNEL  0x502 ( IN) ID=123h STD LEN=2 DATA=11 22\n"
        "<time> - [{tid}]      CHANNEL  0x501 (OUT) ID=01ABCDEFh EXT LEN=3 RTR\n"
        "<time> - [{tid}]      CHANNEL  0x502 ( IN) ID=01ABCDEFh EXT LEN=3 RTR\n"
        "<time> - [{tid}]      CHANNEL  0x502 ( IN) ID=000h STD LEN=0\n"
        "<time> - [{tid}]      CHANNEL  0x503 (OUT) [FD|BRS] ID=0x0456, DLC=9, Len=12, " + fdData9 + "\n"
        "<time> - [{tid}]      CHANNEL  0x504 ( IN) [FD|BRS] ID=0x0456, DLC=9, Len=12, " + fdData9 + "\n"
        "<time> - [{tid}]      CHANNEL  0x503 (OUT)  ID=0x001F, DLC=0, Len=0, \n"
        "<time> - [{tid}]      CHANNEL  0x504 ( IN)  ID=0x001F, DLC=0, Len=0, \n"
        "<time> - [{tid}]      CHANNEL  0x501 ( IN)  ID=0x0000, DLC=0, Len=0, \n"
        "<time> - [{tid}]      CHANNEL  0x502 ( IN) ID=007h STD LEN=1 DATA=07\n" +
        ClosingBlock();
    EXPECT_EQ(Log(), LogBytes(golden, GetCurrentThreadId()));
}

// After a successful initialisation the log shows the driver's version
// text on one line; an initialisation that fails, or joins a net of another
// bit rate, writes none.
TEST_F(FilesTest, DriverBannerAfterASuccessfulInitialisation)
{
    // No ZEKO_LOG_CONFIGURE here: the banner does not depend on the log flags.
    ASSERT_EQ(SetText(ZEKO_NONEBUS, ZEKO_LOG_LOCATION, dir_.Narrow()), 0u);
    ASSERT_EQ(CAN_Initialize(ZEKO_USBBUS1, k500k, 0, 0, 0), 0u);
    EXPECT_EQ(CAN_Initialize(ZEKO_USBBUS1, k500k, 0, 0, 0), ZEKO_ERROR_NOT_INITIALIZED);
    // SetUp provides hardware 1 to 4, so channel 8 finds none.
    EXPECT_EQ(CAN_Initialize(ZEKO_USBBUS8, k500k, 0, 0, 0), ZEKO_ERROR_ILLHW);
    // Another client registers channel 2's net at 250 kbit/s first. With bit-rate adapting on, set
    // before the initialisation, the channel's request for 500 kbit/s is answered with
    // ZEKO_ERROR_IRREGULARITIES.
    RawDriver usb(ZEKO_USB);
    ASSERT_EQ(usb.RegisterNet(9, "Quillmore_USB_15", 2, ZEKO_BAUD_250K), 0u);
    ASSERT_EQ(SetNumber(ZEKO_USBBUS2, ZEKO_BITRATE_ADAPTING, 1), 0u);
    EXPECT_EQ(CAN_Initialize(ZEKO_USBBUS2, k500k, 0, 0, 0), ZEKO_ERROR_IRREGULARITIES);
    ASSERT_EQ(CAN_InitializeFD(ZEKO_USBBUS3, kFd500k2M), 0u);
    ASSERT_EQ(SetNumber(ZEKO_NONEBUS, ZEKO_LOG_STATUS, 0), 0u);

    // Each line feed of the version text becomes a blank, so the final one leaves a blank at the
    // line's end. Of the five initialisations two return 0, channels 1 and 3, hence two banners.
    const std::string banner =
        "<time> - -------------------------\n"
        "<time> - zeko_usb test driver Version 9.8 \n"
        "<time> - -------------------------\n";
    EXPECT_EQ(Log(), LogBytes(OpeningBlock() + banner + banner + ClosingBlock(), 0));
}

// The lines after a trace file's header, each as its blank-separated
// fields without the time offset.
std::vector<std::string> TraceLines(const std::wstring &path, std::string &firstLine)
{
    std::istringstream file(ReadFileBytes(path));
    std::vector<std::string> lines;
    std::string line;
    // The bytes are read raw, so this line keeps its carriage return, and the callers compare with
    // "\r" at the end.
    std::getline(file, firstLine);
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == ';')
            continue;
        std::istringstream fields(line);
        std::string field, kept;
        // Field 1 is the time offset, which differs from run to run: "1) <offset> Tx 0100 1 AA"
        // becomes "1) Tx 0100 1 AA". Extraction with >> also drops the carriage return and the
        // column padding.
        for (int i = 0; fields >> field; ++i) {
            if (i != 1)
                kept += (kept.empty() ? "" : " ") + field;
        }
        lines.push_back(kept);
    }
    return lines;
}

// A trace shows what the channel received, status records with a bus
// state, and the driver's echoes of the frames the channel sent, which the
// application never sees. Refused records are not traced.
TEST_F(FilesTest, TracesWithTheEchoesOfSentFrames)
{
    InitializeAll();
    for (TARNI_HANDLE channel : {ZEKO_USBBUS1, ZEKO_USBBUS3}) {
        ASSERT_EQ(SetText(channel, ZEKO_TRACE_LOCATION, dir_.Narrow()), 0u);
        ASSERT_EQ(SetNumber(channel, ZEKO_TRACE_STATUS, 1), 0u);
    }

    // Channel 1 now gets, in this order, two echoes, frame 0x200, a status record and an error
    // frame.
    CanMessage message = CanFrame(0x100, 0, {0xAA});
    ASSERT_EQ(CAN_Write(ZEKO_USBBUS1, &message), 0u);
    message = CanFrame(0x101, 0, {0xBB, 0xCC});
    ASSERT_EQ(CAN_Write(ZEKO_USBBUS1, &message), 0u);
    message = CanFrame(0x200, 0, {0x01});
    ASSERT_EQ(CAN_Write(ZEKO_USBBUS2, &message), 0u);
    sim::InjectBusStatus(ZEKO_USB, 1, ZEKO_ERROR_BUSLIGHT);
    sim::InjectErrorFrame(ZEKO_USB, 1, {1, 2, 3, 4, 5});
    // One call passes over both echoes and returns 0x200, the first record meant for the
    // application.
    ASSERT_EQ(CAN_Read(ZEKO_USBBUS1, &message, nullptr), 0u);
    EXPECT_EQ(message.ID, 0x200u);
    ASSERT_EQ(CAN_Read(ZEKO_USBBUS1, &message, nullptr), ZEKO_ERROR_BUSLIGHT);
    ASSERT_EQ(CAN_Read(ZEKO_USBBUS1, &message, nullptr), ZEKO_ERROR_ILLFUNCTION);
    // Shows that the queue is drained, so the trace has met every record before it is switched
    // off.
    ASSERT_EQ(CAN_Read(ZEKO_USBBUS1, &message, nullptr), ZEKO_ERROR_QRCVEMPTY);

    // The same for CAN FD: channel 3 gets the echo of 0x300, then 0x301 from channel 4, then a
    // status record.
    CanMessageFD fd = PatternedMessageFD(0x300, 0x0C, 9, 0xC0);
    ASSERT_EQ(CAN_WriteFD(ZEKO_USBBUS3, &fd), 0u);
    fd = PatternedMessageFD(0x301, 0x00, 2, 0xC0);
    ASSERT_EQ(CAN_WriteFD(ZEKO_USBBUS4, &fd), 0u);
    sim::InjectBusStatus(ZEKO_USB, 3, ZEKO_ERROR_BUSPASSIVE);
    ASSERT_EQ(CAN_ReadFD(ZEKO_USBBUS3, &fd, nullptr), 0u);
    EXPECT_EQ(fd.ID, 0x301u);
    ASSERT_EQ(CAN_ReadFD(ZEKO_USBBUS3, &fd, nullptr), ZEKO_ERROR_BUSPASSIVE);
    ASSERT_EQ(CAN_ReadFD(ZEKO_USBBUS3, &fd, nullptr), ZEKO_ERROR_QRCVEMPTY);

    for (TARNI_HANDLE channel : {ZEKO_USBBUS1, ZEKO_USBBUS3})
        ASSERT_EQ(SetNumber(channel, ZEKO_TRACE_STATUS, 0), 0u);

    std::string version;
    EXPECT_EQ(TraceLines(dir_.File(L"ZEKO_USBBUS1_1.trc"), version),
              (std::vector<std::string>{
                  "1) Tx 0100 1 AA",
                  "2) Tx 0101 2 BB CC",
                  "3) Rx 0200 1 01",
                  "4) Warng FFFFFFFF 4 00 00 00 04 BUSLIGHT",
              }));
    EXPECT_EQ(version, ";$FILEVERSION=1.1\r");
    // Here the identifier precedes the direction. FB is the frame sent with type 0x0C, DT the one
    // with type 0x00. The 9 is the DLC, followed by 12 bytes; 00 04 00 00 is the bus-passive
    // value, high byte first.
    EXPECT_EQ(TraceLines(dir_.File(L"ZEKO_USBBUS3_1.trc"), version),
              (std::vector<std::string>{
                  "1 FB 0300 Tx 9 C0 C1 C2 C3 C4 C5 C6 C7 C8 C9 CA CB",
                  "2 DT 0301 Rx 2 C0 C1",
                  "3 ST Rx 00 04 00 00",
              }));
    EXPECT_EQ(version, ";$FILEVERSION=2.0\r");
}

}  // namespace
