# Sourced by the race scripts: the other Unix account, which plays the plain user who changes
# the tree while Wine runs the tool as qcwine. make_other_account NAME KEY makes a system
# account with no home and no shell, named NAME and eight hexadecimal digits of KEY (each
# build folder its own, so that runs in other folders do not meet), in $other_account; it
# exits 77 (skipped) where it cannot: not root, or no qcwine. remove_other_account removes it.
make_other_account() {
  if [ "$(id -u)" -ne 0 ] || ! id qcwine >/dev/null 2>&1; then
    echo "$(basename "$0"): skipped: it needs root, to make another account, and the user qcwine"
    exit 77
  fi
  other_account=$1$(printf '%s' "$2" | md5sum | cut -c1-8)
  useradd --system --no-create-home --shell /usr/sbin/nologin "$other_account" 2>/dev/null ||
    id "$other_account" >/dev/null || exit 1
}

remove_other_account() { userdel "$other_account" 2>/dev/null || true; }
