# The two widths of the Windows build. The 32-bit programs are the shipped product for Windows
# 95 to 11; the 64-bit ones serve the systems that start no 32-bit program (Windows PE, Server
# Core without WoW64), and let the Windows tests run where the machine starts only 64-bit
# programs. Both come from the same sources.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  # XP x64 and Server 2003 x64 are the first 64-bit Windows.
  set(QC_WINDOWS_VERSION_MAJOR 5)
  set(QC_WINDOWS_VERSION_MINOR 2)
  set(QC_MANIFEST_ARCHITECTURE amd64)
  set(QC_WINE_ARCH win64)
else()
  # Windows 95 and NT 4.0 load nothing that asks for a later version.
  set(QC_WINDOWS_VERSION_MAJOR 4)
  set(QC_WINDOWS_VERSION_MINOR 0)
  set(QC_MANIFEST_ARCHITECTURE x86)
  set(QC_WINE_ARCH win32)
endif()

# qc_shipped_program(TARGET): a program as shipped: its header asks for the oldest Windows of
# its width, and it is stripped (no symbols or debug sections are shipped).
function(qc_shipped_program target)
  set(major ${QC_WINDOWS_VERSION_MAJOR})
  set(minor ${QC_WINDOWS_VERSION_MINOR})
  target_link_options(${target} PRIVATE -s
    -Wl,--major-os-version,${major},--minor-os-version,${minor}
    -Wl,--major-subsystem-version,${major},--minor-subsystem-version,${minor})
endfunction()
