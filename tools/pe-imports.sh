#!/usr/bin/env sh
# Checks what a Windows program imports, from its import table as objdump prints it.
# Usage: pe-imports.sh OBJDUMP PROGRAM system-dlls-only
#          passes when the program imports kernel32 and no DLL other than the system's own
#          (the compiler's run-time must be linked in, or a plain Windows cannot start it);
#        pe-imports.sh OBJDUMP PROGRAM no-family-functions
#          passes when it imports none of the functions that only one Windows family has
#          (tool-help, PSAPI): an import of one keeps it from starting on the other family.
#        pe-imports.sh OBJDUMP PROGRAM listed TABLE
#          passes when every import is a row of TABLE (a Markdown table: | DLL | function |
#          first 95/98/Me release | first NT release | note |) that both Windows 95 and NT 4.0
#          export: the first column says 95 (or "95 stub", a stub that fails) and the second
#          3.1, 3.5, 3.51 or 4.0. A 64-bit program may also import the rows of the section
#          whose heading names the 64-bit programs, where the second column says "XP x64" (the
#          first 64-bit Windows). Prints each import that is not, and why.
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
  listed)
    table=${4:?the table of allowed imports}
    [ -r "$table" ] || { echo "pe-imports: cannot read $table" >&2; exit 2; }
    "$objdump" -p "$program" >/dev/null || exit 2
    "$objdump" -p "$program" | awk -v table="$table" '
      function trim(s) { gsub(/^[ \t`]+|[ \t`]+$/, "", s); return s }
      BEGIN {
        FS = "|"
        wideOnly = 0
        while ((getline line < table) > 0) {
          if (line ~ /^## /) { wideOnly = line ~ /64-bit/; continue }
          n = split(line, cell, "|")
          if (n < 6) continue
          dll = toupper(trim(cell[2])); fn = trim(cell[3])
          if (dll == "" || dll == "DLL" || dll ~ /^-+$/) continue
          if (wideOnly) { firstWide[dll SUBSEP fn] = trim(cell[5]); continue }
          first9x[dll SUBSEP fn] = trim(cell[4]); firstNt[dll SUBSEP fn] = trim(cell[5])
        }
        FS = " "
        bad = 0; count = 0; wide = 0
      }
      /file format pei-x86-64/ { wide = 1 }
      /DLL Name:/ { dll = toupper($3); next }
      dll != "" && /^\t[0-9a-f]+\t +[0-9]+  / {
        fn = $3; key = dll SUBSEP fn; count++
        if (wide && (key in firstWide)) {
          if (firstWide[key] != "XP x64") {
            print dll " " fn ": first on 64-bit Windows in " firstWide[key]; bad = 1
          }
          next
        }
        if (!(key in first9x) && (key in firstWide)) {
          print dll " " fn ": listed for the 64-bit programs only"; bad = 1; next
        }
        if (!(key in first9x)) { print dll " " fn ": not in the table"; bad = 1; next }
        if (first9x[key] != "95" && first9x[key] != "95 stub") {
          print dll " " fn ": first on the 95/98/Me family in " first9x[key]; bad = 1
        }
        if (firstNt[key] !~ /^(3\.1|3\.5|3\.51|4\.0)$/) {
          print dll " " fn ": first on the NT family in " firstNt[key]; bad = 1
        }
      }
      END { if (count == 0) { print "no imports read"; bad = 1 } exit bad }'
    ;;
  *)
    echo "usage: pe-imports.sh OBJDUMP PROGRAM system-dlls-only|no-family-functions|listed TABLE" >&2
    exit 2
    ;;
esac
