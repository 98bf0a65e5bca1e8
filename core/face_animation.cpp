#include <cstdlib>

#include "core/clock.h"
#include "core/scene_tables.h"

namespace tokivu {

void Clock::AdvanceTrack(FaceTrack& track, const FaceScript& table) {
    // A held entry (below 0, and the 0 at the start) moves on one time in six.
    if (ScriptEntry(table, track) > 0 || random_.RandomBelow(6) == 0) ++track.Position;
}

void Clock::RestartTrack(FaceTrack& track, const FaceScript& table) {
    if (ScriptEntry(table, track) == 0) {
        track.Sequence = static_cast<uint8_t>(random_.RandomBelow(8));
        track.Position = 0;
    }
}

void Clock::AnimateFace() {
    // The order of the draws is fixed: both advances, then both restarts.
    AdvanceTrack(State.EyeTrack, EyeTable);
    AdvanceTrack(State.MouthTrack, MouthTable);
    RestartTrack(State.EyeTrack, EyeTable);
    RestartTrack(State.MouthTrack, MouthTable);

    const FeatureRow& row = FeatureTable[State.CurrentScene];
    const int8_t eyes = ScriptEntry(EyeTable, State.EyeTrack);
    DrawFeature(row.EyeRect1, eyes);
    DrawFeature(row.EyeRect2, eyes);
    DrawFeature(row.MouthRect, ScriptEntry(MouthTable, State.MouthTrack));
}

void Clock::DrawFeature(const Rect& place, int8_t value) {
    const FeatureRow& row = FeatureTable[State.CurrentScene];
    ClockState& s = State;
    s.SrcRect = {place.Left - row.OriginX, place.Top - row.OriginY, place.Right - row.OriginX,
                 place.Bottom - row.OriginY};
    const int32_t dx = s.ViewX + s.PanX;
    const int32_t dy = s.ViewY + s.PanY;
    s.DstRect = {place.Left - dx, place.Top - dy, place.Right - dx, place.Bottom - dy};
    pictures_.CopyToBuffer(FaceFrameSlot(std::abs(value)), s.SrcRect, s.DstRect);
}

}  // namespace tokivu
