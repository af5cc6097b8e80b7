#pragma once

// Progressive JPEG files built with libjpeg's scan script, for the decode
// bounds: a flat grey picture whose one AC scan is repeated, as a hostile
// file does. All its coefficients are zero, so each repeat is a few bytes
// (one run of empty blocks), yet a decoder applies it to every block of the
// picture: the work grows with scans × blocks, the file only with scans.

#include <gtest/gtest.h>

// jpeglib.h needs size_t and FILE declared first.
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace vextest {

inline std::vector<std::uint8_t> ProgressiveJpegOfScans(int width, int height, int scans) {
  // Scan 1: the DC coefficients; scan 2: every AC coefficient at once.
  jpeg_scan_info script[2] = {};
  script[0].comps_in_scan = 1;
  script[1].comps_in_scan = 1;
  script[1].Ss = 1;
  script[1].Se = 63;

  jpeg_compress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 1;
  info.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&info);
  info.scan_info = script;
  info.num_scans = 2;
  jpeg_start_compress(&info, TRUE);
  std::vector<JSAMPLE> row(static_cast<std::size_t>(width), 128);
  while (info.next_scanline < info.image_height) {
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<std::uint8_t> file(out, out + size);
  std::free(out);

  // The AC scan runs from its start-of-scan marker (its Huffman table was
  // defined before it, and stays) to the end-of-image marker.
  std::size_t acScan = 0;
  for (std::size_t i = 0, found = 0; i + 1 < file.size(); ++i) {
    if (file[i] == 0xFF && file[i + 1] == 0xDA && ++found == 2) {
      acScan = i;
      break;
    }
  }
  EXPECT_GT(acScan, 0u);
  EXPECT_EQ(file[file.size() - 2], 0xFF);
  EXPECT_EQ(file[file.size() - 1], 0xD9);
  const std::vector<std::uint8_t> repeat(file.begin() + static_cast<std::ptrdiff_t>(acScan), file.end() - 2);
  file.resize(file.size() - 2);
  file.reserve(file.size() + repeat.size() * static_cast<std::size_t>(scans - 2) + 2);
  for (int i = 2; i < scans; ++i) file.insert(file.end(), repeat.begin(), repeat.end());
  file.push_back(0xFF);
  file.push_back(0xD9);
  return file;
}

}  // namespace vextest
