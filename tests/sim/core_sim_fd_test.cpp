// CAN FD in the simulated driver, driven with raw requests: CAN FD nets,
// extended records written with WriteEx and read with ReadEx, echoes,
// status and error records, further record kinds, and how classic and
// CAN FD clients mix.
#include <cstring>

#include "RawDriver.h"
#include "SimModelControl.h"

namespace {

constexpr uint32_t kUsb = 5;

DriverRecord FrameRecord(uint16_t kind, uint8_t client, uint8_t net, uint32_t id,
                             uint16_t flags, uint8_t dlc, uint8_t fill)
{
    DriverRecord record{};
    record.size = kind == ZEKO_RECORD_FD ? 93 : kind == ZEKO_RECORD_DATA ? 37 : 29;
    record.kind = kind;
    record.client = client;
    record.net = net;
    record.flags = flags;
    record.id = id;
    record.dlc = dlc;
    if (kind != ZEKO_RECORD_REMOTE)
        std::memset(record.data, fill, kind == ZEKO_RECORD_FD ? 64 : 8);
    return record;
}

DriverRecord At(const std::vector<uint8_t> &records, size_t index)
{
    DriverRecord record{};
    if ((index + 1) * sizeof(record) <= records.size())
        std::memcpy(&record, records.data() + index * sizeof(record), sizeof(record));
    return record;
}

// CAN FD hardware 1 and 2 on bus 3 with CAN FD nets F1 and F2; CAN FD
// clients f1 on F1 and f2 on F2, classic client k on F2.
class SimFdTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        ASSERT_TRUE(usb.open());
        sim::SetHardware(kUsb, 1, sim::FdHardware("FD 1", 3));
        sim::SetHardware(kUsb, 2, sim::FdHardware("FD 2", 3));
        ASSERT_EQ(0u, usb.RegisterNet(netF1, "F1", 1, 0x001C));
        ASSERT_EQ(0u, usb.RegisterNet(netF2, "F2", 2, 0x001C));
        ASSERT_EQ(0u, SetTiming(netF1));
        ASSERT_EQ(0u, SetTiming(netF2));
        f1 = Open("f1", "F1", netF1, true);
        f2 = Open("f2", "F2", netF2, true);
        k = Open("k", "F2", netF2, false);
    }

    uint32_t SetTiming(uint8_t net)
    {
        ZekoFdTimingRecord timing{};
        timing.size = sizeof(timing);
        timing.type = ZEKO_PARAM_FD_TIMING;
        timing.kind = ZEKO_OBJECT_NET;
        timing.index = net;
        timing.fClock = 80000000;
        timing.nomBrp = 2;
        timing.nomTseg1 = 63;
        timing.nomTseg2 = 16;
        timing.nomSjw = 16;
        timing.dataBrp = 2;
        timing.dataTseg1 = 15;
        timing.dataTseg2 = 4;
        timing.dataSjw = 4;
        return usb.RecordParam(true, &timing, sizeof(timing));
    }

    uint8_t Open(const char *name, const char *net, uint8_t netHandle, bool fd)
    {
        uint8_t client = 0, connected = 0;
        EXPECT_EQ(0u, usb.RegisterClient(name, &client));
        if (fd) {
            EXPECT_EQ(0u, usb.SetParam(ZEKO_FN_SET_CLIENT_PARAM, client, 133, 1));
        }
        EXPECT_EQ(0u, usb.ConnectToNet(client, net, &connected));
        EXPECT_EQ(0u, usb.RegisterMsg(client, netHandle, nullptr, nullptr));
        return client;
    }

    uint32_t WriteRecord(const DriverRecord &record, uint32_t *written = nullptr)
    {
        uint32_t bytes = 0;
        uint32_t status = usb.WriteEx(&record, record.size, &bytes);
        if (written)
            *written = bytes;
        return status;
    }

    RawDriver usb{kUsb};
    const uint8_t netF1 = 33, netF2 = 34;
    uint8_t f1 = 0, f2 = 0, k = 0;
};

TEST_F(SimFdTest, ACanFdTimingMakesTheNetACanFdNetAndTheHardwareRunsIt)
{
    uint32_t fd = 0;
    EXPECT_EQ(0u, usb.GetParam(ZEKO_FN_GET_NET_PARAM, netF1, 127, &fd));
    EXPECT_EQ(1u, fd);
    ZekoFdTimingRecord timing{};
    timing.size = sizeof(timing);
    timing.type = ZEKO_PARAM_FD_TIMING;
    timing.kind = ZEKO_OBJECT_HARDWARE;
    timing.index = 1;
    ASSERT_EQ(0u, usb.RecordParam(false, &timing, sizeof(timing)));
    EXPECT_EQ(80000000u, timing.fClock);
    EXPECT_EQ(15u, timing.dataTseg1);
    EXPECT_EQ(ZEKO_OBJECT_HARDWARE, timing.kind) << "the header stays the caller's";

    sim::SetHardware(kUsb, 3, sim::Hardware("classic only"));
    ASSERT_EQ(0u, usb.RegisterNet(5, "Classic", 3, 0x001C));
    EXPECT_EQ(0x80000u, SetTiming(5)) << "hardware without CAN FD";
    timing.kind = ZEKO_OBJECT_NET;
    timing.index = 5;
    EXPECT_EQ(0x4000u, usb.RecordParam(false, &timing, sizeof(timing))) << "a classic net";
}

