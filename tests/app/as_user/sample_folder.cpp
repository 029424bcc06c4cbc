/*
 * Makes the folder, then writes one sample per row of a fixed table, handing each record to the
 * caller when a list is given.
 */
#include "tests/app/as_user/sample_folder.h"

#include <windows.h>

namespace asuser {

bool MakeSampleFolder(const std::string& folder, std::vector<PlantedSample>* planted) {
  using testpe::SampleKind;
  const struct {
    const char* name;
    SampleKind kind;
  } files[] = {
      {"clean.exe", SampleKind::kCleanImage},
      {"not-an-image.txt", SampleKind::kNotAnImage},
      {"variant-a.exe", SampleKind::kVariantA},
      {"variant-b.exe", SampleKind::kVariantB},
      {"both-variants.exe", SampleKind::kBothVariants},
  };
  // An existing folder is reused; missing parent folders are not made.
  if (!CreateDirectoryA(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
    return false;
  }
  for (const auto& f : files) {
    PlantedSample p{folder + "\\" + f.name, f.kind, {}};
    SetFileAttributesA(p.path.c_str(), FILE_ATTRIBUTE_NORMAL);  // a repaired earlier copy
    // Stopping here leaves earlier samples on disk and in the caller's list.
    if (!testpe::WriteSampleFile(p.path, f.kind, &p.sample)) return false;
    if (planted != nullptr) planted->push_back(std::move(p));
  }
  return true;
}

}  // namespace asuser
