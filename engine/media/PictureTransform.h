#pragma once

#include "engine/media/Picture.h"

namespace engine {

// Cutting and scaling pictures for the game's icons. Each operation returns a
// new picture and leaves its source alone.
class PictureTransform {
 public:
  // The w × h block whose top-left pixel is (x, y), counted from the top left
  // as Picture counts. The block is cut down to the part inside the source;
  // empty when nothing of it is.
  static Picture Crop(const Picture& source, int x, int y, int w, int h);

  // The largest centred square, as the game cuts icons: a square picture
  // comes back unchanged; a wider one keeps the full height and the columns
  // from (width − height) / 2 (integer division); a taller one keeps the full
  // width and the rows whose bottom edge lies (height − width) / 2 rows above
  // the bottom. An odd difference thus cuts one column more on the right, or
  // one row more at the top.
  static Picture ClipSquare(const Picture& source);

  // A dstWidth × dstHeight picture whose pixel at column x and row y, both
  // counted from the bottom left, is the bilinear sample of the source at the
  // normalised coordinates (x / dstWidth, y / dstHeight). Empty when either
  // picture would be empty.
  static Picture ResizeBilinear(const Picture& source, int dstWidth, int dstHeight);

  // The bilinear sample at normalised coordinates (u, v) from the bottom left
  // corner (0, 0) to the top right (1, 1). Pixel centres lie at
  // ((i + 0.5) / width, (j + 0.5) / height); coordinates beyond the outer
  // centres take the edge pixels (clamped, not wrapped). Channels are mixed
  // linearly and rounded to the nearest value.
  static Rgba SampleBilinear(const Picture& source, double u, double v);
};

}  // namespace engine
