#!/usr/bin/env bash
# Installs the build into a temporary prefix and starts the installed program: it must find the
# emulator's files where it was installed and keep running without a run-time error.
set -u
build=$1
prefix=$(mktemp -d)
drive=$(mktemp -d)
home=$(mktemp -d)
trap 'kill $pid 2>/dev/null; rm -rf "$prefix" "$drive" "$home"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install"
for f in bin/zandari libexec/zandari/zandari-main share/zandari/ruffle/ruffle.js share/zandari/fontconfig/fonts.conf \
         share/zandari/fontconfig/fonts/zandari-hei.otf share/zandari/fontconfig/fonts/zandari-hei-mono.otf \
         share/applications/zandari.desktop \
         share/icons/hicolor/32x32/apps/zandari.png; do
  [ -e "$prefix/$f" ] || fail "missing $f"
done
ls "$prefix"/share/zandari/ruffle/*.wasm >/dev/null 2>&1 || fail "missing the emulator's wasm"
grep -q '^Exec=zandari %F$' "$prefix/share/applications/zandari.desktop" || fail "desktop entry"
grep -q '^Exec=zandari --choose-collection$' "$prefix/share/applications/zandari.desktop" || fail "desktop action"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/zandari.desktop" || fail "desktop entry does not validate"
fi
"$prefix/bin/zandari" --version | grep -q '^zandari [0-9]' || fail "--version"
"$prefix/bin/zandari" --help | grep -q -- '--choose-collection' || fail "--help"
QT_QPA_PLATFORM=offscreen HOME=$home "$prefix/bin/zandari" --no-such-option 2>/dev/null
[ $? -eq 2 ] || fail "an unknown option ends with status 2"

# A drive holding (an empty stand-in for) the intro movie is a collection.
mkdir -p "$drive/Program Files/ruzero11/kejian"
: >"$drive/Program Files/ruzero11/kejian/ke01.swf"

HOME=$home XDG_CONFIG_HOME=$home/.config ZANDARI_DRIVE_C=$drive QT_QPA_PLATFORM=offscreen "$prefix/bin/zandari" >"$drive.out" 2>"$drive.err" &
pid=$!
sleep 6
kill -0 $pid 2>/dev/null || { cat "$drive.err"; fail "the installed program ended"; }
grep -q '运行时错误' "$drive.err" && { cat "$drive.err"; fail "run-time error reported"; }
rm -f "$drive.out" "$drive.err"
echo "installed program runs"
