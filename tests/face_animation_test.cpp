// The blinking and talking scripts, and where their places are copied.
#include <gtest/gtest.h>

#include "core/face_scripts.h"
#include "core/scene_tables.h"
#include "tests/fakes.h"

namespace tokivu::test {
namespace {

class Face : public ::testing::Test {
protected:
    void SetUp() override {
        rig.Core.Start();
        rig.View().ChangeScene(2);
        rig.View().GoHome();
    }
    // The frame numbers the three places were copied from in the last tick.
    std::vector<PictureSlot> LastFeatureSources() const {
        std::vector<PictureSlot> out;
        const auto& c = rig.Pictures.Copies;
        for (size_t i = c.size() - 3; i < c.size(); ++i) out.push_back(c[i].Source);
        return out;
    }
    ClockRig rig;
};

TEST_F(Face, EyeRowFourBlinksThenHoldsOpenUntilTheDraw) {
    // Row 4 is 2 -1 2 -3 0. Index 79 holds a 0 that moves on into it.
    rig.Core.Face().SetEyeTrack({3, 19});
    rig.Core.Face().SetMouthTrack({2, 0});  // plain entries: no draws
    auto& r = rig.Random;
    r.Script = {0};
    rig.Core.Face().Advance();
    EXPECT_EQ(ScriptEntry(EyeTable, rig.Core.Face().EyeTrack()), 2);
    r.Script = {};  // -1: held while draws say 1..5
    rig.Core.Face().Advance();
    EXPECT_EQ(ScriptEntry(EyeTable, rig.Core.Face().EyeTrack()), -1);
    r.Script = {3};
    rig.Core.Face().Advance();
    EXPECT_EQ(ScriptEntry(EyeTable, rig.Core.Face().EyeTrack()), -1);
    r.Script = {0};
    rig.Core.Face().Advance();
    EXPECT_EQ(ScriptEntry(EyeTable, rig.Core.Face().EyeTrack()), 2);
    rig.Core.Face().Advance();  // 2 lasts one frame
    EXPECT_EQ(ScriptEntry(EyeTable, rig.Core.Face().EyeTrack()), -3);
    r.Script = {4, 2};
    rig.Core.Face().Advance();
    EXPECT_EQ(ScriptEntry(EyeTable, rig.Core.Face().EyeTrack()), -3);
    // Leaving the -3 reaches the 0 and restarts on a drawn row in that frame.
    r.Asked.clear();
    r.Script = {0, 5, 6};                   // eye moves on; mouth holds; eye's row draw is 6
    rig.Core.Face().SetMouthTrack({1, 1});  // a held -1
    rig.Core.Face().Advance();
    EXPECT_EQ(rig.Core.Face().EyeTrack().Sequence, 6);
    EXPECT_EQ(rig.Core.Face().EyeTrack().Position, 0);
    EXPECT_EQ(r.Asked, (std::vector<int>{6, 6, 8}));
    EXPECT_EQ(ScriptEntry(EyeTable, rig.Core.Face().EyeTrack()), 2);
}

TEST_F(Face, MouthRowTwoLastsExactlySevenFrames) {
    rig.Core.Face().SetMouthTrack({2, 0});
    rig.Core.Face().SetEyeTrack({1, 7});  // a held -3 keeps the eye out of the way
    std::vector<int> shown{ScriptEntry(MouthTable, rig.Core.Face().MouthTrack())};
    for (int i = 0; i < 6; ++i) {
        rig.Core.Face().Advance();
        shown.push_back(ScriptEntry(MouthTable, rig.Core.Face().MouthTrack()));
    }
    EXPECT_EQ(shown, (std::vector<int>{1, 1, 1, 1, 1, 1, 3}));
    rig.Random.Script = {1, 4};  // eye held; the mouth's new row is 4
    rig.Core.Face().Advance();
    EXPECT_EQ(rig.Core.Face().MouthTrack().Sequence, 4);
    EXPECT_EQ(rig.Core.Face().MouthTrack().Position, 0);
}

TEST_F(Face, StartRestartsAtOnceFiveTimesInSix) {
    ClockRig fresh;
    fresh.Core.Start();
    fresh.Random.Script = {3, 5, 2, 7};  // both stay on the 0, then rows 2 and 7
    fresh.Core.Tick();
    EXPECT_EQ(fresh.Random.Asked, (std::vector<int>{6, 6, 8, 8}));
    EXPECT_EQ(fresh.Core.Face().EyeTrack().Sequence, 2);
    EXPECT_EQ(fresh.Core.Face().EyeTrack().Position, 0);
    EXPECT_EQ(fresh.Core.Face().MouthTrack().Sequence, 7);
    // The first frame shows entry 0 of the drawn rows, never a 0.
    const auto& c = fresh.Pictures.Copies;
    EXPECT_EQ(c[1].Source, FaceFrameSlot(2));
    EXPECT_EQ(c[3].Source, FaceFrameSlot(2));
}

TEST_F(Face, StartOneTimeInSixPlaysRowOneFromTheSecondRow) {
    ClockRig fresh;
    fresh.Core.Start();
    fresh.Random.Script = {0, 0};  // both move on from 19 to 20
    fresh.Core.Tick();
    EXPECT_EQ(fresh.Random.Asked, (std::vector<int>{6, 6}));  // no row draw
    EXPECT_EQ(fresh.Core.Face().EyeTrack().Sequence, 0);
    EXPECT_EQ(fresh.Core.Face().EyeTrack().Position, 20);
    EXPECT_EQ(ScriptEntry(EyeTable, fresh.Core.Face().EyeTrack()), 2);
    EXPECT_EQ(ScriptEntry(MouthTable, fresh.Core.Face().MouthTrack()), 1);

    // Play on, always moving on, until each track restarts.
    int eyeRestartIndex = -1, mouthRestartIndex = -1;
    for (int i = 0; i < 20 && (eyeRestartIndex < 0 || mouthRestartIndex < 0); ++i) {
        const int eyeBefore = fresh.Core.Face().EyeTrack().Position,
                  mouthBefore = fresh.Core.Face().MouthTrack().Position;
        fresh.Random.Script = {0, 0, 0, 0};
        fresh.Core.Tick();
        if (eyeRestartIndex < 0 && fresh.Core.Face().EyeTrack().Position == 0)
            eyeRestartIndex = eyeBefore + 1;
        if (mouthRestartIndex < 0 && fresh.Core.Face().MouthTrack().Position == 0)
            mouthRestartIndex = mouthBefore + 1;
    }
    EXPECT_EQ(eyeRestartIndex, 29);
    EXPECT_EQ(mouthRestartIndex, 32);
}

TEST_F(Face, SceneTwoAtHomeCopiesThePlacesIntoTheBuffer) {
    rig.Core.Face().SetEyeTrack({1, 7});     // -3: eyes open
    rig.Core.Face().SetMouthTrack({3, 10});  // -4
    rig.Pictures.Copies.clear();
    rig.Core.DrawFrame();
    EXPECT_EQ(rig.Core.Face().Eyes(), EyeFrame::Open);
    EXPECT_EQ(rig.Core.Face().Mouth(), MouthFrame::ThirdShape);
    const auto& c = rig.Pictures.Copies;
    ASSERT_EQ(c.size(), 4u);
    EXPECT_EQ(c[1].Src, (Rect{14, 3, 53, 48}));
    EXPECT_EQ(c[1].Dst, (Rect{64, 0, 103, 45}));
    EXPECT_EQ(c[2].Src, (Rect{5, 53, 20, 84}));
    EXPECT_EQ(c[2].Dst, (Rect{55, 50, 70, 81}));
    EXPECT_EQ(c[3].Src, (Rect{35, 63, 45, 77}));
    EXPECT_EQ(c[3].Dst, (Rect{85, 60, 95, 74}));
    EXPECT_EQ(c[1].Source, FaceFrameSlot(3));
    EXPECT_EQ(c[2].Source, FaceFrameSlot(3));
    EXPECT_EQ(c[3].Source, FaceFrameSlot(4));
}

TEST_F(Face, PlacesMoveWithThePan) {
    rig.View().SetPan(12, -7);
    rig.Pictures.Copies.clear();
    rig.Core.DrawFrame();
    const auto& c = rig.Pictures.Copies;
    const Rect view = c[0].Src;
    EXPECT_EQ(view.Left, 52);
    EXPECT_EQ(view.Top, 66);
    EXPECT_EQ(c[1].Dst, (Rect{104 - 52, 73 - 66, 143 - 52, 118 - 66}));
    EXPECT_EQ(c[3].Dst, (Rect{125 - 52, 133 - 66, 135 - 52, 147 - 66}));
}

TEST(FaceTables, EveryRowStartsNonZeroAndEndsByEntrySeventeen) {
    for (const FaceScript* table : {&EyeTable, &MouthTable})
        for (int row = 0; row < FaceScriptRows; ++row) {
            EXPECT_NE((*table)[row * FaceScriptRowLength], 0);
            bool ends = false;
            for (int i = 0; i <= 17; ++i) ends |= (*table)[row * FaceScriptRowLength + i] == 0;
            EXPECT_TRUE(ends) << "row " << row;
        }
}

}  // namespace
}  // namespace tokivu::test
