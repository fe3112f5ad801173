#include "editor/media/MediaResidency.h"

#include <gtest/gtest.h>

namespace {

using namespace kvr::media;

constexpr uint64_t kGiB = 1ull << 30;
constexpr uint64_t kMiB = 1ull << 20;

TEST(MediaResidency, BudgetsFollowTheMachineAndTheRequest) {
    struct Case {
        const char* label;
        MediaResidencyRequest request;
        MediaResidencyBudgets budgets;
        MediaResidencyVerdict verdict;
    };
    const Case cases[] = {
        {"16 GiB unified asking too much is reduced",
         {12 * kGiB, 0, 2 * kGiB, 0, 16 * kGiB, true},
         {2 * kGiB, 6 * kGiB, 2 * kGiB, true},
         {true, true, 16 * kGiB, 8 * kGiB, 12 * kGiB}},
        {"automatic GPU frames on unified memory with a known working set",
         {4 * kGiB, 0, 1 * kGiB, 12 * kGiB, 0, true},
         {1 * kGiB, 3 * kGiB, 1 * kGiB, true},
         {true, false, 0, 4 * kGiB, 4 * kGiB}},
        {"1 GiB installed is not usable",
         {256 * kMiB, 0, 0, 0, 1 * kGiB, false},
         {256 * kMiB, 8 * kGiB, 0, false},
         {false, false, 1 * kGiB, 512 * kMiB, 256 * kMiB}},
        {"unknown memory allows everything asked",
         {64 * kGiB, 2 * kGiB, 3 * kGiB, 0, 0, false},
         {64 * kGiB, 2 * kGiB, 2 * kGiB, false},
         {true, false, 0, 67 * kGiB, 67 * kGiB}},
        {"separate memory asking too much splits the half it may have",
         {6 * kGiB, 1 * kGiB, 2 * kGiB, 20 * kGiB, 8 * kGiB, false},
         // 767 x 4,194,305 of RAM; the pool's 1.004 GiB left is capped by the GPU frames.
         {3'217'031'935, 1 * kGiB, 1 * kGiB, false},
         {true, true, 8 * kGiB, 4 * kGiB, 8 * kGiB}},
        {"the working set lowers GPU frames",
         {1 * kGiB, 8 * kGiB, 8 * kGiB, 4 * kGiB, 0, false},
         {1 * kGiB, 4 * kGiB / 10 * 9, 4 * kGiB / 10 * 9, false},
         {true, false, 0, 9 * kGiB, 9 * kGiB}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        MediaResidencyVerdict verdict;
        const MediaResidencyBudgets budgets = ResolveMediaResidency(c.request, &verdict);
        EXPECT_EQ(budgets.ramCacheBytes, c.budgets.ramCacheBytes);
        EXPECT_EQ(budgets.gpuFrameBytes, c.budgets.gpuFrameBytes);
        EXPECT_EQ(budgets.decoderPoolBytes, c.budgets.decoderPoolBytes);
        EXPECT_EQ(budgets.unifiedMemory, c.budgets.unifiedMemory);
        EXPECT_EQ(verdict.usable, c.verdict.usable);
        EXPECT_EQ(verdict.reduced, c.verdict.reduced);
        EXPECT_EQ(verdict.installedBytes, c.verdict.installedBytes);
        EXPECT_EQ(verdict.allowedBytes, c.verdict.allowedBytes);
        EXPECT_EQ(verdict.askedBytes, c.verdict.askedBytes);
    }
}

TEST(MediaResidency, FrameSizesAndRunDepths) {
    EXPECT_EQ(EstimateVideoFrameBytes(1920, 1080, true), 1920u * 1080 * 4);
    EXPECT_EQ(EstimateVideoFrameBytes(1921, 1, false), 1921u + 960);
    EXPECT_EQ(EstimateVideoFrameBytes(0, 1080, true), 0u);
    EXPECT_EQ(PlaybackRunDepthForBudget(512 * kMiB, 3840, 2160), 8);
    EXPECT_EQ(PlaybackRunDepthForBudget(16 * 3840 * 2160 - 1, 3840, 2160), 4);
    EXPECT_EQ(PlaybackRunDepthForBudget(64 * kGiB, 1920, 1080), 48);
    EXPECT_EQ(PlaybackRunDepthForBudget(64 * kGiB, 0, 1080), 4);
}

TEST(DecodeAdmission, WorstCasePictureBuffersFollowTheLevelTables) {
    struct Case {
        const char* label;
        DecodeStreamInfo info;
        uint32_t pictures;
    };
    const Case cases[] = {
        {"H.264 1080p level 4.0", {DecodeCodec::H264, 1920, 1080, 40, 8, 420}, 4},
        {"H.264 level 1b reported as 9", {DecodeCodec::H264, 176, 144, 9, 8, 420}, 16},
        {"H.264 too big for its level", {DecodeCodec::H264, 3840, 2160, 30, 8, 420}, 1},
        {"H.264 tiny caps at 16", {DecodeCodec::H264, 16, 16, 51, 8, 420}, 16},
        {"HEVC 2160p level 5.1", {DecodeCodec::Hevc, 3840, 2160, 51, 10, 420}, 6},
        {"HEVC 1080p level 5.1", {DecodeCodec::Hevc, 1920, 1080, 51, 8, 420}, 16},
        {"HEVC unknown level", {DecodeCodec::Hevc, 1920, 1080, 45, 8, 420}, 16},
        {"AV1", {DecodeCodec::Av1, 1920, 1080, 0, 8, 420}, 9},
        {"unknown codec", {DecodeCodec::Unknown, 1920, 1080, 0, 8, 420}, 0},
        {"no size", {DecodeCodec::H264, 0, 1080, 40, 8, 420}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(WorstCaseDecodedPictureBuffer(c.info), c.pictures) << c.label;
    EXPECT_EQ(DecodedPictureBytes({DecodeCodec::Hevc, 100, 10, 0, 10, 422}), 2u * (1000 + 1000));
    EXPECT_EQ(DecodedPictureBytes({DecodeCodec::H264, 100, 10, 0, 8, 444}), 1000u + 2000);
    EXPECT_EQ(LevelTimesTenFromCodecLevel(DecodeCodec::Hevc, 153), 51u);
    EXPECT_EQ(LevelTimesTenFromCodecLevel(DecodeCodec::H264, 40), 40u);
    EXPECT_EQ(LevelTimesTenFromCodecLevel(DecodeCodec::Vp9, 40), 0u);
    EXPECT_EQ(LevelTimesTenFromCodecLevel(DecodeCodec::H264, -99), 0u);
    EXPECT_TRUE(DecodeCodecUsesLevel(DecodeCodec::Hevc));
    EXPECT_FALSE(DecodeCodecUsesLevel(DecodeCodec::Av1));
    EXPECT_STREQ(DecodeCodecName(static_cast<DecodeCodec>(9)), "unknown");
    EXPECT_STREQ(DecodeAdmissionOutcomeName(DecodeAdmissionOutcome::RefusedCapacity), "refused_capacity");
}

TEST(DecodeAdmission, SessionsAreRefusedForMemoryOrLoadAndReleasingGivesItBack) {
    const DecodeStreamInfo hd{DecodeCodec::H264, 1920, 1080, 40, 8, 420};
    const uint64_t sessionBytes = DecodedPictureBytes(hd) * (4 + 1 + 2);
    DecodeAdmission admission({sessionBytes * 2, 1.0});

    const auto first = admission.Admit({hd, 1, 0.4});
    ASSERT_EQ(first.outcome, DecodeAdmissionOutcome::Admitted);
    EXPECT_EQ(first.pictures, 7u);
    EXPECT_EQ(first.decodedPictureBuffer, 4u);
    EXPECT_EQ(first.bytes, sessionBytes);
    EXPECT_EQ(first.reservationId, 1u);
    EXPECT_TRUE(first.message.empty());

    const auto overloaded = admission.Admit({hd, 1, 0.7});
    EXPECT_EQ(overloaded.outcome, DecodeAdmissionOutcome::RefusedCapacity);
    EXPECT_EQ(overloaded.reservationId, 0u);
    EXPECT_NE(overloaded.message.find(L"committed to as much as it can decode"), std::wstring::npos);

    ASSERT_EQ(admission.Admit({hd, 1, 0.1}).outcome, DecodeAdmissionOutcome::Admitted);
    const auto full = admission.WouldAdmit({hd, 1, 0});
    EXPECT_EQ(full.outcome, DecodeAdmissionOutcome::RefusedMemory);
    EXPECT_EQ(full.bytes, sessionBytes);

    admission.Release(first.reservationId);
    admission.Release(first.reservationId);
    admission.Release(0);
    EXPECT_EQ(admission.ReservedBytes(), sessionBytes);
    EXPECT_EQ(admission.WouldAdmit({hd, 1, 0.5}).outcome, DecodeAdmissionOutcome::Admitted);

    const auto unknown = admission.WouldAdmit({{DecodeCodec::Unknown, 1920, 1080, 0, 8, 420}, 0, 0});
    EXPECT_EQ(unknown.outcome, DecodeAdmissionOutcome::RefusedUnknownStream);
    EXPECT_EQ(unknown.message,
              L"The stream's codec and size are not known, so the decoder's memory cannot be reserved before "
              L"opening "
              L"it.");
}

}  // namespace
