/*
 * The maintenance dialog: a banner over one centred column of six buttons. Each button hands its
 * work to a function outside the dialog (compaction, backup, restore, the clearing dialog) or to
 * BtnClearLogClick. The dialog keeps no state of its own, and ShowDbYh builds it, shows it and
 * frees it.
 */
#include "QmDbYh.h"

#include "QmDbMaint.h"
#include "QmDbRestore.h"
#include "QmErrors.h"
#include "QmGuard.h"
#include "QmLog.h"
#include "QmMessages.h"
#include "QmPicRes.h"
#include "QmQCB.h"
#include "QmSaveFailure.h"
#include "QmShellDialog.h"

#include <QPushButton>
#include <QVBoxLayout>

TFrmQmDbYh::TFrmQmDbYh(QWidget *parent)
    : TFrmQmModal(parent)
{
    SetHelpPage(QStringLiteral("112"), QStringLiteral("数据库维护"));
    setObjectName(QStringLiteral("FrmQmDbYh"));
    setWindowTitle(QStringLiteral("操作对话框"));

    Image1 = new TQmBanner(this);
    Image1->setObjectName(QStringLiteral("Image1"));

    auto *buttons = new QVBoxLayout;
    buttons->setContentsMargins(0, 10, 0, 12);
    buttons->setSpacing(6);
    const auto addButton = [&](const char *name, const char *caption) {
        auto *button = new QPushButton(QString::fromUtf8(caption), this);
        button->setObjectName(QString::fromLatin1(name));
        button->setFixedSize(220, 28);
        // No button becomes the default when it gets focus, so Enter does not trigger whichever
        // button is focused.
        button->setAutoDefault(false);
        buttons->addWidget(button, 0, Qt::AlignHCenter);
        return button;
    };
    BtnCompact = addButton("BtnCompact", "压缩与修复");
    BtnBackup = addButton("BtnBackup", "数据备份");
    BtnRestore = addButton("BtnRestore", "数据恢复");
    BtnClearLog = addButton("BtnClearLog", "清除所有日志");
    BtnClearTables = addButton("BtnClearTables", "数据表清空");
    BtnExit = addButton("BtnExit", "退出");

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Image1);
    layout->addLayout(buttons, 1);
    resize(526, 314);

    QmConnect(BtnCompact, &QPushButton::clicked, this, [this] { CompactAndRepair(this); });
    QmConnect(BtnBackup, &QPushButton::clicked, this, [this] { CloseAndBackupDatabase(this); });
    QmConnect(BtnRestore, &QPushButton::clicked, this, [this] { RestoreChosenDatabase(this); });
    QmConnect(BtnClearLog, &QPushButton::clicked, this, &TFrmQmDbYh::BtnClearLogClick);
    QmConnect(BtnClearTables, &QPushButton::clicked, this, [this] { ShowQmQCB(this); });
    connect(BtnExit, &QPushButton::clicked, this, &QDialog::close);
}

void TFrmQmDbYh::PrepareShow()
{
    try {
        Image1->setPixmap(LoadPicBitmap(QStringLiteral("about")));
    } catch (const EQmBase &e) {
        ReportSaveFailure(windowTitle(), ErrSepPlain, e.message());
    }
}

void TFrmQmDbYh::BtnClearLogClick()
{
    // The success message follows only when ClearUserLog returns; an exception skips it.
    ClearUserLog(QString());
    ShowInfo(QStringLiteral("系统日志,清除成功 "));
}


void ShowDbYh()
{
    TFrmQmModal::Create<TFrmQmDbYh>()->ShowAndFree();
}
