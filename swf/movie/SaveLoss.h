// What a save would leave out of what the movie's file held: the bytes that
// the load could not take in and that the save cannot write back as they
// were. Bytes after FileLength in an uncompressed movie and a record that
// the end of the data cuts off are kept, byte for byte; what damaged
// compressed data hide, and what they inflate to beyond FileLength, are not.
#pragma once

#include "movie/SWFHeader.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct TSaveLoss {
  TSWFWarningKind Kind = TSWFWarningKind::CompressedData;  // why they are lost
  uint64_t Offset = 0;    // where in the inflated movie they begin
  int32_t TagIndex = -1;  // the record that ends there cut off; -1 for none
  uint64_t Bytes = 0;     // how many; 0 when nobody can tell
};

// The losses that the warnings of a load of a movie of this compression
// imply.
std::vector<TSaveLoss> SaveLossesOf(std::span<const TSWFLoadWarning> warnings,
                                    TSWFCompression compression);

// The bytes lost, as far as they can be counted.
uint64_t CountedBytes(std::span<const TSaveLoss> losses);

// "the 5972 bytes after offset 107282, which the damaged compressed data do
// not give (record 46 is cut off there)": for messages.
std::string SaveLossText(const TSaveLoss& loss);
