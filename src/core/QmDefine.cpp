/*
 * Defines the process-wide variables the header declares. ResetQmDefine assigns their defaults,
 * and a namespace-scope initializer calls it during static initialization. SetAppPath turns a
 * folder into AppPath and derives XmlPath from it.
 */
#include "QmDefine.h"

#include <QCoreApplication>
#include <QDir>

// These are defined above the initializer that calls ResetQmDefine, so within this unit they are
// constructed before it writes to them.
QString AppPath;
QString XmlPath;
QString CurUserCode;
QString CurUserName;
bool IsAdminUser = false;
bool UserLoggedIn = false;
bool SaveGridLayouts = true;
bool UpdateCheckPending = true;
QString GspDocName;
QString GspDocKind;
const QStringList DictTableNames = {"QmYp",  "QmYl",   "Qmhw",  "Qmjx",   "QmJldw", "QmPzWh",
                                    "QmGys", "QmSCyw", "QmYpBs", "QmJsfs", "QmLpDh", "Qmzlzk"};

QString cnBgColor;
QString cnBtnColor;
QString CnbtnFontColor;
QString CnXzColor;
bool vnAnimateForm;
bool cnBoolFont;
bool vnBoolPic;
QString cnFontName;
int cnFontSize;
bool cnFormMax;
int QmHelpType;
bool VnYczero;
bool VnLszero;
bool VnShowCbj;
int VnHykhBl;
bool vnEditCk;
bool VnClzero;
int VnClCount;
bool VnQmYc;
bool VnCgYc;
int VnJxDays;
bool vnUpdateVerion;

// AppPath, XmlPath and DictTableNames are not touched here.
void ResetQmDefine()
{
    CurUserCode.clear();
    CurUserName.clear();
    IsAdminUser = false;
    UserLoggedIn = false;
    SaveGridLayouts = true;
    UpdateCheckPending = true;
    GspDocName.clear();
    GspDocKind.clear();

    cnBgColor = QStringLiteral("255,255,255");
    cnBtnColor = QStringLiteral("255,255,255");
    CnbtnFontColor = QStringLiteral("0,0,0");
    CnXzColor = QStringLiteral("255,255,255");
    vnAnimateForm = true;
    cnBoolFont = false;
    vnBoolPic = true;
    cnFontName = QStringLiteral("新宋体");
    cnFontSize = 9;
    cnFormMax = false;
    QmHelpType = 0;
    VnYczero = true;
    VnLszero = false;
    VnShowCbj = true;
    VnHykhBl = 95;
    vnEditCk = false;
    VnClzero = false;
    VnClCount = 10;
    VnQmYc = false;
    VnCgYc = true;
    VnJxDays = 180;
    vnUpdateVerion = true;
}

namespace {
// The defaults hold from process start, before any code runs.
const bool defaultsSet = (ResetQmDefine(), true);
}

void SetAppPath(const QString &folder)
{
    // cleanPath drops "." and ".." and any trailing slash; exactly one slash is then added, so
    // "/opt/qm/../app/" becomes "/opt/app/", and "/" stays as it is.
    QString dir = QDir::cleanPath(QDir(folder).absolutePath());
    if (!dir.endsWith(u'/'))
        dir += u'/';
    AppPath = dir;
    XmlPath = AppPath + QStringLiteral("Qmxml");
    // mkpath also creates missing parent folders and succeeds when the folder already exists.
    QDir().mkpath(XmlPath);
}

void InitAppPaths()
{
    SetAppPath(QCoreApplication::applicationDirPath());
}
