#!/usr/bin/env bash
# Checks a Debian package made by package.sh:
#   - it holds the program, the emulator's files, the font set-up, the desktop entry and icon,
#     the copyright file and change log, and the demo course;
#   - its Depends names the Qt WebEngine library (found by dpkg-shlibdeps) and the font packages;
#   - lintian reports no error (its warnings are printed);
#   - the files unpacked into a temporary root start offscreen and play the demo course's intro,
#     and, started with a file, play that file.
# usage: package_check.sh DEB_FILE
set -uo pipefail
deb=${1:?usage: package_check.sh DEB_FILE}
[ -f "$deb" ] || { echo "FAIL: no such file: $deb"; exit 1; }
here=$(cd "$(dirname "$0")" && pwd)
# zandari_install, and QTWEBENGINE_DISABLE_SANDBOX=1 when run as root.
source "$here/../../scripts/prepare.sh"
zandari_install lintian

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
ok() { echo "ok: $*"; }

root=$(mktemp -d)
home=$(mktemp -d)
logs=$(mktemp -d)
pid=
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill -TERM -- "-$pid" 2>/dev/null
    sleep 1
    kill -KILL -- "-$pid" 2>/dev/null
  fi
  rm -rf "$root" "$home" "$logs"
}
trap cleanup EXIT

# (a) Contents. dpkg-deb -c lists like tar -tv: mode, owner, size, date, time, then the name.
listing=$(dpkg-deb -c "$deb") || { echo "FAIL: dpkg-deb -c cannot read $deb"; exit 1; }
names=$(sed -E 's/^([^ ]+ +){5}\.//' <<<"$listing")
has() { grep -qxF -- "$1" <<<"$names"; }
has_match() { grep -qxE -- "$1" <<<"$names"; }
for f in /usr/bin/zandari /usr/libexec/zandari/zandari-main \
         /usr/share/zandari/ruffle/ruffle.js \
         /usr/share/zandari/ruffle/LICENSE_MIT \
         /usr/share/zandari/ruffle/LICENSE_APACHE \
         /usr/share/zandari/fontconfig/fonts.conf \
         /usr/share/zandari/fontconfig/fonts/zandari-hei.otf \
         /usr/share/zandari/fontconfig/fonts/zandari-hei-mono.otf \
         /usr/share/applications/zandari.desktop \
         /usr/share/icons/hicolor/32x32/apps/zandari.png \
         /usr/share/doc/zandari/copyright \
         /usr/share/doc/zandari/changelog.gz \
         /usr/share/man/man1/zandari.1.gz \
         "/usr/share/zandari/demo/Program Files/ruzero11/kejian/ke01.swf" \
         "/usr/share/zandari/demo/Program Files/ruzero11/kejian/mulu.txt" \
         "/usr/share/zandari/demo/Program Files/Microsoft Office/Office/Startup/sx11/qs/01/70101.swf"; do
  if has "$f"; then ok "contains $f"; else fail "the package lacks $f"; fi
done
has_match '/usr/share/zandari/ruffle/core\.ruffle\.[^/]+\.js' && ok "contains the emulator's core script" \
  || fail "the package lacks the emulator's core.ruffle.*.js"
has_match '/usr/share/zandari/ruffle/[^/]+\.wasm' && ok "contains the emulator's wasm" \
  || fail "the package lacks the emulator's *.wasm"
if has_match '.*\.map'; then fail "the package holds source maps: $(grep -E '\.map$' <<<"$names" | tr '\n' ' ')"; else ok "no source maps"; fi
for f in usr/bin/zandari usr/libexec/zandari/zandari-main; do
  grep -qE "^-rwxr-xr-x +root/root +[0-9]+ .* \./$f\$" <<<"$listing" && ok "$f is an executable owned by root" \
    || fail "$f is not mode 755 root/root"
done

# The desktop entry opens SWF files (the file manager's "Open with" and double-click) and takes
# them as arguments; the manual page describes the file arguments.
entry=$(dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/applications/zandari.desktop 2>/dev/null)
mime_line=$(grep -m1 '^MimeType=' <<<"$entry")
for type in application/vnd.adobe.flash.movie application/x-shockwave-flash; do
  if tr ';=' '\n\n' <<<"$mime_line" | grep -qxF "$type"; then ok "the desktop entry declares $type"
  else fail "the desktop entry does not declare $type (${mime_line:-no MimeType line})"; fi
done
grep -qxE 'Exec=zandari %[Ff]' <<<"$entry" && ok "the desktop entry passes files (Exec=zandari %F)" \
  || fail "the desktop entry's Exec takes no files: $(grep -m1 '^Exec=' <<<"$entry")"
manual=$(dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/man/man1/zandari.1.gz 2>/dev/null | gzip -dc 2>/dev/null)
if grep -q 'FOLDER' <<<"$manual" && grep -q '\-\\-collection' <<<"$manual"; then
  ok "the manual page names the file and folder arguments and the options"
else
  fail "the manual page lacks the file arguments or the options"
fi

# The copyright file: machine-readable, with paragraphs for the emulator and the made faces and
# the texts of their licences.
copyright=$(dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/zandari/copyright 2>/dev/null)
for line in 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
            'Files: usr/share/zandari/ruffle/*' 'License: MIT or Apache-2.0' \
            'Files: usr/share/zandari/fontconfig/fonts/*' \
            'License: MIT' 'License: Apache-2.0' 'License: OFL-1.1'; do
  grep -qxF -- "$line" <<<"$copyright" && ok "copyright: $line" || fail "the copyright file lacks the line: $line"
