#include "scan/file_look.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "engines/common/pe_format.h"
#include "engines/variant_a/variant_a_engine.h"
#include "engines/variant_b/variant_b_engine.h"
#include "platform/file_stream.h"
#include "platform/stream_seek.h"
#include "scan/no_program.h"

namespace {

// Closes the stream, and with it the file, whatever way the look ends.
class CLookStream {
 public:
  explicit CLookStream(CEngineFile& file)
      : m_handle(file.Open(GENERIC_READ, FILE_SHARE_READ)),
        m_stream(StreamOverHandle(m_handle, false)) {
    // The variant A driver's own read buffer size: detection reads its 32 KB body areas
    // mostly straight into its own buffer, and this one serves the headers and the cells.
    if (m_stream != nullptr) std::setvbuf(m_stream, m_buffer, _IOFBF, sizeof m_buffer);
  }
  ~CLookStream() {
    if (m_stream != nullptr) std::fclose(m_stream);
  }
  CLookStream(const CLookStream&) = delete;
  CLookStream& operator=(const CLookStream&) = delete;
  FILE* stream() const { return m_stream; }
  HANDLE handle() const { return m_handle; }

 private:
  HANDLE m_handle = INVALID_HANDLE_VALUE;
  FILE* m_stream;
  char m_buffer[1024];  // outlives the stream: fclose runs before members go
};

}  // namespace

bool LookAtFile(const char* path, bool everyVariant, FileLook* look) {
  *look = FileLook();
  if (path == nullptr) return false;
  CPathEngineFile file(path);
  return LookAtFile(file, everyVariant, look);
}

bool LookAtFile(CEngineFile& source, bool everyVariant, FileLook* look) {
  *look = FileLook();
  // A path the variant B engine refuses is "unable to read file" to it, whatever the file.
  if (std::strlen(source.Path()) > CVariantBEngine::kPathCapacity) return false;
  CLookStream file(source);
  if (file.stream() == nullptr) return false;
  const int64_t length = StreamLength(file.stream());
  if (length < 0) return false;
  uint8_t dos[kDosHeaderSize];
  if (!SeekStream(file.stream(), 0)) return false;
  const size_t got = std::fread(dos, 1, sizeof dos, file.stream());
  if (got < sizeof dos && std::ferror(file.stream())) return false;
  look->size = static_cast<uint64_t>(length);
  look->program = !StartsNoProgram(dos, got);
  if (!look->program) {
    look->opened = true;
    return true;
  }
  look->foundA = g_variantAEngine.Detect(file.stream());
  if (!look->foundA || everyVariant) {
    std::unique_ptr<CVariantBEngine> engineB(new (std::nothrow) CVariantBEngine(nullptr));
    if (!engineB) return false;
    // Variant B reads the file from its start through the handle, past the stream's buffer,
    // which nothing reads again.
    const VariantBResult detected = engineB->DetectIn(file.handle());
    if (detected == ERR_OUT_OF_MEMORY) return false;
    look->examinedB = true;
    look->foundB = detected == VARIANT_B_FOUND;
  }
  look->opened = true;
  return true;
}

bool IsSurelyClean(CEngineFile& file) {
  FileLook look;
  return LookAtFile(file, false, &look) && !look.foundA && !look.foundB;
}

bool IsSurelyClean(const char* path) {
  FileLook look;
  return LookAtFile(path, false, &look) && !look.foundA && !look.foundB;
}
