// Writes the application icon (res/quelder.ico): a 16x16 and a 32x32 image of 16 colours,
// a blue shield with a white tick on a transparent background. The artwork is drawn from a few
// shapes in unit coordinates, so both sizes come from the same description.
// Build and run natively:  g++ -std=c++17 -o make_icon tools/make_icon.cpp && ./make_icon
// res/quelder.ico
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

enum Colour : uint8_t { BLACK = 0, NAVY = 4, SILVER = 7, BLUE = 12, WHITE = 15, CLEAR = 255 };

// The standard 16-colour palette, as red, green, blue.
const uint8_t kPalette[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                 {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                 {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                 {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};

// Half-width of the shield at height y (0 top, 1 bottom): straight sides, then a point.
double ShieldHalfWidth(double y) {
  if (y < 0.06 || y > 0.96) return -1;
  if (y < 0.55) return 0.40;
  return 0.40 * (0.96 - y) / 0.41;
}

double DistanceToSegment(double px, double py, double ax, double ay, double bx, double by) {
  double dx = bx - ax, dy = by - ay;
  double t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy);
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

uint8_t PixelAt(int x, int y, int size) {
  double u = (x + 0.5) / size, v = (y + 0.5) / size;
  double half = ShieldHalfWidth(v);
  double off = std::fabs(u - 0.5);
  if (half < 0 || off > half) return CLEAR;
  double edge = 1.2 / size;  // about one pixel of outline at either size
  if (off > half - edge || v < 0.06 + edge || ShieldHalfWidth(v + edge) < off) return NAVY;
  double tick = std::fmin(DistanceToSegment(u, v, 0.30, 0.48, 0.45, 0.66),
                          DistanceToSegment(u, v, 0.45, 0.66, 0.72, 0.30));
  if (tick < 0.085) return WHITE;
  return u < 0.5 ? BLUE : NAVY;
}

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// One icon image: BITMAPINFOHEADER (height doubled for the mask), palette, 4-bit colours and
// the 1-bit transparency mask, both bottom-up with rows padded to 4 bytes.
std::vector<uint8_t> Image(int size) {
  const int xorRow = ((size * 4 + 31) / 32) * 4, andRow = ((size + 31) / 32) * 4;
  const auto u32 = [](int v) { return static_cast<uint32_t>(v); };
  const auto at = [](int v) { return static_cast<size_t>(v); };
  std::vector<uint8_t> img;
  Put32(img, 40);
  Put32(img, u32(size));
  Put32(img, u32(size * 2));
  Put16(img, 1);
  Put16(img, 4);
  Put32(img, 0);
  Put32(img, u32((xorRow + andRow) * size));
  Put32(img, 0);
  Put32(img, 0);
  Put32(img, 16);
  Put32(img, 0);
  for (const auto& c : kPalette) {
    img.push_back(c[2]);
    img.push_back(c[1]);
    img.push_back(c[0]);
    img.push_back(0);
  }
  for (int y = size - 1; y >= 0; --y) {
    std::vector<uint8_t> row(at(xorRow), 0);
    for (int x = 0; x < size; ++x) {
      uint8_t p = PixelAt(x, y, size);
      uint8_t c = p == CLEAR ? uint8_t(BLACK) : p;
      row[at(x / 2)] |= (x % 2) ? c : uint8_t(c << 4);
    }
    img.insert(img.end(), row.begin(), row.end());
  }
  for (int y = size - 1; y >= 0; --y) {
    std::vector<uint8_t> row(at(andRow), 0);
    for (int x = 0; x < size; ++x)
      if (PixelAt(x, y, size) == CLEAR) row[at(x / 8)] |= uint8_t(0x80 >> (x % 8));
    img.insert(img.end(), row.begin(), row.end());
  }
  return img;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_icon OUTPUT.ico\n");
    return 2;
  }
  const int sizes[] = {16, 32};
  std::vector<std::vector<uint8_t>> images;
  for (int s : sizes) images.push_back(Image(s));
  std::vector<uint8_t> ico;
  Put16(ico, 0);
  Put16(ico, 1);
  Put16(ico, 2);  // reserved, type icon, two images
  uint32_t offset = 6 + 16 * 2;
  for (size_t i = 0; i < images.size(); ++i) {
    ico.push_back(uint8_t(sizes[i]));
    ico.push_back(uint8_t(sizes[i]));
    ico.push_back(16);
    ico.push_back(0);  // colours, reserved
    Put16(ico, 1);
    Put16(ico, 4);  // planes, bits per pixel
    Put32(ico, uint32_t(images[i].size()));
    Put32(ico, offset);
    offset += uint32_t(images[i].size());
  }
  for (const auto& img : images) ico.insert(ico.end(), img.begin(), img.end());
  FILE* f = std::fopen(argv[1], "wb");
  if (!f) {
    std::perror(argv[1]);
    return 1;
  }
  bool ok = std::fwrite(ico.data(), 1, ico.size(), f) == ico.size();
  ok = std::fclose(f) == 0 && ok;
  return ok ? 0 : 1;
}
