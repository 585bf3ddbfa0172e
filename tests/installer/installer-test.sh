#!/usr/bin/env bash
# The Windows installer under Wine, as a user meets it, in a Wine prefix of its own: installed
# silently into the prefix's Program Files; the installed command line converts the sample as the
# Linux program does; the installed dialog, in Hebrew, finds version 1's database under Program
# Files, converts it on Start and shows the outcome; the uninstaller removes what was installed
# and leaves the user's files.
# With PICTURES, the installer's first pages, the dialog in both languages, the outcome with its
# details and the about box are saved there as PNG files.
# Usage: tests/windows/installer-test.sh INSTALLER LINUX_PROGRAM SAMPLE [PICTURES]
set -euo pipefail
installer=$(realpath "$1")
linux_program=$(realpath "$2")
sample=$(realpath "$3")
pictures=${4:+$(realpath -m "$4")}

scratch=$(mktemp -d "${TMPDIR:-/tmp}/kolvexconv-installer.XXXXXX")
xvfb_pid=
cleanup() {
  wineserver -k 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# wait_for SECONDS COMMAND...: until the command succeeds, or fails the test.
wait_for() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds))
  until "$@" >/dev/null 2>&1; do
    [ $SECONDS -lt $deadline ] || fail "waited ${seconds} s for: $*"
    sleep 0.5
  done
}

# A display of its own.
exec 3>"$scratch/display"
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
wait_for 20 test -s "$scratch/display"
export DISPLAY=:$(head -n1 "$scratch/display")

export WINEPREFIX=$scratch/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineboot --init >"$scratch/wineboot.log" 2>&1
wineserver -w
# Wine's own Tahoma is not loaded and its fallback has no Hebrew: the standard dialog fonts are
# DejaVu Sans here. Windows draw their own frames, as on Windows.
for font in "MS Shell Dlg" "MS Shell Dlg 2" "Tahoma"; do
  wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$font" /d "DejaVu Sans" /f >/dev/null 2>&1
done
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
wineserver -w

drive_c=$WINEPREFIX/drive_c
program_files=$drive_c/Program\ Files
installed=$program_files/KolvexConv

# window NAME: the id of the visible top-level window whose title matches NAME.
window() { xdotool search --onlyvisible --name "$1" | tail -n1; }
# press WINDOW KEY...: the keys typed into the window (Wine gives it the focus).
press() {
  local window=$1
  shift
  xdotool windowfocus "$window" 2>/dev/null || true
  sleep 0.5
  xdotool key --delay 300 "$@"
}
# picture WINDOW FILE: the window as shown, when pictures are asked for.
picture() {
  [ -n "$pictures" ] || return 0
  sleep 1
  import -window "$1" "$pictures/$2"
}
[ -z "$pictures" ] || mkdir -p "$pictures"

# The installer's first pages, shown and left.
if [ -n "$pictures" ]; then
  wine "$installer" >"$scratch/setup-pages.log" 2>&1 &
  wait_for 60 window "Installer Language"
  picture "$(window "Installer Language")" installer-language.png
  press "$(window "Installer Language")" Return
  wait_for 60 window "KolvexConv"
  picture "$(window "KolvexConv")" installer-welcome-he.png
  wineserver -k
  wineserver -w
fi

# Installed silently, for the whole machine (the Wine user is an administrator).
wine "$installer" /S >"$scratch/setup.log" 2>&1 || fail "the installer exited with $?"
wineserver -w
for file in kolvexconv.exe kolvexconv-cli.exe kolvexconv-reader.exe uninstall.exe \
  Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll platforms/qwindows.dll translations/qtbase_he.qm; do
  [ -f "$installed/$file" ] || fail "not installed: $file"
done
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\KolvexConv'
wine reg query "$uninstall_key" /v DisplayVersion 2>/dev/null | grep -q REG_SZ \
  || fail "no entry in the installed programs"
shortcut=$(find "$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs" -name '*.lnk' \
  -newer "$installer" | head -n1)
[ "$(basename "$shortcut")" = "המרת מסד נתונים לקולווקס 2.lnk" ] \
  || fail "no Hebrew Start-menu shortcut: ${shortcut:-none}"

# The installed command line converts the sample exactly as the Linux program does (what the new
# file holds follows the language of the run), and writes its printable report in Hebrew with
# its font.
mkdir "$scratch/linux"
"$linux_program" --lang he --yes --quiet "$sample" "$scratch/linux" >"$scratch/linux.log" 2>&1
mkdir -p "$drive_c/cli"
cp "$sample" "$drive_c/cli/sample.mdb"
wine "$installed/kolvexconv-cli.exe" --lang he --yes --quiet --report 'C:\cli\report.pdf' \
  'C:\cli\sample.mdb' 'C:\cli' >"$scratch/cli.log" 2>&1 \
  || fail "the installed command line exited with $?: $(cat "$scratch/cli.log")"
cmp -s <(sqlite3 "$scratch/linux/Kolvex2.dat" .dump) <(sqlite3 "$drive_c/cli/Kolvex2.dat" .dump) \
  || fail "the installed command line converted the sample otherwise than the Linux program"
