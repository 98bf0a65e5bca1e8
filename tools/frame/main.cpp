// tokivu-frame: composes frames of the clock without a window and writes them
// as PNG, from a given state. Used for the README's pictures and by tests.
#include <QCommandLineParser>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <set>

#include "core/clock_constants.h"
#include "core/seeded_random.h"
#include "core/stepping_time.h"
#include "media/clock_assembly.h"
#include "packs/pack_choice.h"
#include "packs/pack_folders.h"
#include "settings/clock_settings.h"
#include "settings/file_names.h"
#include "settings/settings_file.h"

namespace {

using namespace tokivu;

// Every error path in main returns this, so the tool exits with status 2 after one line on stderr
// naming the tool.
int Fail(const char* message) {
    std::fprintf(stderr, "tokivu-frame: %s\n", message);
    return 2;
}

}  // namespace

int main(int argc, char* argv[]) {
    // The platform has to be chosen before QGuiApplication is built, so frames can be composed
    // without a display; a caller's own QT_QPA_PLATFORM is left alone.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QCommandLineParser cli;
    cli.setApplicationDescription(
        QStringLiteral("Composes frames of the clock from a given state and writes them as PNG.\n"
                       "Without --scene the clock starts as it does on screen: gliding into scene 1."));
    cli.addHelpOption();
    const QCommandLineOption scene(QStringLiteral("scene"),
                                   QStringLiteral("Start at scene N (1-16), at its home view."),
                                   QStringLiteral("N"));
    const QCommandLineOption pan(QStringLiteral("pan"), QStringLiteral("Pan offset X,Y from the home view."),
                                 QStringLiteral("X,Y"));
    const QCommandLineOption ticks(QStringLiteral("ticks"), QStringLiteral("Ticks to run (default 1)."),
                                   QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption frames(
        QStringLiteral("frames"),
        QStringLiteral("Ticks whose frames to write, e.g. 1,120 (default: the last)."),
        QStringLiteral("LIST"));
    const QCommandLineOption time(
        QStringLiteral("time"),
        QStringLiteral("Local time of the first tick, HH:MM:SS[.mmm] (default 10:08:30)."),
        QStringLiteral("T"), QStringLiteral("10:08:30"));
    const QCommandLineOption seed(QStringLiteral("seed"),
                                  QStringLiteral("Seed of the random generator (default 1)."),
                                  QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption color(QStringLiteral("color"),
                                   QStringLiteral("Colour mode: -1 wandering, 0-9 fixed."),
                                   QStringLiteral("N"));
    const QCommandLineOption ana(QStringLiteral("ana"), QStringLiteral("Analog hands 1 or 0."),
                                 QStringLiteral("0|1"));
    const QCommandLineOption dig(QStringLiteral("dig"), QStringLiteral("Read-outs 1 or 0."),
                                 QStringLiteral("0|1"));
    const QCommandLineOption outline(QStringLiteral("outline"),
                                     QStringLiteral("Edge round the hands and read-outs 1 or 0."),
                                     QStringLiteral("0|1"));
    const QCommandLineOption countdown(
        QStringLiteral("countdown"), QStringLiteral("A running countdown of M:SS."), QStringLiteral("M:SS"));
    const QCommandLineOption settings(QStringLiteral("settings"),
                                      QStringLiteral("Start from the settings of this Tokivu.ini."),
                                      QStringLiteral("FILE"));
    const QCommandLineOption panel(QStringLiteral("panel"),
                                   QStringLiteral("Write the control panel as the window shows it."));
    const QCommandLineOption out(
        QStringLiteral("out"), QStringLiteral("Output PNG; with several frames, %1 is replaced by the tick."),
        QStringLiteral("FILE"), QStringLiteral("frame.png"));
    const QCommandLineOption pack(QStringLiteral("pack"),
                                  QStringLiteral("The character pack of that id, as the clock finds it."),
                                  QStringLiteral("ID"));
    cli.addOptions({scene, pan, ticks, frames, time, seed, color, ana, dig, outline, countdown, settings,
                    pack, panel, out});
    // QCommandLineParser::process handles --help itself and exits on unknown options or missing
    // values, so everything below sees parsed options.
    cli.process(app);

    StoredSettings stored;
    // Only a file named like SettingsFileName (any letter case) is accepted; LoadSettings is given
    // its folder with a trailing slash.
    if (cli.isSet(settings)) {
        const QFileInfo file(cli.value(settings));
        if (file.fileName().compare(QLatin1String(SettingsFileName), Qt::CaseInsensitive) != 0)
            return Fail("--settings must name a file called Tokivu.ini");
        stored = LoadSettings(file.absolutePath().toStdString() + "/");
    }
    // The single options come after the loaded file, so they override whatever Tokivu.ini held.
    if (cli.isSet(color)) stored.ColorMode = static_cast<int8_t>(cli.value(color).toInt());
    if (cli.isSet(ana)) stored.ShowHands = cli.value(ana).toInt() != 0;
    if (cli.isSet(dig)) stored.ShowReadouts = cli.value(dig).toInt() != 0;
    if (cli.isSet(outline)) stored.Outline = cli.value(outline).toInt() != 0 ? 1 : 0;

    int startMs = 0;
    // The clock's time starts at --time; a malformed value stops the run before anything is built.
    if (!ParseTimeOfDay(cli.value(time).toStdString(), startMs)) return Fail("--time wants HH:MM:SS[.mmm]");
    SteppingTime clockTime(startMs);
    SeededRandom random(cli.value(seed).toUInt());
    Silence sound;
    ClockAssembly parts(sound, clockTime, random);
    Clock& clock = parts.Core;
    ApplyToClock(stored, clock);

    QImage shown;
    // Stores a deep copy of each presented picture, so shown is always the latest one and is what
    // the saves below write.
    parts.Pictures.SetPresenter([&shown](const QImage& picture) { shown = picture.copy(); });

    // A pack lookup error is fatal, while the pack's own problems are only reported and the pack
    // is still used; this runs before Create.
    if (cli.isSet(pack)) {
        const PackLookup lookup = LookUpPack(cli.value(pack).toStdString(), PacksFolders());
        if (!lookup.Error.empty()) return Fail(lookup.Error.c_str());
        if (lookup.Found)
            for (const std::string& problem : lookup.Found->Problems)
                std::fprintf(stderr, "tokivu-frame: pack %s: %s\n", lookup.Found->Id.c_str(),
                             problem.c_str());
        parts.Pictures.SwitchCharacter(lookup.Found);
    }
    // Building the clock or changing scene may throw, so both are turned into the same status-2
    // exit.
    try {
        parts.Create();
        if (cli.isSet(scene)) {
            const int n = cli.value(scene).toInt();
            // The range check uses SceneCount while the message says 16.
            if (n < 1 || n > SceneCount) return Fail("--scene wants 1 to 16");
            clock.Scenes().ChangeScene(static_cast<uint8_t>(n));
            clock.Scenes().GoHome();
        }
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
    // Applied after the scene's GoHome, so X,Y is an offset from that home view; a non-numeric
    // part reads as 0 through QString::toInt.
    if (cli.isSet(pan)) {
        const QStringList xy = cli.value(pan).split(QLatin1Char(','));
        if (xy.size() != 2) return Fail("--pan wants X,Y");
        clock.Scenes().SetPan(static_cast<int16_t>(xy[0].toInt()), static_cast<int16_t>(xy[1].toInt()));
    }
    // Out-of-range parts are clamped, not rejected: "3:75" runs from 3:59, and minutes stop at
    // MaxMinutes.
    if (cli.isSet(countdown)) {
        const QStringList ms = cli.value(countdown).split(QLatin1Char(':'));
        if (ms.size() != 2) return Fail("--countdown wants M:SS");
        // Running, with this second already counted.
        clock.Countdown().RunFrom(
            static_cast<int16_t>(std::clamp(ms[0].toInt(), 0, int{CountdownTimer::MaxMinutes})),
            static_cast<int8_t>(std::clamp(ms[1].toInt(), 0, 59)), clockTime.Now().Second);
    }

    // Zero, negative or unreadable --ticks still runs one tick.
    const int tickCount = std::max(1, cli.value(ticks).toInt());
    std::set<int> wanted;
    // Ticks outside 1..tickCount never match below, so they write nothing; with no list, only the
    // last tick is written.
    for (const QString& t : cli.value(frames).split(QLatin1Char(','), Qt::SkipEmptyParts))
        wanted.insert(t.toInt());
    if (wanted.empty()) wanted.insert(tickCount);
    const QString target = cli.value(out);

    // Each tick draws at the current time and only then steps it, so tick 1 shows --time exactly.
    // For example, --ticks 3 --frames 1,3 --out f%1.png writes f1.png and f3.png.
    for (int tick = 1; tick <= tickCount; ++tick) {
        clock.Tick();
        if (wanted.count(tick)) {
            // With a single wanted frame the name is used as given, so a literal %1 stays in it.
            const QString file = wanted.size() > 1 ? target.arg(tick) : target;
            if (!shown.save(file, "PNG")) return Fail("cannot write the PNG");
        }
        clockTime.Step();
    }
    // The panel is written after all ticks, to --out unchanged, so with one frame it takes that
    // frame's file name and replaces it.
    if (cli.isSet(panel)) {
        parts.Pictures.CopyToWindow(PictureSlot::PanelBitmap);
        if (!shown.save(target, "PNG")) return Fail("cannot write the PNG");
    }
    return 0;
}
