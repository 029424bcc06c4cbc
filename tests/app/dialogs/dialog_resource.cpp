/*
 * Decodes a dialog template by walking its bytes once, front to back, with a bounds-checked
 * reader. Fields have no stored offsets, so even unwanted ones must be read to reach the next. A
 * failed read marks the reader as failed for good, which lets the loader test for damage at the
 * end instead of after each field.
 */
#include "tests/app/dialogs/dialog_resource.h"

#include <cstdint>

namespace {

// Walks the template's words; every read is checked against the resource's size.
class TemplateReader {
 public:
  TemplateReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool ok() const { return ok_; }
  uint16_t Word() {
    if (!Has(2)) return 0;
    uint16_t v = uint16_t(data_[pos_] | data_[pos_ + 1] << 8);
    pos_ += 2;
    return v;
  }
  uint32_t Dword() {
    // The low word is read in its own statement because the operands of | have no fixed order of
    // evaluation.
    uint32_t lo = Word();
    return lo | uint32_t(Word()) << 16;
  }
  int Short() { return int16_t(Word()); }
  void Byte() {
    if (Has(1)) ++pos_;
  }
  // Rounds up from the start of the resource: 18 becomes 20, and 20 stays. The result may pass the
  // end, which the next Has call catches.
  void AlignDword() { pos_ = (pos_ + 3) & ~size_t(3); }

  // A string of UTF-16 characters, narrowed (the templates hold ASCII only).
  std::string String() {
    std::string s;
    for (uint16_t c = Word(); ok_ && c != 0; c = Word()) s += char(c);
    return s;
  }
  // An empty field, an ordinal (0xFFFF, n) or a string.
  std::string StringOrOrdinal() {
    if (!Has(2)) return "";
    // Peeks without moving, so that String can still read this word as its first character or as
    // the terminator of an empty field.
    uint16_t first = uint16_t(data_[pos_] | data_[pos_ + 1] << 8);
    if (first == 0xFFFF) {
      Word();
      return "#" + std::to_string(Word());
    }
    return String();
  }

 private:
  // Testing n against size_ first keeps size_ - n from wrapping below zero. ok_ is never set back
  // to true.
  bool Has(size_t n) {
    if (n > size_ || pos_ > size_ - n) ok_ = false;
    return ok_;
  }
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  bool ok_ = true;
};

// Ordinals 0x80 to 0x85 arrive as "#128" to "#133", so "#130" gives "Static". Other names pass
// unchanged.
std::string ClassName(const std::string& c) {
  static const char* const kPredefined[] = {"Button",  "Edit",      "Static",
                                            "ListBox", "ScrollBar", "ComboBox"};
  for (int i = 0; i < 6; ++i)
    if (c == "#" + std::to_string(0x80 + i)) return kPredefined[i];
  return c;
}

}  // namespace

bool LoadDialogResource(int id, DialogResource* out) {
  HRSRC res = FindResourceA(nullptr, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(5) /* RT_DIALOG */);
  if (!res) return false;
  HGLOBAL loaded = LoadResource(nullptr, res);
  if (!loaded) return false;
  TemplateReader r(static_cast<const uint8_t*>(LockResource(loaded)), SizeofResource(nullptr, res));

  DialogResource t;
  uint16_t version = r.Word(), signature = r.Word();
  t.extended = version == 1 && signature == 0xFFFF;
  if (t.extended) {
    r.Dword();  // help id
    t.exStyle = r.Dword();
    t.style = r.Dword();
  } else {
    // A plain template has no signature: the two words already read are the halves of its style,
    // low half first.
    t.style = uint32_t(version) | uint32_t(signature) << 16;
    t.exStyle = r.Dword();
  }
  int count = r.Word();
  t.x = r.Short();
  t.y = r.Short();
  t.cx = r.Short();
  t.cy = r.Short();
  r.StringOrOrdinal();  // menu
  r.StringOrOrdinal();  // window class
  t.caption = r.String();
  // The font fields exist only with this style bit; reading them without it would misplace all the
  // items.
  if (t.style & DS_SETFONT) {
    t.pointSize = r.Word();
    if (t.extended) {
      r.Word();  // weight
      r.Byte();  // italic
      r.Byte();  // character set
    }
    t.typeface = r.String();
  }
  for (int i = 0; i < count && r.ok(); ++i) {
    DialogResourceItem item;
    r.AlignDword();
    if (t.extended) {
      r.Dword();  // help id
      item.exStyle = r.Dword();
      item.style = r.Dword();
    } else {
      item.style = r.Dword();
      item.exStyle = r.Dword();
    }
    item.x = r.Short();
    item.y = r.Short();
    item.cx = r.Short();
    item.cy = r.Short();
    // The id is 32 bits wide in an extended template and 16 in a plain one. Sign extension makes
    // an all-ones id -1 in both.
    item.id = t.extended ? int(int32_t(r.Dword())) : int16_t(r.Word());
    item.className = ClassName(r.StringOrOrdinal());
    item.text = r.StringOrOrdinal();
    int extra = r.Word();
    for (int b = 0; b < extra; ++b) r.Byte();
    t.items.push_back(item);
  }
  // The caller's object is written only after a complete read, so a damaged template leaves it
  // untouched.
  if (!r.ok()) return false;
  *out = t;
  return true;
}
