#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "api/parameters/ParameterCopy.h"

namespace {

constexpr uint8_t kFill = 0xCC;

// A caller buffer of `size` bytes that holds kFill where nothing wrote and
// fails the test on any access beyond its end.
class FakeBuffer : public CallerBuffer {
public:
    explicit FakeBuffer(size_t size, std::vector<uint8_t> content = {})
        : bytes_(size, kFill)
    {
        std::copy(content.begin(), content.end(), bytes_.begin());
    }
    void Read(void *out, uint32_t size) override
    {
        ASSERT_LE(size, bytes_.size());
        std::memcpy(out, bytes_.data(), size);
        reads_ += size;
    }
    void Zero(uint32_t size) override
    {
        ASSERT_LE(size, bytes_.size());
        std::fill_n(bytes_.begin(), size, 0);
    }
    void Write(uint32_t offset, const void *in, uint32_t size) override
    {
        ASSERT_LE(uint64_t(offset) + size, bytes_.size());
        std::memcpy(bytes_.data() + offset, in, size);
    }
    const std::vector<uint8_t> &bytes() const { return bytes_; }
    bool untouched() const
    {
        return std::all_of(bytes_.begin(), bytes_.end(), [](uint8_t b) { return b == kFill; });
    }
    uint32_t reads() const { return reads_; }

private:
    std::vector<uint8_t> bytes_;
    uint32_t reads_ = 0;
};

std::vector<uint8_t> Bytes(std::initializer_list<int> list)
{
    std::vector<uint8_t> v;
    for (int b : list)
        v.push_back(static_cast<uint8_t>(b));
    return v;
}

TEST(ParameterCopy, ValueByteWidth)
{
    const std::pair<uint64_t, uint32_t> cases[] = {
        {0, 1}, {0xFF, 1}, {0x100, 2}, {0xFFFF, 2}, {0x10000, 4},
        {0xFFFFFFFF, 4}, {0x100000000ull, 8}, {~0ull, 8},
    };
    for (auto [value, width] : cases)
        EXPECT_EQ(ValueByteWidth(value), width) << value;
}

struct NumberCase {
    const char *what;
    ParameterValue value;
    uint32_t bufferLength;
    ResultCode result;
    std::vector<uint8_t> expected;  // the whole buffer afterwards; empty: untouched
};

const NumberCase kNumberCases[] = {
    {"u32 0x1234 in 1 byte", ParameterValue::Unsigned(0x1234), 1, ZEKO_ERROR_ILLPARAMVAL, {}},
    {"u32 0x1234 in 2 bytes", ParameterValue::Unsigned(0x1234), 2, 0, Bytes({0x34, 0x12})},
    {"u32 0x1234 zeroes 16 bytes", ParameterValue::Unsigned(0x1234), 16, 0,
     Bytes({0x34, 0x12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
    {"flag in 1 byte", ParameterValue::Flag(true), 1, 0, Bytes({1})},
    {"zero in no byte", ParameterValue::Unsigned(0), 0, ZEKO_ERROR_ILLPARAMVAL, {}},
    {"i32 -1 counts 8 wide", ParameterValue::Signed(-1), 4, ZEKO_ERROR_ILLPARAMVAL, {}},
    {"i32 -1 copies 4 of 8", ParameterValue::Signed(-1), 8, 0,
     Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0})},
    {"i32 positive", ParameterValue::Signed(500000), 4, 0, Bytes({0x20, 0xA1, 0x07, 0})},
    {"u64 filter code 0 mask 0x7FF", ParameterValue::Unsigned64(0x7FF), 2, 0, Bytes({0xFF, 0x07})},
    {"u64 filter code 1 in 4 bytes", ParameterValue::Unsigned64(0x1000007FFull), 4,
     ZEKO_ERROR_ILLPARAMVAL, {}},
    {"u64 filter code 0x7FF mask 3", ParameterValue::Unsigned64(0x7FF00000003ull), 8, 0,
     Bytes({0x03, 0, 0, 0, 0xFF, 0x07, 0, 0})},
    {"u64 copies at most 8", ParameterValue::Unsigned64(0x0102030405060708ull), 10, 0,
     Bytes({8, 7, 6, 5, 4, 3, 2, 1, 0, 0})},
};

TEST(ParameterCopy, Numbers)
{
    for (const NumberCase &c : kNumberCases) {
        FakeBuffer buffer(c.bufferLength + 3);  // bytes past bufferLength must stay
        bool wide = c.value.kind == ParameterValue::Kind::Number64;
        EXPECT_EQ(CopyNumber(buffer, c.bufferLength, c.value.number, wide), c.result) << c.what;
        if (c.expected.empty()) {
            EXPECT_TRUE(buffer.untouched()) << c.what;
            continue;
        }
        std::vector<uint8_t> expected = c.expected;
        expected.insert(expected.end(), 3, kFill);
        EXPECT_EQ(buffer.bytes(), expected) << c.what;
    }
}

struct TextCase {
    const char *what;
    const wchar_t *text;
    uint32_t bufferLength;
    ResultCode result;
    std::vector<uint8_t> expected;  // the first bufferLength bytes afterwards; empty: untouched
};

const TextCase kTextCases[] = {
    {"12 in 12: no terminator", L"1.0.0.0-abcd", 12, 0,
     Bytes({'1', '.', '0', '.', '0', '.', '0', '-', 'a', 'b', 'c', 'd'})},
    {"12 in 13: terminated", L"1.0.0.0-abcd", 13, 0,
     Bytes({'1', '.', '0', '.', '0', '.', '0', '-', 'a', 'b', 'c', 'd', 0})},
    {"12 in 11", L"1.0.0.0-abcd", 11, ZEKO_ERROR_ILLPARAMVAL, {}},
    {"short text zeroes the rest", L"ab", 5, 0, Bytes({'a', 'b', 0, 0, 0})},
    {"Latin-1 letters", L"C:\\T\u00E4st", 8, 0, Bytes({'C', ':', '\\', 'T', 0xE4, 's', 't', 0})},
    {"empty in no byte", L"", 0, 0, {}},
    {"text in no byte", L"a", 0, ZEKO_ERROR_ILLPARAMVAL, {}},
    {"beyond Latin-1 the rest stays zero", L"ab\u0101cd", 6, 0, Bytes({'a', 'b', 0, 0, 0, 0})},
};

TEST(ParameterCopy, Texts)
{
    for (const TextCase &c : kTextCases) {
        FakeBuffer buffer(c.bufferLength + 2);
        std::wstring text = c.text;
        EXPECT_EQ(CopyText(buffer, c.bufferLength, text.size(), LocaleNarrow(text)), c.result)
            << c.what;
        if (c.expected.empty()) {
            EXPECT_TRUE(buffer.untouched()) << c.what;
            continue;
        }
        std::vector<uint8_t> expected = c.expected;
        expected.insert(expected.end(), 2, kFill);  // nothing written beyond the buffer
        EXPECT_EQ(buffer.bytes(), expected) << c.what;
    }
}

TEST(ParameterCopy, LengthOf2GiBOrMoreIsTooSmallForAnyText)
{
    FakeBuffer buffer(4);
    EXPECT_EQ(CopyText(buffer, 0x80000000u, 1, "a"), ZEKO_ERROR_ILLPARAMVAL);
    EXPECT_EQ(CopyText(buffer, 0xFFFFFFFFu, 0, ""), ZEKO_ERROR_ILLPARAMVAL);
    EXPECT_TRUE(buffer.untouched());
}

TEST(ParameterCopy, LocaleNarrowStopsBeyondLatin1)
{
    EXPECT_EQ(LocaleNarrow(L"\u00AB\u00FF"), "\xAB\xFF");
    EXPECT_EQ(LocaleNarrow(L"x\u20ACy"), "x");
}

ChannelInformation Info(uint16_t handle, const char *name)
{
    ChannelInformation info;
    std::memset(&info, 0x55, sizeof(info));  // padding must not reach the caller
    info.channel_handle = handle;
    info.device_type = 5;
    info.controller_number = 1;
    info.device_features = 0x07;
    std::memset(info.device_name, 0, sizeof(info.device_name));
    std::memcpy(info.device_name, name, std::min(std::strlen(name), sizeof(info.device_name)));
    info.device_id = 0x11223344;
    info.channel_condition = 2;
    return info;
}

TEST(ParameterCopy, RecordsFieldByField)
{
    std::vector<ChannelInformation> records = {Info(0x51, "Tarni-USB"),
                                               Info(0x52, "0123456789012345678901234567890123")};
    FakeBuffer small(103);
    EXPECT_EQ(CopyRecords(small, 103, records), ZEKO_ERROR_ILLPARAMVAL);
    EXPECT_TRUE(small.untouched());

    FakeBuffer buffer(104);
    EXPECT_EQ(CopyRecords(buffer, 104, records), 0);
    const std::vector<uint8_t> &b = buffer.bytes();
    for (int r = 0; r < 2; ++r) {
        const uint8_t *p = b.data() + 52 * r;
        EXPECT_EQ(p[0], r == 0 ? 0x51 : 0x52);
        EXPECT_EQ(p[1], 0);
        EXPECT_EQ(p[2], 5);
        EXPECT_EQ(p[3], 1);
        EXPECT_EQ(std::vector<uint8_t>(p + 4, p + 8), Bytes({7, 0, 0, 0}));
        EXPECT_EQ(std::vector<uint8_t>(p + 41, p + 44), Bytes({kFill, kFill, kFill}));
        EXPECT_EQ(std::vector<uint8_t>(p + 44, p + 48), Bytes({0x44, 0x33, 0x22, 0x11}));
        EXPECT_EQ(std::vector<uint8_t>(p + 48, p + 52), Bytes({2, 0, 0, 0}));
    }
    // The name is a terminated text of at most 32 characters (the second
    // fills its whole field unterminated); the rest of the field keeps what
    // it held.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(b.data() + 8)), "Tarni-USB");
    EXPECT_EQ(b[8 + 10], kFill);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(b.data() + 52 + 8)),
              "01234567890123456789012345678901");

