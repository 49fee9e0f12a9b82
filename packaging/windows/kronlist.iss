; Installer of Кронлист for Windows (Inno Setup 6). Build the deployed folder first, as
; docs/windows.md shows, then from the repository root:
;   iscc /DAppVersion=1.0.4 /DDeployDir=..\..\dist\bin packaging\windows\kronlist.iss
; The installer goes to dist\installer\. The user's data live in %LOCALAPPDATA%\Kronlist, outside
; the program folder: installing a new version over the old one and uninstalling leave them alone.

#ifndef AppVersion
  #define AppVersion "1.0.4"
#endif
#ifndef DeployDir
  #define DeployDir "..\..\dist\bin"
#endif

[Setup]
; The same AppId for every version, so a new version installs over the old one.
AppId={{DA20DB69-BB3E-44F7-9EAA-10C351952119}
AppName=Кронлист
AppVersion={#AppVersion}
AppVerName=Кронлист {#AppVersion}
DefaultDirName={autopf}\Kronlist
DefaultGroupName=Кронлист
DisableProgramGroupPage=yes
PrivilegesRequired=lowest
PrivilegesRequiredOverridesAllowed=dialog
ArchitecturesAllowed=x64compatible
ArchitecturesInstallIn64BitMode=x64compatible
SetupIconFile=..\..\assets\kronlist.ico
UninstallDisplayIcon={app}\kronlist.exe
OutputDir=..\..\dist\installer
OutputBaseFilename=kronlist-{#AppVersion}-setup
Compression=lzma2
SolidCompression=yes
WizardStyle=modern
CloseApplications=yes

[Languages]
Name: "russian"; MessagesFile: "compiler:Languages\Russian.isl"

[Tasks]
Name: "desktopicon"; Description: "{cm:CreateDesktopIcon}"; GroupDescription: "{cm:AdditionalIcons}"

[Files]
; kronlist.exe with the Qt libraries, plugins and translations/qtbase_ru.qm that windeployqt and
; `cmake --install` put beside it, and the other DLLs (QuaZip, SQLite, zlib, picture codecs).
Source: "{#DeployDir}\*"; DestDir: "{app}"; Flags: ignoreversion recursesubdirs createallsubdirs

[Icons]
Name: "{group}\Кронлист"; Filename: "{app}\kronlist.exe"
Name: "{autodesktop}\Кронлист"; Filename: "{app}\kronlist.exe"; Tasks: desktopicon

[Run]
Filename: "{app}\kronlist.exe"; Description: "{cm:LaunchProgram,Кронлист}"; Flags: nowait postinstall skipifsilent
