#!/usr/bin/env bash
# --all-drives in a Wine prefix of its own whose drives are only C: and a second fixed drive,
# D:, a folder of the prefix made for the test. Wine's Z: (the whole Linux root) is removed, so
# that the scan stays inside the prefix. Wine reports a drive as fixed (DRIVE_FIXED) when its
# dosdevices link names a local folder and HKLM\Software\Wine\Drives gives it no other type
# ("cdrom", "floppy", "network"): here C: and D:. Two links on C: (Wine shows them as folders
# that are reparse points) must be reported and not entered: C:\qclink leads to C:\qcdrives,
# C:\qcdrives\up back to C:\.
# Usage: all_drives.sh PREFIX FOLDER, FOLDER holding console_drives_test.exe and
# quelder-scan.exe; exits with the test program's status.
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
wine_run="$top/tools/wine-run.sh"
mkdir -p "$(dirname "$1")"
prefix=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
folder=$2
trap '"$wine_run" "$prefix" --kill' EXIT

timeout 150 "$wine_run" "$prefix" cmd /c exit 0 || exit 1
"$wine_run" "$prefix" --kill
owner=$(stat -c %U "$prefix")
rm -f "$prefix/dosdevices/z:"
mkdir -p "$prefix/drive_d" "$prefix/drive_c/qctools"
ln -sfn ../drive_d "$prefix/dosdevices/d:"
cp "$folder/console_drives_test.exe" "$folder/quelder-scan.exe" "$prefix/drive_c/qctools/"
mkdir -p "$prefix/drive_c/qcdrives"
ln -sfn qcdrives "$prefix/drive_c/qclink"
ln -sfn .. "$prefix/drive_c/qcdrives/up"
chown -R "$owner": "$prefix/drive_d" "$prefix/drive_c/qctools" "$prefix/drive_c/qcdrives"
chown -h "$owner": "$prefix/dosdevices/d:" "$prefix/drive_c/qclink" "$prefix/drive_c/qcdrives/up"
timeout 240 "$wine_run" "$prefix" 'C:\qctools\console_drives_test.exe' --gtest_brief=1
