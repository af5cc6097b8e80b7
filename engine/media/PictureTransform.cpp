/*
 * Crops and scales pictures by copying or sampling into a new one. Crop and the stored rows count
 * from the top, while sampling counts from the bottom, and Mix turns the one into the other.
 * ResizeBilinear and SampleBilinear both find their neighbours with TapAt and blend them with Mix;
 * ClipSquare only works out a block for Crop.
 */
#include "engine/media/PictureTransform.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace engine {

namespace {

// Where a normalised coordinate falls between two pixel centres of a line of
// `size` pixels: the two indices (clamped to the line) and the weight of the
// second.
struct Tap {
  int first = 0;
  int second = 0;
  double weight = 0.0;
};

// Pixel centres lie at half steps, hence the 0.5. With size 2, 0.5 gives position 0.5: pixels 0
// and 1 in equal parts. 0.0 gives -0.5, where both indices clamp to 0 and the edge pixel is taken.
// The size must be at least 1.
Tap TapAt(double normalised, int size) {
  const double position = normalised * size - 0.5;
  const double floor = std::floor(position);
  Tap tap;
  tap.weight = position - floor;
  const int index = static_cast<int>(floor);
  tap.first = std::clamp(index, 0, size - 1);
  tap.second = std::clamp(index + 1, 0, size - 1);
  return tap;
}

// `tx` and `ty` are taps counted from the left and from the bottom.
Rgba Mix(const Picture& source, const Tap& tx, const Tap& ty) {
  const int rowLow = source.height - 1 - ty.first;    // lower of the two rows
  const int rowHigh = source.height - 1 - ty.second;  // the row above it
  const std::uint8_t* p00 = &source.pixels[(static_cast<size_t>(rowLow) * source.width + tx.first) * 4];
  const std::uint8_t* p10 = &source.pixels[(static_cast<size_t>(rowLow) * source.width + tx.second) * 4];
  const std::uint8_t* p01 = &source.pixels[(static_cast<size_t>(rowHigh) * source.width + tx.first) * 4];
  const std::uint8_t* p11 = &source.pixels[(static_cast<size_t>(rowHigh) * source.width + tx.second) * 4];
  std::uint8_t out[4];
  for (int c = 0; c < 4; ++c) {
    const double low = p00[c] + (p10[c] - p00[c]) * tx.weight;
    const double high = p01[c] + (p11[c] - p01[c]) * tx.weight;
    const double value = low + (high - low) * ty.weight;
    // Adding 0.5 before the floor rounds to the nearest value, halves upwards: 127.5 becomes 128.
    out[c] = static_cast<std::uint8_t>(std::clamp(std::floor(value + 0.5), 0.0, 255.0));
  }
  return {out[0], out[1], out[2], out[3]};
}

}  // namespace

Picture PictureTransform::Crop(const Picture& source, int x, int y, int w, int h) {
  // A block that starts outside loses that part: x = -2 with w = 5 gives columns 0 to 2, three
  // wide.
  const int left = std::max(x, 0);
  const int top = std::max(y, 0);
  const int right = std::min(x + w, source.width);
  const int bottom = std::min(y + h, source.height);
  if (right <= left || bottom <= top) return {};
  Picture out(right - left, bottom - top);
  const size_t rowBytes = static_cast<size_t>(out.width) * 4;
  for (int row = 0; row < out.height; ++row) {
    std::memcpy(&out.pixels[row * rowBytes],
                &source.pixels[((static_cast<size_t>(top) + row) * source.width + left) * 4],
                rowBytes);
  }
  return out;
}

Picture PictureTransform::ClipSquare(const Picture& source) {
  if (source.width == source.height) return source;
  if (source.width > source.height) {
    const int side = source.height;
    return Crop(source, (source.width - side) / 2, 0, side, side);
  }
  const int side = source.width;
  // For 4 × 7 the difference is 3, so one row goes below and the crop starts at row 7 - 1 - 4 = 2.
  const int bottomEdge = (source.height - side) / 2;  // rows left below the block
  return Crop(source, 0, source.height - bottomEdge - side, side, side);
}

Picture PictureTransform::ResizeBilinear(const Picture& source, int dstWidth, int dstHeight) {
  if (source.Empty() || dstWidth <= 0 || dstHeight <= 0) return {};
  // The column taps are the same for every row, so they are worked out once.
  std::vector<Tap> columns(dstWidth);
  for (int x = 0; x < dstWidth; ++x) {
    // The sample point is the pixel's corner, not its centre, so even a resize to the same size
    // blends neighbouring pixels.
    columns[x] = TapAt(static_cast<double>(x) / dstWidth, source.width);
  }
  Picture out(dstWidth, dstHeight);
  for (int y = 0; y < dstHeight; ++y) {  // y counted from the bottom
    const Tap row = TapAt(static_cast<double>(y) / dstHeight, source.height);
    const int outRow = dstHeight - 1 - y;
    for (int x = 0; x < dstWidth; ++x) out.Set(x, outRow, Mix(source, columns[x], row));
  }
  return out;
}

Rgba PictureTransform::SampleBilinear(const Picture& source, double u, double v) {
  if (source.Empty()) return {};
  return Mix(source, TapAt(u, source.width), TapAt(v, source.height));
}

}  // namespace engine
