#pragma once
// The member list "零售会员档案": every member with the find box, adding,
// changing, viewing and deleting members through the member editor, the
// gift redemption of the current member, the filter dialog and the list's
// report "8029". Opened by the main window's "零售会员管理" and by the
// counter sale's "会员登记".
#include "QmMemberBrowser.h"

class QAction;
class QFrame;
class QToolBar;
class QToolButton;
class TKipDBNavigator;

// Opens the member list (maximised under cnFormMax) and returns when it has closed.
void ShowHyGl();

class TFrmHygl : public TFrmQmMemberBrowser
{
    Q_OBJECT
public:
    explicit TFrmHygl(QWidget *parent = nullptr);

    QFrame *CoolBar1;           // the tool bar's band, shown once the window is
    QToolBar *ToolBar1;
    QToolButton *BtnPrintMenu;  // "打印功能"
    TKipDBNavigator *DBNavigator;

    QAction *ActAdd, *ActMod, *ActShow, *Actdel, *ActRef;
    QAction *ActPrintDesign, *ActShowPrint, *ActPrint, *Acthydhlp, *ActFindAll, *ActExit;

    void ActAddExecute();
    void ActModExecute();
    void ActShowExecute();
    void ActdelExecute();
    void ActRefExecute();
    void ActPrintDesignExecute();
    void ActShowPrintExecute();
    void ActPrintExecute();
    void ActhydhlpExecute();
    void ActFindAllExecute();

protected:
    void PrepareShow() override;
    void FormShow() override;
    void MembersChanged() override;

private:
    void buildToolBar();
};
