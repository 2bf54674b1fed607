#pragma once
// The member picker "零售会员档案" of the counter sale: the members with the
// find box; "确认" (or a double click) hands the current member's number
// back in PickedMemberNo (QmMember.h).
#include "QmMember.h"
#include "QmMemberBrowser.h"

class QPushButton;

// Opens the picker at its own size and returns when it has closed; the caller
// then reads PickedMemberNo, which only a confirmed member changes.
void ShowHyXz();

class TFrmHyXz : public TFrmQmMemberBrowser
{
    Q_OBJECT
public:
    explicit TFrmHyXz(QWidget *parent = nullptr);

    QPushButton *BtnFindAll;   // 过滤
    QPushButton *btnOk;        // 确认
    QPushButton *BtnExit;      // 退出
    QPushButton *BtnRef;       // 刷新

    void btnOkClick();
};
