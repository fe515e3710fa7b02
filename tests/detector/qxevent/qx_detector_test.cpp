/*
 * Checks the path from a sampling of the port lines to the answer whether a transponder is there.
 * Pulses are cut out of the status samples for each channel, the distances between pulses fill a
 * histogram of frequencies with its energy, and a band of that histogram decides about a
 * transponder. The first tests feed each stage by hand-made data, so a failure points to one
 * stage. The last two run the whole chain on a simulated port and check how a sampling is written
 * as text and read back.
 */
#include "SimulatedDetector.h"
#include "qx_detector.h"
#include "qxlib.h"

#include "KolvarTest.h"

#include <cstdio>
#include <memory>
#include <string>

using namespace detector;

namespace {

// A sampling with one sample per microsecond; '1' marks the line of channel 0 active.
std::unique_ptr<QxSampling> samplingOf(const std::string &pattern, std::uint8_t line = QX_CHANNEL_MASK[0])
{
    // n is both the next free index and the sample count, so sample k gets the time k us and n
    // ends as the length of the pattern. An empty pattern leaves a sampling without samples.
    auto sampling = std::make_unique<QxSampling>();
    for (char c : pattern) {
        sampling->time_ns[sampling->n] = static_cast<std::uint32_t>(sampling->n) * 1000;
        sampling->status[sampling->n] = c == '1' ? line : 0;
        ++sampling->n;
    }
    return sampling;
}

std::string run(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

// One line pattern and the start times in ns of the pulses that must come out of it, in order.
struct PulseCase {
    const char *name;
    std::string pattern;
    std::vector<std::uint32_t> starts;
};

// A pulse counts only if both its edges lie inside the sampling, the falling one before the last
// sample, and if it lasts longer than 10 us.
TEST(QxDetectorPulses, EdgesWidthsAndTheEndsOfTheSampling)
{
    // Start times follow from the sample index: in the first case 3 active and 10 idle samples put
    // the rising edge at sample 13, so 13000 ns. For the width limit the line rises at sample 5
    // and falls at 15 (10 us, dropped) or at 16 (11 us, kept).
    const PulseCase cases[] = {
        {"pulse under way at the start is not counted", run('1', 3) + run('0', 10) + run('1', 20) + run('0', 10), {13000}},
        {"10 us is noise", run('0', 5) + run('1', 10) + run('0', 5), {}},
        {"11 us counts", run('0', 5) + run('1', 11) + run('0', 5), {5000}},
        {"pulse still on at the end", run('0', 5) + run('1', 20), {}},
        {"falling edge on the last sample", run('0', 5) + run('1', 20) + run('0', 1), {}},
        {"two pulses", run('0', 2) + run('1', 12) + run('0', 30) + run('1', 15) + run('0', 2), {2000, 44000}},
        {"empty", "", {}},
    };
    for (const PulseCase &c : cases) {
        SCOPED_TRACE(c.name);
        auto sampling = samplingOf(c.pattern);
        auto signal = std::make_unique<QxSignal>();
        EXPECT_EQ(qx_detector_signal_from_sampling(*sampling, *signal), static_cast<int>(c.starts.size()));
        const QxChannelSignal &channel = signal->channels[0];
        // A wrong count ends the test here, so the loop below compares only start times that were
        // really stored.
        ASSERT_EQ(channel.n_pulses, static_cast<int>(c.starts.size()));
        for (std::size_t i = 0; i < c.starts.size(); ++i)
            EXPECT_EQ(channel.start_ns[i], c.starts[i]);
    }
}

TEST(QxDetectorPulses, EachChannelReadsItsOwnLine)
{
    const std::string pattern = run('0', 5) + run('1', 20) + run('0', 5);
    // Each line is driven alone in turn, and all channels are checked, so a swapped or overlapping
    // mask shows up as a pulse on the wrong channel.
    for (int c = 0; c < QX_CHANNELS; ++c) {
        auto signal = std::make_unique<QxSignal>();
        qx_detector_signal_from_sampling(*samplingOf(pattern, QX_CHANNEL_MASK[c]), *signal);
        for (int other = 0; other < QX_CHANNELS; ++other)
            EXPECT_EQ(signal->channels[other].n_pulses, other == c ? 1 : 0) << c << " " << other;
    }
}

// All pairs count, not just neighbours. Three pulses give three pairs: two at 700 us and one at
// 1400 us.
TEST(QxDetectorHistogram, CountsEveryPairByItsFrequencyTruncated)
{
    QxChannelSignal channel;
    channel.n_pulses = 3;
    channel.start_ns[0] = 1000;
    channel.start_ns[1] = 701000;   // 700000 ns: 1428.57 Hz
    channel.start_ns[2] = 1401000;  // 1400000 ns from the first: 714.28 Hz
    frequency_histogram(channel);
    EXPECT_EQ(channel.histogram[1428], 2u);
    EXPECT_EQ(channel.histogram[1429], 0u);
    EXPECT_EQ(channel.histogram[714], 1u);
    // The energy is the sum of the squared bins: 2 pairs in bin 1428 and 1 pair in bin 714 give 4
    // + 1 = 5.
    EXPECT_EQ(channel.energy, 2u * 2u + 1u);
}

// A pair with distance 0 has no frequency and must not lead to a division by zero. The third pulse
// is equally far from both others, so its two pairs fall out together and the energy stays 0.
TEST(QxDetectorHistogram, PulsesInTheSameTickAndFastPairsAreLeftOut)
{
    QxChannelSignal channel;
    channel.n_pulses = 3;
    channel.start_ns[0] = 5000;
    channel.start_ns[1] = 5000;
    channel.start_ns[2] = 5000 + 333333;  // 3000.003 Hz: above the last bin
    frequency_histogram(channel);
    EXPECT_EQ(channel.energy, 0u);
}

// The limits of one transponder's band in histogram bins of 1 Hz, both inclusive, with the count
// that is just enough.
struct BandEdge {
    int id;
    std::uint32_t low, high;  // first and last bin of the band
    std::uint32_t expected;   // pulse pairs needed
};

TEST(QxDetectorCheck, TransponderBandsHoldAtTheirEdges)
{
    const BandEdge edges[] = {{1, 1451, 1484, 6}, {29, 2836, 2909, 12}};
    for (const BandEdge &edge : edges) {
        struct Case {
            std::uint32_t bin, count;
            bool present;
        };
        // For id 1 this means 6 pairs in bin 1451 or 1484 are a hit, while 5 pairs in bin 1451, or
        // 6 pairs in bin 1450 or 1485, are not.
        const Case cases[] = {
            {edge.low, edge.expected, true},       {edge.high, edge.expected, true},
            {edge.low, edge.expected - 1, false},  {edge.low - 1, edge.expected, false},
            {edge.high + 1, edge.expected, false},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << "id " << edge.id << " bin " << c.bin << " count " << c.count);
            auto signal = std::make_unique<QxSignal>();
            QxChannelSignal &channel = signal->channels[3];
            channel.histogram[c.bin] = c.count;
            // With a single filled bin the energy is the square of its count, as the histogram
            // step would have left it.
            channel.energy = static_cast<std::uint64_t>(c.count) * c.count;
            EXPECT_EQ(qx_detector_check_for_frequency_at(*signal, 3, qx_freq(edge.id)), c.present);
            EXPECT_EQ(qx_detector_check_for_frequency(*signal, qx_freq(edge.id)), c.present);
            EXPECT_FALSE(qx_detector_check_for_frequency_at(*signal, 2, qx_freq(edge.id)));
            // Without energy the channel holds no signal, and the answer must be no even though
            // the bin is still filled.
            channel.energy = 0;
            EXPECT_FALSE(qx_detector_check_for_frequency_at(*signal, 3, qx_freq(edge.id)));
        }
    }
}

// Ids outside 1 to 29 map to frequency 0. Every bin is filled here, so a check that took 0 for a
// real frequency would have pairs to find.
TEST(QxDetectorCheck, UnknownTransponderIsNeverFound)
{
    EXPECT_EQ(qx_freq(0), 0u);
    EXPECT_EQ(qx_freq(30), 0u);
    auto signal = std::make_unique<QxSignal>();
    signal->channels[0].histogram.fill(100);
    signal->channels[0].energy = 1;
    EXPECT_FALSE(qx_detector_check_for_frequency(*signal, qx_freq(0)));
}

// A sampling recorded as text and read back gives the same transponder on the same channel.
TEST(QxDetectorRecorded, TransponderFoundFromARecordedSampling)
{
    detectortest::SimulatedDetector port;
    port.add({QX_CHANNEL_MASK[2], qx_freq(12), 0, 100});
    port.add({QX_CHANNEL_MASK[4], qx_freq(27), 0, 100});
    ASSERT_EQ(port.qx_parport_init(), 0);
    auto live = std::make_unique<QxSampling>();
    SamplingPriority priority(false);
    ASSERT_TRUE(qx_sampling_get(*live, port, port, priority));

    // open_memstream sets text and size for good only when the stream is flushed or closed, so
    // both are read after fclose. The buffer comes from malloc and has to go back through free.
    char *text = nullptr;
    std::size_t size = 0;
    std::FILE *out = open_memstream(&text, &size);
    qx_sampling_print(*live, out);
    std::fclose(out);
    std::unique_ptr<char, decltype(&std::free)> owned(text, &std::free);

    // The stream reads straight from the buffer held by owned, which therefore has to live until
    // in is closed.
    std::FILE *in = fmemopen(text, size, "r");
    auto recorded = std::make_unique<QxSampling>();
    ASSERT_TRUE(qx_sampling_scan(*recorded, in));
    std::fclose(in);
    ASSERT_EQ(recorded->n, live->n);

    auto signal = std::make_unique<QxSignal>();
    EXPECT_GT(qx_detector_signal_from_sampling(*recorded, *signal), 0);
    // Going through all ids also shows that the two real signals raise no false hit in another
    // band.
    for (int id = qx_min_transponder_id(); id <= qx_max_transponder_id(); ++id) {
        const bool expected = id == 12 || id == 27;
        EXPECT_EQ(qx_detector_check_for_frequency(*signal, qx_freq(id)), expected) << id;
    }
    EXPECT_TRUE(qx_detector_check_for_frequency_at(*signal, 2, qx_freq(12)));
    EXPECT_FALSE(qx_detector_check_for_frequency_at(*signal, 4, qx_freq(12)));
    EXPECT_TRUE(qx_detector_check_for_frequency_at(*signal, 4, qx_freq(27)));
}

// The text starts with the number of samples, followed by a line with time and hexadecimal status
// for each. The cases break this by a missing or non-numeric count, a count above the maximum or
// below zero, fewer lines than announced, a time that goes back, and a status wider than one byte.
TEST(QxSamplingText, BadTextReadsAsNoSampling)
{
    const char *cases[] = {"", "x", "7001\n", "-1\n", "2\n100 80\n", "2\n100 80\n50 0\n", "1\n100 1FF\n"};
    for (const char *text : cases) {
        SCOPED_TRACE(text);
        std::string copy = text;
        // The terminating null is counted in, so the size is 1 even for the empty text; fmemopen
        // may refuse a size of 0.
        std::FILE *in = fmemopen(copy.data(), copy.size() + 1, "r");
        auto sampling = std::make_unique<QxSampling>();
        EXPECT_FALSE(qx_sampling_scan(*sampling, in));
        // A failure half way, as in the case with the time going back, must not leave the samples
        // read before it.
        EXPECT_EQ(sampling->n, 0);
        std::fclose(in);
    }
}

}  // namespace
