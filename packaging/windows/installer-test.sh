#!/usr/bin/env bash
# The installer as a user and an administrator meet it, under Wine in a fresh
# prefix of its own: an older version installed silently, then this one over
# it (made current with /CURRENT), then this one again; the files, the
# uninstall entry and the screensaver in the system folder; the installed
# screensaver's seeded game against the Linux build's; the settings dialog's
# Help opening the installed document; an uninstall refused while the
# screensaver runs; a silent uninstall that leaves the prefix as it found it,
# but for the user's own settings; and an install into a folder of the
# user's choosing whose made parents the uninstall removes.
#   installer-test.sh INSTALLER STRIPPED_DIR LINUX_HOST WORK_DIR MAKENSIS SOURCE_DIR
# Exits 77 (skipped), saying why, where the installer cannot run here.
set -euo pipefail
installer=$1 stripped=$2 linux_host=$3 work=$4 makensis=$5 source_dir=$6
here=$(cd "$(dirname "$0")" && pwd)
scripts="$here/../../scripts"

# Ends the whole test, also from inside a command substitution.
trap 'exit 1' USR1
fail() { echo "installer-test: $*" >&2; kill -USR1 $$; exit 1; }

. "$scripts/wine.sh"
arch=$(kb_pe_architecture "$installer")
if ! reason=$(kb_wine_runs "$arch"); then
  echo "skipped: $reason, so the 32-bit installer cannot run under Wine here"
  exit 77
fi

rm -rf "$work"
mkdir -p "$work"
# The installer's own kind of Windows (a 32-bit one refuses 64-bit Windows),
# and the registry as its programs see it.
kb_use_wine "$arch"
export WINEPREFIX="$work/prefix"
cleanup() { wineserver -k 2>/dev/null || true; }
trap cleanup EXIT
# Every Wine process of this prefix ended, so its registry is on disk.
settle() { wineserver -w; }

kb_make_wine_prefix
# Every Windows opens .htm files with its browser; Wine says so only when its
# HTML engine, which this prefix leaves out, is set up.
kb_reg add 'HKCR\.htm' /ve /d htmlfile /f >/dev/null 2>&1
# Screen saving is on, as Windows has it by default; making Knucklebrawl
# current switches it on where it was off, and the uninstall leaves it so.
kb_reg add 'HKCU\Control Panel\Desktop' /v ScreenSaveActive /d 1 /f >/dev/null 2>&1
settle
drive="$WINEPREFIX/drive_c"
system="$drive/windows/system32"
folder="$drive/Program Files/Grommetworks/KBRWL"
win_folder='C:\Program Files\Grommetworks\KBRWL'
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Knucklebrawl'
install_key='HKLM\Software\Grommetworks\KBRWL'
settings_key='HKCU\Software\Grommetworks\KBRWL'
desktop_key='HKCU\Control Panel\Desktop'

# What the prefix holds: its files (but the temporary ones), the machine's
# software keys (but the network cards Wine lists afresh on each start) and
# the user's keys, without the times Wine stamps on them.
snapshot() {
  settle
  (cd "$drive" && find . -path './users/*/Temp' -prune -o -path './windows/temp' -prune -o -print | sort)
  echo "== system.reg"
  awk '/^\[/ { keep = /^\[Software\\\\/ && !/NetworkCards/ } keep' "$WINEPREFIX/system.reg" | strip_times
  echo "== user.reg"
  strip_times < "$WINEPREFIX/user.reg"
}
strip_times() { grep -v '^#time=' | sed 's/^\(\[.*\]\) [0-9]*$/\1/'; }
# What reg lists, or nothing for a key or value that is absent; any other
# failure of reg ends the test in reg's own words, never taken for a value.
# (Wine's reg says that a key or value is absent on its standard output.)
# A failed read is tried once more, saying so: Wine's own start can fail
# on a loaded machine, which says nothing about what the installer wrote.
query() {
  local out status attempt
  for attempt in 1 2; do
    status=0
    out=$(kb_reg query "$@" 2>&1 | tr -d '\r') || status=$?
    if [ "$status" = 0 ]; then
      printf '%s\n' "$out"
      return
    elif [[ $out == *'reg: Unable to find the specified registry '* ]]; then
      return
    fi
    echo "installer-test: reg query $* failed with status $status: $out" >&2
  done
  fail "reg query $* failed twice"
}
key_exists() { [ -n "$(query "$1")" ]; }
value() { query "$1" /v "$2" | awk -v name="$2" '$1 == name { $1 = ""; $2 = ""; sub(/^  /, ""); print }'; }

snapshot > "$work/before.txt"

# An older version, then this one over it, then this one again.
cmake -DMAKENSIS="$makensis" -DVERSION=0.9 -DARCH="$arch" -DFILES="$stripped" -DSOURCE_DIR="$source_dir" \
  -DOUTFILE="$work/older-setup.exe" -P "$here/make-installer.cmake" >/dev/null
