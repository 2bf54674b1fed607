#pragma once
// The user window: the administrator adds, changes and deletes users and clears
// their passwords; every user changes his own password and reads the login log
// (the administrator all of it, anybody else his own rows), newest first, its
// older rows read as the list comes near them.
#include "QmModal.h"

class QPushButton;
class QTabWidget;
class TKipGrid;
class TQmDataSource;
class TQmQuery;
class TQmUserLogQuery;

class TFrmQmUserCreate : public TFrmQmModal
{
    Q_OBJECT
public:
    // page "User": the user page only; "Logs": the login log only.
    explicit TFrmQmUserCreate(const QString &page, QWidget *parent = nullptr);

    QTabWidget *Page;
    QWidget *TabSheet1;   // "用户"
    QWidget *TabSheet4;   // "登录日志"
    TKipGrid *KipGrid1;
    TKipGrid *SgLog;
    TQmQuery *qrytmp;
    TQmUserLogQuery *QryLog;   // read in pages as the list is scrolled
    TQmDataSource *DsTmp;
    TQmDataSource *DsLog;

    QPushButton *BtnAdd;       // "增加"
    QPushButton *BtnMod;       // "修改"
    QPushButton *BtnDel;       // "删除", "改密" on an administrator row
    QPushButton *BtnAddAll;    // "类增"
    QPushButton *BtnClearPw;   // "消密", "改密" for anybody but the administrator
    QPushButton *BtnAddIn;     // "授权"
    QPushButton *Button1;      // "取消"
    QPushButton *btnClr;       // "清除"
    QPushButton *btnClrAll;    // "全清"
    QPushButton *BtnFinall;    // "过滤"
    QPushButton *btnClose;     // "取消"

    void BtnAddClick();
    void BtnModClick();
    void BtnDelClick();
    void BtnClearPwClick();
    void btnClrClick();
    void btnClrAllClick();
    void BtnFinallClick();

protected:
    void PrepareShow() override;

private:
    void loadLog();
    // Near the end of the rows read, the next page is read (once the move
    // that came near it is over).
    void fetchNearEnd();
    void reloadUsers(const QString &code);
    void updateDelCaption();
    QString currentField(const QString &name) const;

    QString m_page;
    bool m_fetchQueued = false;
};

// Opens the user window on page "User" or "Logs".
void ShowUserCreate(const QString &page);
