; The installer: per user (no administrator rights), into the user's own programs folder, with a
; Start menu entry and an uninstaller that removes what was installed and nothing else.
; makensis -DVERSION=0.1 -DSOURCE=deployed-folder -DOUTFILE=Varneth-0.1-setup-x64.exe installer.nsi
Unicode true
; A 64-bit installer: the program is 64-bit only, and it runs where there is no 32-bit layer (wine64).
Target amd64-unicode
!include "MUI2.nsh"

Name "Varneth ${VERSION}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\Varneth"
InstallDirRegKey HKCU "Software\Varneth" "InstallDir"
SetCompressor /SOLID lzma

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Varneth"
!define MUI_ICON "${ICON}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"
!insertmacro MUI_LANGUAGE "English"

Section "Varneth"
    SetShellVarContext current
    SetOutPath "$INSTDIR"
    File /r "${SOURCE}\*.*"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortCut "$SMPROGRAMS\Varneth.lnk" "$INSTDIR\varneth.exe"
    CreateShortCut "$SMPROGRAMS\Varneth demo.lnk" "$INSTDIR\varneth-demo.exe"
    WriteRegStr HKCU "Software\Varneth" "InstallDir" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Varneth"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\varneth.exe"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    SetShellVarContext current
    Delete "$SMPROGRAMS\Varneth.lnk"
    Delete "$SMPROGRAMS\Varneth demo.lnk"
    !include "${SOURCE}.uninstall.nsh"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
    DeleteRegKey HKCU "Software\Varneth"
SectionEnd
