#pragma once
// Process-wide state: program paths, the current user, run-time flags and the
// display and business settings with their built-in defaults. Every variable is
// named exactly like the settings key it mirrors.
#include <QString>
#include <QStringList>

namespace QmDefine {
inline constexpr const char *AppTitle = "恒屿药品管理系统";
inline constexpr const char *AppVersion = "1.3";
}

extern QString AppPath;   // program folder, ends in "/"
extern QString XmlPath;   // AppPath + "Qmxml", no trailing "/"
extern QString CurUserCode;
extern QString CurUserName;
extern bool IsAdminUser;
extern bool UserLoggedIn;
extern bool SaveGridLayouts;
extern bool UpdateCheckPending;
extern QString GspDocName;
extern QString GspDocKind;
extern const QStringList DictTableNames;

// Settings (FType "set" in QmSys).
extern QString cnBgColor;
extern QString cnBtnColor;
extern QString CnbtnFontColor;
extern QString CnXzColor;
extern bool vnAnimateForm;
extern bool cnBoolFont;
extern bool vnBoolPic;
extern QString cnFontName;
extern int cnFontSize;
extern bool cnFormMax;
extern int QmHelpType;
extern bool VnYczero;
extern bool VnLszero;
extern bool VnShowCbj;
extern int VnHykhBl;
extern bool vnEditCk;
extern bool VnClzero;
extern int VnClCount;
extern bool VnQmYc;
extern bool VnCgYc;
extern int VnJxDays;
extern bool vnUpdateVerion;

// Puts every variable back to its built-in default (start of a run, and tests).
void ResetQmDefine();

// Sets AppPath and XmlPath from the executable's folder and creates XmlPath.
void InitAppPaths();
// Points the program at another program folder (tests build one in a temporary
// folder); creates its Qmxml folder like InitAppPaths does.
void SetAppPath(const QString &folder);
