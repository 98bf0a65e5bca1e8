// Picture slots: loading the built-in pictures, exact and clipped copies.
#include <gtest/gtest.h>

#include "core/scene_tables.h"
#include "media/picture_store.h"
#include "media/resource_error.h"

namespace tokivu {
namespace {

// Each test starts from a freshly made back buffer filled with qRgb(1, 2, 3), so any pixel a copy
// fails to reach still holds that colour and can be checked against it.
class Pictures : public ::testing::Test {
protected:
    void SetUp() override {
        store.NewBuffer(PictureSlot::BackBuffer);
        store.Picture(PictureSlot::BackBuffer).fill(qRgb(1, 2, 3));
    }
    QImage& Buffer() { return store.Picture(PictureSlot::BackBuffer); }
    PictureStore store;
};

TEST_F(Pictures, EveryBuiltInPictureLoadsConvertedOnceToTheBufferFormatButTheScenesStayIndexed) {
    std::vector<std::pair<std::string, QSize>> names{{"Z", {189, 163}}};
    // The expected sizes are the panel Z at 189x163, sixteen 640x480 scenes X1 to X16, and four
    // frames per sprite set (A11 to A74), all of one set sharing that set's entry in frames.
    for (int n = 1; n <= 16; ++n) names.push_back({"X" + std::to_string(n), {640, 480}});
    const QSize frames[] = {{56, 86}, {121, 66}, {91, 61}, {76, 96}, {91, 61}, {101, 76}, {51, 71}};
    for (int set = 1; set <= 7; ++set)
        for (int k = 1; k <= 4; ++k) names.push_back({"A" + std::to_string(set * 10 + k), frames[set - 1]});
    for (const auto& [name, size] : names) {
        store.LoadPicture(name, PictureSlot::SceneBitmap);
        const QImage& picture = store.Picture(PictureSlot::SceneBitmap);
        EXPECT_EQ(picture.size(), size) << name;
        // Only pictures wider than 189, which here means the 640-wide scenes, stay
        // Format_Indexed8. The panel, being exactly 189 wide, and every sprite frame are expected
        // in PixelFormat.
        EXPECT_EQ(picture.format(), size.width() > 189 ? QImage::Format_Indexed8 : PictureStore::PixelFormat)
            << name;
    }
}

// Only X1 to X16 are listed as built-in scenes, so X17 fails to load. The unchanged cacheKey then
// shows that the slot still holds the X3 image rather than a cleared or partly loaded one.
TEST_F(Pictures, MissingPictureRaisesAnErrorNamingItAndKeepsTheSlot) {
    store.LoadPicture("X3", PictureSlot::SceneBitmap);
    const qint64 before = store.Picture(PictureSlot::SceneBitmap).cacheKey();
    try {
        store.LoadPicture("X17", PictureSlot::SceneBitmap);
        FAIL() << "no error";
    } catch (const ResourceError& e) {
        EXPECT_NE(std::string(e.what()).find("X17"), std::string::npos);
    }
    EXPECT_EQ(store.Picture(PictureSlot::SceneBitmap).cacheKey(), before);
}

TEST_F(Pictures, CopyIsExactPixelForPixel) {
    for (const char* name : {"X5", "X12"}) {
        store.LoadPicture(name, PictureSlot::SceneBitmap);
        // What the picture shows converted whole, as every picture once was.
        const QImage scene =
            store.Picture(PictureSlot::SceneBitmap).convertToFormat(PictureStore::PixelFormat);
        // CopyToBuffer takes the source rectangle, then the destination rectangle, as left, top,
        // right, bottom. Each source rectangle here is 189x163. (451, 317) ends exactly at 640,
        // 480, so both scene edges are covered along with the top-left corner.
        for (const QPoint at : {QPoint(300, 190), QPoint(0, 0), QPoint(451, 317)}) {
            store.CopyToBuffer(PictureSlot::SceneBitmap, {at.x(), at.y(), at.x() + 189, at.y() + 163},
                               {0, 0, 189, 163});
            EXPECT_EQ(Buffer(), scene.copy(at.x(), at.y(), 189, 163))
                << name << " at " << at.x() << "," << at.y();
        }
    }
}

TEST_F(Pictures, CopyIsClippedToTheBuffer) {
    QImage source(20, 10, PictureStore::PixelFormat);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) source.setPixel(x, y, qRgb(x, y, 200));
    store.Picture(PictureSlot::FaceFrame1) = source;
    const QRgb untouched = qRgb(1, 2, 3);

