#!/usr/bin/env bash
# The program run by an ordinary user, as on a desktop machine where the
# Firebird packages left the engine's lock folder /tmp/firebird to the
# firebird user and group with mode 0770: a user made for the run starts
#  - a copy of the program folder of its own: the catalogue beside it opens,
#    the options land beside it with the catalogue's path relative, and the
#    folder still opens its catalogue once moved;
#  - an installed program folder, owned by root and read-only: the user gets a
#    private copy of the catalogue in the data folder, the options, Default.ini
#    and Prefix.ini in the configuration folder, and the installed files stay as
#    they were.
# Each time the program must come up with its catalogue ("shown"), and the
# scheme tests' OrdinaryUser test (run as the same user) reads a type from
# the catalogue and edits a row of it.
#   ordinary_user.sh <program folder> <varnex_scheme_tests> <work folder>
# Needs root (to make the user); exits with 77 (skipped) otherwise.
set -euo pipefail
program_dir=$1
scheme_tests=$2
work=$3

skip() {
    echo "skipped: $*"
    exit 77
}
fail() {
    echo "FAILED: $*" >&2
    exit 1
}

[ "$(id -u)" -eq 0 ] || skip "making a user of its own needs root"
for tool in useradd userdel runuser stat; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done

# A /tmp of its own where the system lets us (a private mount namespace), so
# that /tmp/firebird is as the packages leave it whatever this machine's is.
if [ -z "${VARNEX_PRIVATE_TMP:-}" ] && command -v unshare >/dev/null &&
    unshare -m --propagation private true 2>/dev/null; then
    exec unshare -m --propagation private env VARNEX_PRIVATE_TMP=1 bash "$0" "$@"
fi
if [ -n "${VARNEX_PRIVATE_TMP:-}" ]; then
    mount -t tmpfs -o mode=1777 tmpfs /tmp
fi
lock_owner=firebird
getent passwd firebird >/dev/null || lock_owner=nobody
if [ ! -d /tmp/firebird ]; then
    install -d -m 0770 -o "$lock_owner" -g "$(id -gn "$lock_owner")" /tmp/firebird
fi

rm -rf "$work"
mkdir -p "$work"
chmod 0755 "$work"
user="vxuser$$"
cleanup() {
    userdel "$user" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
useradd --no-create-home --home-dir "$work/home" --shell /usr/sbin/nologin --user-group "$user"
install -d -m 0700 -o "$user" -g "$user" "$work/home" "$work/runtime"

as_user() {
    runuser -u "$user" -- env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" \
        LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=intercept_tls_get_addr=0 "$@"
}
# The user must be able to reach the build's files at all.
as_user test -x "$scheme_tests" || skip "the user cannot reach $scheme_tests (a folder above it is closed)"

# What the user's engine meets without a lock folder of its own.
if command -v isql-fb >/dev/null; then
    cp "$program_dir/base/ELEMENTS.FDB" "$work/probe.fdb"
    chown "$user:" "$work/probe.fdb"
    if probe=$(echo 'SELECT 1 FROM RDB$DATABASE;' | as_user isql-fb -q -user SYSDBA "$work/probe.fdb" 2>&1) ||
        ! grep -q '/tmp/firebird' <<<"$probe"; then
        echo "note: the engine's default lock folder admits this user; the run proves less:"
        echo "$probe"
    else
        echo "without a lock folder of its own the user's engine says: $(tr '\n' ' ' <<<"$probe")"
    fi
fi

# Starts the program at $1 as the user; it must come up with its catalogue.
start() {
    local said
    if ! said=$(as_user VARNEX_QUIT_WHEN_SHOWN=1 "$1" </dev/null 2>"$work/start.log"); then
        cat "$work/start.log" >&2
        fail "$1 ended with an error"
    fi
    if ! grep -qx shown <<<"$said"; then
        cat "$work/start.log" >&2
        fail "$1 said \"$said\" where the line \"shown\" was expected"
    fi
}
# The catalogue read and edited through the program's reference-data module.
read_and_edit() {
    local out
    if ! out=$(as_user VARNEX_USER_PROGRAM_DIR="$1" VARNEX_USER_CATALOGUE="$2" \
        "$scheme_tests" --gtest_filter='OrdinaryUser.*' 2>&1) ||
        ! grep -q '\[  PASSED  \] 1 test' <<<"$out" || grep -q SKIPPED <<<"$out"; then
        echo "$out" >&2
        fail "the catalogue $2 of $1 was not read and edited"
    fi
}
owned_by_user() {
    [ -f "$1" ] && [ "$(stat -c %U "$1")" = "$user" ]
}
config="$work/home/.config/Varnex"
data="$work/home/.local/share/Varnex"

# A copy of the program folder of the user's own.
cp -a "$program_dir" "$work/copy"
rm -f "$work/copy/varnex.ini"
chown -R "$user:" "$work/copy"
start "$work/copy/varnex"
owned_by_user "$work/copy/varnex.ini" || fail "no options file beside the copied program"
grep -q '^path=base/ELEMENTS.FDB' "$work/copy/varnex.ini" ||
    fail "the options file does not keep the catalogue's path relative: $(grep '^path=' "$work/copy/varnex.ini")"
read_and_edit "$work/copy" "$work/copy/base/ELEMENTS.FDB"
[ ! -e "$data/base/ELEMENTS.FDB" ] || fail "a writable program folder's catalogue was copied"
mv "$work/copy" "$work/moved"
start "$work/moved/varnex"
echo "a copied program folder: the catalogue opens and is edited, the options stay beside it, moved it still opens"

# An installed program folder: root's, read-only to the user.
cp -a "$program_dir" "$work/installed"
rm -f "$work/installed/varnex.ini"
chown -R root:root "$work/installed"
chmod -R u=rwX,go=rX "$work/installed"
start "$work/installed/varnex"
for file in varnex.ini Default.ini Prefix.ini; do
    owned_by_user "$config/$file" || fail "$file is not in the user's configuration folder"
done
[ ! -e "$work/installed/varnex.ini" ] || fail "an options file was written into the installed folder"
grep -q '^path=base/ELEMENTS.FDB' "$config/varnex.ini" || fail "the options file does not keep the catalogue's path relative"
owned_by_user "$data/base/ELEMENTS.FDB" || fail "the user has no private copy of the catalogue"
read_and_edit "$work/installed" "$data/base/ELEMENTS.FDB"
cmp -s "$program_dir/base/ELEMENTS.FDB" "$work/installed/base/ELEMENTS.FDB" || fail "the installed catalogue changed"
! cmp -s "$data/base/ELEMENTS.FDB" "$work/installed/base/ELEMENTS.FDB" || fail "the edit is not in the user's copy"
# The next start opens the copy that holds the edit.
start "$work/installed/varnex"
echo "an installed program folder: the user's own catalogue copy opens and is edited, the user's files are in ~/.config/Varnex"