    FakeBuffer none(4);
    EXPECT_EQ(CopyRecords(none, 0, {}), 0);
    EXPECT_TRUE(none.untouched());
}

struct ReadCase {
    std::vector<uint8_t> buffer;
    uint32_t length;
    uint32_t width;
    uint64_t value;
};

const ReadCase kReadCases[] = {
    {Bytes({1, 0, 0, 0}), 1, 4, 1},
    {Bytes({1, 1, 0, 0}), 2, 4, 257},
    {Bytes({1, 2, 3, 4, 5, 6}), 6, 4, 0x04030201},   // bytes after the fourth are ignored
    {Bytes({0xFF, 0xFF, 0xFF, 0xFF}), 0, 4, 0},      // length 0 reads nothing
    {Bytes({3, 0, 0, 0, 0xFF, 7, 0, 0}), 8, 8, 0x7FF00000003ull},
    {Bytes({3, 0, 0, 0, 0xFF, 7, 0, 0}), 4, 8, 3},   // only the mask
    {Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9}), 9, 8, 0x0807060504030201ull},
};

TEST(ParameterCopy, ReadNumber)
{
    for (const ReadCase &c : kReadCases) {
        FakeBuffer buffer(c.buffer.size(), c.buffer);
        EXPECT_EQ(ReadNumber(buffer, c.length, c.width), c.value);
        EXPECT_EQ(buffer.reads(), std::min(c.length, c.width));
    }
}

}  // namespace
