; The Windows installer: lundrove.exe, lundrove-pak.exe and the licence under
; Program Files, a Start-menu entry, "Open with" for .pak files, and an
; uninstaller that takes away exactly what the installer added. /S installs
; or uninstalls without a question. Built on Linux by makensis with
;   -DVERSION=<x.y> -DSTAGE=<folder of the stripped programs and LICENSE.txt>
;   -DOUTFILE=<setup.exe>
; (cmake/install.cmake).

; A 64-bit installer for the 64-bit programs; it needs no 32-bit Windows
; layer (nor Wine's).
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "LogicLib.nsh"
!include "x64.nsh"

!define APP "Lundrove"
!define CLASSES "Software\Classes"
!define PROGID "Lundrove.Pak"
!define APPKEY "${CLASSES}\Applications\lundrove.exe"
!define UNINSTKEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Lundrove"
; What the installer found already there, kept in its uninstall key so that
; the uninstaller leaves those alone.
!define MADE_PAK "MadePakKey"
!define MADE_PROGIDS "MadeOpenWithProgids"
!define MADE_DEFAULT "MadePakDefault"

Name "${APP} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${APP}"
ShowInstDetails nevershow
ShowUninstDetails nevershow
LoadLanguageFile "${NSISDIR}\Contrib\Language files\French.nlf"
LicenseData "${STAGE}\LICENSE.txt"
BrandingText "${APP} ${VERSION}"

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=${LANG_FRENCH} "ProductName" "${APP}"
VIAddVersionKey /LANG=${LANG_FRENCH} "FileDescription" "Installation de ${APP} ${VERSION}"
VIAddVersionKey /LANG=${LANG_FRENCH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_FRENCH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_FRENCH} "CompanyName" "The Lundrove team"
VIAddVersionKey /LANG=${LANG_FRENCH} "LegalCopyright" "Copyright (c) 2026 The Lundrove team, MIT licence"

Page license
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Section "Lundrove"
  SetOutPath "$INSTDIR"
  File "${STAGE}\lundrove.exe"
  File "${STAGE}\lundrove-pak.exe"
  File "${STAGE}\LICENSE.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\${APP}.lnk" "$INSTDIR\lundrove.exe" "" "$INSTDIR\lundrove.exe" 0

  ; What was there before: .pak, its list of programs, its default program.
  StrCpy $0 "0"
  StrCpy $1 "0"
  StrCpy $2 "0"
  ClearErrors
  EnumRegKey $3 HKLM "${CLASSES}\.pak" 0
  ${If} ${Errors}
    StrCpy $0 "1"
  ${EndIf}
  ClearErrors
  EnumRegKey $3 HKLM "${CLASSES}\.pak\OpenWithProgids" 0
  ${If} ${Errors}
    StrCpy $1 "1"
  ${EndIf}
  ClearErrors
  ReadRegStr $3 HKLM "${CLASSES}\.pak" ""
  ${If} ${Errors}
  ${OrIf} $3 == ""
    ; No program opens .pak files yet: Lundrove becomes the one; an existing
    ; choice is never taken over.
    StrCpy $2 "1"
    WriteRegStr HKLM "${CLASSES}\.pak" "" "${PROGID}"
  ${EndIf}

  WriteRegStr HKLM "${CLASSES}\${PROGID}" "" "Archive PAK"
  WriteRegStr HKLM "${CLASSES}\${PROGID}\DefaultIcon" "" '"$INSTDIR\lundrove.exe",0'
  WriteRegStr HKLM "${CLASSES}\${PROGID}\shell\open\command" "" '"$INSTDIR\lundrove.exe" "%1"'
  WriteRegStr HKLM "${CLASSES}\.pak\OpenWithProgids" "${PROGID}" ""
  WriteRegStr HKLM "${APPKEY}" "FriendlyAppName" "${APP}"
  WriteRegStr HKLM "${APPKEY}\SupportedTypes" ".pak" ""
  WriteRegStr HKLM "${APPKEY}\shell\open\command" "" '"$INSTDIR\lundrove.exe" "%1"'

  WriteRegStr HKLM "${UNINSTKEY}" "DisplayName" "${APP} ${VERSION}"
  WriteRegStr HKLM "${UNINSTKEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTKEY}" "Publisher" "The Lundrove team"
  WriteRegStr HKLM "${UNINSTKEY}" "DisplayIcon" '"$INSTDIR\lundrove.exe",0'
  WriteRegStr HKLM "${UNINSTKEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTKEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTKEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTKEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTKEY}" "NoRepair" 1
  WriteRegStr HKLM "${UNINSTKEY}" "${MADE_PAK}" "$0"
  WriteRegStr HKLM "${UNINSTKEY}" "${MADE_PROGIDS}" "$1"
  WriteRegStr HKLM "${UNINSTKEY}" "${MADE_DEFAULT}" "$2"

  ; The shell reads the new associations at once.
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

; Deletes the HKLM key on the stack when it holds neither keys nor values
; (DeleteRegKey /ifempty looks at the keys only).
Function un.DeleteKeyIfEmpty
  Exch $R0
  Push $R1
  Push $R2
  EnumRegKey $R1 HKLM "$R0" 0
  EnumRegValue $R2 HKLM "$R0" 0
  ${If} $R1 == ""
  ${AndIf} $R2 == ""
    DeleteRegKey HKLM "$R0"
  ${EndIf}
  Pop $R2
  Pop $R1
  Pop $R0
FunctionEnd

Section "Uninstall"
  ReadRegStr $0 HKLM "${UNINSTKEY}" "${MADE_PAK}"
  ReadRegStr $1 HKLM "${UNINSTKEY}" "${MADE_PROGIDS}"
  ReadRegStr $2 HKLM "${UNINSTKEY}" "${MADE_DEFAULT}"

  Delete "$SMPROGRAMS\${APP}.lnk"
  Delete "$INSTDIR\lundrove.exe"
  Delete "$INSTDIR\lundrove-pak.exe"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  ; Only when empty: files the user put there stay.
  RMDir "$INSTDIR"

  DeleteRegKey HKLM "${APPKEY}"
  DeleteRegKey HKLM "${CLASSES}\${PROGID}"
  DeleteRegValue HKLM "${CLASSES}\.pak\OpenWithProgids" "${PROGID}"
  ${If} $1 == "1"
    Push "${CLASSES}\.pak\OpenWithProgids"
    Call un.DeleteKeyIfEmpty
  ${EndIf}
  ; The default goes only if it is still the one the installer set.
  ReadRegStr $3 HKLM "${CLASSES}\.pak" ""
  ${If} $2 == "1"
  ${AndIf} $3 == "${PROGID}"
    DeleteRegValue HKLM "${CLASSES}\.pak" ""
  ${EndIf}
  ${If} $0 == "1"
    Push "${CLASSES}\.pak"
    Call un.DeleteKeyIfEmpty
  ${EndIf}
  DeleteRegKey HKLM "${UNINSTKEY}"

  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd
