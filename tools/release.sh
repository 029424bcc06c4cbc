#!/usr/bin/env bash
# Builds the shipped programs in Release from a clean copy of the sources and writes
# dist/QuelderClean.exe (the dialog), dist/quelder-scan.exe (the console scanner), both 32-bit,
# dist/quelder-scan-x64.exe (the console scanner for 64-bit Windows that runs no 32-bit
# program, such as Windows PE) and dist/SHA256SUMS, which lists all three.
# Usage: release.sh [--verify]
#   --verify  also builds them a second time from a copy at another path, and fails unless
#             both builds of each are the same bytes (the test command runs this).
# The copy holds the sources as git sees them (tracked and new files, not ignored ones such as
# build folders), as they are in the working tree; a tree that differs from its last commit is
# released all the same, with a warning.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
verify=0
for arg in "$@"; do
  case $arg in
    --verify) verify=1 ;;
    *) echo "usage: release.sh [--verify]" >&2; exit 2 ;;
  esac
done
bash tools/install-deps.sh >/dev/null
if [ -n "$(git status --porcelain)" ]; then
  echo "release: the working tree has changes that are not committed; they are released too" >&2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Each shipped program: its build (a toolchain of cmake/), the target, the program as built, and
# its name in dist/.
programs=(
  "i686 QuelderClean app/QuelderClean.exe QuelderClean.exe"
  "i686 quelder-scan cli/windows/quelder-scan.exe quelder-scan.exe"
  "x86_64 quelder-scan cli/windows/quelder-scan.exe quelder-scan-x64.exe"
)

# Copies the tracked sources to folder $1 and builds the programs there, each width in a build
# folder of its own (build-i686, build-x86_64).
build_copy() {
  local folder=$1
  mkdir -p "$folder/src"
  local file
  while IFS= read -r -d '' file; do
    if [ -e "$file" ]; then cp --parents -t "$folder/src" -- "$file"; fi
  done < <(git ls-files -z --cached --others --exclude-standard)
  local width targets
  for width in i686 x86_64; do
    targets=$(printf '%s\n' "${programs[@]}" | awk -v w=$width '$1 == w { print $2 }')
    cmake -S "$folder/src" -B "$folder/build-$width" -DCMAKE_BUILD_TYPE=Release \
      "-DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-$width.cmake" \
      >"$folder/configure-$width.log" 2>&1 || { cat "$folder/configure-$width.log" >&2; return 1; }
    # shellcheck disable=SC2086 # one word a target
    cmake --build "$folder/build-$width" -j "$(nproc)" --target $targets \
      >"$folder/build-$width.log" 2>&1 || { tail -n 40 "$folder/build-$width.log" >&2; return 1; }
  done
}

build_copy "$work/a"
if [ $verify -eq 1 ]; then
  build_copy "$work/another-folder/b"
  for program in "${programs[@]}"; do
    read -r width _ built name <<<"$program"
    first=$work/a/build-$width/$built
    second=$work/another-folder/b/build-$width/$built
    if ! cmp -s "$first" "$second"; then
      echo "release: two builds of $name from the same sources differ:" >&2
      cmp -l "$first" "$second" | head -n 20 >&2
      exit 1
    fi
  done
  echo "release: two builds at different paths are the same bytes, for each program"
fi

# What is shipped asks for the oldest Windows of its width and carries no build time, symbols
# or debug sections.
for program in "${programs[@]}"; do
  read -r width _ built name <<<"$program"
  version=4.0
  [ "$width" = x86_64 ] && version=5.2
  if ! problems=$(bash tools/pe-header.sh "$width-w64-mingw32-objdump" \
    "$work/a/build-$width/$built" $version); then
    echo "release: $name: $problems" >&2
    exit 1
  fi
done

mkdir -p dist
names=()
for program in "${programs[@]}"; do
  read -r width _ built name <<<"$program"
  cp "$work/a/build-$width/$built" "dist/$name"
  names+=("$name")
done
(cd dist && sha256sum "${names[@]}" >SHA256SUMS)
cat dist/SHA256SUMS
