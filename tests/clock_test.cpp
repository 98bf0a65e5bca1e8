// The frame cycle: scene timing, scene changes, pan, clamp and glide.
#include <gtest/gtest.h>

#include "tests/fakes.h"

namespace tokivu::test {
namespace {

// Each test starts from a started core with scene 1 loaded. ViewLeft and ViewTop read the source
// rectangle's origin in the last scene copy, which is the part of the scene picture that the frame
// showed.
class FrameCycle : public ::testing::Test {
protected:
    void SetUp() override { rig.Core.Start(); }
    int ViewLeft() const { return rig.Pictures.LastSceneCopy().Src.Left; }
    int ViewTop() const { return rig.Pictures.LastSceneCopy().Src.Top; }
    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) rig.Core.Tick();
    }
    // Ticks until the scene changes; returns how many ticks that took.
    int TicksUntilSceneChange() {
        // The scene is read once before ticking. The loop stops after 999 ticks and returns -1, so
        // a scene that never changes fails the caller's comparison instead of hanging the test.
        const uint8_t scene = rig.View().Scene();
        for (int n = 1; n < 1000; ++n) {
            Tick();
            if (rig.View().Scene() != scene) return n;
        }
        return -1;
    }
    ClockRig rig;
};

TEST_F(FrameCycle, StartLoadsSceneOneAndGlidesFromSceneSixteensHome) {
    EXPECT_EQ(rig.View().Scene(), 1);
    EXPECT_EQ(rig.View().Pan().X, 230);
    EXPECT_EQ(rig.View().Pan().Y, 0);
    // Each of slots 3 to 6 is released and then loaded with A11 to A14. Slot 1 comes last and gets
    // X1.
    const std::vector<std::string> loads{"release 3",  "load A11 3", "release 4",  "load A12 4", "release 5",
                                         "load A13 5", "release 6",  "load A14 6", "release 1",  "load X1 1"};
    EXPECT_EQ(rig.Pictures.Log, loads);

    // The first frame shows left 360, which is the 130 home plus the 230 pan. It then moves 1 per
    // frame: 360 - 229 = 131 on frame 230, and 130 from frame 231 on. The destination is the fixed
    // 0,0,189,163 area.
    Tick();
    EXPECT_EQ(ViewLeft(), 360);
    EXPECT_EQ(ViewTop(), 210);
    EXPECT_EQ(rig.Pictures.LastSceneCopy().Dst, (Rect{0, 0, 189, 163}));
    Tick(229);
    EXPECT_EQ(ViewLeft(), 131);  // frame 230
    Tick();
    EXPECT_EQ(ViewLeft(), 130);  // frame 231 and on
    Tick(5);
    EXPECT_EQ(ViewLeft(), 130);
    EXPECT_EQ(ViewTop(), 210);
}

TEST_F(FrameCycle, FirstSceneStays240TicksAndEveryLaterOne241) {
    // The tick that counts 241 shows the next scene: scene 1 had 240 frames.
    EXPECT_EQ(TicksUntilSceneChange() - 1, 240);
    EXPECT_EQ(rig.View().Scene(), 2);
    // There are 15 changes, from 2→3 through 16→1. Each change is reported on the tick that first
    // shows the new scene.
    for (int scene = 3; scene <= 17; ++scene) EXPECT_EQ(TicksUntilSceneChange(), 241);
    EXPECT_EQ(rig.View().Scene(), 1);  // 16 wraps to 1
}

TEST_F(FrameCycle, HoldNeverChangesAndAnyChangeEndsIt) {
    // While held, 1000 ticks leave scene 1 in place. ChangeScene clears the hold and zeroes
    // TicksInScene, so the full 241-tick count applies again.
    rig.View().Hold();
    Tick(1000);
    EXPECT_EQ(rig.View().Scene(), 1);
    EXPECT_TRUE(rig.View().Held());
    rig.View().ChangeScene(5);
    EXPECT_FALSE(rig.View().Held());
    EXPECT_EQ(rig.View().TicksInScene(), 0);
    EXPECT_EQ(TicksUntilSceneChange(), 241);
}

