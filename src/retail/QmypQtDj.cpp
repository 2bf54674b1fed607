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
    // Alt+R stays 刷新's, as in every list window; registering takes Y (药),
    // a letter no other control here holds (Q switches the find box's mode,
    // D belongs to the catalogue's delete action, idle in this window).
    ActYpQyDj = AddAction("ActYpQyDj", QStringLiteral("缺药登记(&Y)"));
    QmConnect(ActYpQyDj, &QAction::triggered, this, &TFrmQmypQtDj::ActYpQyDjExecute);
}

void TFrmQmypQtDj::ActYpQyDjExecute()
{
    if (Pane->HasRows())
        ShowYpQyDjEd(QryYp->FieldByName(QStringLiteral("FSPID"))->AsString());
}
