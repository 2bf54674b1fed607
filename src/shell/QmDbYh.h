#pragma once
// The maintenance dialog: the operations on the database file as a whole.
#include "QmModal.h"

class QPushButton;
class TQmBanner;

class TFrmQmDbYh : public TFrmQmModal
{
    Q_OBJECT
public:
    explicit TFrmQmDbYh(QWidget *parent = nullptr);

    TQmBanner *Image1;
    QPushButton *BtnCompact;      // "压缩与修复"
    QPushButton *BtnBackup;       // "数据备份"
    QPushButton *BtnRestore;      // "数据恢复"
    QPushButton *BtnClearLog;     // "清除所有日志"
    QPushButton *BtnClearTables;  // "数据表清空"
    QPushButton *BtnExit;         // "退出"

    void BtnClearLogClick();

protected:
    // Puts the picture into the banner; a failure is reported and the dialog
    // opens without it.
    void PrepareShow() override;
};

void ShowDbYh();
