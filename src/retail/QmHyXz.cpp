/*
 * A member picker built on TQmMemberBrowser with the description from hyxzKind. The base supplies
 * the find box, the count label, the grid and the filter and refresh actions; this class adds the
 * buttons, the layout and the choice. Confirming by the button, by Enter or by a double-click on
 * the grid stores the current member number in PickedMemberNo and accepts. Leaving any other way
 * sets nothing.
 */
#include "QmHyXz.h"

#include "KipFindBox.h"
#include "KipGrid.h"
#include "QmDataSet.h"
#include "QmGuard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QmMemberBrowserKind &hyxzKind()
{
    // Built once, on first use, and shared by every picker.
    static const QmMemberBrowserKind kind{
        "FrmHyXz",
        "QmHyXz.xml",
        {{"FHybh", "会员编号"},
         {"Fname", "会员姓名"},
         {"Fwbm", "五笔码"},
         {"Fpym", "拼音码"},
         {"FHytm", "会员条码"},
         {"FJe", "累计金额"},
         {"Fjf", "累计积分"},
         {"Ftel", "联系电话"}},
        false,
        "零售会员档案",
        false,
    };
    return kind;
}

QPushButton *pickerButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    b->setMinimumWidth(80);
    return b;
}

} // namespace

void ShowHyXz()
{
    // Always at its own size, whatever cnFormMax says: it sits over the counter sale.
    TFrmQmModal::Create<TFrmHyXz>()->ShowAndFree();
}

TFrmHyXz::TFrmHyXz(QWidget *parent)
    : TFrmQmMemberBrowser(hyxzKind(), parent)
{
    BtnFindAll = pickerButton(this, "BtnFindAll", QStringLiteral("过滤"));
    btnOk = pickerButton(this, "btnOk", QStringLiteral("确认"));
    // The default button, so Enter in the window confirms.
    btnOk->setDefault(true);
    BtnExit = pickerButton(this, "BtnExit", QStringLiteral("退出"));
    BtnRef = pickerButton(this, "BtnRef", QStringLiteral("刷新"));

    auto *findRow = new QHBoxLayout;
    findRow->setSpacing(12);
    findRow->addWidget(FindBox, 1);
    findRow->addWidget(LbCount);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BtnFindAll);
    buttons->addWidget(BtnRef);
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(BtnExit);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);
    layout->addLayout(findRow);
    layout->addWidget(SgYp, 1);
    layout->addLayout(buttons);
    resize(800, 480);

    QmConnect(BtnFindAll, &QPushButton::clicked, this, [this] { FindAllClick(); });
    QmConnect(BtnRef, &QPushButton::clicked, this, [this] { RefreshClick(); });
    QmConnect(btnOk, &QPushButton::clicked, this, &TFrmHyXz::btnOkClick);
    // Leaves the picker without a member, as Esc and the close box do.
    connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
    // A double-click confirms like the OK button. It is wrapped in QmGuarded because this callback
    // is not connected through QmConnect.
    SgYp->OnDblClick = [this](QObject *) { QmGuarded([this] { btnOkClick(); }); };
}

void TFrmHyXz::btnOkClick()
{
    // With an empty list the window still accepts, leaving PickedMemberNo as it was.
    if (HasMembers())
        PickedMemberNo = CurrentMemberNo();
    done(QDialog::Accepted);
}
