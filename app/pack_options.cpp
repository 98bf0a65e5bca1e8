/*
 * Carries out the two pack options of the command line: listing the built-in character and each
 * found pack with its credit and problems, and exporting the built-in pictures, sounds and a
 * pack.ini into a new or empty folder. Listing reads every pack and decodes each picture file, so
 * that a picture that fails to decode is reported beside the pack's own problems. Exporting
 * refuses a folder with any entry in it, makes the folder and its parents, then writes each file
 * through QSaveFile, stopping at the first failure with ExitFailure.
 */
#include "app/pack_options.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSaveFile>

#include "app/command_line.h"
#include "channel/terminal_output.h"
#include "formats/regular_file.h"
#include "media/pack_picture.h"
#include "media/sound_cues.h"
#include "packs/pack_folders.h"
#include "packs/pack_id.h"
#include "packs/pack_ini.h"
#include "packs/pack_pictures.h"
#include "packs/pack_reader.h"

namespace tokivu {

namespace {
QString Text(const std::string& text) { return QString::fromStdString(text); }

// "Name, by Author (License)", leaving out what the pack does not say.
QString Credit(const std::string& name, const std::string& author, const std::string& license) {
    // For example, name "Owl" with no author and licence "CC0" gives "Owl (CC0)".
    QString credit = Text(name);
    if (!author.empty()) credit += ", by " + Text(author);
    if (!license.empty()) credit += " (" + Text(license) + ")";
    return credit;
}

// The problems found without decoding, then those of pictures that pass
// their checks and still do not decode.
std::vector<std::string> AllProblems(const Pack& pack) {
    std::vector<std::string> problems = pack.Problems;
    for (const auto& [name, file] : pack.PictureFiles) {
        std::string problem;
        // The problem text is only used when the decode returns a null image, prefixed with the
        // picture file's name.
        if (DecodePackPicture(pack, name, problem).isNull()) problems.push_back(file.Name + ": " + problem);
    }
    return problems;
}

// Writes the file whole, or says why not.
std::optional<QString> WriteFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    // The checks short-circuit: a failed open or a short write skips the commit, so the file at
    // the path is not replaced.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return std::nullopt;
    return file.errorString();
}

// Makes the folder and any missing folders above it; why not, in the
// system's words, when one of them cannot be made or is no folder.
std::optional<QString> MakeFolders(const std::string& path) {
    // Each pass takes the path up to the next slash, starting the search at 1 to skip a leading
    // root slash: "/a/b" tries "/a", then "/a/b" once find returns npos and substr takes the whole
    // string. An empty path makes nothing and succeeds.
    for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        const std::string folder = path.substr(0, end);
        if (!folder.empty() && ::mkdir(folder.c_str(), 0777) != 0) {
            const int error = errno;
            struct stat info {};
            // Only "already exists" is let through, and then only when stat shows a folder; any
            // other mkdir error is reported in the system's words.
            if (error != EEXIST) return QString::fromLocal8Bit(std::strerror(error));
            if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
                const std::string what =
                    S_ISREG(info.st_mode) ? "a file" : FileTypeName(info.st_mode & S_IFMT);
                // The clash is named "it" when it is the last folder asked for, otherwise by the
                // path of the ancestor that is no folder.
                return Text((folder == path ? "it" : folder) + " is " + what + ", not a folder");
            }
        }
        if (end == std::string::npos) return std::nullopt;
    }
}
}  // namespace

int ListPacks() {
    const std::vector<std::string> folders = PacksFolders();
    const PackSearch search = FindPacks(folders);
    // Ids are padded to 16 columns; each problem line below a pack is indented 19 spaces, three
    // past the id column.
    constexpr int IdWidth = 16;
    QString out = QString::fromLatin1(BuiltInPackId.data(), BuiltInPackId.size()).leftJustified(IdWidth) +
                  " PUVELIchan, built in\n";
    for (const PackPlace& place : search.Packs) {
        const Pack pack = ReadPack(place);
        out +=
            Text(pack.Id).leftJustified(IdWidth) + " " + Credit(pack.Name, pack.Author, pack.License) + "\n";
        for (const std::string& problem : AllProblems(pack))
            out += QString(IdWidth + 3, ' ') + Text(problem) + "\n";
    }
    for (const std::string& problem : search.Problems) out += Text(problem) + "\n";
    out += "\nPacks are looked for in:\n";
    for (const std::string& folder : folders) out += "  " + Text(folder) + "\n";
    PrintOut(out);
    return 0;
}

int ExportPack(const QString& folder) {
    const QDir dir(folder);
    // An artist's pictures may be there without a pack.ini yet: never written over.
    if (dir.exists() && !dir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        PrintError(folder + " is not empty: nothing written; export into a new or empty folder");
        return ExitFailure;
    }
    // The absolute path is used, so a relative argument is made under the current folder, and
    // every missing parent is created first.
    if (const std::optional<QString> why = MakeFolders(dir.absolutePath().toStdString())) {
        PrintError("cannot make the folder " + folder + ": " + *why);
        return ExitFailure;
    }
    for (const PackPicture& picture : PackPictures()) {
        const QString name = Text(picture.Name);
        // Each built-in picture is read from the resources as BMP and written out re-encoded as
        // PNG under the same name.
        const QImage image(QStringLiteral(":/BMP/") + name, "BMP");
        const QString path = dir.filePath(name + ".png");
        QSaveFile file(path);
        if (image.isNull() || !file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") ||
            !file.commit()) {
            PrintError("cannot write " + path + ": " + file.errorString());
            return ExitFailure;
        }
    }
    for (const auto& [resource, file] :
         {std::pair{TickingSoundName, TickingSoundFile}, {ClickSoundName, ClickSoundFile}}) {
        QFile sound(QStringLiteral(":/WAV/") + QString::fromLatin1(resource));
        const QString path = dir.filePath(QString::fromLatin1(file.data(), file.size()));
        if (!sound.open(QIODevice::ReadOnly)) {
            PrintError("cannot read the built-in sound " + QString::fromLatin1(resource));
            return ExitFailure;
        }
        if (const std::optional<QString> why = WriteFile(path, sound.readAll())) {
            PrintError("cannot write " + path + ": " + *why);
            return ExitFailure;
        }
    }
    // Only the name, author and licence are set; every other field keeps the value a
    // default-constructed PackDescription has.
    PackDescription builtIn;
    builtIn.Name = "PUVELIchan";
    builtIn.Author = "the PUVELIchan Clock project";
    builtIn.License = "CC BY 4.0";
    const QString ini = dir.filePath(QStringLiteral("pack.ini"));
    if (const std::optional<QString> why = WriteFile(ini, QByteArray::fromStdString(WritePackIni(builtIn)))) {
        PrintError("cannot write " + ini + ": " + *why);
        return ExitFailure;
    }
    PrintOut(
        "The built-in character as a pack: " + dir.absolutePath() +
        "\nEdit its pictures and pack.ini, name the folder after your pack's id (letters, digits, - and _),\n"
        "put it in " +
        Text(PacksFolders().empty() ? "~/.local/share/tokivu/packs" : PacksFolders().front()) +
        "/ and choose it with: tokivu --pack <id>\n");
    return 0;
}

}  // namespace tokivu
