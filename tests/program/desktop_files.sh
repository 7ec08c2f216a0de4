#!/usr/bin/env bash
# The desktop's view of the program's files: desktop-file-validate accepts the
# entry, and with the document type installed the desktop (xdg-mime, as GNOME
# asks it) knows a scheme by its name and by its content - the text form and
# the binary form - and not a plain text that merely starts with "document",
# and opens schemes with the entry.
#   desktop_files.sh <varnex.desktop> <varnex.xml>
# Exits with 77 (skipped) when a tool is missing.
set -euo pipefail
entry=$1
types=$2
for tool in desktop-file-validate update-mime-database xdg-mime gio; do
    command -v "$tool" >/dev/null || {
        echo "skipped: $tool is not installed"
        exit 77
    }
done
fail() {
    echo "FAILED: $*" >&2
    exit 1
}
desktop-file-validate "$entry" || fail "desktop-file-validate refuses $entry"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/share/mime/packages" "$work/share/applications" "$work/home" "$work/files"
cp "$types" "$work/share/mime/packages/varnex.xml"
cp "$entry" "$work/share/applications/varnex.desktop"
update-mime-database "$work/share/mime" >/dev/null 2>&1 || fail "update-mime-database refuses $types"
desktop() {
    env XDG_CURRENT_DESKTOP=GNOME XDG_DATA_HOME="$work/home/.local/share" XDG_DATA_DIRS="$work/share:/usr/share" \
        HOME="$work/home" "$@"
}
scheme='document Схема\r\n  Name = "Схема"\r\nend\r\n'
binary='flexbinary\r\n\001\002\003\000\004'
# name|content|type
while IFS='|' read -r name content expected; do
    printf "$content" >"$work/files/$name"
    type=$(desktop xdg-mime query filetype "$work/files/$name")
    [ "$type" = "$expected" ] || fail "the desktop takes $name for $type where $expected was expected"
done <<EOT
scheme.vxm|$scheme|application/x-varnex-scheme
text-form|$scheme|application/x-varnex-scheme
unix-lines|document Схема\n  Name = "Схема"\nend\n|application/x-varnex-scheme
binary-form|$binary|application/x-varnex-scheme
binary.vxm|$binary|application/x-varnex-scheme
minutes|document of the meeting\nread and signed\n|text/plain
EOT
default=$(desktop xdg-mime query default application/x-varnex-scheme)
[ "$default" = varnex.desktop ] || fail "the desktop opens schemes with \"$default\""
echo "the entry is valid; schemes are known by name and content (text and binary form) and open with varnex.desktop"
