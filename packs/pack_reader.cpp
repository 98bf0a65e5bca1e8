/*
 * Checks a pack's folder and its files, and later reads those files back only if they are still
 * the ones checked. ReadPack opens the folder once through OpenEntry and keeps the descriptor in
 * Pack::Folder. It then runs pack.ini, the pictures and the sounds through OpenInside, which
 * refuses links out of the folder, files that are not regular and oversize files, naming each
 * refusal in Pack::Problems. An accepted file is kept as a PackFile: name, device and inode.
 * OpenPackFile and ReadPackFile reopen it relative to that same descriptor and refuse it when
 * device or inode differ.
 */
#include "packs/pack_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>

#include "core/picture_ops.h"
#include "formats/regular_file.h"
#include "formats/wave_file.h"
#include "packs/pack_ini.h"
#include "packs/pack_pictures.h"
#include "packs/picture_header.h"

namespace tokivu {

namespace {
constexpr const char* PackIniFile = "pack.ini";
// O_NOFOLLOW makes a link fail to open so OpenEntry can judge it; O_NONBLOCK keeps a FIFO from
// waiting for a writer, which the S_ISREG check then refuses.
constexpr int OpenFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW;

// Whole mebibytes, then one decimal, truncated rather than rounded: 5767168 bytes is 5 with 524288
// left, and 524288 × 10 >> 20 = 5, so "5.5 MiB"; 4 << 20 gives "4.0 MiB".
std::string MiB(uint64_t bytes) {
    return std::to_string(bytes >> 20) + "." + std::to_string((bytes & 0xfffff) * 10 >> 20) + " MiB";
}

// Opens `name` in the folder without following a symbolic link, except one
// that names another entry of the same folder (X2.png -> X1.png), followed
// once. The name opened, or why nothing was (errno's text, or
// OutOfFolder when the link leads elsewhere).
constexpr std::string_view OutOfFolder = "out of the folder";
struct OpenedEntry {
    UniqueFd Fd;
    std::string Name;
    std::string Why;  // empty when opened
    int Error = 0;
};
OpenedEntry OpenEntry(int folder, const std::string& name, int flags) {
    OpenedEntry entry{UniqueFd(::openat(folder, name.c_str(), flags)), name, {}, 0};
    if (entry.Fd.Get() >= 0) return entry;
    entry.Error = errno;
    // O_NOFOLLOW refuses a link with ELOOP, or ENOTDIR when a folder is asked for.
    std::array<char, 256> target{};
    // Only a symbolic link gives a length here; for any other failure readlinkat fails and the
    // first open's error stands.
    const ssize_t length = ::readlinkat(folder, name.c_str(), target.data(), target.size());
    if (length >= 0) {
        const std::string_view to(target.data(), static_cast<size_t>(length));
        // A target that fills the buffer may have been cut short, and one with a slash, "." or
        // ".." can leave the folder; each is refused.
        if (length == 0 || static_cast<size_t>(length) >= target.size() || to.find('/') != to.npos ||
            to == "." || to == "..") {
            entry.Why = OutOfFolder;
            return entry;
        }
        entry.Name = std::string(to);
        entry.Fd = UniqueFd(::openat(folder, entry.Name.c_str(), flags));
        if (entry.Fd.Get() >= 0) return entry;
        entry.Error = errno;
        // The target did not open either; if it is itself a link the chain is refused, otherwise
        // its own error is kept, such as ENOENT for a dangling link.
        if (::readlinkat(folder, entry.Name.c_str(), target.data(), target.size()) >= 0) {
            entry.Why = OutOfFolder;  // a link to a link: not followed
            return entry;
        }
    }
    entry.Why = std::strerror(entry.Error);
    return entry;
}

// A file of the pack, checked: a regular file of at most `limit` bytes,
// opened; otherwise a problem named (nothing for a file that is not there).
struct CheckedFile {
    PackFile File;
    UniqueFd Fd;
    uint64_t Size = 0;
};
std::optional<CheckedFile> OpenInside(int folder, const std::string& name, uint64_t limit,
                                      std::vector<std::string>& problems) {
    OpenedEntry entry = OpenEntry(folder, name, OpenFlags);
    // A plainly absent file (ENOENT under its own name) adds no problem, since a pack need not
    // replace every file; ENOENT after following a link means the link dangles.
    if (!entry.Why.empty()) {
        if (entry.Why == OutOfFolder)
            problems.push_back(name + ": a symbolic link out of the pack's folder, not followed");
        else if (entry.Error == ENXIO)  // a socket
            problems.push_back(name + ": not a file");
        else if (entry.Error == ENOENT && entry.Name != name)
            problems.push_back(name + ": leads nowhere (" + entry.Why + ")");
        else if (entry.Error != ENOENT)
            problems.push_back(name + ": cannot be read (" + entry.Why + ")");
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(entry.Fd.Get(), &info) != 0) {
        problems.push_back(name + ": cannot be read (" + std::strerror(errno) + ")");
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        problems.push_back(name + ": not a file");
        return std::nullopt;
    }
    const auto size = static_cast<uint64_t>(info.st_size);
    if (size > limit) {
        problems.push_back(name + ": " + MiB(size) + ", more than the " + MiB(limit) +
                           " a pack's file may have");
        return std::nullopt;
    }
    return CheckedFile{{entry.Name, info.st_dev, info.st_ino}, std::move(entry.Fd), size};
}

// Reads from offset 0 with pread, retrying on EINTR and stopping at end of file or at any other
// error, so a short result does not tell which happened.
std::string ReadAtMost(int fd, size_t bytes) {
    std::string text(bytes, '\0');
    size_t got = 0;
    while (got < bytes) {
        const ssize_t n = pread(fd, text.data() + got, bytes - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    text.resize(got);
    return text;
}

void ReadPictures(int folder, Pack& pack) {
    for (const PackPicture& picture : PackPictures()) {
        // The .png is tried first; once it is accepted, a .bmp of the same name is still opened
        // and size-checked, then only reported as ignored. A refused .png leaves room for the
        // .bmp.
        for (const char* extension : {".png", ".bmp"}) {
            const std::string name = picture.Name + extension;
            std::optional<CheckedFile> file = OpenInside(folder, name, MaxPackPictureBytes, pack.Problems);
            if (!file) continue;
            if (pack.PictureFiles.contains(picture.Name)) {
                pack.Problems.push_back(name + ": ignored beside " + picture.Name + ".png");
                continue;
            }
            const std::string why =
                CheckPictureHeader(ReadAtMost(file->Fd.Get(), PictureHeaderBytes), picture.Size);
            if (!why.empty()) {
                pack.Problems.push_back(name + ": " + why);
                continue;
            }
            pack.PictureFiles.emplace(picture.Name, std::move(file->File));
        }
    }
    // A mixed set of face frames looks broken: all four or none.
    for (int set = 1; set <= SpriteSetCount; ++set) {
        std::string missing;
        int count = 0;
        for (int frame = 1; frame <= FaceFrameCount; ++frame) {
            if (pack.PictureFiles.contains(FaceFramePictureName(set, frame))) continue;
            missing += (missing.empty() ? "" : ", ") + FaceFramePictureName(set, frame);
            ++count;
        }
        // A set stays as it is when complete or wholly absent; otherwise its accepted frames are
        // dropped too and one problem lists the missing ones, so one frame refused for its size
        // removes the whole set.
        if (count == 0 || count == FaceFrameCount) continue;
        for (int frame = 1; frame <= FaceFrameCount; ++frame)
            pack.PictureFiles.erase(FaceFramePictureName(set, frame));
        pack.Problems.push_back(FaceFramePictureName(set, 1) + "-" +
                                FaceFramePictureName(set, FaceFrameCount) + ": " + missing +
                                " missing or refused; a pose's four face frames come as a set, so the "
                                "built-in ones are used");
    }
}

void ReadSounds(int folder, Pack& pack) {
    for (std::string_view sound : PackSoundFiles) {
        const std::string name(sound);
        std::optional<CheckedFile> file = OpenInside(folder, name, MaxPackSoundBytes, pack.Problems);
        if (!file) continue;
        const int fd = file->Fd.Get();
        // A sound is kept only when LocateWave, reading through the descriptor, returns no
        // WaveError; that error's text becomes the problem.
        const auto located = LocateWave(file->Size, FileWaveReader(fd));
        if (const WaveError* error = std::get_if<WaveError>(&located)) {
            pack.Problems.push_back(name + ": " + Describe(*error));
            continue;
        }
        pack.SoundFiles.emplace(name, std::move(file->File));
    }
}
}  // namespace

Pack ReadPack(const PackPlace& place) {
    Pack pack;
    pack.Id = place.Id;
    pack.Name = place.Id;
    // The packs folder itself is opened with a plain open, which follows links; only the pack's
    // own entry inside it goes through OpenEntry, with O_DIRECTORY added.
    const UniqueFd packs(::open(place.PacksFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    OpenedEntry folder = packs.Get() < 0 ? OpenedEntry{UniqueFd(), place.Id, std::strerror(errno), errno}
                                         : OpenEntry(packs.Get(), place.Id, OpenFlags | O_DIRECTORY);
    if (!folder.Why.empty()) {
        pack.Problems.push_back(place.Id +
                                (folder.Why == OutOfFolder
                                     ? std::string(": a symbolic link out of the packs folder, not followed")
                                     : ": cannot be read (" + folder.Why + ")") +
                                "; the built-in character is used");
        // Returned with no Folder, so any later OpenPackFile for this pack reports the folder as
        // not open.
        return pack;
    }
    const int fd = folder.Fd.Get();
    pack.Folder = std::make_shared<const UniqueFd>(std::move(folder.Fd));
    if (std::optional<CheckedFile> ini = OpenInside(fd, PackIniFile, MaxPackIniBytes, pack.Problems)) {
        PackDescription about = ParsePackIni(ReadAtMost(ini->Fd.Get(), MaxPackIniBytes));
        if (!about.Name.empty()) pack.Name = std::move(about.Name);
        pack.Author = std::move(about.Author);
        pack.License = std::move(about.License);
        pack.Layout = about.Layout;
        pack.Problems.insert(pack.Problems.end(), about.Problems.begin(), about.Problems.end());
    } else if (pack.Problems.empty()) {
        pack.Problems.push_back("pack.ini: missing; the pack has no name and the built-in layout");
    }
    ReadPictures(fd, pack);
    ReadSounds(fd, pack);
    return pack;
}

UniqueFd OpenPackFile(const std::shared_ptr<const UniqueFd>& folder, const PackFile& file,
                      std::string& problem) {
    if (!folder) {
        problem = "can no longer be read (the pack's folder is not open)";
        return UniqueFd();
    }
    // The stored Name is opened directly, so a file first reached through a sibling link is now
    // opened by its target's name, and O_NOFOLLOW refuses any link.
    UniqueFd fd(::openat(folder->Get(), file.Name.c_str(), OpenFlags));
    struct stat info {};
    if (fd.Get() < 0 && errno == ELOOP) {
        problem = "is a symbolic link now, not followed";
        return UniqueFd();
    }
    if (fd.Get() < 0 || ::fstat(fd.Get(), &info) != 0) {
        problem = "can no longer be read (" + std::string(std::strerror(errno)) + ")";
        return UniqueFd();
    }
    // Matching device and inode show this is the file checked in ReadPack; a file replaced under
    // the same name is refused even if it would pass every check.
    if (info.st_dev != file.Device || info.st_ino != file.Inode || !S_ISREG(info.st_mode)) {
        problem = "is no longer the file that was checked (replaced since); not read";
        return UniqueFd();
    }
    return fd;
}

PackFileBytes ReadPackFile(const Pack& pack, const PackFile& file, uint64_t limit) {
    PackFileBytes read;
    const UniqueFd fd = OpenPackFile(pack.Folder, file, read.Problem);
    if (fd.Get() < 0) return read;
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0) {
        read.Problem = "can no longer be read (" + std::string(std::strerror(errno)) + ")";
        return read;
    }
    if (static_cast<uint64_t>(info.st_size) > limit) {
        read.Problem = MiB(static_cast<uint64_t>(info.st_size)) + " now, more than the " + MiB(limit) +
                       " a pack's file may have";
        return read;
    }
    // One byte over the limit is enough to tell a file that grows while it is read.
    read.Bytes = ReadAtMost(fd.Get(), static_cast<size_t>(std::min<uint64_t>(info.st_size, limit)) + 1);
    if (read.Bytes.size() > limit) {
        read.Bytes.clear();
        read.Problem = "grew past the " + MiB(limit) + " a pack's file may have";
    }
    return read;
}

}  // namespace tokivu
