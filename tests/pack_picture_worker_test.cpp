// A chosen pack's pictures as the clock shows them: decoded on the worker
// before the scene change that shows them, a bomb refused at its cap, a file
// swapped after the check not read.
#include <gtest/gtest.h>
#include <zlib.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/scene_view.h"
#include "media/picture_store.h"
#include "packs/pack_reader.h"

namespace tokivu {
namespace {

namespace fs = std::filesystem;

std::string BigEndian(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

std::string Chunk(const std::string& type, const std::string& data) {
    const std::string typed = type + data;
    return BigEndian(static_cast<uint32_t>(data.size())) + typed +
           BigEndian(static_cast<uint32_t>(
               crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
}

// A 640 × 480 grey PNG whose pixel data unpacks to 64 MiB of zeros.
std::string BombPng() {
    z_stream stream{};
    deflateInit(&stream, 9);
    const std::string zeros(1 << 20, '\0');
    std::string packed;
    std::array<char, 1 << 16> out;
    for (int mib = 64; mib-- > 0;) {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        stream.avail_in = static_cast<uInt>(zeros.size());
        do {
            stream.next_out = reinterpret_cast<Bytef*>(out.data());
            stream.avail_out = out.size();
            deflate(&stream, mib == 0 ? Z_FINISH : Z_NO_FLUSH);
            packed.append(out.data(), out.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return std::string("\x89PNG\r\n\x1a\n", 8) +
           Chunk("IHDR", BigEndian(640) + BigEndian(480) + std::string("\x08\0\0\0\0", 5)) +
           Chunk("IDAT", packed) + Chunk("IEND", "");
}

// Runs the window thread's events until `done` or, at the latest, 30 s.
template <typename Done>
bool RunEventsUntil(Done done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

TEST(PackPictureWorker, ScenesAreDecodedAheadAndBadOnesFallBackOnce) {
    QTemporaryDir dir;
    const std::string packs = dir.path().toStdString() + "/packs";
    fs::create_directories(packs + "/p");
    std::ofstream(packs + "/p/pack.ini") << "[Pack]\nname=P\n";
    QImage red(640, 480, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    for (const char* scene : {"X2", "X4"}) red.save(QString::fromStdString(packs + "/p/" + scene + ".png"));
    red.save(QString::fromStdString(dir.path().toStdString() + "/elsewhere.png"));
    std::ofstream(packs + "/p/X3.png", std::ios::binary) << BombPng();
    const auto pack = std::make_shared<const Pack>(ReadPack({"p", packs}));
    ASSERT_TRUE(pack->Problems.empty()) << pack->Problems.front();

    PictureStore store;
    std::vector<std::string> problems;
    store.SetProblemReport([&](const std::string& problem) { problems.push_back(problem); });
    SceneView view(store);
    view.Start();  // the built-in character, scene 1
    const auto shown = [&] { return store.Picture(PictureSlot::SceneBitmap).pixel(10, 10); };
    const auto builtIn = [](int scene) {
        PictureStore own;
        own.LoadPicture(ScenePictureName(scene), PictureSlot::SceneBitmap);
        return own.Picture(PictureSlot::SceneBitmap).pixel(10, 10);
    };

    // Chosen while the clock runs: the scene it brings is decoded before it
    // comes. Its file gone by then, scene 2 is the pack's all the same.
    bool ready = false;
    store.SwitchCharacter(pack, [&] { ready = true; });
    ASSERT_TRUE(RunEventsUntil([&] { return ready; }));
    fs::remove(packs + "/p/X2.png");
    view.NextScene();
    EXPECT_EQ(store.Character(), pack.get());
    EXPECT_EQ(shown(), qRgb(255, 0, 0));

    // Scene 3, a bomb, and scene 4, swapped for a link after the check: each
    // named once and shown built in, as long as the pack stays chosen.
    fs::remove(packs + "/p/X4.png");
    fs::create_symlink(dir.path().toStdString() + "/elsewhere.png", packs + "/p/X4.png");
    view.NextScene();
    EXPECT_EQ(shown(), builtIn(3));
    view.NextScene();
    EXPECT_EQ(shown(), builtIn(4));
    view.PreviousScene();
    view.NextScene();
    EXPECT_EQ(problems, (std::vector<std::string>{
                            "X3.png: its pixel data unpacks to more than the 307680 bytes its header "
                            "implies; not unpacked further; the built-in picture is used",
                            "X4.png: is a symbolic link now, not followed; the built-in picture is used"}));
}

}  // namespace
}  // namespace tokivu
