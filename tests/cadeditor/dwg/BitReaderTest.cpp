// The bit-coded values of DWG streams, decoded from hand-made bit patterns, and the CRC that
// checks them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cadeditor/formats/dwg/BitReader.h"
#include "cadeditor/formats/dwg/Checks.h"
#include "cadeditor/formats/dwg/GroupBuffer.h"

namespace {

using cad::dwg::BitReader;

// Bytes from a string of '0' and '1' (spaces ignored), padded with zeros.
std::vector<uint8_t> bits(const std::string& pattern) {
    std::vector<uint8_t> out;
    int n = 0;
    for (const char c : pattern) {
        if (c != '0' && c != '1')
            continue;
        if (n % 8 == 0)
            out.push_back(0);
        if (c == '1')
            out.back() |= uint8_t(0x80 >> (n % 8));
        ++n;
    }
    out.resize(out.size() + 8, 0);
    return out;
}

TEST(DwgBitReader, CompressedNumbersDecode) {
    struct Case {
        const char* pattern;
        int kind;  // 0 BS, 1 BL, 2 BD
        double value;
    } cases[] = {
        {"10", 0, 0},                         // BS: zero
        {"11", 0, 256},                       // BS: 256
        {"01 00001111", 0, 15},               // BS: one byte
        {"00 00000001 00000010", 0, 0x0201},  // BS: two bytes, little-endian
        {"10", 1, 0},                         // BL: zero
        {"01 11111111", 1, 255},              // BL: one byte
        {"00 00000100 00000011 00000010 00000001", 1, 0x01020304},
        {"01", 2, 1.0},  // BD: one
        {"10", 2, 0.0},  // BD: zero
        {"00 00000000 00000000 00000000 00000000 00000000 00000000 00000000 01000000", 2, 2.0},
        {"1 01", 0, 0},  // the reader is at bit 1 below for this one
    };
    for (const Case& c : cases) {
        const auto data = bits(c.pattern);
        BitReader r(data.data(), data.size());
        if (std::string(c.pattern) == "1 01") {
            r.B();
            EXPECT_EQ(r.BS(), 0) << "BS 01 with no byte after is read past the end";
            continue;
        }
        const double got = c.kind == 0 ? r.BS() : c.kind == 1 ? double(r.BL()) : r.BD();
        EXPECT_EQ(got, c.value) << c.pattern;
        EXPECT_FALSE(r.overrun()) << c.pattern;
    }
}

TEST(DwgBitReader, ModularNumbersAndHandles) {
    // Modular chars: 7 bits a byte, the high bit goes on; the last byte's 0x40 is the sign.
    {
        const std::vector<uint8_t> data = {0x82, 0x24, 0xC2, 0x64, 0x05, 0, 0, 0};
        BitReader r(data.data(), data.size());
        EXPECT_EQ(r.MC(), 0x02u | (0x24u << 7));
        EXPECT_EQ(r.MCs(), -(0x42 | (0x24 << 7)));
        EXPECT_EQ(r.MCs(), 5);
    }
    // A modular short: 15 bits a word.
    {
        const std::vector<uint8_t> data = {0x31, 0x80, 0x02, 0x00, 0, 0};
        BitReader r(data.data(), data.size());
        EXPECT_EQ(r.MS(), 0x31u | (2u << 15));
    }
    // Handles: code and length in one byte, then the value's bytes, high first; codes 6, 8,
    // 0xA and 0xC are relative to the object's own handle.
    {
        const std::vector<uint8_t> data = {0x52, 0x01, 0x2C, 0x60, 0x80, 0xA1,
                                           0x05, 0xC1, 0x02, 0,    0,    0};
        BitReader r(data.data(), data.size());
        EXPECT_EQ(r.ref(0x50), 0x12Cu);
        EXPECT_EQ(r.ref(0x50), 0x51u);
        EXPECT_EQ(r.ref(0x50), 0x4Fu);
        EXPECT_EQ(r.ref(0x50), 0x55u);
        EXPECT_EQ(r.ref(0x50), 0x4Eu);
    }
}

TEST(DwgBitReader, ReadingPastTheEndGivesZerosAndSaysSo) {
    const std::vector<uint8_t> data = {0xFF};
    BitReader r(data.data(), data.size());
    EXPECT_EQ(r.RC(), 0xFF);
    EXPECT_FALSE(r.overrun());
    EXPECT_EQ(r.RL(), 0u);
    EXPECT_TRUE(r.overrun());
    EXPECT_EQ(r.RD(), 0.0);
    uint8_t buf[4] = {1, 2, 3, 4};
    EXPECT_FALSE(r.bytes(buf, 4));
    EXPECT_EQ(buf[0], 0);
}

TEST(DwgBitReader, DefaultDoublesPatchTheDefault) {
    // DD 01: four bytes replace the low four of the default; 10: six bytes, the first two
    // replacing bytes 5 and 6.
    double def = 1.5;
    uint8_t raw[8];
    std::memcpy(raw, &def, 8);
    std::vector<uint8_t> data = {0x00};  // "00": the default itself
    BitReader r0(data.data(), data.size());
    EXPECT_EQ(r0.DD(def), def);
    std::string pattern = "01";
    for (int i = 0; i < 4; ++i)
        pattern += " 00000000";
    const auto d1 = bits(pattern);
    BitReader r1(d1.data(), d1.size());
    uint8_t expected[8];
    std::memcpy(expected, raw, 8);
    std::memset(expected, 0, 4);
    double want;
    std::memcpy(&want, expected, 8);
    EXPECT_EQ(r1.DD(def), want);
}

// The sections' CRC-16 (poly 0xA001, reflected): the standard check value, and every length
// up to a few blocks of eight against the CRC worked out bit by bit, with the seed the
// objects use.
TEST(DwgChecks, Crc16OfEveryLength) {
    EXPECT_EQ(cad::dwg::crc16(reinterpret_cast<const uint8_t*>("123456789"), 9, 0), 0xBB3D);
    std::vector<uint8_t> data(40);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 37 + 11);
    for (size_t n = 0; n <= data.size(); ++n) {
        uint16_t bitwise = 0xC0C1;
        for (size_t i = 0; i < n; ++i) {
            bitwise ^= data[i];
            for (int k = 0; k < 8; ++k)
                bitwise =
                    (bitwise & 1) ? uint16_t((bitwise >> 1) ^ 0xA001) : uint16_t(bitwise >> 1);
        }
        EXPECT_EQ(cad::dwg::crc16(data.data(), n, 0xC0C1), bitwise) << n << " bytes";
    }
}

}  // namespace

