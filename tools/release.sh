#!/usr/bin/env bash
# Builds the shipped programs in Release from a clean copy of the sources and writes
# dist/QuelderClean.exe (the dialog), dist/quelder-scan.exe (the console scanner) and
# dist/SHA256SUMS, which lists both.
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

programs=(app/QuelderClean.exe cli/windows/quelder-scan.exe)

# Copies the tracked sources to folder $1 and builds the programs there.
build_copy() {
  local folder=$1
  mkdir -p "$folder/src"
  local file
  while IFS= read -r -d '' file; do
    if [ -e "$file" ]; then cp --parents -t "$folder/src" -- "$file"; fi
  done < <(git ls-files -z --cached --others --exclude-standard)
  cmake -S "$folder/src" -B "$folder/build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake >"$folder/configure.log" 2>&1 ||
    { cat "$folder/configure.log" >&2; return 1; }
  cmake --build "$folder/build" -j "$(nproc)" --target QuelderClean quelder-scan \
    >"$folder/build.log" 2>&1 || { tail -n 40 "$folder/build.log" >&2; return 1; }
}

build_copy "$work/a"
if [ $verify -eq 1 ]; then
  build_copy "$work/another-folder/b"
  for program in "${programs[@]}"; do
    first=$work/a/build/$program
    second=$work/another-folder/b/build/$program
    if ! cmp -s "$first" "$second"; then
      echo "release: two builds of $(basename "$program") from the same sources differ:" >&2
      cmp -l "$first" "$second" | head -n 20 >&2
      exit 1
    fi
  done
  echo "release: two builds at different paths are the same bytes, for each program"
fi

mkdir -p dist
names=()
for program in "${programs[@]}"; do
  cp "$work/a/build/$program" dist/
  names+=("$(basename "$program")")
done
(cd dist && sha256sum "${names[@]}" >SHA256SUMS)
cat dist/SHA256SUMS
