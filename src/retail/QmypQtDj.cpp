#include "QmypQtDj.h"

#include "QmDataSet.h"
#include "QmGuard.h"
#include "QmYpQyDjEd.h"

#include <QAction>

namespace {
TQmClassTree &qtDjClassTree()
{
    static TQmClassTree tree;
    return tree;
}
} // namespace

const TQmCatalogueSetup &TFrmQmypQtDj::Setup()
{
    static const TQmCatalogueSetup setup{
        .objectName = QStringLiteral("FrmQmypQtDj"),
        .caption = QStringLiteral("缺药登记"),
        .layoutFile = QStringLiteral("QmSpjkQtDj.xml"),
        .classTree = &qtDjClassTree(),
        .toolBar = {QStringLiteral("ActYpQyDj"), QStringLiteral("|"), QStringLiteral("ActRef"),
                    QStringLiteral("ActBaseData"), QStringLiteral("|"), QStringLiteral("PrintMenu"),
                    QStringLiteral("|"), QStringLiteral("ActMode"), QStringLiteral("ActFindAll"), QStringLiteral("|"),
                    QStringLiteral("ActExit")},
        .editing = false,
        // The drop-down "打印功能" is there, but this list is not printed.
        .printing = false,
        .printId = {},
        .printAlias = {},
        .helpId = QStringLiteral("106"),
        .helpTitle = QStringLiteral("零售缺药登记"),
        .logCloseFailure = true,
    };
    return setup;
}

void ShowYpQtdj()
{
    auto *form = TFrmQmModal::Create<TFrmQmypQtDj>();
    form->setWindowState(form->windowState() | Qt::WindowMaximized);
    form->ShowAndFree();
}

TFrmQmypQtDj::TFrmQmypQtDj(QWidget *parent)
    : TFrmQmypjk(Setup(), parent)
{
    ActYpQyDj = AddAction("ActYpQyDj", QStringLiteral("缺药登记(&R)"));
    QmConnect(ActYpQyDj, &QAction::triggered, this, &TFrmQmypQtDj::ActYpQyDjExecute);
    // 刷新(&R) and 缺药登记(&R) share their letter; Alt+R registers, which is
    // what this window is for (two owners of one key would leave it dead).
    ActRef->setShortcut({});
}

void TFrmQmypQtDj::ActYpQyDjExecute()
{
    if (Pane->HasRows())
        ShowYpQyDjEd(QryYp->FieldByName(QStringLiteral("FSPID"))->AsString());
}