TEST_F(SimFdTest, ACanFdFrameReachesCanFdClientsAsOneRecordWithItsLength)
{
    DriverRecord sent = FrameRecord(ZEKO_RECORD_FD, f1, netF1, 0x1234567,
                                        ZEKO_RECFLAG_EXTENDED | ZEKO_RECFLAG_BRS, 9, 0x5A);
    uint32_t written = 0;
    ASSERT_EQ(0u, WriteRecord(sent, &written));
    EXPECT_EQ(93u, written);

    std::vector<uint8_t> records;
    ASSERT_EQ(0u, usb.ReadEx(f2, &records));
    ASSERT_EQ(sizeof(DriverRecord), records.size());
    DriverRecord got = At(records, 0);
    EXPECT_EQ(93, got.size);
    EXPECT_EQ(ZEKO_RECORD_FD, got.kind);
    EXPECT_EQ(f2, got.client);
    EXPECT_EQ(netF2, got.net);
    EXPECT_EQ(ZEKO_RECFLAG_EXTENDED | ZEKO_RECFLAG_BRS, got.flags);
    EXPECT_EQ(0x1234567u, got.id);
    EXPECT_EQ(9, got.dlc);
    EXPECT_EQ(0x5A, got.data[11]);
    EXPECT_EQ(0, got.data[12]) << "DLC 9 carries 12 bytes";
    EXPECT_NE(0u, got.time);

    ZekoReadReply reply{};
    EXPECT_EQ(0x20u, usb.Read(k, &reply)) << "a classic client gets no CAN FD frame";
}

TEST_F(SimFdTest, ReadExDeliversWholeRecordsInSlotsOf291Bytes)
{
    ASSERT_EQ(0u, WriteRecord(FrameRecord(ZEKO_RECORD_DATA, f1, netF1, 0x10, 0, 2, 1)));
    ASSERT_EQ(0u, WriteRecord(FrameRecord(ZEKO_RECORD_REMOTE, f1, netF1, 0x11, 0, 3, 0)));
    ASSERT_EQ(0u, WriteRecord(FrameRecord(ZEKO_RECORD_DATA, f1, netF1, 0x12, 0, 1, 1)));

    std::vector<uint8_t> records;
    ASSERT_EQ(0u, usb.ReadEx(f2, &records, 291));
    ASSERT_EQ(291u, records.size()) << "one record for the library's 291 bytes";
    EXPECT_EQ(0x10u, At(records, 0).id);
    EXPECT_EQ(37, At(records, 0).size);

    ASSERT_EQ(0u, usb.ReadEx(f2, &records, 3 * 291));
    ASSERT_EQ(2 * 291u, records.size());
    EXPECT_EQ(ZEKO_RECORD_REMOTE, At(records, 0).kind);
    EXPECT_EQ(29, At(records, 0).size);
    EXPECT_EQ(0x12u, At(records, 1).id);
    EXPECT_EQ(0x20u, usb.ReadEx(f2, &records));
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(0x8000u, usb.ReadEx(f2, &records, 290)) << "no room for a record";

    ZekoReadReply reply{};
    ASSERT_EQ(0u, usb.Read(k, &reply)) << "classic frames of a CAN FD client reach classic clients";
    EXPECT_EQ(0x10u, reply.msg.id);
}

TEST_F(SimFdTest, WriteExTakesRecordsBackToBackAndStopsAtTheFirstBadOne)
{
    DriverRecord block[3];
    uint8_t bytes[37 + 29 + 37];
    block[0] = FrameRecord(ZEKO_RECORD_DATA, f1, netF1, 0x20, 0, 1, 7);
    block[1] = FrameRecord(ZEKO_RECORD_REMOTE, f1, netF1, 0x21, 0, 0, 0);
    block[2] = FrameRecord(ZEKO_RECORD_DATA, f1, netF1, 0x800, 0, 1, 7);  // 11 bits too many
    std::memcpy(bytes, &block[0], 37);
    std::memcpy(bytes + 37, &block[1], 29);
    std::memcpy(bytes + 66, &block[2], 37);
    uint32_t written = 0;
    EXPECT_EQ(0x8000u, usb.WriteEx(bytes, sizeof(bytes), &written));
    EXPECT_EQ(66u, written);
    std::vector<uint8_t> records;
    ASSERT_EQ(0u, usb.ReadEx(f2, &records, 3 * 291));
    EXPECT_EQ(2 * 291u, records.size());

    DriverRecord status{};
    status.size = 26;
    status.kind = ZEKO_RECORD_STATUS;
    EXPECT_EQ(0x8000u, WriteRecord(status, &written)) << "only frames can be written";
    EXPECT_EQ(0u, written);
}

