; The Windows installer: the dialog, the command line and the reader into Program Files (per
; machine; per user without administrator rights), in Hebrew first or English.
; Made by scripts/windows/installer.sh, which hands it VERSION, ICON, LICENSE, SIZE_KB, OUTFILE
; and FILES and UNFILES: the lists of the files of the programs' folder to install and remove.
; The two lists name every file of the programs' folder, so the uninstaller removes exactly what was
; installed.

Unicode true
Target amd64-unicode
ManifestDPIAware true
ManifestSupportedOS Win10
SetCompressor /SOLID lzma

!define PRODUCT "KolvexConv"
!define PRODUCT_KEY "Software\${PRODUCT}"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define MACHINE_ENVIRONMENT "SYSTEM\CurrentControlSet\Control\Session Manager\Environment"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
BrandingText "${PRODUCT} ${VERSION}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey /LANG=1033 "LegalCopyright" "2026 KolvexConv developers; licence: Expat (MIT)"

!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR "${PRODUCT}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${PRODUCT_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallDir"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${PRODUCT_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "InstallMode"
!include MultiUser.nsh
!include MUI2.nsh
!include LogicLib.nsh
!include WinMessages.nsh
!include StrFunc.nsh
!include FileFunc.nsh
!include Sections.nsh
${Using:StrFunc} StrStr
${Using:StrFunc} UnStrRep

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_LANGDLL_ALLLANGUAGES
!define MUI_LANGDLL_REGISTRY_ROOT SHCTX
!define MUI_LANGDLL_REGISTRY_KEY "${PRODUCT_KEY}"
!define MUI_LANGDLL_REGISTRY_VALUENAME "Language"
!define MUI_LANGDLL_WINDOWTITLE "שפת ההתקנה / Installer Language"
!define MUI_LANGDLL_INFO "בחרו את שפת ההתקנה.$\r$\nPlease choose the language of the installation."

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\kolvexconv.exe"
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The first language is the default one.
!insertmacro MUI_LANGUAGE "Hebrew"
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_RESERVEFILE_LANGDLL

LangString ShortcutName ${LANG_HEBREW} "המרת מסד נתונים לקולווקס 2"
LangString ShortcutName ${LANG_ENGLISH} "Kolvex Database Converter"
LangString ShortcutComment ${LANG_HEBREW} "המרת מסד נתונים מקולווקס לקולווקס 2"
LangString ShortcutComment ${LANG_ENGLISH} "Converts a Kolvex 1 database to Kolvex 2"
LangString SecProgramName ${LANG_HEBREW} "ממיר קולווקס"
LangString SecProgramName ${LANG_ENGLISH} "Kolvex converter"
LangString SecProgramText ${LANG_HEBREW} "חלון ההמרה, שורת הפקודה (kolvexconv-cli) ותוכנית הקריאה."
LangString SecProgramText ${LANG_ENGLISH} "The conversion dialog, the command line (kolvexconv-cli) and the reader."
LangString SecPathName ${LANG_HEBREW} "שורת הפקודה ב-PATH"
LangString SecPathName ${LANG_ENGLISH} "The command line on the PATH"
LangString SecPathText ${LANG_HEBREW} "הוספת תיקיית התוכנית למשתנה PATH, כדי להריץ את kolvexconv-cli מכל חלון פקודה."
LangString SecPathText ${LANG_ENGLISH} "Adds the program's folder to the PATH, so that kolvexconv-cli runs from any command window."
LangString PathNotChanged ${LANG_HEBREW} "משתנה PATH ארוך מדי כדי לשנותו בבטחה, ולכן לא שונה. אפשר להריץ את kolvexconv-cli מתיקיית התוכנית."
LangString PathNotChanged ${LANG_ENGLISH} "The PATH is too long to be changed safely, so it was left as it is. kolvexconv-cli runs from the program's folder."

; The environment key of this installation's mode, machine or user.
Var EnvRoot
!macro SelectEnvironment
  ${If} $MultiUser.InstallMode == "AllUsers"
    StrCpy $EnvRoot "HKLM"
  ${Else}
    StrCpy $EnvRoot "HKCU"
  ${EndIf}
!macroend
!macro ReadPath Out
  ${If} $EnvRoot == "HKLM"
    ReadRegStr ${Out} HKLM "${MACHINE_ENVIRONMENT}" "Path"
  ${Else}
    ReadRegStr ${Out} HKCU "Environment" "Path"
  ${EndIf}
!macroend
!macro DeletePath
  ${If} $EnvRoot == "HKLM"
    DeleteRegValue HKLM "${MACHINE_ENVIRONMENT}" "Path"
  ${Else}
    DeleteRegValue HKCU "Environment" "Path"
  ${EndIf}
  SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
!macroend
!macro WritePath Value
  ${If} $EnvRoot == "HKLM"
    WriteRegExpandStr HKLM "${MACHINE_ENVIRONMENT}" "Path" "${Value}"
  ${Else}
    WriteRegExpandStr HKCU "Environment" "Path" "${Value}"
  ${EndIf}
  SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
!macroend

Section "!$(SecProgramName)" SecProgram
  SectionIn RO
  !include "${FILES}"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The shortcut's name is in the language of the installation; the uninstaller reads it back.
  CreateShortcut "$SMPROGRAMS\$(ShortcutName).lnk" "$INSTDIR\kolvexconv.exe" "" \
    "$INSTDIR\kolvexconv.exe" 0 SW_SHOWNORMAL "" "$(ShortcutComment)"
  WriteRegStr SHCTX "${PRODUCT_KEY}" "Shortcut" "$SMPROGRAMS\$(ShortcutName).lnk"
  WriteRegStr SHCTX "${PRODUCT_KEY}" "InstallDir" "$INSTDIR"
  WriteRegStr SHCTX "${PRODUCT_KEY}" "InstallMode" "$MultiUser.InstallMode"

  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "$(ShortcutName)"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\kolvexconv.exe,0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "KolvexConv developers"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" \
    '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" \
    '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
SectionEnd

; Off unless chosen. NSIS holds at most ${NSIS_MAX_STRLEN} characters: a PATH that could be
; longer is never rewritten, as it would come back cut short.
!define /math PATH_ROOM ${NSIS_MAX_STRLEN} - 8
Section /o "$(SecPathName)" SecPath
  !insertmacro SelectEnvironment
  !insertmacro ReadPath $0
  ${StrStr} $1 ";$0;" ";$INSTDIR;"
  ${If} $1 != ""
    Return
  ${EndIf}
  StrLen $1 "$0;$INSTDIR"
  ${If} $1 >= ${PATH_ROOM}
    MessageBox MB_OK|MB_ICONINFORMATION "$(PathNotChanged)" /SD IDOK
    DetailPrint "$(PathNotChanged)"
    Return
  ${EndIf}
  ${If} $0 == ""
    StrCpy $0 "$INSTDIR"
  ${Else}
    StrCpy $0 "$0;$INSTDIR"
  ${EndIf}
  !insertmacro WritePath $0
  WriteRegStr SHCTX "${PRODUCT_KEY}" "PathEntry" "$INSTDIR"
SectionEnd

; Hebrew unless English is chosen, whatever the language of Windows. For installations without
; questions (/S): /LANG=1033 installs in English, /PATH puts the command line on the PATH.
Function .onInit
  !insertmacro MULTIUSER_INIT
  StrCpy $LANGUAGE ${LANG_HEBREW}
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/LANG=" $1
  ${IfNot} ${Errors}
    StrCpy $LANGUAGE $1
  ${EndIf}
  ClearErrors
  ${GetOptions} $0 "/PATH" $1
  ${IfNot} ${Errors}
    SectionSetFlags ${SecPath} ${SF_SELECTED}
  ${EndIf}
  !insertmacro MUI_LANGDLL_DISPLAY
FunctionEnd

Function un.onInit
  !insertmacro MULTIUSER_UNINIT
  !insertmacro MUI_UNGETLANGUAGE
FunctionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecProgram} "$(SecProgramText)"
  !insertmacro MUI_DESCRIPTION_TEXT ${SecPath} "$(SecPathText)"
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; Removes the files the installer put there, by name, and the folders only when nothing else is
; left in them: a database, a Kolvex2.dat or a report kept beside the program stays.
Section "Uninstall"
  !include "${UNFILES}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"

  ReadRegStr $0 SHCTX "${PRODUCT_KEY}" "Shortcut"
  ${If} $0 != ""
    Delete "$0"
  ${EndIf}

  ReadRegStr $0 SHCTX "${PRODUCT_KEY}" "PathEntry"
  ${If} $0 != ""
    !insertmacro SelectEnvironment
    !insertmacro ReadPath $1
    StrLen $2 $1
    ${If} $2 < ${PATH_ROOM}
      ${UnStrRep} $1 ";$1;" ";$0;" ";"
      ; Without the separators put around it for the search.
      StrCpy $1 $1 "" 1
      StrCpy $1 $1 -1
      ; A PATH that held only this folder was not there before.
      ${If} $1 == ""
        !insertmacro DeletePath
      ${Else}
        !insertmacro WritePath $1
      ${EndIf}
    ${EndIf}
  ${EndIf}

  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
  DeleteRegKey SHCTX "${PRODUCT_KEY}"
SectionEnd