"$KB_WINE" "$work/older-setup.exe" /S || fail "the older installer failed"
settle
[ "$(value "$uninstall_key" DisplayVersion)" = 0.9 ] || fail "the older version is not listed"
"$KB_WINE" "$installer" /S /CURRENT || fail "installing over the older version failed"
settle
"$KB_WINE" "$installer" /S || fail "installing over the same version failed"
settle

# The files, each the stripped one the build made.
for file in knucklebrawl.dll readme.htm LICENSE.txt uninstall.exe; do
  [ -f "$folder/$file" ] || fail "$file is not in Program Files\\Grommetworks\\KBRWL"
done
cmp -s "$folder/knucklebrawl.dll" "$stripped/knucklebrawl.dll" || fail "the installed module is not the stripped one"
cmp -s "$folder/readme.htm" "$source_dir/resources/readme.htm" || fail "the installed help document differs"
cmp -s "$folder/LICENSE.txt" "$source_dir/LICENSE" || fail "the installed licence differs"
cmp -s "$system/knucklebrawl.scr" "$stripped/knucklebrawl.scr" || fail "the screensaver is not in the system folder"
[ ! -e "$folder/knucklebrawl.scr" ] || fail "a second screensaver lies in the install folder"

# The uninstall entry, once, and the install folder the screensaver reads.
[ "$(value "$uninstall_key" DisplayName)" = Knucklebrawl ] || fail "no uninstall entry named Knucklebrawl"
[ "$(value "$uninstall_key" DisplayVersion)" = 1.0 ] \
  || fail "the uninstall entry's version is $(value "$uninstall_key" DisplayVersion), not 1.0"
[ "$(value "$uninstall_key" Publisher)" = Grommetworks ] \
  || fail "the uninstall entry's publisher is $(value "$uninstall_key" Publisher), not Grommetworks"
[ "$(value "$uninstall_key" UninstallString)" = "\"$win_folder\\uninstall.exe\"" ] \
  || fail "the uninstall entry's command is $(value "$uninstall_key" UninstallString)"
