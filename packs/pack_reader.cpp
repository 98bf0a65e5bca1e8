#include "packs/pack_reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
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

std::optional<std::string> RealPath(const std::string& path) {
    char resolved[PATH_MAX];
    if (!realpath(path.c_str(), resolved)) return std::nullopt;
    return std::string(resolved);
}

bool Within(const std::string& path, const std::string& folder) {
    return path.size() > folder.size() + 1 && path.starts_with(folder) && path[folder.size()] == '/';
}

std::string MiB(uint64_t bytes) {
    return std::to_string(bytes >> 20) + "." + std::to_string((bytes & 0xfffff) * 10 >> 20) + " MiB";
}

// The file's resolved path when it is there, inside the folder and a regular
// file of at most `limit` bytes, opened; otherwise a problem named.
struct CheckedFile {
    std::string Path;
    OpenedFile File;
};
std::optional<CheckedFile> OpenInside(const std::string& folder, const std::string& name, uint64_t limit,
                                      std::vector<std::string>& problems) {
    const std::string path = folder + "/" + name;
    struct stat link {};
    if (lstat(path.c_str(), &link) != 0) {
        if (errno != ENOENT) problems.push_back(name + ": cannot be read (" + std::strerror(errno) + ")");
        return std::nullopt;
    }
    const std::optional<std::string> real = RealPath(path);
    if (!real) {
        problems.push_back(name + ": leads nowhere (" + std::strerror(errno) + ")");
        return std::nullopt;
    }
    if (!Within(*real, folder)) {
        problems.push_back(name + ": a symbolic link out of the pack's folder, not followed");
        return std::nullopt;
    }
    OpenedFile file = OpenRegularFile(*real, limit);
    switch (file.status) {
    case RegularFile::Status::Read: return CheckedFile{*real, std::move(file)};
    case RegularFile::Status::TooLarge:
        problems.push_back(name + ": " + MiB(file.size) + ", more than the " + MiB(limit) +
                           " a pack's file may have");
        break;
    case RegularFile::Status::NotRegular: problems.push_back(name + ": not a file"); break;
    default: problems.push_back(name + ": cannot be read (" + std::strerror(file.error) + ")"); break;
    }
    return std::nullopt;
}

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

void ReadPictures(const std::string& folder, Pack& pack) {
    for (const PackPicture& picture : PackPictures()) {
        for (const char* extension : {".png", ".bmp"}) {
            const std::string name = picture.Name + extension;
            std::optional<CheckedFile> file = OpenInside(folder, name, MaxPackPictureBytes, pack.Problems);
            if (!file) continue;
            if (pack.PictureFiles.contains(picture.Name)) {
                pack.Problems.push_back(name + ": ignored beside " + picture.Name + ".png");
                continue;
            }
            const std::string why =
                CheckPictureHeader(ReadAtMost(file->File.fd.Get(), PictureHeaderBytes), picture.Size);
            if (!why.empty()) {
                pack.Problems.push_back(name + ": " + why);
                continue;
            }
            pack.PictureFiles.emplace(picture.Name, file->Path);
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
        if (count == 0 || count == FaceFrameCount) continue;
        for (int frame = 1; frame <= FaceFrameCount; ++frame)
            pack.PictureFiles.erase(FaceFramePictureName(set, frame));
        pack.Problems.push_back(FaceFramePictureName(set, 1) + "-" +
                                FaceFramePictureName(set, FaceFrameCount) + ": " + missing +
                                " missing or refused; a pose's four face frames come as a set, so the "
                                "built-in ones are used");
    }
}

void ReadSounds(const std::string& folder, Pack& pack) {
    for (std::string_view sound : PackSoundFiles) {
        const std::string name(sound);
        std::optional<CheckedFile> file = OpenInside(folder, name, MaxPackSoundBytes, pack.Problems);
        if (!file) continue;
        const int fd = file->File.fd.Get();
        const auto located = LocateWave(file->File.size, [fd](uint64_t offset, size_t size, uint8_t* out) {
            size_t got = 0;
            while (got < size) {
                const ssize_t n = pread(fd, out + got, size - got, static_cast<off_t>(offset + got));
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) return false;
                got += static_cast<size_t>(n);
            }
            return true;
        });
        if (const WaveError* error = std::get_if<WaveError>(&located)) {
            pack.Problems.push_back(name + ": " + Describe(*error));
            continue;
        }
        pack.SoundFiles.emplace(name, file->Path);
    }
}
}  // namespace

Pack ReadPack(const PackPlace& place) {
    Pack pack;
    pack.Id = place.Id;
    pack.Name = place.Id;
    const std::optional<std::string> root = RealPath(place.PacksFolder);
    const std::optional<std::string> folder = RealPath(place.PacksFolder + "/" + place.Id);
    if (!root || !folder || !Within(*folder, *root)) {
        pack.Problems.push_back(place.Id +
                                ": a symbolic link out of the packs folder, not followed; "
                                "the built-in character is used");
        return pack;
    }
    if (std::optional<CheckedFile> ini = OpenInside(*folder, PackIniFile, MaxPackIniBytes, pack.Problems)) {
        PackDescription about = ParsePackIni(ReadAtMost(ini->File.fd.Get(), MaxPackIniBytes));
        if (!about.Name.empty()) pack.Name = std::move(about.Name);
        pack.Author = std::move(about.Author);
        pack.License = std::move(about.License);
        pack.Layout = about.Layout;
        pack.Problems.insert(pack.Problems.end(), about.Problems.begin(), about.Problems.end());
    } else if (pack.Problems.empty()) {
        pack.Problems.push_back("pack.ini: missing; the pack has no name and the built-in layout");
    }
    ReadPictures(*folder, pack);
    ReadSounds(*folder, pack);
    return pack;
}

}  // namespace tokivu