TEST_F(FrameCycle, SceneNumbersWrapInEightBits) {
    struct Case {
        uint8_t asked;
        uint8_t shown;
    };
    // Scene numbers arrive as uint8_t: 0 becomes 16, 17 and 255 become 1, and 1 and 16 stay as
    // they are.
    for (const Case c : {Case{0, 16}, Case{17, 1}, Case{255, 1}, Case{16, 16}, Case{1, 1}}) {
        rig.View().ChangeScene(c.asked);
        EXPECT_EQ(rig.View().Scene(), c.shown) << "asked " << int(c.asked);
    }
    rig.View().ChangeScene(1);
    // PreviousScene from 1 goes back to 16 and loads X16 into slot 1.
    rig.View().PreviousScene();
    EXPECT_EQ(rig.View().Scene(), 16);
    EXPECT_EQ(rig.Pictures.Log.back(), "load X16 1");
}

TEST_F(FrameCycle, EveryPictureNameOfEveryScene) {
    for (int n = 1; n <= 16; ++n) {
        rig.Pictures.Log.clear();
        rig.View().ChangeScene(static_cast<uint8_t>(n));
        // Scenes 1 to 12 share picture sets in pairs, and 13 to 16 all use set 7. For example, n =
        // 5 gives (5+1)/2 = 3, so the scene loads A31 to A34.
        const int set = n <= 12 ? (n + 1) / 2 : 7;
        // The releases sit at the even indexes. The A loads into slots 3 to 6 sit at the odd
        // indexes 1, 3, 5 and 7, and the X load into slot 1 is last, at index 9.
        ASSERT_EQ(rig.Pictures.Log.size(), 10u);
        for (int k = 1; k <= 4; ++k)
            EXPECT_EQ(rig.Pictures.Log[2 * k - 1],
                      "load A" + std::to_string(set * 10 + k) + " " + std::to_string(2 + k));
        EXPECT_EQ(rig.Pictures.Log[9], "load X" + std::to_string(n) + " 1");
    }
}

TEST_F(FrameCycle, LeftArrowPushesToTheEdgeAndTheViewGlidesBack) {
    rig.View().ChangeScene(1);
    rig.View().GoHome();
    rig.View().SetPanning(PanDirection::Left, true);
    std::vector<int> lefts;
    for (int i = 0; i < 40; ++i) {
        Tick();
        lefts.push_back(ViewLeft());
    }
    // From home, the first frame shows 125 and each later frame is 4 less, so frame 32 shows 125 -
    // 124 = 1. Frame 33 clamps at 0 and stays there while Left is held.
    for (int i = 0; i < 32; ++i) EXPECT_EQ(lefts[i], 125 - 4 * i) << "frame " << i + 1;
    EXPECT_EQ(lefts[32], 0);
    EXPECT_EQ(lefts[39], 0);

    rig.View().SetPanning(PanDirection::Left, false);
    // Once the arrow is released, the view glides back 1 per frame from 1 to 130 and then holds at
    // home.
    for (int expected = 1; expected <= 130; ++expected) {
        Tick();
        ASSERT_EQ(ViewLeft(), expected);
    }
    Tick(3);
    EXPECT_EQ(ViewLeft(), 130);
}

TEST_F(FrameCycle, OppositeArrowsCancel) {
    rig.View().ChangeScene(1);
    // A pan of X 3 shows left 133. Left cancels Right and Up cancels Down, so only the glide acts:
    // 1 per frame back to 130, with top fixed at 210.
    rig.View().SetPan(3, 0);
    rig.View().SetPanning(PanDirection::Left, true);
    rig.View().SetPanning(PanDirection::Right, true);
    rig.View().SetPanning(PanDirection::Up, true);
    rig.View().SetPanning(PanDirection::Down, true);
    for (int expected : {133, 132, 131, 130, 130}) {
        Tick();
        EXPECT_EQ(ViewLeft(), expected);
        EXPECT_EQ(ViewTop(), 210);
    }
}

TEST_F(FrameCycle, ClampKeepsEveryCopyInsideThePicture) {
    rig.View().ChangeScene(4);  // home 105, 0
    // Very large pans in either direction are clamped to 0 on the low side and to 451, 317 on the
    // high side.
    rig.View().SetPan(0, -30000);
    Tick();
    EXPECT_EQ(ViewTop(), 0);
    rig.View().SetPan(30000, 30000);
    Tick();
    EXPECT_EQ(ViewLeft(), 451);
    EXPECT_EQ(ViewTop(), 317);
}

