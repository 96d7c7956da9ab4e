// The frame codec: what goes out comes back the same, and anything that is not exactly one frame
// of this version is dropped.
#include <gtest/gtest.h>

#include "host/online/Frame.h"

namespace {

using online::Frame;
using online::FrameType;

std::vector<uint8_t> bytesOf(size_t n, uint8_t fill = 0x5a) {
    return std::vector<uint8_t>(n, fill);
}

TEST(Frame, EncodesTheHeaderBigEndianAndComesBackTheSame) {
    const Frame f{FrameType::CONTROL, 0x01020304u, 0x0a0b0c0du, 0xfffffffeu, {'m', 3}};
    const std::vector<uint8_t> wire = f.encode();
    const std::vector<uint8_t> expected = {'T',  'V',  1,    3,    1,    2,    3, 4,   0x0a, 0x0b,
                                           0x0c, 0x0d, 0xff, 0xff, 0xff, 0xfe, 2, 'm', 3};
    EXPECT_EQ(wire, expected);
    EXPECT_EQ(Frame::decode(wire), f);

    struct Case {
        FrameType type;
        size_t payload;
    };
    for (const Case& c : {Case{FrameType::GAME, 0}, Case{FrameType::ACK, 1}, Case{FrameType::CONTROL, 32}}) {
        const Frame g{c.type, 7, 1, 0, bytesOf(c.payload)};
        EXPECT_EQ(Frame::decode(g.encode()), g) << int(c.type) << " with " << c.payload << " bytes";
    }
}

TEST(Frame, DropsWhatIsNotExactlyOneFrame) {
    const std::vector<uint8_t> good = Frame{FrameType::GAME, 9, 2, 1, {1, 4}}.encode();
    auto with = [&](size_t at, uint8_t value) {
        std::vector<uint8_t> b = good;
        b[at] = value;
        return b;
    };
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    std::vector<uint8_t> shorter(good.begin(), good.end() - 1);
    std::vector<uint8_t> tooMuch = Frame{FrameType::GAME, 9, 2, 1, {}}.encode();
    tooMuch[16] = 33;
    tooMuch.resize(Frame::kHeaderSize + 33, 0);

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"nothing", {}},
        {"a header cut short", std::vector<uint8_t>(good.begin(), good.begin() + 10)},
        {"a plain game message", {'m', 3}},
        {"another magic", with(0, 'X')},
        {"another version", with(2, 2)},
        {"type 0", with(3, 0)},
        {"type 4", with(3, 4)},
        {"one byte more than its length", longer},
        {"one byte less than its length", shorter},
        {"a length that claims more", with(16, 3)},
        {"a payload over 32 bytes", tooMuch},
    };
    for (const Case& c : cases) EXPECT_EQ(Frame::decode(c.bytes), std::nullopt) << c.what;
    EXPECT_EQ(Frame::decode(nullptr, 17), std::nullopt);
}

TEST(Frame, CutsAPayloadOverTheLimitWhenEncoding) {
    const Frame big{FrameType::CONTROL, 1, 1, 0, bytesOf(40)};
    const auto back = Frame::decode(big.encode());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->payload.size(), Frame::kMaxPayload);
}

}  // namespace
