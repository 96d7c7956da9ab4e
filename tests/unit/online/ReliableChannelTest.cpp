// Numbering, resends, dedupe and in-order delivery over a link that loses, repeats and reorders.
#include <gtest/gtest.h>

#include "host/online/ReliableChannel.h"

namespace {

using online::ReliableChannel;
using Payloads = std::vector<std::vector<uint8_t>>;

// The single byte tells the payloads apart, so comparing lists also checks their order.
std::vector<uint8_t> p(uint8_t v) {
    return {v};
}

TEST(ReliableChannelReceive, DeliversInOrderOnceEachWhateverTheArrivalOrder) {
    struct Case {
        const char* what;
        std::vector<uint32_t> arrivals;
    };
    const Case cases[] = {
        {"in order", {1, 2, 3, 4}},
        {"reversed", {4, 3, 2, 1}},
        {"every one twice", {1, 1, 2, 2, 3, 4, 3, 4}},
        {"a gap filled late, then repeats", {2, 3, 4, 1, 2, 1, 4}},
    };
    for (const Case& c : cases) {
        ReliableChannel ch;
        Payloads delivered;
        // One call may return several payloads: with arrivals 2, 3, 4, 1 the first three calls
        // return nothing and the fourth returns all four. Later repeats return nothing.
        for (uint32_t seq : c.arrivals)
            for (auto& payload : ch.receive(seq, p(uint8_t(seq)))) delivered.push_back(payload);
        EXPECT_EQ(delivered, (Payloads{p(1), p(2), p(3), p(4)})) << c.what;
        EXPECT_EQ(ch.delivered(), 4u) << c.what;
        EXPECT_EQ(ch.held(), 0u) << c.what;
    }
}

TEST(ReliableChannelReceive, HoldsSixtyFourEarlyFramesAndDropsOneFurther) {
    ReliableChannel ch;
    // Numbers 2 to 65 are 64 frames, all waiting for number 1.
    for (uint32_t seq = 2; seq <= 65; ++seq) EXPECT_TRUE(ch.receive(seq, p(uint8_t(seq))).empty());
    EXPECT_EQ(ch.held(), 64u);
    EXPECT_TRUE(ch.receive(66, p(66)).empty());
    EXPECT_EQ(ch.held(), 64u) << "the 65th early frame is not kept";
    EXPECT_EQ(ch.receive(1, p(1)).size(), 65u) << "the gap filled releases everything held";
    EXPECT_EQ(ch.delivered(), 65u);
    // A frame dropped for lack of room must not be remembered as seen, or its resend would be
    // taken for a repeat and the stream would stall at 65.
    EXPECT_EQ(ch.receive(66, p(66)), (Payloads{p(66)})) << "sent again, it is taken";
}

TEST(ReliableChannelReceive, IgnoresSequenceZeroAndNumbersFarAhead) {
    ReliableChannel ch;
    EXPECT_TRUE(ch.receive(0, p(0)).empty());
    EXPECT_TRUE(ch.receive(0xffffffffu, p(1)).empty());
    EXPECT_EQ(ch.held(), 0u);
    EXPECT_EQ(ch.delivered(), 0u);
}

TEST(ReliableChannelSend, ResendsWhatIsNotAcknowledgedEverySecondUntilItIs) {
    ReliableChannel ch;  // resend after 1 s
    EXPECT_EQ(ch.send(p(10), 0.0), 1u);
    EXPECT_EQ(ch.send(p(11), 0.5), 2u);
    EXPECT_TRUE(ch.due(0.9).empty());
    // due() also restarts the clock of what it returns: frame 1 is next due at 2.0, while frame 2,
    // sent at 0.5, is due at 1.5. The calls therefore have to follow in order of time.
    auto first = ch.due(1.0);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].sequence, 1u);
    EXPECT_EQ(ch.nextDue(), 1.5);
    EXPECT_EQ(ch.due(1.5).size(), 1u) << "the second one's turn";
    EXPECT_TRUE(ch.due(1.9).empty());
    EXPECT_EQ(ch.due(2.0).size(), 1u) << "the first one again, a second after its resend";

    // An acknowledgement covers the numbers up to and including its own.
    ch.acknowledge(1);
    EXPECT_EQ(ch.unacknowledged(), 1u);
    ch.acknowledge(99);  // more than was ever sent: all of it
    EXPECT_EQ(ch.unacknowledged(), 0u);
    EXPECT_TRUE(ch.due(100).empty());
    EXPECT_EQ(ch.nextDue(), std::nullopt);
    EXPECT_EQ(ch.send(p(12), 3.0), 3u) << "numbering goes on after acknowledgements";
}

TEST(ReliableChannelSend, SendsEverythingAtOnceAfterAReconnectAndRefusesPastItsLimit) {
    ReliableChannel::Settings s;
    s.maxPending = 3;
    ReliableChannel ch(s);
    for (uint8_t v = 1; v <= 3; ++v) ASSERT_TRUE(ch.send(p(v), 0.1 * v));
    // With three frames unacknowledged the fourth is refused with no number, not queued.
    EXPECT_EQ(ch.send(p(4), 0.4), std::nullopt);
    const auto all = ch.all(0.5);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].sequence, 1u);
    EXPECT_EQ(all[2].payload, p(3));
    // all(0.5) restarted the three clocks, so the next resend is due at 1.5. By the original send
    // times, frame 1 would have been due at 1.1.
    EXPECT_TRUE(ch.due(1.4).empty()) << "a reconnect's resend counts as a send";

    ch.reset();
    EXPECT_EQ(ch.unacknowledged(), 0u);
    // Unlike an acknowledgement, reset() also starts the numbering again at 1.
    EXPECT_EQ(ch.send(p(5), 2.0), 1u);
}

}  // namespace