TEST_F(FrameCycle, SceneTwoToThreeGlidesDiagonallyThenStraight) {
    rig.View().ChangeScene(2);
    rig.View().GoHome();
    Tick();
    rig.View().ChangeScene(3);
    // Changing from scene 2 at home to scene 3 sets the pan to (-105, -110), so the picture stays
    // where it was.
    EXPECT_EQ(rig.View().Pan().X, -105);
    EXPECT_EQ(rig.View().Pan().Y, -110);
    std::vector<std::pair<int, int>> views;
    for (int i = 0; i < 115; ++i) {
        Tick();
        views.emplace_back(ViewLeft(), ViewTop());
    }
    // Both axes then glide by 1 per frame. X takes 105 frames to go from 40 to 145 (frame 106),
    // and Y takes 110 frames to go from 73 to 183 (frame 111). After that both hold at scene 3's
    // home.
    EXPECT_EQ(views[0], std::make_pair(40, 73));
    EXPECT_EQ(views[1], std::make_pair(41, 74));
    EXPECT_EQ(views[104].first, 144);
    EXPECT_EQ(views[105].first, 145);  // frame 106
    EXPECT_EQ(views[109].second, 182);
    EXPECT_EQ(views[110].second, 183);  // frame 111
    EXPECT_EQ(views[114], std::make_pair(145, 183));
}

TEST_F(FrameCycle, SceneChangeDuringAPanKeepsThePicturePosition) {
    rig.View().ChangeScene(1);
    rig.View().GoHome();
    rig.View().SetPanning(PanDirection::Right, true);
    Tick(3);  // 135, 139, 143; relaxed PanX is now 12
    ASSERT_EQ(ViewLeft(), 143);
    // The change's frame shows where the old scene's next frame would have.
    rig.View().ChangeScene(2);
    Tick();
    // The scene change does not restart the push. The first frame of scene 2 shows 147, the next
    // step after 143.
    EXPECT_EQ(ViewLeft(), 147);
    EXPECT_EQ(ViewTop(), 210);
}

TEST_F(FrameCycle, PanelFreezesEverything) {
    Tick(10);
    const int16_t ticksInScene = rig.View().TicksInScene();
    const Point pan = rig.View().Pan();
    const FaceTrack eyes = rig.Core.Face().EyeTrack();
    const size_t copies = rig.Pictures.Copies.size();
    rig.Core.SetPanelShown(true);
    // While the panel is shown, Tick returns false and draws nothing. Scene time, pan and the eye
    // track's position all stay frozen.
    for (int i = 0; i < 50; ++i) EXPECT_FALSE(rig.Core.Tick());
    EXPECT_EQ(rig.Pictures.Copies.size(), copies);
    EXPECT_EQ(rig.View().TicksInScene(), ticksInScene);
    EXPECT_EQ(rig.View().Pan(), pan);
    EXPECT_EQ(rig.Core.Face().EyeTrack().Position, eyes.Position);
}

TEST_F(FrameCycle, ZeroedPanShowsTheHomeViewNext) {
    Tick(5);
    // GoHome zeroes the pan, so the next frame shows the home view 130, 210 directly, with no
    // glide.
    rig.View().GoHome();
    Tick();
    EXPECT_EQ(ViewLeft(), 130);
    EXPECT_EQ(ViewTop(), 210);
}

TEST_F(FrameCycle, FrameOrderIsSceneFaceThenPresent) {
    rig.Pictures.Copies.clear();
    Tick();
    // One tick makes four copies, the scene bitmap's first, and presents once. It also sets two
    // colours on the canvas, first the edge's and then the hands'.
    ASSERT_EQ(rig.Pictures.Copies.size(), 4u);
    EXPECT_EQ(rig.Pictures.Copies[0].Source, PictureSlot::SceneBitmap);
    EXPECT_EQ(rig.Pictures.Presented, 1);
    EXPECT_EQ(rig.Canvas.Colors.size(), 2u);  // the edge's, then the hands'
}

}  // namespace
}  // namespace tokivu::test
