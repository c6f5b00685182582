// The classic frame text of the API log: the driver's words, by request.
#include <windows.h>

#include <cstring>

#include <gtest/gtest.h>

#include "SimClient.h"
#include "driverclient/DeviceAccess.h"
#include "logtrace/MessageText.h"

namespace {

constexpr DeviceType kPci = ZEKO_PCI;

class MessageTextTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        ASSERT_EQ(ZEKO_OpenDevice(kPci), 0u);
        // Forgets the requests of the open, so that the counts in the tests cover the conversions
        // alone.
        sim::ClearStats();
    }

    // Two ways to fail: `status` is the driver's answer inside the reply, `ntStatus` the outcome
    // of the request that carries it. The zeroed reply and the copy of one byte less than the
    // field keep the text terminated.
    static void ScriptText(const char *text, uint32_t status = 0, int32_t ntStatus = 0)
    {
        ZekoMsg2TextReply reply{};
        reply.status = status;
        std::strncpy(reply.text, text, ZEKO_MSG_TEXT_SIZE - 1);
        sim::ScriptReply(kPci, ZEKO_FN_MSG2TEXT, ntStatus, &reply, sizeof(reply), sizeof(reply));
    }

    static CanMessage Message()
    {
        CanMessage m;
        std::memset(&m, 0xCC, sizeof(m));  // the two bytes past the 14 are not sent
        m.ID = 0x1234567;
        m.MSGTYPE = ZEKO_MSGTYPE_EXTENDED;
        m.LEN = 3;
        // All eight bytes are set although LEN is 3, so the comparison of the request shows that
        // the bytes past LEN are sent too.
        const uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        std::memcpy(m.DATA, data, 8);
        return m;
    }
};

TEST_F(MessageTextTest, TheDriversText)
{
    const struct {
        const char *driver;
        const wchar_t *text;
    } cases[] = {
        {"1234567h  3  01 02 03", L"1234567h  3  01 02 03"},
        {"", L""},
        {"\xC4nderung \xB5s", L"\x00C4nderung \x00B5s"},  // the ANSI code page (1252)
        {"0123456789012345678901234567890123456789012345678901234567890123456789012345678",
         L"0123456789012345678901234567890123456789012345678901234567890123456789012345678"},
    };
    const CanMessage m = Message();
    for (const auto &c : cases) {
        ScriptText(c.driver);
        EXPECT_EQ(MessageToText(kPci, &m), c.text);
    }

    const SimCapturedRequest request = sim::LastRequest(kPci, ZEKO_FN_MSG2TEXT);
    // One request for each conversion, so no text is reused although the message is the same each
    // time.
    EXPECT_EQ(request.count, std::size(cases));
    // Checked first and fatal, because the comparison below reads 14 bytes: identifier 4, type 1,
    // length 1, data 8.
    ASSERT_EQ(request.inLength, 14u);
    EXPECT_EQ(std::memcmp(request.data, &m, 14), 0);
}

TEST_F(MessageTextTest, EmptyWhenThereIsNoText)
{
    const CanMessage m = Message();
    EXPECT_EQ(MessageToText(kPci, nullptr), L"");
    // Without a message the driver is not asked at all; this has to stand before the calls below,
    // which do send requests.
    EXPECT_EQ(sim::RequestCount(kPci, ZEKO_FN_MSG2TEXT), 0u);

    // The reply carries a text, but its error status makes the result empty.
    ScriptText("not passed on", ZEKO_ERROR_ILLPARAMVAL);
    EXPECT_EQ(MessageToText(kPci, &m), L"");
    ScriptText("", 0, static_cast<int32_t>(0xC000000D));  // the request itself fails
    EXPECT_EQ(MessageToText(kPci, &m), L"");
    EXPECT_EQ(MessageToText(0, &m), L"");  // no driver serves it
}

}  // namespace
