#!/bin/sh
# Makes DIR/tree, a folder of three files with links that a user or a program may leave: one
# that leads back to its parent (tree/sub/loop), one to the tree itself (tree/self) and one to
# DIR/outside (tree/out), which holds a file of its own. Wine shows such links to Windows
# programs as folders that are reparse points. Where this user may mount, tree/sub/again is
# the tree mounted a second time inside itself: a second way into a folder that no attribute
# shows, as a share whose server follows its own links shows a loop of links.
# Beside the tree, DIR/closed holds a file and a folder, DIR/closed/shut, that nobody but root
# may list (the Windows tests run as another user than root).
# Usage: make_link_tree.sh DIR; make_link_tree.sh --remove DIR
set -e
remove() {
  umount "$1/tree/sub/again" 2>/dev/null || true
  chmod 755 "$1/closed/shut" 2>/dev/null || true
  rm -rf "$1"
}
if [ "$1" = --remove ]; then
  remove "$2"
  exit 0
fi
remove "$1"
mkdir -p "$1/tree/sub/again" "$1/outside" "$1/closed/shut"
dir=$(cd "$1" && pwd)
echo a >"$dir/tree/a.exe"
echo b >"$dir/tree/sub/b.exe"
echo c >"$dir/tree/sub/c.txt"
echo o >"$dir/outside/o.exe"
echo f >"$dir/closed/open.exe"
echo s >"$dir/closed/shut/inside.exe"
ln -s .. "$dir/tree/sub/loop"
ln -s "$dir/tree" "$dir/tree/self"
ln -s ../outside "$dir/tree/out"
chmod -R a+rwX "$dir"
chmod 000 "$dir/closed/shut"
mount --bind "$dir/tree" "$dir/tree/sub/again" 2>/dev/null || rmdir "$dir/tree/sub/again"