namespace {

// The group buffers of one open share one budget: what they hold together never goes past
// it, a group that would is dropped and the budget marked over, and a buffer that goes gives
// back what it took.
TEST(DwgGroupBuffer, BuffersTogetherStayWithinTheirBudget) {
    cad::dwg::GroupBudget budget{64 << 10};
    {
        cad::dwg::GroupBuffer main(&budget);
        main.reserve(1000, 1000);
        for (int i = 0; i < 100; ++i)
            main.text(1, "some text");
        EXPECT_FALSE(main.over());
        {
            cad::dwg::GroupBuffer scratch(main.budget());
            for (int i = 0; i < 100000 && !scratch.over(); ++i)
                scratch.real(10, i);
            EXPECT_TRUE(scratch.over());
            EXPECT_LT(scratch.size(), 100000u);
            EXPECT_LE(scratch.size() * 24, size_t(64 << 10));
        }
        EXPECT_TRUE(main.over());
        EXPECT_EQ(main.textAt(99), "some text");
        const std::string big(1 << 20, 'x');
        main.text(1, big);
        EXPECT_EQ(main.size(), 100u);
        main.detach();
        main.text(1, big);  // free of the budget: no limit
        EXPECT_EQ(main.size(), 101u);
    }
    EXPECT_EQ(budget.left, uint64_t(64 << 10)) << "every buffer gave back what it took";
}

}  // namespace