report_text=$(pdftotext -enc UTF-8 "$drive_c/cli/report.pdf" -)
[[ $report_text == *"דוח המרה"* ]] || fail "the printable report has no Hebrew title"
pdffonts "$drive_c/cli/report.pdf" | awk 'NR > 2 && $(NF - 4) != "yes" { bad = 1 } END { exit bad }' \
  || fail "the printable report's fonts are not embedded"

# Version 1 where it stands, and version 2's folder beside it: the dialog's defaults.
mkdir -p "$program_files/Kolvex" "$program_files/Kolvex2"
cp "$sample" "$program_files/Kolvex/Kolvex.dat"
hebrew_title="המרת מסד נתונים מקולווקס לקולווקס 2"
wine "$installed/kolvexconv.exe" >"$scratch/dialog.log" 2>&1 &
wait_for 60 window "$hebrew_title"
dialog=$(window "$hebrew_title")
picture "$dialog" dialog-he.png
# Start is the fifth stop of the dialog's keyboard order: the two paths, their two pickers.
press "$dialog" Tab Tab Tab Tab space
wait_for 120 test -f "$program_files/Kolvex2/Kolvex2.dat"
# The outcome box, titled with the program's name in the interface language.
wait_for 60 window "^המרת קולווקס"
outcome=$(window "^המרת קולווקס")
picture "$outcome" outcome-he.png
if [ -n "$pictures" ]; then
  # The details open from the button beside OK, two stops on from the text.
  press "$outcome" Tab Tab space
  picture "$outcome" outcome-details-he.png
fi
press "$outcome" Escape
cmp -s <(sqlite3 "$scratch/linux/Kolvex2.dat" .dump) \
  <(sqlite3 "$program_files/Kolvex2/Kolvex2.dat" .dump) \
  || fail "the installed dialog converted the sample otherwise than the Linux program"

if [ -n "$pictures" ]; then
  # The about box on F1, then the dialog in English from its language button.
  press "$dialog" F1
  wait_for 30 window "^אודות"
  picture "$(window "^אודות")" about-he.png
  press "$(window "^אודות")" Return
  # The focus is back on Start; the language button is two stops on.
  press "$dialog" Tab Tab space
  wait_for 30 window "^Convert database"
  english=$(window "^Convert database")
  picture "$english" dialog-en.png
  press "$english" F1
  wait_for 30 window "^About"
  picture "$(window "^About")" about-en.png
fi
wineserver -k
wineserver -w

# What the user keeps beside the program: the uninstaller leaves it, and the folder with it.
cp "$program_files/Kolvex2/Kolvex2.dat" "$installed/Kolvex2.dat"
echo report >"$installed/Kolvex2-report.pdf"
find "$installed" -type f | sort >"$scratch/installed-files"
wine "$installed/uninstall.exe" /S >"$scratch/uninstall.log" 2>&1 || fail "the uninstaller exited with $?"
# The uninstaller runs from a copy of its own and returns at once.
wineserver -w
left=$(find "$installed" -type f | sort)
[ "$left" = "$(printf '%s\n' "$installed/Kolvex2-report.pdf" "$installed/Kolvex2.dat" | sort)" ] \
  || fail "the uninstaller left or removed otherwise: $left"
[ ! -e "$shortcut" ] || fail "the Start-menu shortcut is still there"
! wine reg query "$uninstall_key" >/dev/null 2>&1 || fail "the installed-programs entry is still there"
[ -f "$program_files/Kolvex/Kolvex.dat" ] && [ -f "$program_files/Kolvex2/Kolvex2.dat" ] \
  || fail "the uninstaller touched the databases"
cmp -s "$sample" "$program_files/Kolvex/Kolvex.dat" || fail "the version 1 database changed"

# For the current user alone, with the PATH entry asked for: the user's PATH keeps what it held,
# gains the folder and, uninstalled, loses it again.
user_path() { wine reg query 'HKCU\Environment' /v Path 2>/dev/null | sed -n 's/^ *Path *REG_[A-Z_]*SZ *//p' | tr -d '\r'; }
wine reg add 'HKCU\Environment' /v Path /t REG_EXPAND_SZ /d 'C:\keep;C:\also' /f >/dev/null 2>&1
wine "$installer" /S /CurrentUser /PATH >"$scratch/setup-user.log" 2>&1 || fail "the installer for the user exited with $?"
wineserver -w
user_programs=$(find "$drive_c/users" -maxdepth 5 -path '*/AppData/Local/Programs/KolvexConv' -type d)
[ -f "$user_programs/kolvexconv.exe" ] || fail "not installed for the user"
[ "$(user_path)" = 'C:\keep;C:\also;'"$(wine winepath -w "$user_programs" 2>/dev/null | tr -d '\r')" ] \
  || fail "the user's PATH after installing: $(user_path)"
wine "$user_programs/uninstall.exe" /S /CurrentUser >"$scratch/uninstall-user.log" 2>&1 \
  || fail "the uninstaller for the user exited with $?"
wineserver -w
[ ! -e "$user_programs" ] || fail "the user's installation is still there"
[ "$(user_path)" = 'C:\keep;C:\also' ] || fail "the user's PATH after uninstalling: $(user_path)"
echo "installer test: passed"
