// Export's animated formats, GIF and APNG: the bank as the editor shows
// it, its colours cycling.
//
// By default the sheet, one frame a step of the colour cycle over the
// steps that bring the sheet's colours back (56 when it uses both the
// ranges of 8 and the one of 7), each frame one step long (128 ms).
// With --frames, the sprites in turn as the frames of one animation at
// --fps, each frame with the colours the cycle has when it starts; the
// sprites go round as many times as the cycle needs to come back with
// them, when that is at most kMostAnimationFrames frames, else as many as
// cover one cycle (and a note says that the cycle starts again there).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "commands/export_picture.h"

namespace commands {

inline constexpr int kMostAnimationFrames = 1024;

// What both formats show: the pictures, and for each frame which picture
// with the colours after how many steps of the cycle. Every frame lasts
// frameSeconds.numerator / frameSeconds.denominator seconds.
struct AnimationPlan {
  int width = 0, height = 0;
  std::vector<std::vector<uint8_t>> pictures;
  struct Frame {
    int picture = 0;
    int steps = 0;
  };
  std::vector<Frame> frames;
  struct {
    int numerator = 1, denominator = 1;
  } frameSeconds;
  bool sheet = true;  // the sheet cycling, else --frames
};

// False with a one-line reason (a transparent index that cycles).
bool PlanAnimation(const ExportPicture& picture, AnimationPlan& plan, std::string& error);

// The rectangle of a picture that holds every pixel of a cycling colour:
// what the frames after the first of the sheet need to hold.
struct Rectangle {
  int x = 0, y = 0, width = 0, height = 0;
};
Rectangle CyclingPart(const std::vector<uint8_t>& pixels, int width, int height);

// The delays in hundredths of a second of `frames` frames of
// numerator / denominator seconds each: whole hundredths that keep every
// frame's start within half a hundredth of its time.
std::vector<uint16_t> Centiseconds(int frames, int numerator, int denominator);

bool WriteGif(const ExportPicture& picture, std::vector<ExportFile>& files, std::string& error);
bool WriteApng(const ExportPicture& picture, std::vector<ExportFile>& files, std::string& error);

}  // namespace commands
