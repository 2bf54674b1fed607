#include "QmMain.h"

#include "QmDefine.h"

TFrmQmMain *FrmQmMain = nullptr;

TFrmQmMain::TFrmQmMain(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FrmQmMain"));
    if (!FrmQmMain)
        FrmQmMain = this;
    setWindowTitle(QStringLiteral("医药系统 ") + QString::fromUtf8(QmDefine::AppVersion));
    InitAppPaths();
}

TFrmQmMain::~TFrmQmMain()
{
    if (FrmQmMain == this)
        FrmQmMain = nullptr;
}