size=$(value "$uninstall_key" EstimatedSize)
kilobytes=$(( ($(du -b --apparent-size -c "$folder"/* "$system/knucklebrawl.scr" | tail -1 | cut -f1) + 1023) / 1024 ))
[ $((size)) -ge $((kilobytes * 9 / 10)) ] && [ $((size)) -le $((kilobytes * 11 / 10)) ] \
  || fail "the uninstall entry's size is $((size)) kB, the files take $kilobytes kB"
[ "$(query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' | grep -ci knucklebrawl)" = 1 ] \
  || fail "more than one uninstall entry"
[ "$(value "$install_key" InstallDir)" = "$win_folder" ] || fail "the install folder is not recorded"
[ "$(value "$desktop_key" SCRNSAVE.EXE)" = 'C:\windows\system32\knucklebrawl.scr' ] \
  || fail "/CURRENT did not make it the current screensaver: $(value "$desktop_key" SCRNSAVE.EXE)"

# The installed screensaver, run from the system folder, where no module lies
# beside it: it finds the one the installer recorded and plays Linux's game.
# Windows ends its lines with a carriage return too; the lines are compared.
# Both play with the settings given here, whatever either user has saved.
game=(--simulate 60 --seed 7 --hands 20 --hand-size 200 --no-background --no-skin-tones)
"$linux_host" "${game[@]}" > "$work/linux.txt"
"$KB_WINE" 'C:\windows\system32\knucklebrawl.scr' "${game[@]}" > "$work/windows-crlf.txt" \
  || fail "the installed screensaver's simulation failed"
tr -d '\r' < "$work/windows-crlf.txt" > "$work/windows.txt"
[ -s "$work/linux.txt" ] && cmp -s "$work/linux.txt" "$work/windows.txt" \
  || fail "the installed screensaver's game differs from Linux's: $(diff "$work/linux.txt" "$work/windows.txt" | head -3)"
echo "the installed screensaver plays the same $(wc -l < "$work/linux.txt") lines as the Linux build"

# The settings dialog's Help button, pressed from the keyboard (two tabs from
# OK), opens the installed document: Wine hands it to a stand-in xdg-open.
mkdir -p "$work/bin"
printf '#!/bin/sh\nprintf "%%s" "$1" > "%s/opened"\n' "$work" > "$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
PATH="$work/bin:$PATH" "$KB_WINE" 'C:\windows\system32\knucklebrawl.scr' /c </dev/null >/dev/null 2>&1 &
dialog=$!
window=
for _ in $(seq 600); do
  window=$(xdotool search --onlyvisible --name '^Knucklebrawl Settings$' 2>/dev/null | head -1) && [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || fail "the installed screensaver's settings dialog did not appear"
sleep 1
xdotool windowactivate --sync "$window" 2>/dev/null || true
xdotool key Tab Tab space
for _ in $(seq 300); do [ -s "$work/opened" ] && break; sleep 0.1; done
[ -s "$work/opened" ] || fail "Help opened nothing"
xdotool key Escape
wait "$dialog" || fail "the settings dialog did not end with status 0"
# A file address, its special characters %-escaped.
opened=$(cat "$work/opened")
opened=${opened#file://}
opened=$(printf '%b' "${opened//%/\\x}")
[ "$(realpath "$opened")" = "$(realpath "$folder/readme.htm")" ] || fail "Help opened $opened"

# The user's own settings, as the dialog saves them, outlive the uninstall.
kb_reg add "$settings_key" /v MaxHands /t REG_DWORD /d 30 /f >/dev/null 2>&1
settle

# While the installed screensaver runs, the uninstaller refuses with status
# 32 and removes nothing: the running program holds the screensaver and the
# module, which could not be removed.
"$KB_WINE" 'C:\windows\system32\knucklebrawl.scr' /s </dev/null >/dev/null 2>&1 &
saver=$!
window=
for _ in $(seq 600); do
  window=$(xdotool search --onlyvisible --name '^Knucklebrawl$' 2>/dev/null | head -1) && [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || fail "the installed screensaver did not show"
status=0
"$KB_WINE" "$folder/uninstall.exe" /S || status=$?
[ "$status" = 32 ] || fail "the uninstaller ended with status $status while the screensaver ran, not 32"
for file in "$folder/knucklebrawl.dll" "$folder/uninstall.exe" "$folder/readme.htm" "$system/knucklebrawl.scr"; do
  [ -f "$file" ] || fail "the refused uninstall removed $file"
done
key_exists "$uninstall_key" || fail "the refused uninstall removed the uninstall entry"
[ "$(value "$install_key" InstallDir)" = "$win_folder" ] || fail "the refused uninstall removed the install folder's record"
kill "$saver"
wait "$saver" 2>/dev/null || true
settle

# A silent uninstall ends with its status once all is removed: 0, or 3010
# where the running uninstaller could not move out of its folder (as under
# Wine), which then goes, with its folders, at the next start: a restart of
# the prefix, which carries out what was left for it.
uninstall_silently() {
  local status=0
  LC_ALL=C.UTF-8 "$KB_WINE" "$1" /S || status=$?
  # Wine's status is the Windows one's low byte: 3010 comes back as 194.
  case $status in
  0) ;;
  $((3010 & 255))) settle; "$KB_WINE" wineboot -r </dev/null >/dev/null 2>&1 ;;
  *) fail "the uninstaller $1 ended with status $status" ;;
  esac
  settle
}
uninstall_silently "$folder/uninstall.exe"
[ ! -e "$folder" ] || fail "the install folder is still there: $(ls -A "$folder")"
[ ! -e "$system/knucklebrawl.scr" ] || fail "the screensaver is still in the system folder"
! key_exists "$uninstall_key" || fail "the uninstall entry is still there"
! key_exists "$install_key" || fail "the install folder's key is still there"
[ -z "$(value "$desktop_key" SCRNSAVE.EXE)" ] || fail "the current screensaver still names the removed one"
[ "$(value "$settings_key" MaxHands)" = 0x1e ] || fail "the user's settings did not outlive the uninstall"
kb_reg delete 'HKCU\Software\Grommetworks' /f >/dev/null 2>&1
snapshot > "$work/after.txt"
diff -u "$work/before.txt" "$work/after.txt" > "$work/left.diff" \
  || fail "the uninstall left the prefix changed ($work/left.diff):
$(head -40 "$work/left.diff")"
echo "installed, listed, played and uninstalled, leaving nothing behind"

# A folder of the user's choosing, its names with spaces and accents, under
# an empty folder of the user's own: the uninstaller removes the two folders
# the installer made and leaves the user's.
mkdir "$drive/Outils"
custom='C:\Outils\Mes Programmes\Écran Ü'
custom_unix="$drive/Outils/Mes Programmes/Écran Ü"
# The installer reads /D= from its command line as it is, unquoted, which
# cmd passes on; the accents reach Wine through a UTF-8 locale.
win_installer=$("$KB_WINE" winepath -w "$installer" 2>/dev/null | tr -d '\r')
LC_ALL=C.UTF-8 "$KB_WINE" cmd /c "$win_installer /S /D=$custom" || fail "installing into $custom failed"
settle
[ -f "$custom_unix/knucklebrawl.dll" ] || fail "nothing was installed in $custom: $(find "$drive/Outils")"
[ "$(value "$install_key" MadeFolder)" = 'C:\Outils\Mes Programmes' ] \
  || fail "the outermost folder made is recorded as $(value "$install_key" MadeFolder)"
uninstall_silently "$custom_unix/uninstall.exe"
[ ! -e "$drive/Outils/Mes Programmes" ] || fail "the uninstall left what the installer made: $(find "$drive/Outils")"
[ -d "$drive/Outils" ] || fail "the uninstall removed C:\\Outils, which the installer did not make"
! key_exists "$uninstall_key" || fail "the uninstall entry of the custom install is still there"
echo "installed into and uninstalled from $custom, leaving the user's folder"
