; The Knucklebrawl uninstaller for one Windows architecture (ARCH x64 or x86),
; which the installer puts in the install folder as uninstall.exe.
; make-installer.cmake runs makensis on it with these defines:
;   VERSION   the product version; ARCH x64 or x86; ICON the icon
;   OUTFILE   the uninstaller to write
;
; It is a program of its own rather than one the installer writes, because
; such an uninstaller runs from a copy of itself and its first process ends
; at once with status 0, whatever the copy does: this one runs where it lies
; and ends with its real status, which the one who ran it can trust.
;
; Statuses: 0 removed; 3010 (ERROR_SUCCESS_REBOOT_REQUIRED) removed, the
; uninstaller itself and its folders going at the next start; 32 (ERROR_SHARING_VIOLATION) refused, as Knucklebrawl
; is in use (the screensaver runs, or its settings are open) and nothing was
; removed; 1 cancelled by the user; 740 not an
; administrator. Silent with /S.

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

!define PRODUCT "Knucklebrawl"
!define INSTALL_KEY "Software\Grommetworks\KBRWL"
!define SETTINGS_KEY "Software\Grommetworks\KBRWL"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Knucklebrawl"
!define DESKTOP_KEY "Control Panel\Desktop"
!define SCREENSAVER "$SYSDIR\knucklebrawl.scr"
!define ERROR_SHARING_VIOLATION 32
!define ERROR_SUCCESS_REBOOT_REQUIRED 3010
; CreateFileW: GENERIC_WRITE, no sharing, OPEN_EXISTING
!define GENERIC_WRITE 0x40000000
!define OPEN_EXISTING 3
; MoveFileExW: MOVEFILE_REPLACE_EXISTING, MOVEFILE_DELAY_UNTIL_REBOOT
!define MOVEFILE_REPLACE_EXISTING 1
!define MOVEFILE_DELAY_UNTIL_REBOOT 4

Name "${PRODUCT}"
Caption "${PRODUCT} ${VERSION} Uninstall"
OutFile "${OUTFILE}"
BrandingText "${PRODUCT} ${VERSION}"
ShowInstDetails nevershow
InstallButtonText "Uninstall"

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "CompanyName" "Grommetworks"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} ${VERSION} Uninstall"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "MIT licence"

!define MUI_ICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_COMPONENTSPAGE_TEXT_TOP "Knucklebrawl will be removed from this computer. Tick your settings too to remove them."
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; $0: the file to look at; $1 out: "in use" or "".
; A file that a running program holds (the screensaver and the module it
; loads, as the system maps them) cannot be opened for writing by anyone else.
Function FileInUse
  StrCpy $1 ""
  ${If} ${FileExists} $0
    System::Call 'kernel32::CreateFileW(w r0, i ${GENERIC_WRITE}, i 0, p 0, i ${OPEN_EXISTING}, i 0, p 0) p .r2 ?e'
    Pop $3
    ${If} $3 == ${ERROR_SHARING_VIOLATION}
      StrCpy $1 "in use"
    ${ElseIf} $2 != -1
      System::Call 'kernel32::CloseHandle(p r2)'
    ${EndIf}
  ${EndIf}
FunctionEnd

; Refuses, saying so, while the screensaver or the module is in use: it
; would otherwise remove what it can and leave the rest with nothing that
; could remove it.
Function RefuseWhileInUse
  StrCpy $0 "${SCREENSAVER}"
  Call FileInUse
  ${If} $1 == ""
    StrCpy $0 "$INSTDIR\knucklebrawl.dll"
    Call FileInUse
  ${EndIf}
  ${If} $1 != ""
    MessageBox MB_OK|MB_ICONSTOP "${PRODUCT} is running: the screensaver is showing, or its settings or preview are open. Nothing was removed. Let it end, close the Screen Saver settings, then uninstall again." /SD IDOK
    SetErrorLevel ${ERROR_SHARING_VIOLATION}
    Quit
  ${EndIf}
FunctionEnd

