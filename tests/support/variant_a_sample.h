// Plants an inert variant A infection into a test image: the call FF 15 <cell> in the entry
// window, the cell holding the body area's address, and a body of data encrypted with
// K + n*S whose plaintext starts with the three known dwords and carries the host's saved
// entry code. Data only: nothing planted is code that could run.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/support/pe_image.h"

namespace testpe {

constexpr uint32_t kVariantABodySize = 24576;
constexpr uint32_t kVariantASavedEntryOffset = 21640;
constexpr uint32_t kVariantAEntryWindow = 768;

struct VariantAInfection {
  uint32_t callPosition = 0;      // where FF 15 stands in the entry window
  uint32_t cellRva = 0;           // where the cell lies
  uint32_t bodyAreaRva = 0;       // what the cell points at (an RVA; the image base is added)
  uint32_t bodyOffsetInArea = 0;  // where the body starts inside the body area
  uint32_t firstKey = 0x1BADB002;
  uint32_t keyStep = 0x9E3779B9;
  // The host's entry code the body carries; empty means the 768 bytes now at the entry point.
  std::vector<uint8_t> savedEntry;
  // Bytes of the body actually written (a body cut by the end of the file is shorter).
  uint32_t bodyBytes = kVariantABodySize;
};

struct PlantedA {
  uint32_t entryOffset = 0;
  uint32_t cellOffset = 0;
  uint32_t bodyAreaOffset = 0;
  uint32_t bodyOffset = 0;
  std::vector<uint8_t> savedEntry;  // 768 bytes
};

// The plaintext body: the known dwords 0x00E8310F, 0xFC000000, 0x81E88B58, filler, and the
// saved entry code at 21640.
std::vector<uint8_t> VariantABodyPlaintext(const std::vector<uint8_t>& savedEntry);

// Encrypts dword by dword with key, key + step, key + 2 step, ...
std::vector<uint8_t> VariantAEncrypt(std::vector<uint8_t> data, uint32_t key, uint32_t step);

// Plants the infection; the entry point, the cell and the body area must map through the
// image's sections (or lie in the header area). Returns false when they do not.
bool PlantVariantA(PeImage& image, const VariantAInfection& infection, PlantedA* planted);

// What a correct repair leaves: the infected image with restoreLength saved entry bytes back
// at the entry point and fillLength zero bytes from the body area on.
std::vector<uint8_t> ExpectedRepairA(const std::vector<uint8_t>& infected, const PlantedA& planted,
                                     uint32_t restoreLength, uint32_t fillLength);

}  // namespace testpe
