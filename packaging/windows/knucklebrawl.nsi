; The Knucklebrawl installer for one Windows architecture (ARCH x64 or x86).
; make-installer.cmake runs makensis on it with these defines:
;   VERSION   the product version, "1.0"
;   ARCH      x64 or x86
;   FILES     the folder of the stripped knucklebrawl.scr and knucklebrawl.dll
;   HELP      the help document; LICENSE the licence; ICON the icon
;   UNINSTALLER  the uninstaller (uninstall.nsi), made first
;   OUTFILE   the installer to write
;
; It puts the module, the help document, the licence and the uninstaller in
; Program Files\Grommetworks\KBRWL (the folder the settings dialog's Help
; button names), the screensaver in the system folder, where the Screen Saver
; settings list it, and records the install folder for the screensaver and
; the uninstall entry for Add or Remove Programs. Silent with /S; /CURRENT
; makes Knucklebrawl the current screensaver without asking.

Unicode true
!if "${ARCH}" == "x64"
  Target amd64-unicode
!else
  Target x86-unicode
!endif
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include x64.nsh

!define PRODUCT "Knucklebrawl"
!define PUBLISHER "Grommetworks"
!define INSTALL_KEY "Software\Grommetworks\KBRWL"
!define SETTINGS_KEY "Software\Grommetworks\KBRWL"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Knucklebrawl"
!define DESKTOP_KEY "Control Panel\Desktop"
!define SCREENSAVER "$SYSDIR\knucklebrawl.scr"
; SystemParametersInfo: SPI_SETSCREENSAVEACTIVE, SPIF_UPDATEINIFILE | SPIF_SENDCHANGE
!define SPI_SETSCREENSAVEACTIVE 17
!define SPIF_UPDATE_AND_SEND 3

Name "${PRODUCT}"
OutFile "${OUTFILE}"
; The Help button opens c:\program files\grommetworks\kbrwl\readme.htm: the
; native Program Files, which is also where a 32-bit program's literal path
; of it leads.
!if "${ARCH}" == "x64"
  InstallDir "$PROGRAMFILES64\Grommetworks\KBRWL"
!else
  InstallDir "$PROGRAMFILES\Grommetworks\KBRWL"
!endif
BrandingText "${PRODUCT} ${VERSION}"
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} ${VERSION} Setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "MIT licence"

!define MUI_ICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_NOAUTOCLOSE
; The finish page's one check box offers to make it the current screensaver.
!define MUI_FINISHPAGE_SHOWREADME ""
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Make Knucklebrawl my screensaver"
!define MUI_FINISHPAGE_SHOWREADME_FUNCTION MakeCurrentScreensaver
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipDirectoryWhenInstalled
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_LANGUAGE "English"

Var PreviousFolder  ; where an earlier install lies, or empty

Function .onInit
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 != "admin"
    MessageBox MB_OK|MB_ICONSTOP "Installing ${PRODUCT} needs an administrator's rights." /SD IDOK
    SetErrorLevel 740  ; ERROR_ELEVATION_REQUIRED
    Quit
  ${EndIf}
!if "${ARCH}" == "x86"
  ${If} ${RunningX64}
    MessageBox MB_OK|MB_ICONSTOP "This is the installer for 32-bit Windows. On 64-bit Windows, install ${PRODUCT} with its 64-bit installer." /SD IDOK
    SetErrorLevel 216  ; ERROR_EXE_MACHINE_TYPE_MISMATCH
    Quit
  ${EndIf}
!endif
  ; An earlier install, of this version or another, is replaced where it lies,
  ; so that one uninstaller knows every file. The registry's view is the
  ; installer's native one, as the screensaver's is.
  ReadRegStr $PreviousFolder HKLM "${INSTALL_KEY}" "InstallDir"
  ${If} $PreviousFolder != ""
  ${AndIf} ${FileExists} "$PreviousFolder\uninstall.exe"
    StrCpy $INSTDIR $PreviousFolder
  ${Else}
    StrCpy $PreviousFolder ""
  ${EndIf}
FunctionEnd

Function SkipDirectoryWhenInstalled
  ${If} $PreviousFolder != ""
    Abort
  ${EndIf}
FunctionEnd

Function MakeCurrentScreensaver
  WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" "${SCREENSAVER}"
  System::Call 'user32::SystemParametersInfoW(i ${SPI_SETSCREENSAVEACTIVE}, i 1, p 0, i ${SPIF_UPDATE_AND_SEND})'
FunctionEnd

Section "Knucklebrawl"
  ; The outermost folder this install makes, which the uninstaller removes
  ; when empty, and every one inside it down to the install folder; none it
  ; found there. An install over an earlier one keeps what that one made.
  ${If} $PreviousFolder == ""
    StrCpy $0 $INSTDIR
    StrCpy $1 ""
    ${DoWhile} $0 != ""
      ${If} ${FileExists} "$0\*.*"
        ${Break}
      ${EndIf}
      StrCpy $1 $0
      ${GetParent} $0 $0
    ${Loop}
    ${If} $1 != ""
      WriteRegStr HKLM "${INSTALL_KEY}" "MadeFolder" $1
    ${EndIf}
  ${EndIf}
  SetOutPath "$INSTDIR"
  File "${FILES}\knucklebrawl.dll"
  File "${HELP}"
  File "/oname=LICENSE.txt" "${LICENSE}"
  File "/oname=uninstall.exe" "${UNINSTALLER}"
  ; A 64-bit installer's system folder is the 64-bit one; a 32-bit installer
  ; runs only on 32-bit Windows.
  SetOutPath "$SYSDIR"
  File "${FILES}\knucklebrawl.scr"
  SetOutPath "$INSTDIR"

  WriteRegStr HKLM "${INSTALL_KEY}" "InstallDir" "$INSTDIR"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "${SCREENSAVER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ; In kilobytes: the install folder and the screensaver.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  ${GetSize} "$SYSDIR" "/M=knucklebrawl.scr /S=0K /G=0" $1 $2 $3
  IntOp $0 $0 + $1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0

  ; Administrators who deploy it silently say /CURRENT to make it current too.
  ${If} ${Silent}
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/CURRENT" $1
    ${IfNot} ${Errors}
      Call MakeCurrentScreensaver
    ${EndIf}
  ${EndIf}
SectionEnd
