// Where a source is cut: from its length and rate alone, on the frame grid, never splitting a
// short item.
#include "segment_plan.h"

#include <gtest/gtest.h>

namespace ulvex::segments {
namespace {

// For a source of ten minutes plus 17 samples, one of an hour and one of 61 seconds, the plan
// starts at 0, ends at the last sample and has no empty segment, gap or overlap.
TEST(SegmentPlan, CutsOnTheFrameGridAndCoverTheSourceOnce) {
    const SegmentPolicy policy{30.0};
    for (const int64_t samples : {int64_t{44100} * 600 + 17, int64_t{48000} * 3600, int64_t{32000} * 61}) {
        const std::vector<Segment> plan = planSegments(samples, 44100, 1152, policy);
        ASSERT_FALSE(plan.empty());
        EXPECT_EQ(plan.front().first, 0);
        EXPECT_EQ(plan.back().end, samples);
        for (size_t i = 0; i < plan.size(); ++i) {
            EXPECT_EQ(plan[i].first % 1152, 0) << i;
            EXPECT_LT(plan[i].first, plan[i].end) << i;
            if (i > 0) {
                EXPECT_EQ(plan[i].first, plan[i - 1].end) << i;
            }
        }
    }
}

// With 30-second segments, 59 seconds, 1000 samples and even 0 samples each give one segment,
// while 61 seconds, just over two segments' worth, splits in two.
TEST(SegmentPlan, AnItemShorterThanTwoSegmentsIsNotSplit) {
    const SegmentPolicy policy{30.0};
    EXPECT_EQ(planSegments(44100 * 59, 44100, 1152, policy).size(), 1u);
    EXPECT_EQ(planSegments(1000, 44100, 1152, policy).size(), 1u);
    EXPECT_EQ(planSegments(0, 44100, 1152, policy).size(), 1u);
    EXPECT_EQ(planSegments(44100 * 61, 44100, 1152, policy).size(), 2u);
}

TEST(SegmentPlan, TenMinutesMakeTwentySegmentsOfThirtySeconds) {
    const std::vector<Segment> plan = planSegments(int64_t{44100} * 600, 44100, 1152, SegmentPolicy{});
    ASSERT_EQ(plan.size(), 20u);
    // 30 s at 44100 is 1323000 samples, or 1148.44 frames of 1152, so the second segment starts at
    // frame 1148.
    EXPECT_EQ(plan[1].first, 1148 * 1152);  // 30 s rounded to whole frames
}

}  // namespace
}  // namespace ulvex::segments
