// tokivu-soak: the clock core driven tick by tick for a long scripted day,
// built with AddressSanitizer and UndefinedBehaviorSanitizer. The time of
// day comes from the real local-time conversion over a scripted UTC clock
// that crosses midnight, a daylight-saving change and a change of time zone;
// countdowns run to their alarm; scenes, panning and the dial's modes are
// worked as a user would. Every tick checks that the view lies inside the
// scene picture, the face tracks inside their scripts and the countdown
// inside its range. Usage: tokivu-soak [ticks, default 1000000]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/clock.h"
#include "core/clock_constants.h"
#include "core/seeded_random.h"
#include "media/local_clock.h"

namespace {

using namespace tokivu;

int failures = 0;
long tick = 0;

void Check(bool ok, const char* what, int a = 0, int b = 0) {
    if (ok) return;
    if (++failures <= 10) std::fprintf(stderr, "tick %ld: %s (%d, %d)\n", tick, what, a, b);
}

bool Inside(const Rect& r, int width, int height) {
    return r.Left >= 0 && r.Top >= 0 && r.Right <= width && r.Bottom <= height && r.Left <= r.Right &&
           r.Top <= r.Bottom;
}

// Picture slots with sizes only: scene pictures are 640 x 480, face frames
// of any size; copies are checked, not made.
class SoakPictures final : public PictureOps {
public:
    int Loads = 0;
    int Frames = 0;
    void ReleasePicture(PictureSlot) override {}
    void LoadPicture(std::string_view name, PictureSlot) override {
        Check(!name.empty(), "a picture without a name");
        ++Loads;
    }
    void CopyToBuffer(PictureSlot source, const Rect& src, const Rect& dst) override {
        Check(src.Width() == dst.Width() && src.Height() == dst.Height(), "a copy changes size", src.Width(),
              dst.Width());
        if (source == PictureSlot::SceneBitmap)
            Check(Inside(src, ScenePictureWidth, ScenePictureHeight), "the view leaves the scene picture",
                  src.Left, src.Top);
    }
    void CopyToWindow(PictureSlot source) override {
        Check(source == PictureSlot::BackBuffer, "a frame from another slot", static_cast<int>(source));
        ++Frames;
    }
};

// Counts what is drawn and checks the text fits the read-out's width.
class SoakCanvas final : public Canvas {
public:
    long Lines = 0, Texts = 0;
    void SetColor(uint32_t) override {}
    void SetPenWidth(int width) override { Check(width >= 1 && width <= 8, "a pen width", width); }
    void Line(int x1, int y1, int x2, int y2) override {
        ++Lines;
        Check(x1 >= 0 && x2 >= 0 && x1 <= ClockWidth && x2 <= ClockWidth, "a hand leaves the window", x1, x2);
        Check(y1 >= 0 && y2 >= 0 && y1 <= ClockHeight && y2 <= ClockHeight, "a hand leaves the window", y1,
              y2);
    }
    void SetFontHeight(int height) override {
        Check(height > 0 && height < ClockHeight, "a font height", height);
    }
    int TextWidth(std::string_view text) override { return static_cast<int>(text.size()) * 9; }
    void TextOut(int, int, std::string_view text) override {
        ++Texts;
        Check(text.size() <= 8, "a read-out too long", static_cast<int>(text.size()));
    }
};

class SoakSound final : public SoundCuePort {
public:
    int Alarms = 0;
    void PlayClick() override {}
    void PlayTicking() override {}
    void PlayAlarm() override { ++Alarms; }
    void StopSound() override {}
    int PlayChime(int) override { return 0; }
};

// 2026-03-28 22:50:00 UTC: in central Europe 23:50, ten minutes before
// midnight and a little over two hours before summer time starts.
constexpr time_t StartUtc = 1774738200;
timespec utcNow{StartUtc, 0};
timespec ScriptedUtc() { return utcNow; }

void CheckState(const Clock& clock) {
    const SceneView& view = clock.Scenes();
    Check(view.Scene() >= 1 && view.Scene() <= SceneCount, "a scene out of range", view.Scene());
    const Point origin = view.Origin();
    Check(origin.X >= 0 && origin.X <= ScenePictureWidth - ClockWidth && origin.Y >= 0 &&
              origin.Y <= ScenePictureHeight - ClockHeight,
          "the view outside the picture", origin.X, origin.Y);
    for (const FaceTrack* track : {&clock.Face().EyeTrack(), &clock.Face().MouthTrack()})
        Check(track->Sequence < FaceScriptRows && track->Position < FaceScriptRowLength,
              "a face track outside its script", track->Sequence, track->Position);
    const CountdownTimer& countdown = clock.Countdown();
    Check(countdown.Minutes() >= 0 && countdown.Minutes() <= CountdownTimer::MaxMinutes &&
              countdown.Seconds() >= 0 && countdown.Seconds() <= 59,
          "the countdown out of range", countdown.Minutes(), countdown.Seconds());
}

}  // namespace

