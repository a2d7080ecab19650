#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs a build into a fresh prefix and uses it as an ordinary user would: checks the
# layout, runs the validators that are installed, makes the prefix read-only and runs the
# installed program headless as an unprivileged user whose current folder is a new home. The
# program cannot write its own folder there, so it works in HOME/qvelor, with links to its help
# and samples: it must read those from the prefix and save a project and frames beside them.
#   check-install.sh BUILD_DIR [--with-import]
set -euo pipefail

build="$1"
with_import="${2:-}"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
note() { echo "note: $*" >&2; }

root="$(mktemp -d /tmp/qvXXXXXX)"
cleanup() { chmod -R u+w "$root" 2>/dev/null || true; rm -rf "$root"; }
trap cleanup EXIT
chmod 755 "$root"
prefix="$root/usr"
home="$root/home"

cmake --install "$build" --prefix "$prefix" >/dev/null

# Layout.
program_dir="$prefix/lib/quintavelorn"
expect_file() { [[ -f "$1" ]] || fail "missing $1"; }
for f in qvelor qvelor.txt qveloren.txt FACE.BMP CAT.BMP; do expect_file "$program_dir/$f"; done
[[ -x "$program_dir/qvelor" ]] || fail "$program_dir/qvelor is not executable"
link="$(readlink "$prefix/bin/qvelor" || true)"
[[ "$link" == "../lib/quintavelorn/qvelor" ]] || fail "bin/qvelor should be a relative link to the program, is '$link'"
tools=(qvelor-render)
[[ "$with_import" == --with-import ]] && tools+=(qvelor-import)
for t in "${tools[@]}"; do
  [[ -x "$prefix/bin/$t" && ! -L "$prefix/bin/$t" ]] || fail "missing command bin/$t"
  expect_file "$prefix/share/man/man1/$t.1"
  "$prefix/bin/$t" --help >/dev/null || fail "$t --help failed"
done
# The renderer's video encoder, which it loads from the program's folder for --video.
expect_file "$program_dir/qvelor-video.so"
expect_file "$prefix/share/man/man1/qvelor.1"
desktop="$prefix/share/applications/quintavelorn.desktop"
metainfo="$prefix/share/metainfo/org.quintavelorn.Quintavelorn.metainfo.xml"
expect_file "$desktop"
expect_file "$metainfo"
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $3 * 256 + $4 "x" $7 * 256 + $8}'; }
for size in 16 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/quintavelorn.png"
  if [[ -f "$icon" ]]; then
    [[ "$(png_size "$icon")" == "${size}x${size}" ]] || fail "$icon is $(png_size "$icon")"
  else
    fail "missing $icon"
  fi
done

# Validators, where the machine has them.
if command -v desktop-file-validate >/dev/null; then
  out="$(desktop-file-validate "$desktop" 2>&1)" || fail "desktop-file-validate: $out"
  [[ -z "$out" ]] || fail "desktop-file-validate: $out"
else
  note "desktop-file-validate is not installed"
fi
if command -v appstreamcli >/dev/null; then
  out="$(appstreamcli validate --no-net "$metainfo" 2>&1)" || fail "appstreamcli: $out"
else
  note "appstreamcli is not installed"
