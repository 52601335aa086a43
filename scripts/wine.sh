# Wine for the Windows programs, one setup per architecture, chosen
# explicitly (sourced, not run). Debian's `wine` command is the 32-bit loader
# whenever Wine's 32-bit half is installed, even where the kernel cannot run
# it, and a 32-bit program sees the registry's 32-bit view. So a 64-bit
# program always runs through the 64-bit loader in a 64-bit prefix, and a
# 32-bit one through the 32-bit loader in a 32-bit prefix of its own.

# x86 or x64: the architecture of a Windows program, from its PE header's
# machine field (014c is i386).
kb_pe_architecture() {
  local offset machine
  offset=$(od -An -tu4 -j60 -N4 "$1" | tr -d ' ')
  machine=$(od -An -tx2 -j$((offset + 4)) -N2 "$1" | tr -d ' ')
  if [ "$machine" = 014c ]; then echo x86; else echo x64; fi
}

kb_wine_scripts=$(dirname "${BASH_SOURCE[0]}")

# Whether Wine can run the architecture's programs here; when it cannot,
# prints why and fails.
kb_wine_runs() {
  local reason
  if [ "$1" = x86 ]; then
    if ! reason=$("$kb_wine_scripts/can-run-32bit.sh"); then
      echo "$reason"
      return 1
    fi
    if [ ! -x /usr/lib/wine/wine ]; then
      echo "Wine's 32-bit half (Debian's wine32:i386) is not installed"
      return 1
    fi
  fi
}

# Wine for one architecture: KB_WINE is its loader, which the programs Wine
# starts use too, and the prefix (WINEPREFIX, the caller's) is made for it.
kb_use_wine() {
  case $1 in
  x64) KB_WINE=/usr/lib/wine/wine64 KB_REGISTRY_VIEW=/reg:64 WINEARCH=win64 ;;
  x86) KB_WINE=/usr/lib/wine/wine KB_REGISTRY_VIEW=/reg:32 WINEARCH=win32 ;;
  *) echo "kb_use_wine: no architecture '$1'" >&2; return 2 ;;
  esac
  export WINEARCH WINELOADER=$KB_WINE WINEDEBUG=${WINEDEBUG:--all}
  # No prompts to install Wine's .NET and HTML engines, which nothing here uses.
  export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
}

# Wine's reg in the registry view of the architecture's programs.
kb_reg() {
  "$KB_WINE" reg "$@" "$KB_REGISTRY_VIEW"
}

# Makes WINEPREFIX afresh for the architecture chosen, so nothing is left of
# an earlier run. A crash ends its program at once with its message and a
# backtrace: Wine's debugger shows no dialog, which would wait for a click on
# a display nobody watches. (Wine starts its debugger even where AeDebug
# names none, so the debugger's own setting is what turns the dialog off.)
kb_make_wine_prefix() {
  WINEPREFIX=$WINEPREFIX wineserver -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  "$KB_WINE" wineboot -i </dev/null >/dev/null 2>&1
  kb_reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null
  # Its server ended, so the registry is on disk and the caller starts the next.
  wineserver -w
}