Function .onInit
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 != "admin"
    MessageBox MB_OK|MB_ICONSTOP "Uninstalling ${PRODUCT} needs an administrator's rights." /SD IDOK
    SetErrorLevel 740  ; ERROR_ELEVATION_REQUIRED
    Quit
  ${EndIf}
  ; The folder it lies in is the install folder.
  StrCpy $INSTDIR $EXEDIR
  Call RefuseWhileInUse
FunctionEnd

Section "Knucklebrawl"
  SectionIn RO
  ; Once more, as the screensaver may have started while the page was shown.
  Call RefuseWhileInUse
  ; The two files a running program holds first: were one still held, the
  ; uninstall stops with everything else, the entry and this uninstaller
  ; among it, in place to be run again.
  ClearErrors
  Delete "${SCREENSAVER}"
  Delete "$INSTDIR\knucklebrawl.dll"
  ${If} ${Errors}
    MessageBox MB_OK|MB_ICONSTOP "${PRODUCT} is in use and could not be removed whole. Let the screensaver end, then uninstall again." /SD IDOK
    SetErrorLevel ${ERROR_SHARING_VIOLATION}
    Quit
  ${EndIf}
  Delete "$INSTDIR\readme.htm"
  Delete "$INSTDIR\LICENSE.txt"

  ; The folders it made, from the install folder up to the outermost one
  ; the installer made (recorded when it made them), each only when empty.
  ReadRegStr $5 HKLM "${INSTALL_KEY}" "MadeFolder"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegValue HKLM "${INSTALL_KEY}" "InstallDir"
  DeleteRegValue HKLM "${INSTALL_KEY}" "MadeFolder"
  DeleteRegKey /ifempty HKLM "${INSTALL_KEY}"
  DeleteRegKey /ifempty HKLM "Software\Grommetworks"
  ; No screensaver rather than a missing one.
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${If} $0 == "${SCREENSAVER}"
    DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${EndIf}

  ; This program cannot delete itself while it runs, but it can leave its
  ; folder: it moves to the temporary folder, whence the system deletes it
  ; at the next start. Where it cannot move, it and its folders go at the
  ; next start, and the status says a restart is needed.
  SetOutPath $TEMP
  System::Call 'kernel32::GetTickCount() i .r6'
  StrCpy $7 "$TEMP\knucklebrawl-uninstall-$6.exe"
  StrCpy $R0 $EXEPATH
  System::Call 'kernel32::MoveFileExW(w R0, w r7, i ${MOVEFILE_REPLACE_EXISTING}) i .r8'
  ${If} $8 != 0
    System::Call 'kernel32::MoveFileExW(w r7, p 0, i ${MOVEFILE_DELAY_UNTIL_REBOOT})'
    StrCpy $9 ""
  ${Else}
    System::Call 'kernel32::MoveFileExW(w R0, p 0, i ${MOVEFILE_DELAY_UNTIL_REBOOT})'
    StrCpy $9 "/REBOOTOK"
  ${EndIf}
  ; Only a recorded folder that holds the install folder is walked up to.
  StrLen $1 $5
  StrCpy $2 "$INSTDIR\" $1
  StrCpy $3 "$INSTDIR\" 1 $1
  ${If} $5 == ""
  ${OrIf} $2 != $5
  ${OrIf} $3 != "\"
    StrCpy $5 $INSTDIR
  ${EndIf}
  StrCpy $0 $INSTDIR
  ${Do}
    ${If} $9 == ""
      RMDir $0
    ${Else}
      RMDir /REBOOTOK $0
    ${EndIf}
    ${If} $0 == $5
      ${Break}
    ${EndIf}
    ${GetParent} $0 $0
  ${LoopUntil} $0 == ""
  ${If} $9 != ""
    MessageBox MB_OK|MB_ICONINFORMATION "${PRODUCT} has been removed; the last of its files go when Windows next starts." /SD IDOK
    SetErrorLevel ${ERROR_SUCCESS_REBOOT_REQUIRED}
  ${EndIf}
SectionEnd

; The user's own settings stay unless the user asks, as a reinstall expects.
Section /o "My Knucklebrawl settings"
  DeleteRegKey HKCU "${SETTINGS_KEY}"
  DeleteRegKey /ifempty HKCU "Software\Grommetworks"
SectionEnd
