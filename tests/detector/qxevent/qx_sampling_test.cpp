#include "SimulatedDetector.h"
#include "qx_sampling.h"

#include "KolvarTest.h"

#include <memory>

using namespace detector;
using detectortest::SimulatedDetector;

namespace {

class QxSamplingTest : public ::testing::Test {
protected:
    bool sample(SimulatedDetector &port)
    {
        port.qx_parport_init();
        return qx_sampling_get(*sampling, port, port, priority);
    }

    std::unique_ptr<QxSampling> sampling = std::make_unique<QxSampling>();
    SamplingPriority priority{false};
};

TEST_F(QxSamplingTest, PortNotReadyGivesAnEmptySampling)
{
    SimulatedDetector port;
    port.setPresent(false);
    EXPECT_FALSE(sample(port));
    EXPECT_EQ(sampling->n, 0);
    EXPECT_EQ(sampling->max_gap_ns, 7000000u);
    EXPECT_EQ(sampling->mean_gap_ns, 7000000u);
    EXPECT_FALSE(qx_sampling_quality(*sampling));
    EXPECT_EQ(qx_sampling_quality_encode(*sampling), 7000 * 10000);
}

TEST_F(QxSamplingTest, SamplesForSevenMilliseconds)
{
    SimulatedDetector port(1000);
    EXPECT_FALSE(sample(port));  // no line changed
    // The first read is dropped, the window starts at 1 us; reads at 2 to 7000 us count, the one at 7001 ends it.
    EXPECT_EQ(sampling->n, 6999);
    EXPECT_EQ(sampling->time_ns[0], 1000u);
    EXPECT_EQ(sampling->time_ns[6998], 6999000u);
    EXPECT_EQ(sampling->status[0], 0u);
    EXPECT_EQ(sampling->max_gap_ns, 1000u);
    EXPECT_EQ(sampling->min_gap_ns, 1000u);
    EXPECT_EQ(sampling->mean_gap_ns, 6998u * 1000u / 6999u);
    EXPECT_TRUE(qx_sampling_quality(*sampling));
}

TEST_F(QxSamplingTest, StopsAtSevenThousandSamples)
{
    SimulatedDetector port(500);
    sample(port);
    EXPECT_EQ(sampling->n, QX_MAX_SAMPLES);
    EXPECT_EQ(sampling->max_gap_ns, 1000u);  // no read ended the window: only the gaps between samples
    EXPECT_EQ(sampling->min_gap_ns, 0u);
}

TEST_F(QxSamplingTest, SlowPortIsBadQualityWithItsCode)
{
    SimulatedDetector port(15000);
    sample(port);
    // Reads at 30 to 7005 us count, the one at 7020 ends the window.
    EXPECT_EQ(sampling->n, 466);
    EXPECT_EQ(sampling->max_gap_ns, 15000u);
    EXPECT_EQ(sampling->mean_gap_ns, 465u * 15000u / 466u);
    EXPECT_FALSE(qx_sampling_quality(*sampling));
    EXPECT_EQ(qx_sampling_quality_encode(*sampling), 15 * 10000 + 466);
}

TEST_F(QxSamplingTest, OneLongGapIsBadQuality)
{
    SimulatedDetector port(1000);
    port.stallOnce(2, 3);
    sample(port);
    EXPECT_GE(sampling->max_gap_ns, 2800000u);
    EXPECT_LT(sampling->mean_gap_ns, 10000u);
    EXPECT_FALSE(qx_sampling_quality(*sampling));
}

TEST_F(QxSamplingTest, ResultTellsWhetherAnyLineChanged)
{
    SimulatedDetector port(1000);
    port.add({0x10, 2000, 0, 10});
    EXPECT_TRUE(sample(port));
    EXPECT_EQ(sampling->status[0], 0x10);  // the transponder's first pulse is on at the start
}

TEST(QxSamplingAlarm, AboveFortyMilliseconds)
{
    EXPECT_FALSE(qx_sampling_alarm(40));
    EXPECT_TRUE(qx_sampling_alarm(41));
}

}  // namespace
