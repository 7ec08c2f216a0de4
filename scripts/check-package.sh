#!/usr/bin/env bash
# Checks a Debian package of the program (scripts/package.sh makes it):
#  - it holds the program folder, the launcher, the desktop entry (which
#    desktop-file-validate accepts), the icon and the .vxm document type;
#  - unpacked into a clean root (dpkg -x), every shared object the program
#    loads when it starts with its catalogue - the linked ones, Qt's plugins,
#    the Firebird client and its embedded engine - comes from a package its
#    Depends name, or from their dependencies;
#  - started from its launcher under the offscreen platform it comes up with
#    its catalogue ("shown"), and a second start hands its .vxm document to
#    the running program, which opens it;
#  - the desktop knows a .vxm by its name and by its content (text and binary
#    form), and opens it with the program (xdg-mime).
#   check-package.sh build/run/varnex_<version>_<arch>.deb
set -euo pipefail
deb=$(realpath "${1:?usage: check-package.sh <varnex_*.deb>}")
work=$(mktemp -d)
first=
cleanup() {
    if [ -n "$first" ]; then
        kill "$first" 2>/dev/null || true
        wait "$first" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAILED: $*" >&2
    exit 1
}
for tool in dpkg-deb dpkg-query desktop-file-validate update-mime-database xdg-mime gio; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps.sh installs it)"
done

# What the package holds.
contents=$(dpkg-deb --contents "$deb" | awk '{ print $6 $7 $8 }')
for path in ./usr/bin/varnex-\>../lib/varnex/varnex ./usr/lib/varnex/varnex ./usr/lib/varnex/base/ELEMENTS.FDB \
    ./usr/lib/varnex/Ramki/Form1.rmk ./usr/lib/varnex/Ramki/Form2a.rmk ./usr/lib/varnex/Default.ini \
    ./usr/lib/varnex/Prefix.ini ./usr/share/applications/varnex.desktop ./usr/share/mime/packages/varnex.xml \
    ./usr/share/icons/hicolor/scalable/apps/varnex.svg ./usr/share/icons/hicolor/48x48/apps/varnex.png; do
    grep -qxF -- "$path" <<<"$contents" || fail "the package holds no $path"
done
root="$work/root"
dpkg -x "$deb" "$root"
echo "the package holds the program folder, the launcher, the desktop entry, the icon and the document type"

# The packages the Depends give, with everything they depend on.
declare -A closure=()
queue=()
add_relation() { # a Depends field
    local group alternative name
    IFS=',' read -ra groups <<<"$1"
    for group in "${groups[@]}"; do
        IFS='|' read -ra alternatives <<<"$group"
        for alternative in "${alternatives[@]}"; do
            name=$(sed -E 's/\(.*\)//; s/:any//; s/[[:space:]]//g' <<<"$alternative")
            [ -n "$name" ] || continue
            if [ -z "${closure[$name]:-}" ] && dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q 'ok installed'; then
                closure[$name]=1
                queue+=("$name")
            fi
        done
    done
}
depends=$(dpkg-deb -f "$deb" Depends)
add_relation "$depends"
# Each group of the package's own Depends must be met here.
IFS=',' read -ra groups <<<"$depends"
for group in "${groups[@]}"; do
    met=
    IFS='|' read -ra alternatives <<<"$group"
    for alternative in "${alternatives[@]}"; do
        name=$(sed -E 's/\(.*\)//; s/:any//; s/[[:space:]]//g' <<<"$alternative")
        [ -n "${closure[$name]:-}" ] && met=1
    done
    [ -n "$met" ] || fail "the dependency \"$group\" is not installed here"
done
while [ ${#queue[@]} -gt 0 ]; do
    name=${queue[0]}
    queue=("${queue[@]:1}")
    add_relation "$(dpkg-query -W -f='${Depends}, ${Pre-Depends}' "$name")"
done

# Runs the launcher of the unpacked root with a home and runtime folder of its own.
mkdir -p "$work/home"
install -d -m 0700 "$work/runtime"
# (Always in a subshell of its own - $(...), & or bash -c - which it becomes.)
run() {
    exec env -u FIREBIRD_LOCK HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen \
        "$root/usr/bin/varnex" "$@"
}

# Started from its launcher, with the dynamic loader noting each object loaded.
said=$(LD_DEBUG=libs LD_DEBUG_OUTPUT="$work/loaded" VARNEX_QUIT_WHEN_SHOWN=1 run </dev/null) ||
    fail "the program ended with an error"
grep -qx shown <<<"$said" || fail "the program said \"$said\" where the line \"shown\" was expected"
echo "started from its launcher, the program came up with its catalogue"
mapfile -t objects < <(sed -nE 's/.*calling init: ([^ ]+).*/\1/p' "$work"/loaded.* | sort -u)
[ ${#objects[@]} -gt 10 ] || fail "the loader's trace names only ${#objects[@]} objects"
for object in "${objects[@]}"; do
    case "$object" in "$root"/*) continue ;; esac
    owner=
    for candidate in "$object" "$(realpath "$object")" "${object#/usr}" "/usr$object"; do
        owner=$(dpkg-query -S "$candidate" 2>/dev/null | head -n1 | cut -d: -f1) && [ -n "$owner" ] && break
    done
    [ -n "$owner" ] || fail "$object is loaded but belongs to no package"
    [ -n "${closure[$owner]:-}" ] || fail "$object is loaded from $owner, which the Depends ($depends) do not bring"
done
echo "the ${#objects[@]} shared objects it loads come from its dependencies: $depends"

# A running program takes the document of a second start.
printf 'document Схема\r\n  Name = "Схема"\r\nend\r\n' >"$work/scheme.vxm"
run </dev/null >"$work/first.log" 2>&1 &
first=$!
for _ in $(seq 600); do
    compgen -G "$work/runtime/varnex-*[0-9a-f]" >/dev/null && break
    kill -0 "$first" 2>/dev/null || fail "the first start ended: $(cat "$work/first.log")"
    sleep 0.1
done
timeout 60 bash -c "$(declare -f run); root='$root' work='$work' run '$work/scheme.vxm'" </dev/null ||
    fail "the second start did not hand its document over and end"
kill -TERM "$first"
status=0
wait "$first" || status=$?
[ "$status" -eq 0 ] || fail "the first start ended with $status on SIGTERM: $(cat "$work/first.log")"
first=
grep -q "^File0=$work/scheme.vxm" "$root/usr/lib/varnex/varnex.ini" ||
    fail "the running program did not open the document handed over: $(grep -A5 FILES "$root/usr/lib/varnex/varnex.ini")"
echo "a second start handed its document to the running program"

# The desktop's view: the document type by name and content, opened with the program.
bash "$(dirname "${BASH_SOURCE[0]}")/../tests/program/desktop_files.sh" \
    "$root/usr/share/applications/varnex.desktop" "$root/usr/share/mime/packages/varnex.xml" ||
    fail "the desktop does not take the package's entry and document type"
