/*
 * Lists every picture a pack may replace with the size it must have, built on the first call and
 * kept; PackPictureSize finds a name by walking that list.
 */
#include "packs/pack_pictures.h"

#include <vector>

#include "core/clock_constants.h"
#include "core/picture_ops.h"

namespace tokivu {

std::span<const PackPicture> PackPictures() {
    // Built once and kept for the program's life, so the span stays valid: scenes, then each set's
    // face frames, then the panel.
    static const std::vector<PackPicture> pictures = [] {
        std::vector<PackPicture> list;
        for (int scene = 1; scene <= SceneCount; ++scene)
            list.push_back({ScenePictureName(scene), {ScenePictureWidth, ScenePictureHeight}});
        for (int set = 1; set <= SpriteSetCount; ++set)
            for (int frame = 1; frame <= FaceFrameCount; ++frame)
                list.push_back({FaceFramePictureName(set, frame), FaceFrameSizeTable[set]});
        list.push_back({PanelPictureName, {ClockWidth, ClockHeight}});
        return list;
    }();
    return pictures;
}

std::optional<PictureSize> PackPictureSize(std::string_view name) {
    for (const PackPicture& picture : PackPictures())
        if (picture.Name == name) return picture.Size;
    return std::nullopt;
}

}  // namespace tokivu