    struct Case {
        Rect dst;
        QPoint firstDrawn;  // buffer point that receives source (0, 0) or the clipped part
        QPoint sourceAt;
    };
    // In the first case the 20x10 source starts at (-5, -3), so buffer (0, 0) receives source (5,
    // 3). In the second only 9x5 fits, from 189 - 180 and 163 - 158, and buffer (180, 158)
    // receives source (0, 0).
    const Case cases[] = {
        {{-5, -3, 15, 7}, {0, 0}, {5, 3}},           // over the top-left corner
        {{180, 158, 200, 168}, {180, 158}, {0, 0}},  // over the bottom-right corner
    };
    for (const Case& c : cases) {
        Buffer().fill(untouched);
        store.CopyToBuffer(PictureSlot::FaceFrame1, {0, 0, 20, 10}, c.dst);
        EXPECT_EQ(Buffer().pixel(c.firstDrawn), source.pixel(c.sourceAt));
    }
    // Entirely outside: nothing drawn, nothing fails.
    Buffer().fill(untouched);
    // The first rectangle ends left of column 0. The next starts at 189, one past the buffer's
    // last column 188.
    store.CopyToBuffer(PictureSlot::FaceFrame1, {0, 0, 20, 10}, {-40, 0, -20, 10});
    store.CopyToBuffer(PictureSlot::FaceFrame1, {0, 0, 20, 10}, {189, 0, 209, 10});
    // An empty slot copies nothing.
    store.CopyToBuffer(PictureSlot::FaceFrame2, {0, 0, 20, 10}, {0, 0, 20, 10});
    // The whole buffer must still equal the untouched fill, which proves that none of the three
    // preceding copies wrote a pixel.
    EXPECT_EQ(Buffer(), [&] {
        QImage expected(189, 163, PictureStore::PixelFormat);
        expected.fill(untouched);
        return expected;
    }());
}

// Frame 1 is a crop of its scene, so pasting its eye and mouth rectangles over the scene view must
// change nothing. Frame coordinates are scene minus Origin, and buffer coordinates are scene minus
// the view's corner.
TEST_F(Pictures, FrameOnePlacesChangeNoPixelOfAnyScene) {
    for (int scene = 1; scene <= 16; ++scene) {
        const FeatureRow& f = FeatureTable[scene];
        const int set = SceneTable[scene].SpriteSet;
        store.LoadPicture("X" + std::to_string(scene), PictureSlot::SceneBitmap);
        store.LoadPicture("A" + std::to_string(set * 10 + 1), PictureSlot::FaceFrame1);
        // A view with the face in it.
        const Rect view{f.OriginX - 40, f.OriginY - 20, f.OriginX - 40 + 189, f.OriginY - 20 + 163};
        store.CopyToBuffer(PictureSlot::SceneBitmap, view, {0, 0, 189, 163});
        const QImage before = Buffer().copy();
        for (const Rect& place : {f.EyeRect1, f.EyeRect2, f.MouthRect})
            store.CopyToBuffer(PictureSlot::FaceFrame1,
                               {place.Left - f.OriginX, place.Top - f.OriginY, place.Right - f.OriginX,
                                place.Bottom - f.OriginY},
                               {place.Left - view.Left, place.Top - view.Top, place.Right - view.Left,
                                place.Bottom - view.Top});
        EXPECT_EQ(Buffer(), before) << "scene " << scene;
    }
}

}  // namespace
}  // namespace tokivu