int main(int argc, char* argv[]) {
    const long ticks = argc > 1 ? std::atol(argv[1]) : 1000000;
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);

    SoakPictures pictures;
    SoakCanvas canvas;
    SoakSound sound;
    LocalClock time(ScriptedUtc);
    SeededRandom random(20260328);
    Clock clock(pictures, canvas, sound, time, random);
    clock.Start();

    int midnights = 0, zoneChanges = 0, lastHour = time.Now().Hour;
    for (tick = 1; tick <= ticks; ++tick) {
        // A user now and then, on a fixed script.
        const long at = tick % 20000;
        if (at == 100) clock.Countdown().StartFiveSecondTest();
        if (at == 1000) clock.Countdown().StopAlarm();
        if (at == 2000) clock.Countdown().PlusFifteenMinutes();
        if (at == 2500) clock.Countdown().CutToThreeSeconds();
        if (at == 3000) clock.Countdown().StopAlarm();
        if (at == 4000) clock.Countdown().MinusFiveMinutes();
        if (at == 5000) clock.Scenes().NextScene();
        if (at == 5500) clock.Scenes().PreviousScene();
        if (at >= 6000 && at < 6150) clock.Scenes().SetPanning(PanDirection(at / 50 % 4), at % 50 < 40);
        if (at == 6200) clock.Scenes().Hold();
        if (at == 9000) clock.Scenes().Release();
        if (at == 9100) clock.Dial().NextColor();
        if (at == 9200) clock.Dial().SetShowHands(!clock.Dial().ShowHands());
        if (at == 9300) clock.Dial().SetShowReadouts(!clock.Dial().ShowReadouts());
        if (at == 9400) clock.Dial().UseWanderingColor();
        if (at >= 9500 && at < 9600) clock.SetPanelShown(at < 9599);
        if (at == 12000) clock.Countdown().CutToSeconds();
        if (at == 16000) {
            for (int i = 0; i < 30; ++i) clock.Countdown().PlusFifteenMinutes();  // past the top
        }
        if (at == 16500) clock.Countdown().StopAlarm();
        // Halfway through, the machine moves to another time zone.
        if (tick == ticks / 2) {
            setenv("TZ", "<-0930>9:30", 1);
            ++zoneChanges;
        }

        clock.Tick();
        CheckState(clock);

        const int hour = time.Now().Hour;
        if (hour < lastHour && lastHour == 23) ++midnights;
        lastHour = hour;
        utcNow.tv_nsec += 80000000;
        if (utcNow.tv_nsec >= 1000000000) {
            utcNow.tv_nsec -= 1000000000;
            ++utcNow.tv_sec;
        }
    }

    std::printf(
        "tokivu-soak: %ld ticks (%.1f hours of clock time), %d frames, %d picture loads, %ld lines, %ld "
        "texts, %d alarms, %d midnights, %d time-zone changes: %s\n",
        ticks, ticks * 0.08 / 3600, pictures.Frames, pictures.Loads, canvas.Lines, canvas.Texts, sound.Alarms,
        midnights, zoneChanges, failures ? "FAILED" : "all checks held");
    if (sound.Alarms == 0 || (ticks >= 100000 && midnights == 0)) {
        std::fprintf(stderr, "tokivu-soak: the script did not reach an alarm and a midnight\n");
        return 1;
    }
    return failures ? 1 : 0;
}
