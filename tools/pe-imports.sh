#!/usr/bin/env sh
# Checks what a Windows program imports, from its import table as objdump prints it.
# Usage: pe-imports.sh OBJDUMP PROGRAM system-dlls-only
#          passes when the program imports kernel32 and no DLL other than the system's own
#          (the compiler's run-time must be linked in, or a plain Windows cannot start it);
#        pe-imports.sh OBJDUMP PROGRAM no-family-functions
#          passes when it imports none of the functions that only one Windows family has
#          (tool-help, PSAPI): an import of one keeps it from starting on the other family.
set -u
objdump=$1
program=$2
case ${3:-} in
  system-dlls-only)
    dlls=$("$objdump" -p "$program" | grep 'DLL Name:') || exit 1
    echo "$dlls" | grep -q -i 'kernel32' || exit 1
    ! echo "$dlls" | grep -v -i -E \
      'DLL Name: (kernel32|user32|gdi32|comctl32|comdlg32|shell32|ole32|advapi32|msvcrt|version|shlwapi)\.dll$'
    ;;
  no-family-functions)
    ! "$objdump" -p "$program" | grep -E 'Toolhelp32|Process32|EnumProcess|GetModuleFileNameEx'
    ;;
  *)
    echo "usage: pe-imports.sh OBJDUMP PROGRAM system-dlls-only|no-family-functions" >&2
    exit 2
    ;;
esac
