#pragma once
#include <deque>
#include <string>
#include <vector>

#include "core/canvas.h"
#include "core/clock.h"
#include "core/picture_ops.h"
#include "core/random_source.h"
#include "core/sound_cue_port.h"
#include "core/time_source.h"
#include "media/sound_backend.h"

namespace tokivu::test {

// Hands out scripted numbers and records every n it was asked for. When the
// script runs dry it answers 1: a held face entry stays held.
class ScriptedRandom final : public RandomSource {
public:
    std::deque<int> Script;
    std::vector<int> Asked;
    int RandomBelow(int n) override;
};

class FixedTime final : public TimeSource {
public:
    LocalTime Time;
    LocalTime Now() override { return Time; }
};

struct CopyCall {
    PictureSlot Source;
    Rect Src;
    Rect Dst;
};

// Records what the core asks of the picture slots.
class RecordingPictures final : public PictureOps {
public:
    std::vector<std::string> Log;  // "release N", "load NAME N"
    std::vector<CopyCall> Copies;
    int Presented = 0;
    void ReleasePicture(PictureSlot slot) override;
    void LoadPicture(std::string_view name, PictureSlot slot) override;
    void CopyToBuffer(PictureSlot source, const Rect& src, const Rect& dst) override;
    void CopyToWindow(PictureSlot) override { ++Presented; }
    // The scene copy of the most recent frame.
    const CopyCall& LastSceneCopy() const;
};

struct TextCall {
    int X, Y, Height;
    std::string Text;
    uint32_t Color;
};
struct LineCall {
    int X1, Y1, X2, Y2, Width;
    uint32_t Color;
};

// Records drawing; a character is 9 pixels wide.
class RecordingCanvas final : public Canvas {
public:
    std::vector<uint32_t> Colors;
    std::vector<LineCall> Lines;
    std::vector<TextCall> Texts;
    void SetColor(uint32_t color) override;
    void SetPenWidth(int width) override { width_ = width; }
    void Line(int x1, int y1, int x2, int y2) override;
    void SetFontHeight(int height) override { height_ = height; }
    int TextWidth(std::string_view text) override { return static_cast<int>(text.size()) * 9; }
    void TextOut(int x, int y, std::string_view text) override;

private:
    uint32_t color_ = 0;
    int width_ = 1;
    int height_ = 0;
};

class RecordingSound final : public SoundCuePort {
public:
    std::vector<std::string> Log;
    void PlayClick() override { Log.push_back("click"); }
    void PlayTicking() override { Log.push_back("ticking"); }
    void PlayAlarm() override { Log.push_back("alarm"); }
    void StopSound() override { Log.push_back("stop"); }
    int PlayChime(int hour) override {
        Log.push_back("chime " + std::to_string(hour));
        return ChimeMs;
    }
    int ChimeMs = 400;
};

// Records the intents a sound back end is given.
class RecordingBackend final : public SoundBackend {
public:
    enum class Intent { Once, Loop, Stop };
    struct Request {
        Intent What;
        SoundSource Sound;
    };
    std::vector<Request> Requests;
    void PlayOnce(const SoundSource& sound) override { Requests.push_back({Intent::Once, sound}); }
    void Loop(const SoundSource& sound) override { Requests.push_back({Intent::Loop, sound}); }
    void Stop() override { Requests.push_back({Intent::Stop, {}}); }
    std::vector<Intent> Intents() const;
};

// A clock on recording ports, started as the window starts it.
struct ClockRig {
    RecordingPictures Pictures;
    RecordingCanvas Canvas;
    RecordingSound Sound;
    FixedTime Time;
    ScriptedRandom Random;
    Clock Core{Pictures, Canvas, Sound, Time, Random};
    SceneView& View() { return Core.Scenes(); }
};

}  // namespace tokivu::test
