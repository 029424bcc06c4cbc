/*
 * Builds and edits PE32 images as a plain byte vector, with no parsed copy of the headers: each
 * query reads the fields from the bytes again, so a change is visible to the next call at once.
 * Build lays out headers and section table from an ImageLayout, and AppendSection later extends
 * the same bytes. Reads go through At and writes through Put, which check the bounds and report a
 * test failure instead of touching memory outside the vector.
 */
#include "tests/support/pe_image.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/byte_vector.h"
#include "tests/support/test_files.h"

namespace testpe {

// The data section follows the text section in both file and memory, but in memory it starts on
// the next 0x1000 boundary: textRaw 0x1200 puts it at RVA 0x3000 and file offset 0x1600.
ImageLayout TwoSectionLayout(uint32_t textRaw, uint32_t dataRaw) {
  ImageLayout layout;
  SectionLayout text{".text", 0x1000, textRaw, 0x400, textRaw, kScnCode};
  SectionLayout data{".data", AlignUp(0x1000 + textRaw, 0x1000), dataRaw, 0x400 + textRaw, dataRaw,
                     kScnData};
  layout.sections = {text, data};
  layout.entryPointRva = 0x1000;
  return layout;
}

// The 248 bytes are the signature (4), the file header (20) and the PE32 optional header (224);
// each section header adds 40. With lfanew 0x80 and two sections the headers end at 0x1C8, and the
// file grows from there to the furthest raw end. Section contents stay zero.
PeImage PeImage::Build(const ImageLayout& layout) {
  uint32_t end = layout.lfanew + 248 + 40 * static_cast<uint32_t>(layout.sections.size());
  uint32_t imageEnd = 0x1000;
  for (const SectionLayout& s : layout.sections) {
    if (s.rawSize != 0 && s.rawOffset + s.rawSize > end) end = s.rawOffset + s.rawSize;
    uint32_t vend = s.virtualAddress + AlignUp(s.virtualSize, layout.sectionAlignment);
    if (vend > imageEnd) imageEnd = vend;
  }
  // A given fileSize wins even when it cuts into sections or headers, which is how truncated
  // images are made. The size checks below then leave out the header parts that do not fit.
  if (layout.fileSize != 0) end = layout.fileSize;
  PeImage img(std::vector<uint8_t>(end, 0));
  // DOS header: "MZ" and e_lfanew; the rest stays zero.
  if (img.size() >= 2) img.SetLe16(0, 0x5A4D);
  if (img.size() >= 0x40) img.SetLe32(0x3C, layout.lfanew);
  if (img.size() < layout.lfanew + 248) return img;
  const uint32_t nt = layout.lfanew;
  img.SetLe32(nt, 0x00004550);
  img.SetLe16(nt + 4, layout.machine);
  img.SetLe16(nt + 6, static_cast<uint16_t>(layout.sections.size()));
  img.SetLe16(nt + 20, 224);
  img.SetLe16(nt + 22, layout.characteristics);
  const uint32_t opt = nt + 24;
  img.SetLe16(opt + 0, 0x010B);
  img.SetLe32(opt + 16, layout.entryPointRva);
  img.SetLe32(opt + 28, layout.imageBase);
  img.SetLe32(opt + 32, layout.sectionAlignment);
  img.SetLe32(opt + 36, layout.fileAlignment);
  img.SetLe16(opt + 40, 4);  // operating system version 4.0
  img.SetLe16(opt + 48, 4);  // subsystem version 4.0
  img.SetLe32(opt + 56, imageEnd);
  // SizeOfHeaders, rounded to the file alignment: 0x1C8 becomes 0x200.
  img.SetLe32(opt + 60, AlignUp(nt + 248 + 40 * static_cast<uint32_t>(layout.sections.size()),
                                layout.fileAlignment));
  img.SetLe16(opt + 68, layout.subsystem);
  img.SetLe32(opt + 92, 16);
  for (unsigned i = 0; i < layout.sections.size(); ++i) {
    if (img.size() < img.SectionHeaderOffset(i) + 40) break;
    img.SetSection(i, layout.sections[i]);
  }
  return img;
}

// When the file cannot be read, *out keeps its former image.
bool PeImage::Load(const std::string& path, PeImage* out) {
  std::vector<uint8_t> data;
  if (!testfs::ReadAll(path, &data)) return false;
  *out = PeImage(std::move(data));
  return true;
}

bool PeImage::Save(const std::string& path) const { return testfs::WriteAll(path, bytes_); }

// EXPECT_LT records the failure but does not stop the test, so a read outside still needs a value
// and gets 0.
uint8_t PeImage::At(size_t off) const {
  EXPECT_LT(off, bytes_.size()) << "read outside the test image";
  return off < bytes_.size() ? bytes_[off] : 0;
}

uint16_t PeImage::Le16(size_t off) const {
  return static_cast<uint16_t>(At(off) | (At(off + 1) << 8));
}

uint32_t PeImage::Le32(size_t off) const {
  return static_cast<uint32_t>(Le16(off)) | (static_cast<uint32_t>(Le16(off + 2)) << 16);
}

// Subtracting n from the size, after n is known to fit, keeps a huge off from wrapping round as
// off + n could. A write that does not fit entirely is dropped as a whole.
void PeImage::Put(size_t off, const void* data, size_t n) {
  bool inside = n <= bytes_.size() && off <= bytes_.size() - n;
  EXPECT_TRUE(inside) << "write outside the test image at " << off << " (+" << n << ")";
  if (inside && n != 0) std::memcpy(bytes_.data() + off, data, n);
}

void PeImage::Fill(size_t off, uint8_t value, size_t n) {
  std::vector<uint8_t> fill(n, value);
  Put(off, fill.data(), n);
}

void PeImage::SetLe16(size_t off, uint16_t v) {
  uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
  Put(off, b, 2);
}

void PeImage::SetLe32(size_t off, uint32_t v) {
  uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                  static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
  Put(off, b, 4);
}

// A name of eight characters fills its field without a terminating zero, so the loop is bounded by
// the field as well as by the zero.
SectionLayout PeImage::Section(unsigned i) const {
  const uint32_t h = SectionHeaderOffset(i);
  SectionLayout s;
  for (unsigned k = 0; k < 8; ++k) {
    char c = static_cast<char>(At(h + k));
    if (c == 0) break;
    s.name.push_back(c);
  }
  s.virtualSize = Le32(h + 8);
  s.virtualAddress = Le32(h + 12);
  s.rawSize = Le32(h + 16);
  s.rawOffset = Le32(h + 20);
  s.characteristics = Le32(h + 36);
  return s;
}

// Longer names are cut to eight bytes, shorter ones padded with zeros. Bytes 24 to 35 of the
// header are left as they were.
void PeImage::SetSection(unsigned i, const SectionLayout& s) {
  const uint32_t h = SectionHeaderOffset(i);
  char name[8] = {};
  std::memcpy(name, s.name.data(), s.name.size() < 8 ? s.name.size() : 8);
  Put(h, name, 8);
  SetLe32(h + 8, s.virtualSize);
  SetLe32(h + 12, s.virtualAddress);
  SetLe32(h + 16, s.rawSize);
  SetLe32(h + 20, s.rawOffset);
  SetLe32(h + 36, s.characteristics);
}

// In the default two-section layout RVA 0x2010 gives 0x1400 + 0x10 = 0x1410. An RVA in the
// headers, or in the part of a section that has no raw data, gives 0.
uint32_t PeImage::RvaToOffset(uint32_t rva) const {
  for (unsigned i = 0; i < SectionCount(); ++i) {
    SectionLayout s = Section(i);
    if (rva >= s.virtualAddress && rva - s.virtualAddress < s.rawSize)
      return s.rawOffset + (rva - s.virtualAddress);
  }
  return 0;
}

// With the default layout and a rawSize of 0x300, the size is rounded to 0x400, the data goes to
// file offset 0xA400, the section to RVA 0xB000, and SizeOfImage becomes 0xC000.
int PeImage::AppendSection(const std::string& name, uint32_t rawSize, uint32_t characteristics) {
  const unsigned count = SectionCount();
  uint32_t firstRaw = 0xFFFFFFFF;
  uint32_t fileEnd = 0;
  uint32_t memEnd = 0;
  const uint32_t sectionAlign = Le32(OptionalOffset() + 32);
  for (unsigned i = 0; i < count; ++i) {
    SectionLayout s = Section(i);
    if (s.rawSize != 0 && s.rawOffset < firstRaw) firstRaw = s.rawOffset;
    if (s.rawOffset + s.rawSize > fileEnd) fileEnd = s.rawOffset + s.rawSize;
    // The larger of the two sizes counts, so the new section starts behind the old ones whichever
    // size describes them.
    uint32_t vsize = s.virtualSize > s.rawSize ? s.virtualSize : s.rawSize;
    uint32_t vend = s.virtualAddress + AlignUp(vsize, sectionAlign);
    if (vend > memEnd) memEnd = vend;
  }
  // The new header must end before the first raw data. This comes before any write, so -1 leaves
  // the image unchanged.
  if (SectionHeaderOffset(count) + 40 > firstRaw) return -1;
  // Bytes behind the last section's raw data are kept; the new section goes after them.
  if (fileEnd < bytes_.size()) fileEnd = static_cast<uint32_t>(bytes_.size());
  const uint32_t rawOffset = AlignUp(fileEnd, FileAlignment());
  rawSize = AlignUp(rawSize, FileAlignment());
  bytes_.resize(rawOffset + rawSize, 0);
  SectionLayout s{name, memEnd, rawSize, rawOffset, rawSize, characteristics};
  SetLe16(NtOffset() + 6, static_cast<uint16_t>(count + 1));
  SetSection(count, s);
  SetLe32(OptionalOffset() + 56, memEnd + AlignUp(rawSize, sectionAlign));  // SizeOfImage
  return static_cast<int>(count);
}

}  // namespace testpe