done

# (b) Depends: package names, with versions and alternatives taken apart.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
dep_names=$(tr ',|' '\n\n' <<<"$depends" | sed -E 's/^ +//; s/[ (:].*//')
for p in libqt6webenginewidgets6 fonts-arphic-gbsn00lp fonts-arphic-gkai00mp fonts-noto-cjk xdg-utils; do
  if grep -qxF -- "$p" <<<"$dep_names"; then ok "depends on $p"; else fail "Depends lacks $p"; fi
done
[ "$(dpkg-deb -f "$deb" Package)" = zandari ] && ok "package name zandari" || fail "package name is not zandari"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$(dpkg --print-architecture)" ] && ok "architecture $(dpkg --print-architecture)" \
  || fail "architecture $(dpkg-deb -f "$deb" Architecture) is not this machine's"

# (c) lintian: no errors. Exit status 2 means tags at its failing level (errors); 1, lintian failed.
lintian_out=$(lintian --tag-display-limit 0 "$deb" 2>&1)
lintian_status=$?
echo "lintian:"
grep -E '^[EWI]: ' <<<"$lintian_out" | sed 's/^/  /'
if [ "$lintian_status" -ne 0 ] && [ "$lintian_status" -ne 2 ]; then
  fail "lintian did not run (status $lintian_status): $lintian_out"
elif grep -q '^E: ' <<<"$lintian_out" || [ "$lintian_status" -eq 2 ]; then
  fail "lintian reports errors"
else
  ok "lintian reports no errors ($(grep -c '^W: ' <<<"$lintian_out") warnings)"
fi
if grep -q 'no-manual-page' <<<"$lintian_out"; then
  fail "lintian finds no manual page"
else
  ok "lintian finds the manual page"
fi

# (d) The unpacked tree starts without a display and plays the demo course's intro movie; started
# with a file whose name is stored in GBK (as unpacked from a Windows archive), it plays that file
# at once, without the intro. The program finds its data files relative to its own executable, so
# any root will do.
# starts_playing WHAT PATTERN ENV... -- ARGS...: starts the unpacked program and waits until its
# engine log shows PATTERN.
starts_playing() {
  local what=$1 pattern=$2 envs=() started played=no
  shift 2
  while [ "$1" != -- ]; do envs+=("$1"); shift; done
  shift
  # A job of its own (job control on): its process group is $!, so that the engine processes
  # end with the program.
  : >"$logs/out"
  : >"$logs/err"
  set -m
  env -u DISPLAY -u WAYLAND_DISPLAY -u FONTCONFIG_FILE -u XDG_DATA_HOME -u XDG_CONFIG_HOME \
      -u XDG_CACHE_HOME -u ZANDARI_DRIVE_C HOME="$home" QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$runtime" \
      ZANDARI_ENGINE_LOG=1 LANG=C.UTF-8 "${envs[@]}" \
      "$root/usr/bin/zandari" "$@" >"$logs/out" 2>"$logs/err" </dev/null &
  pid=$!
  set +m
  started=$SECONDS
  while [ $((SECONDS - started)) -lt 60 ]; do
    if grep -qE "^engine: .*Loading SWF file.*$pattern" "$logs/err"; then played=yes; break; fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
  done
  if [ "$played" != yes ]; then
    if kill -0 "$pid" 2>/dev/null; then
      fail "the unpacked program did not load $what within 60 s"
    else
      wait "$pid"
      fail "the unpacked program ended (status $?) before loading $what"
    fi
    echo "--- its standard error (last 40 lines):"; tail -n 40 "$logs/err"
  elif ! kill -0 "$pid" 2>/dev/null; then
    fail "the unpacked program ended right after loading $what"
    tail -n 40 "$logs/err"
  elif grep -q '运行时错误' "$logs/err"; then
    fail "the unpacked program reported a run-time error"
    tail -n 40 "$logs/err"
  else
    ok "the unpacked program plays $what ($(grep -m1 -oE 'Loading SWF file [^ ]*' "$logs/err")) after $((SECONDS - started)) s"
  fi
  kill -TERM -- "-$pid" 2>/dev/null
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -KILL -- "-$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  pid=
}

runtime=$(mktemp -d)
chmod 700 "$runtime"
if ! dpkg-deb -x "$deb" "$root"; then
  fail "dpkg-deb -x cannot unpack $deb"
else
  drive="$root/usr/share/zandari/demo"
  starts_playing "the intro movie ke01.swf" '/ke01\.swf' ZANDARI_DRIVE_C="$drive" --
  # "第3课.swf" in GBK bytes, in a folder of its own.
  loose="$home/unpacked"
  mkdir -p "$loose"
  gbk_name=$(printf '\xb5\xda3\xbf\xce.swf')
  cp "$drive/Program Files/Microsoft Office/Office/Startup/sx11/qs/01/70101.swf" "$loose/$gbk_name"
  starts_playing "a file given on the command line" '/f/[0-9a-f]+/' -- "$loose/$gbk_name"
  if grep -qE 'Loading SWF file .*ke01\.swf' "$logs/err"; then fail "a start with a file played the intro"; fi
fi
rm -rf "$runtime"

if [ "$failures" -eq 0 ]; then
  echo "package check passed: $deb"
  exit 0
fi
echo "package check FAILED ($failures problems): $deb"
exit 1