TEST_F(SimFdTest, TheEchoOfACanFdClientCarriesFlag0x0002)
{
    ASSERT_EQ(0u, usb.SetParam(ZEKO_FN_SET_CLIENT_PARAM, f1, 28, 1));
    ASSERT_EQ(0u, WriteRecord(FrameRecord(ZEKO_RECORD_FD, f1, netF1, 0x7, ZEKO_RECFLAG_ESI, 15, 3)));
    std::vector<uint8_t> echo, received;
    ASSERT_EQ(0u, usb.ReadEx(f1, &echo));
    ASSERT_EQ(0u, usb.ReadEx(f2, &received));
    EXPECT_EQ(ZEKO_RECFLAG_ESI | ZEKO_RECFLAG_ECHO, At(echo, 0).flags);
    EXPECT_EQ(netF1, At(echo, 0).net);
    EXPECT_EQ(ZEKO_RECFLAG_ESI, At(received, 0).flags);
    EXPECT_EQ(At(received, 0).time, At(echo, 0).time);
    EXPECT_EQ(3, At(echo, 0).data[63]);
}

TEST_F(SimFdTest, StatusErrorAndFurtherRecordsKeepTheirPayloadAt22)
{
    sim::InjectBusStatus(kUsb, 2, 0x40000);
    sim::InjectErrorFrame(kUsb, 2, {0x01, 0x02, 0x23, 0x04, 0x05});
    sim::InjectRecord(kUsb, 2, ZEKO_RECORD_EVENT, 0xAB, 0xCD);
    std::vector<uint8_t> records;
    ASSERT_EQ(0u, usb.ReadEx(f2, &records, 3 * 291));
    ASSERT_EQ(3 * 291u, records.size());

    DriverRecord status = At(records, 0), error = At(records, 1), event = At(records, 2);
    uint32_t value = 0;
    std::memcpy(&value, reinterpret_cast<const uint8_t *>(&status) + 22, 4);
    EXPECT_EQ(ZEKO_RECORD_STATUS, status.kind);
    EXPECT_EQ(26, status.size);
    EXPECT_EQ(0x40000u, value);
    const uint8_t errorBytes[5] = {0x01, 0x02, 0x23, 0x04, 0x05};
    EXPECT_EQ(ZEKO_RECORD_ERROR, error.kind);
    EXPECT_EQ(0, std::memcmp(errorBytes, reinterpret_cast<const uint8_t *>(&error) + 22, 5));
    EXPECT_EQ(ZEKO_RECORD_EVENT, event.kind);
    EXPECT_EQ(0xAB, reinterpret_cast<const uint8_t *>(&event)[22]);
    EXPECT_EQ(0xCD, reinterpret_cast<const uint8_t *>(&event)[23]);

    ZekoReadReply reply{};
    EXPECT_EQ(0x40000u, usb.Read(k, &reply)) << "the classic client: the status record";
    EXPECT_EQ(0u, usb.Read(k, &reply)) << "the error frame";
    EXPECT_EQ(0x40, reply.msg.msgType);
    EXPECT_EQ(0x20u, usb.Read(k, &reply)) << "further records have no classic form";
}

TEST_F(SimFdTest, EachClientIsReadTheWayOfItsMode)
{
    ZekoReadReply reply{};
    std::vector<uint8_t> records;
    EXPECT_EQ(0x80000u, usb.Read(f1, &reply)) << "classic read of a CAN FD client";
    EXPECT_EQ(0x80000u, usb.ReadEx(k, &records)) << "extended read of a classic client";

    sim::SetHardware(kUsb, 3, sim::FdHardware("FD 3"));
    ASSERT_EQ(0u, usb.RegisterNet(4, "Classic", 3, 0x001C));
    uint8_t onClassic = Open("fc", "Classic", 4, true);
    EXPECT_EQ(0x80000u, WriteRecord(FrameRecord(ZEKO_RECORD_FD, onClassic, 4, 1, 0, 8, 0)))
        << "a CAN FD frame on a classic net";
    EXPECT_EQ(0u, WriteRecord(FrameRecord(ZEKO_RECORD_DATA, onClassic, 4, 1, 0, 8, 0)));
    EXPECT_EQ(0x8000u, WriteRecord(FrameRecord(ZEKO_RECORD_FD, f1, netF1, 1, 0, 16, 0)))
        << "DLC above 15";
}

}  // namespace
