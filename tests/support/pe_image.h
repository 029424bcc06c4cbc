// A PE32 image in memory for tests: built from a layout, or loaded from a file and changed.
// It writes data only; nothing it makes is meant to run except an unchanged host program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testpe {

struct SectionLayout {
  std::string name;
  uint32_t virtualAddress = 0;
  uint32_t virtualSize = 0;
  uint32_t rawOffset = 0;
  uint32_t rawSize = 0;
  uint32_t characteristics = 0x60000020;  // code, execute, read
};

constexpr uint32_t kScnCode = 0x60000020;      // code, execute, read
constexpr uint32_t kScnData = 0xC0000040;      // initialised data, read, write
constexpr uint32_t kScnReadOnly = 0x40000040;  // initialised data, read

struct ImageLayout {
  uint32_t lfanew = 0x80;
  uint16_t machine = 0x014C;
  uint16_t characteristics = 0x0102;  // executable image, 32-bit machine
  uint16_t subsystem = 3;             // console
  uint32_t entryPointRva = 0x1000;
  uint32_t imageBase = 0x00400000;
  uint32_t fileAlignment = 0x200;
  uint32_t sectionAlignment = 0x1000;
  std::vector<SectionLayout> sections;
  // Length of the file; 0 means: up to the end of the last section's raw data (at least the
  // headers).
  uint32_t fileSize = 0;
};

// A minimal valid layout: .text at RVA 0x1000 (file 0x400) and .data at RVA 0x2000
// (file 0x400 + textRaw), raw sizes as given.
ImageLayout TwoSectionLayout(uint32_t textRaw = 0x1000, uint32_t dataRaw = 0x9000);

class PeImage {
 public:
  PeImage() = default;
  explicit PeImage(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

  static PeImage Build(const ImageLayout& layout);
  static bool Load(const std::string& path, PeImage* out);
  bool Save(const std::string& path) const;

  std::vector<uint8_t>& bytes() { return bytes_; }
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  size_t size() const { return bytes_.size(); }

  // Bounds-checked access; a test that goes outside the image fails its assertion.
  uint8_t At(size_t off) const;
  uint16_t Le16(size_t off) const;
  uint32_t Le32(size_t off) const;
  void SetLe16(size_t off, uint16_t v);
  void SetLe32(size_t off, uint32_t v);
  void Put(size_t off, const void* data, size_t n);
  void Fill(size_t off, uint8_t value, size_t n);

  // Header fields at their places in the file.
  uint32_t NtOffset() const { return Le32(0x3C); }
  uint32_t OptionalOffset() const { return NtOffset() + 24; }
  uint32_t SectionTableOffset() const { return NtOffset() + 248; }
  uint16_t SectionCount() const { return Le16(NtOffset() + 6); }
  uint32_t EntryPointRva() const { return Le32(OptionalOffset() + 16); }
  uint32_t ImageBase() const { return Le32(OptionalOffset() + 28); }
  uint32_t FileAlignment() const { return Le32(OptionalOffset() + 36); }
  uint32_t SectionHeaderOffset(unsigned i) const { return SectionTableOffset() + 40 * i; }
  SectionLayout Section(unsigned i) const;
  void SetSection(unsigned i, const SectionLayout& s);

  // The file offset of an RVA by the sections' raw extent (first match), or 0.
  uint32_t RvaToOffset(uint32_t rva) const;

  // Appends a section behind the last one (file and memory), with room made for its header
  // in the header area. Returns its index, or -1 when the header area has no room.
  int AppendSection(const std::string& name, uint32_t rawSize, uint32_t characteristics);

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace testpe
