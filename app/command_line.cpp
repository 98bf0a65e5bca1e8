/*
 * Parses the command line with a core application that needs no display, before any window exists.
 * Help, version, autostart, pack listing and pack export answer at once and return an exit status;
 * the clock commands are checked and turned into at most one ChannelRequest. A ClockChannel for
 * the settings folder then decides whether this process becomes the clock or sends the request to
 * the clock already running.
 */
#include "app/command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <algorithm>
#include <cstdio>

#include "app/alarm_commands.h"
#include "app/pack_commands.h"
#include "app/pack_options.h"
#include "app/raise_command.h"
#include "app/stop_signals.h"
#include "channel/terminal_output.h"
#include "core/application_id.h"
#include "packs/pack_folders.h"
#include "packs/pack_id.h"
#include "settings/file_names.h"
#include "settings/safe_file_write.h"
#include "settings/settings_file.h"
#include "settings/settings_location.h"

#ifndef TOKIVU_VERSION
// Used by --version when the build defines no TOKIVU_VERSION.
#define TOKIVU_VERSION "0"
#endif

namespace tokivu {

namespace {
// With an empty ConfigHome this is just "/autostart"; SetAutostart refuses that case before the
// folder is used.
QString AutostartFolder() { return QString::fromStdString(ConfigHome()) + "/autostart"; }
QString AutostartEntryName() { return QString::fromLatin1(ApplicationId) + ".desktop"; }

// The program's path as an Exec value: quoted, with the characters the
// desktop entry rules reserve escaped, when it holds anything but the plain ones.
QString ExecValue(const QString& program) {
    bool plain = true;
    // Letters, digits and /._+- need no quoting, so /usr/bin/tokivu is returned as is; anything
    // else, such as the space in /home/a b/tokivu, makes the whole value quoted.
    for (QChar c : program)
        if (!c.isLetterOrNumber() && !QStringLiteral("/._+-").contains(c)) plain = false;
    if (plain) return program;
    // Two escaping steps, in this order: inside the quotes the four reserved characters get a
    // backslash, then the value as a whole is escaped as a string, which doubles every backslash,
    // and % is doubled so it is not read as a field code. Example: /opt/a$b becomes /opt/a\$b,
    // then /opt/a\\$b, and "/opt/a\\$b" is returned.
    QString quoted;
    for (QChar c : program) {
        if (QStringLiteral("\"`$\\").contains(c)) quoted += '\\';
        quoted += c;
    }
    quoted.replace('\\', QStringLiteral("\\\\")).replace('%', QStringLiteral("%%"));
    return '"' + quoted + '"';
}

// The program's path as a TryExec value: a plain string of the desktop entry
// rules, so that a session skips the entry once the program is gone.
QString TryExecValue(QString program) {
    // No quotes here, only string escapes; the backslash goes first so that the ones added for
    // newline, tab and return are not doubled again.
    return program.replace('\\', QStringLiteral("\\\\"))
        .replace('\n', QStringLiteral("\\n"))
        .replace('\t', QStringLiteral("\\t"))
        .replace('\r', QStringLiteral("\\r"));
}

// Writes or removes the autostart desktop entry and returns 0 or ExitFailure, reporting the
// outcome on the terminal either way.
int SetAutostart(bool on) {
    const QString folder = AutostartFolder();
    const QString path = folder + '/' + AutostartEntryName();
    if (ConfigHome().empty()) {
        PrintError("neither XDG_CONFIG_HOME nor HOME is set: no autostart folder");
        return ExitFailure;
    }
    if (!on) {
        try {
            RemoveFileSafely(folder.toStdString(), AutostartEntryName().toStdString());
        } catch (const FileWriteError& e) {
            PrintError("cannot remove " + path + ": " + QString::fromStdString(e.what()));
            return ExitFailure;
        }
        PrintOut("The clock no longer starts with the session (" + path + " is gone).\n");
        return 0;
    }
    const QString program = QCoreApplication::applicationFilePath();
    // Exec gets the quoted command-line form, TryExec the plain escaped string of the same path,
    // and Icon the application id.
    const QString entry = QStringLiteral(
                              "[Desktop Entry]\n"
                              "Type=Application\n"
                              "Name=%1\n"
                              "Comment=A character clock in a hexagon window\n"
                              "Exec=%2\n"
                              "TryExec=%3\n"
                              "Icon=%4\n"
                              "Terminal=false\n")
                              .arg(QString::fromLatin1(ApplicationTitle), ExecValue(program),
                                   TryExecValue(program), QString::fromLatin1(ApplicationId));
    try {
        WriteFileSafely(FolderRequest{folder.toStdString(), true, ConfigHome()},
                        AutostartEntryName().toStdString(), entry.toUtf8().toStdString());
    } catch (const FileWriteError& e) {
        PrintError("cannot write " + path + ": " + QString::fromStdString(e.what()));
        return ExitFailure;
    }
    PrintOut("The clock starts with the session: " + path + "\n");
    return 0;
}

// The error, and the usual pointer to the help, as command-line tools give them.
int RefuseArguments(const QString& error) {
    // The pointer to the help goes to standard error like the error itself, and the status is
    // ExitBadArguments, 2.
    PrintError(error);
    std::fputs("Try 'tokivu --help' for more information.\n", stderr);
    return ExitBadArguments;
}

// The parser names an unknown option without its dashes: name it as typed.
QString ParserError(const QCommandLineParser& parser, const QStringList& arguments) {
    // Only the first unknown option is named. Example: for tokivu --colour=red Qt names colour,
    // the loop finds --colour among the typed arguments and the message is unknown option
    // '--colour'; -x gives '-x'.
    const QStringList unknown = parser.unknownOptionNames();
    if (unknown.isEmpty()) return parser.errorText();
    // Arguments after a bare -- are not options, so the search stops there; with no typed match,
    // the double-dash form is assumed.
    for (const QString& argument : arguments.mid(1)) {
        if (argument == QLatin1String("--")) break;
        const QString typed = argument.section('=', 0, 0);
        const QString name = typed.mid(typed.startsWith(QLatin1String("--")) ? 2 : 1);
        if (typed.startsWith('-') && name == unknown.first()) return "unknown option '" + typed + "'";
    }
    return "unknown option '--" + unknown.first() + "'";
}

// The help's description, with %1 filled by the settings folder this very run would use, followed
// directly by each file name.
QString WhereFilesAreLookedFor() {
    const QString folder =
        QString::fromStdString(SettingsFolder(QCoreApplication::applicationDirPath().toStdString()));
    return QStringLiteral(
               "A character clock in a hexagon window.\n\n"
               "Settings file: %1%2\n"
               "Alarm sound:   %1%3 (the built-in alarm when there is none)\n"
               "An installed program keeps both in $XDG_CONFIG_HOME/tokivu/ (by default\n"
               "~/.config/tokivu/), whoever runs it. A copy run from its own folder keeps them\n"
               "beside itself when that folder is writable or holds a %2 of the user's.\n\n"
               "One clock per settings folder: while it runs, a later start brings it to the\n"
               "front and exits with status 0. Without a display to show the clock on (no\n"
               "DISPLAY or WAYLAND_DISPLAY, or one that cannot be reached) it says so in one\n"
               "line and exits with status 1.\n\n"
               "A ringing countdown or alarm also shows a desktop notification with Stop and\n"
               "Snooze buttons, where the session has a notification service; a click on the\n"
               "clock stops it too. An alarm whose time passed while no clock ran rings at\n"
               "the next start within 30 minutes; later, a notification says it was missed.\n\n"
               "Zoom 1 to 4 (every pixel a square block): Ctrl + wheel over the clock, or + and -.\n"
               "The first start picks it from the screen (2 from about 168 dpi, 3 from about\n"
               "264 dpi); once changed it is kept in the settings file as zoom=N.\n\n"
               "Character packs: folders in $XDG_DATA_HOME/tokivu/packs/ (by default\n"
               "~/.local/share/tokivu/packs/) and in tokivu/packs/ of each $XDG_DATA_DIRS folder.")
        .arg(folder, QString::fromLatin1(SettingsFileName), QString::fromLatin1(AlarmFileName));
}
}  // namespace

std::optional<int> RunCommandLine(int argc, char* argv[], std::unique_ptr<ClockChannel>& channel,
                                  std::optional<ChannelRequest>& startWith) {
    // A plain core application: answering these needs no display.
    int count = argc;
    // This core application is destroyed when the function returns; it takes the count by
    // reference, so it gets a local copy.
    QCoreApplication app(count, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tokivu"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TOKIVU_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(WhereFilesAreLookedFor());
    // Not addHelpOption(): its --help-all lists Qt's own options, which this
    // parser, running before the window system is up, does not take.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows this help, then exits."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption autostart(
        QStringLiteral("autostart"),
        QStringLiteral("on: start the clock with the desktop session (an entry in "
                       "$XDG_CONFIG_HOME/autostart/); off: no longer. Then exits."),
        QStringLiteral("on|off"));
    parser.addOption(autostart);
    const QCommandLineOption countdown(
        QStringLiteral("countdown"),
        QStringLiteral(
            "Sets the countdown of the running clock (1 s to 300 min), or starts the clock with it."),
        QStringLiteral("M[:SS]"));
    parser.addOption(countdown);
    const QCommandLineOption alarm(
        QStringLiteral("alarm"),
        QStringLiteral("Sets the alarm at the next such time of day (24-hour), or clears it with off; "
                       "alone, prints the alarm that is set (the settings file's when no clock runs)."),
        QStringLiteral("HH:MM|off"));
    parser.addOption(alarm);
    const QCommandLineOption repeat(
        QStringLiteral("repeat"),
        QStringLiteral("With --alarm HH:MM: rings on these days, again and again, instead of once: daily, "
                       "weekdays, weekends or days such as mon,wed,fri."),
        QStringLiteral("DAYS"));
    parser.addOption(repeat);
    const QCommandLineOption stopAlarm(
        QStringLiteral("stop-alarm"),
        QStringLiteral("Stops a ringing countdown or alarm of the running clock."));
    parser.addOption(stopAlarm);
    const QCommandLineOption snooze(
        QStringLiteral("snooze"),
        QStringLiteral("Stops a ringing countdown or alarm of the running clock, to ring again after the "
                       "snooze time (settings key snooze, minutes)."));
    parser.addOption(snooze);
    const QCommandLineOption chime(
        QStringLiteral("chime"),
        QStringLiteral("on: the running clock chimes at every full hour; off: no longer. Starts the clock "
                       "when none runs."),
        QStringLiteral("on|off"));
    parser.addOption(chime);
    const QCommandLineOption pack(
        QStringLiteral("pack"),
        QStringLiteral("Shows the character pack of that id (or the built-in character) on the running "
                       "clock at once, with its next scene, or starts the clock with it; the P key steps "
                       "through them."),
        QStringLiteral("ID|builtin"));
    parser.addOption(pack);
    const QCommandLineOption listPacks(
        QStringLiteral("list-packs"),
        QStringLiteral("Lists the installed character packs (id, name, author, licence) and their problems, "
                       "and where packs are looked for."));
    parser.addOption(listPacks);
    const QCommandLineOption exportPack(
        QStringLiteral("export-pack"),
        QStringLiteral(
            "Writes the built-in character into a new or empty folder as a pack to start one from: PNG "
            "pictures, WAVE sounds and a pack.ini with every default. Then exits."),
        QStringLiteral("DIR"));
    parser.addOption(exportPack);
    const QCommandLineOption alarmDialog(
        QStringLiteral("alarm-dialog"),
        QStringLiteral(
            "Opens the dialog that sets the alarm in the running clock, or starts the clock with it "
            "open."));
    parser.addOption(alarmDialog);
    // A session manager restarts the clock it saved with "-session <id>",
    // which QApplication takes: let it through.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Accepted only so that parsing does not fail on it; its value is not read here.
    QCommandLineOption session(QStringLiteral("session"), QString(), QStringLiteral("id"));
    session.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(session);

    // --alarm alone asks: it takes no value then.
    QStringList arguments = QCoreApplication::arguments();
    // An option with a value name always takes the next argument, so a bare --alarm, last or
    // followed by an option, is rewritten to --alarm= with an empty value, which later means a
    // query. Example: --alarm --countdown 5 becomes --alarm= --countdown 5, and the one-at-a-time
    // check then refuses it.
    for (qsizetype i = 1; i < arguments.size(); ++i)
        if (arguments[i] == QLatin1String("--alarm") &&
            (i + 1 == arguments.size() || arguments[i + 1].startsWith('-')))
            arguments[i] = QStringLiteral("--alarm=");
    // parse, not process, so that an error is reported here in this program's words rather than by
    // Qt, which would exit on its own.
    if (!parser.parse(arguments)) return RefuseArguments(ParserError(parser, arguments));
    if (!parser.positionalArguments().isEmpty())
        return RefuseArguments("unexpected argument '" + parser.positionalArguments().first() + "'");
    // Help and version are answered before every other check, so they win over anything else
    // given; help wins over version.
    if (parser.isSet(help)) {
        PrintOut(parser.helpText());
        return 0;
    }
    if (parser.isSet(version)) {
        PrintOut(QStringLiteral("tokivu %1\n").arg(QCoreApplication::applicationVersion()));
        return 0;
    }
    // One thing at a time: a second would be dropped without a word.
    QStringList given;
    // One option used twice counts once here, and its last value is the one read.
    for (const QCommandLineOption* option : {&autostart, &listPacks, &exportPack, &pack, &countdown, &alarm,
                                             &stopAlarm, &snooze, &alarmDialog, &chime})
        if (parser.isSet(*option)) given.append(option->names().constLast());
    // The names are sorted into the order they were typed, so the first one given is named as
    // kept. Example: --chime on --pack x gives the list pack, chime, sorted to chime, pack, and
    // the message '--pack' cannot be given with --chime.
    if (given.size() > 1) {
        const QStringList typed = parser.optionNames();
        std::sort(given.begin(), given.end(),
                  [&](const QString& a, const QString& b) { return typed.indexOf(a) < typed.indexOf(b); });
        return RefuseArguments("'--" + given[1] + "' cannot be given with --" + given[0] + ": one at a time");
    }
    // --repeat is not in the one-at-a-time list; it is refused unless --alarm carries a time that
    // ParseHourMinute accepts.
    if (parser.isSet(repeat) && (!parser.isSet(alarm) || !ParseHourMinute(parser.value(alarm).toStdString())))
        return RefuseArguments("--repeat '" + parser.value(repeat) + "' needs --alarm HH:MM beside it");
    // Autostart, the pack list and the export end here without creating the channel, so they run
    // whether or not a clock is running.
    if (parser.isSet(autostart)) {
        const QString value = parser.value(autostart);
        if (value != QLatin1String("on") && value != QLatin1String("off"))
            return RefuseArguments("--autostart takes on or off, not '" + value + "'");
        return SetAutostart(value == QLatin1String("on"));
    }
    if (parser.isSet(listPacks)) return ListPacks();
    if (parser.isSet(exportPack)) {
        // An empty value, as from --export-pack=, is refused before ExportPack runs.
        if (parser.value(exportPack).isEmpty()) return RefuseArguments("--export-pack takes a folder");
        return ExportPack(parser.value(exportPack));
    }
    std::optional<ChannelRequest> command;
    if (parser.isSet(pack)) {
        const std::string id = parser.value(pack).toStdString();
        // The id's form is checked first and then whether it is installed, both in this process,
        // so a wrong id fails here even while a clock runs and nothing is sent.
        if (id != BuiltInPackId && !IsPackId(id))
            return RefuseArguments("--pack takes a pack id (letters, digits, - and _) or builtin, not '" +
                                   parser.value(pack) + "'");
        if (id != BuiltInPackId && !FindPack(PacksFolders(), id)) {
            PrintError("no pack '" + parser.value(pack) + "' installed: tokivu --list-packs lists them");
            return ExitFailure;
        }
        command = ChannelRequest{PackCommand, {id}};
    } else if (parser.isSet(countdown)) {
        const QString value = parser.value(countdown);
        if (!ParseCountdown(value.toStdString()))
            return RefuseArguments("--countdown takes M or M:SS from 0:01 to 300, not '" + value + "'");
        command = ChannelRequest{CountdownCommand, {value.toStdString()}};
    } else if (parser.isSet(alarm)) {
        const QString value = parser.value(alarm);
        if (!value.isEmpty() && value != QLatin1String("off") && !ParseHourMinute(value.toStdString()))
            return RefuseArguments("--alarm takes HH:MM (24-hour) or off, not '" + value + "'");
        // The arguments are empty for a query, the time or off, or the time and the days; days
        // only follow a time, since --repeat needs one.
        command = ChannelRequest{AlarmCommand, {}};
        if (!value.isEmpty()) command->Arguments.push_back(value.toStdString());
        if (parser.isSet(repeat)) {
            const QString days = parser.value(repeat);
            if (!ParseAlarmDays(days.toStdString()))
                return RefuseArguments(
                    "--repeat takes daily, weekdays, weekends or days such as mon,thu, not '" + days + "'");
            command->Arguments.push_back(days.toStdString());
        }
    } else if (parser.isSet(stopAlarm)) {
        command = ChannelRequest{StopAlarmCommand, {}};
    } else if (parser.isSet(snooze)) {
        command = ChannelRequest{SnoozeCommand, {}};
    } else if (parser.isSet(chime)) {
        const QString value = parser.value(chime);
        if (value != QLatin1String("on") && value != QLatin1String("off"))
            return RefuseArguments("--chime takes on or off, not '" + value + "'");
        command = ChannelRequest{ChimeCommand, {value.toStdString()}};
    } else if (parser.isSet(alarmDialog)) {
        command = ChannelRequest{AlarmDialogCommand, {}};
    }
    // One clock per settings folder: a later start brings the running one to
    // the front, or hands it the command.
    channel =
        std::make_unique<ClockChannel>(SettingsFolder(QCoreApplication::applicationDirPath().toStdString()));
    // Without a clock, the alarm asked for is the one its settings keep.
    const bool asksForAlarm = command && command->Command == AlarmCommand && command->Arguments.empty();
    // Unless another process holds the channel, the query is answered from the settings file and
    // no clock is started.
    if (asksForAlarm && !channel->HeldByAnother()) {
        const std::string folder = SettingsFolder(QCoreApplication::applicationDirPath().toStdString());
        const StoredSettings kept = LoadSettings(folder);
        // The description of the kept alarm, followed by the file it is kept in when one is set,
        // or just a line end when none is.
        PrintOut(QString::fromStdString(DescribeAlarm(kept.Alarm, kept.AlarmRepeats)) +
                 (kept.Alarm ? QStringLiteral(" (kept in %1; no clock is running to ring it)\n")
                                   .arg(QString::fromStdString(SettingsFilePath(folder)))
                             : QStringLiteral("\n")));
        return 0;
    }
    // Nothing to stop or to ask without a clock; a new alarm or countdown starts one.
    if (command &&
        (command->Command == StopAlarmCommand || command->Command == SnoozeCommand || asksForAlarm))
        return SendToClock(*channel, *command, StopSignalCame);
    // A plain start sends the launcher's raise request in place of a command. Nothing returned
    // means this process claimed the channel and becomes the clock.
    const std::optional<int> status =
        BecomeClockOrSend(*channel, command.value_or(RaiseRequestFromLauncher()), StopSignalCame);
    // Kept for this process to apply itself once it runs the clock, since no running clock
    // received it.
    if (!status) startWith = command;
    return status;
}

}  // namespace tokivu