fi
if command -v man >/dev/null; then
  for page in "$prefix"/share/man/man1/*.1; do
    out="$(man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)" || fail "man $page failed"
    [[ -z "$out" ]] || fail "man --warnings $page: $out"
  done
else
  note "man is not installed"
fi

# A prefix the user can write, as ~/.local is: the work still goes to HOME/qvelor, never into
# the prefix, and the renderer's module is not linked there.
exit_script="$root/exit.script"
{
  echo "click 165 12"; echo "wait 50"; echo "key Backspace Backspace Backspace Backspace Backspace"
  echo "type FACE.BMP"; echo "key Enter"; echo "wait 50"
  echo "key Backspace Backspace Backspace Backspace Backspace"; echo "type CAT.BMP"; echo "key Enter"
  echo "wait 50"
  echo "click 130 12"; echo "wait 50"; echo "key Backspace Backspace Backspace Backspace Backspace"
  echo "type LOCAL.QVX"; echo "key Enter"; echo "wait 100"
  echo "click 10 12"; echo "wait 50"; echo "click 280 250"; echo "wait 100"
} >"$exit_script"
chmod 644 "$exit_script"
local_home="$root/local-home"
mkdir "$local_home"
status=0
(cd "$local_home" && env -i PATH=/usr/bin:/bin HOME="$local_home" QVELOR_SCRIPT="$exit_script" \
   ${ASAN_OPTIONS:+ASAN_OPTIONS="$ASAN_OPTIONS"} ${UBSAN_OPTIONS:+UBSAN_OPTIONS="$UBSAN_OPTIONS"} \
   "$prefix/bin/qvelor" >"$root/out.txt" 2>"$root/err.txt") || status=$?
[[ "$status" == 0 ]] || fail "the program from a writable prefix ended with $status: $(cat "$root/err.txt")"
[[ -s "$local_home/qvelor/LOCAL.QVX" ]] || fail "from a writable prefix the project was not saved into HOME/qvelor"
[[ ! -e "$program_dir/LOCAL.QVX" ]] || fail "from a writable prefix the project was saved into the prefix"
[[ ! -e "$local_home/qvelor/qvelor-video.so" && ! -L "$local_home/qvelor/qvelor-video.so" ]] ||
  fail "HOME/qvelor holds a link to the renderer's module"
rm -f "$program_dir/LOCAL.QVX"

# A session from the read-only prefix: the help, the sample pair from the program's folder,
# one point, the project saved where the dialog starts, frames computed and saved, exit.
chmod -R a-w,a+rX "$prefix"
mkdir "$home"
script="$root/session.script"
{
  echo "click 622 12"; echo "wait 100"; echo "snap help.png"; echo "key Esc"; echo "wait 100"
  echo "click 165 12"; echo "wait 50"; echo "key Backspace Backspace Backspace Backspace Backspace"
  echo "type FACE.BMP"; echo "key Enter"; echo "wait 50"
  echo "key Backspace Backspace Backspace Backspace Backspace"; echo "type CAT.BMP"; echo "key Enter"
  echo "wait 50"
  echo "click 250 12"; echo "wait 50"; echo "click 160 130"; echo "click 480 130"; echo "key Enter"
  echo "wait 50"
  echo "click 130 12"; echo "wait 50"; echo "key Backspace Backspace Backspace Backspace Backspace"
  echo "type MINE.QVX"; echo "key Enter"; echo "wait 100"
  echo "click 310 12"; echo "wait 100"
  echo "click 190 12"; echo "wait 50"; echo "type FR"; echo "key Enter"; echo "wait 100"
  echo "click 10 12"; echo "wait 50"; echo "click 280 250"; echo "wait 100"
} >"$script"
chmod 644 "$script"

run_as=()
if [[ "$(id -u)" == 0 ]]; then
  chown nobody "$home"
  if command -v setpriv >/dev/null; then
    run_as=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
  else
    run_as=(runuser -u nobody --)
  fi
else
  note "not root: the session runs as $(id -un)"
fi
status=0
(cd "$home" && env -i PATH=/usr/bin:/bin HOME="$home" QVELOR_SCRIPT="$script" \
   ${ASAN_OPTIONS:+ASAN_OPTIONS="$ASAN_OPTIONS"} ${UBSAN_OPTIONS:+UBSAN_OPTIONS="$UBSAN_OPTIONS"} \
   "${run_as[@]}" "$prefix/bin/qvelor" >"$root/out.txt" 2>"$root/err.txt") || status=$?
[[ "$status" == 0 ]] || fail "the installed program ended with $status: $(cat "$root/err.txt")"
if grep -q tone "$root/err.txt"; then fail "the session was refused somewhere (an error beep): $(cat "$root/err.txt")"; fi
[[ -s "$home/help.png" ]] || fail "no snapshot of the help viewer"
work="$home/qvelor"
for f in qvelor.txt qveloren.txt FACE.BMP CAT.BMP; do
  [[ "$(readlink "$work/$f" || true)" == "$program_dir/$f" ]] || fail "$work/$f should lead to the installed file"
done
[[ -s "$work/MINE.QVX" && ! -L "$work/MINE.QVX" ]] || fail "the project was not saved into the user's folder"
frames=("$work"/FR0[1-8].bmp)
[[ "${#frames[@]}" == 8 && -s "$work/FR08.bmp" ]] || fail "the frames were not saved into the user's folder: $(ls "$work")"
# The tools from the same prefix, as the same user: the saved project rendered as a GIF and a
# video (through the installed video module), and the sample pair imported again into a
# folder of the home.
as_user() {
  (cd "$home" && env -i PATH=/usr/bin:/bin HOME="$home" \
     ${ASAN_OPTIONS:+ASAN_OPTIONS="$ASAN_OPTIONS"} ${UBSAN_OPTIONS:+UBSAN_OPTIONS="$UBSAN_OPTIONS"} \
     "${run_as[@]}" "$@")
}
if [[ -s "$work/MINE.QVX" ]]; then
  out="$(as_user "$prefix/bin/qvelor-render" qvelor/MINE.QVX --gif mine.gif --video mine.mp4 --quiet 2>&1)" ||
    fail "qvelor-render of the saved project: $out"
  [[ -s "$home/mine.gif" ]] || fail "qvelor-render wrote no GIF into the home folder"
  [[ -s "$home/mine.mp4" ]] || fail "qvelor-render wrote no video into the home folder"
fi
if [[ "$with_import" == --with-import ]]; then
  as_user mkdir imported
  out="$(as_user "$prefix/bin/qvelor-import" "$program_dir/FACE.BMP" "$program_dir/CAT.BMP" -o imported \
           --project PAIR.QVX --quiet 2>&1)" || fail "qvelor-import of the samples: $out"
  [[ -s "$home/imported/PAIR.QVX" ]] || fail "qvelor-import wrote no project into the home folder: $(ls "$home/imported")"
fi
[[ ! -e "$work/qvelor-video.so" && ! -L "$work/qvelor-video.so" ]] || fail "$work holds a link to the renderer's module"
# Without a usable HOME every save would fail: the program says why at start.
if [[ ${#run_as[@]} -gt 0 || "$(id -u)" != 0 ]]; then
  plain_home="$root/plain-home"
  mkdir "$plain_home"
  echo "a file of the user's" >"$plain_home/qvelor"
  [[ "$(id -u)" == 0 ]] && chown -R nobody "$plain_home"
  for case in "unset:HOME is not set" "$plain_home:is a file, not a folder"; do
    home_value="${case%%:*}"
    expected="${case#*:}"
    home_env=(HOME="$home_value")
    [[ "$home_value" == unset ]] && home_env=()
    (cd "$root" && env -i PATH=/usr/bin:/bin "${home_env[@]}" QVELOR_SCRIPT="$exit_script" \
       ${ASAN_OPTIONS:+ASAN_OPTIONS="$ASAN_OPTIONS"} ${UBSAN_OPTIONS:+UBSAN_OPTIONS="$UBSAN_OPTIONS"} \
       "${run_as[@]}" "$prefix/bin/qvelor" >"$root/out.txt" 2>"$root/err.txt") || true
    grep -q "qvelor: frames and projects cannot be saved: .*$expected" "$root/err.txt" ||
      fail "with HOME $home_value the program did not say why saves fail: $(cat "$root/err.txt")"
  done
fi
strays="$(find "$prefix" -newer "$script" 2>/dev/null)"
[[ -z "$strays" ]] || fail "the session wrote into the prefix: $strays"

if [[ "$failures" -gt 0 ]]; then
  echo "$failures check(s) of the installed tree failed" >&2
  exit 1
fi
echo "installed tree OK"
