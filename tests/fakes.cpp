/*
 * Implements the test doubles declared in tests/fakes.h. Each recording fake appends what the core
 * asked of it to public vectors that tests read afterwards. ScriptedRandom answers from its queue
 * in order and logs each bound it was given.
 */
#include "tests/fakes.h"

#include <gtest/gtest.h>

namespace tokivu::test {

int ScriptedRandom::RandomBelow(int n) {
    // Logged before the script check, so requests made after the script runs out still show.
    Asked.push_back(n);
    if (Script.empty()) return n > 1 ? 1 : 0;  // a held face entry stays held
    const int value = Script.front();
    Script.pop_front();
    // A scripted value outside 0..n-1 fails the test without stopping it, and is still returned.
    EXPECT_GE(value, 0);
    EXPECT_LT(value, n);
    return value;
}

void RecordingPictures::ReleasePicture(PictureSlot slot) {
    Log.push_back("release " + std::to_string(static_cast<int>(slot)));
}

void RecordingPictures::LoadPicture(std::string_view name, PictureSlot slot) {
    Log.push_back("load " + std::string(name) + " " + std::to_string(static_cast<int>(slot)));
}

void RecordingPictures::CopyToBuffer(PictureSlot source, const Rect& src, const Rect& dst) {
    Copies.push_back({source, src, dst});
}

const CopyCall& RecordingPictures::LastSceneCopy() const {
    for (auto it = Copies.rbegin(); it != Copies.rend(); ++it)
        if (it->Source == PictureSlot::SceneBitmap) return *it;
    // Static, so the returned reference stays valid after the failure is recorded.
    static const CopyCall none{};
    ADD_FAILURE() << "no scene copy";
    return none;
}

void RecordingCanvas::SetColor(uint32_t color) {
    color_ = color;
    Colors.push_back(color);
}

void RecordingCanvas::Line(int x1, int y1, int x2, int y2) {
    Lines.push_back({x1, y1, x2, y2, width_, color_});
}

void RecordingCanvas::TextOut(int x, int y, std::string_view text) {
    Texts.push_back({x, y, height_, std::string(text), color_});
}

std::vector<RecordingBackend::Intent> RecordingBackend::Intents() const {
    std::vector<Intent> intents;
    for (const Request& r : Requests) intents.push_back(r.What);
    return intents;
}

}  // namespace tokivu::test
