/*
 * Reads and stores the unit's details as six system values in table QmSys under type Sys, and
 * provides the dialog that edits them. CompanyKeys fixes the key order; ReadCompanyData returns
 * one text per key in that order, and StoreCompanyData writes them all back in one SetSysValues
 * call. The dialog's keyEdits lists its edits in that same order, so PrepareShow and Button1Click
 * pair edit i with key i.
 */
#include "QmSetComp.h"

#include "QmErrors.h"
#include "QmGuard.h"
#include "QmLog.h"
#include "QmMain.h"
#include "QmPicRes.h"
#include "QmSaveFailure.h"
#include "QmSettings.h"
#include "QmShellDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString SysTable = QStringLiteral("QmSys");
const QString SysType = QStringLiteral("Sys");
} // namespace

const QStringList &CompanyKeys()
{
    static const QStringList keys = {QStringLiteral("CNCOMPNAME"), QStringLiteral("CNCOMPTEL"),
                                     QStringLiteral("CNCOMPADDRESS"), QStringLiteral("CNCZ"),
                                     QStringLiteral("CNYB"), QStringLiteral("CNKH")};
    return keys;
}

QStringList ReadCompanyData()
{
    QStringList texts;
    for (const QString &key : CompanyKeys())
        texts << GetSysStr(SysTable, SysType, key);
    return texts;
}

void StoreCompanyData(const QStringList &texts)
{
    QmSysValues values;
    for (int i = 0; i < CompanyKeys().size(); ++i)
        values << qMakePair(CompanyKeys()[i], QmSysValue(texts.value(i)));
    SetSysValues(SysTable, SysType, values);
}

TFrmQmSetComp::TFrmQmSetComp(QWidget *parent)
    : TFrmQmModal(parent)
{
    SetHelpPage(QStringLiteral("116"), QStringLiteral("单位设置"));
    setObjectName(QStringLiteral("FrmQmSetComp"));
    setWindowTitle(QStringLiteral("设置单位"));

    Image1 = new TQmBanner(this, 70);
    Image1->setObjectName(QStringLiteral("Image1"));

    const auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    EdCompName = edit("EdCompName");
    EdCompTel = edit("EdCompTel");
    EdCz = edit("EdCz");
    EdYB = edit("EdYB");
    EDKH = edit("EDKH");
    EdCompaddress = edit("EdCompaddress");

    // The long texts take a whole line, the short ones share lines.
    auto *fields = new QGridLayout;
    fields->setHorizontalSpacing(8);
    fields->setVerticalSpacing(8);
    // Labels go in even columns and edits in the column after; a span of 3 stretches an edit
    // across columns 1 to 3, while phone and fax share row 1 in columns 1 and 3.
    const auto add = [&](const char *caption, QLineEdit *e, int row, int column, int span) {
        auto *label = new QLabel(QString::fromUtf8(caption), this);
        label->setBuddy(e);
        fields->addWidget(label, row, column, Qt::AlignRight);
        fields->addWidget(e, row, column + 1, 1, span);
    };
    add("单位名称：", EdCompName, 0, 0, 3);
    add("联系电话：", EdCompTel, 1, 0, 1);
    add("传真：", EdCz, 1, 2, 1);
    add("邮编：", EdYB, 2, 0, 1);
    add("开户银行：", EDKH, 3, 0, 3);
    add("单位地址：", EdCompaddress, 4, 0, 3);
    // Only the two edit columns stretch, so the short edits share the extra width evenly and the
    // labels keep their natural width.
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(3, 1);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(16, 12, 16, 10);
    body->setSpacing(8);
    body->addLayout(fields);
    body->addStretch(1);
    body->addLayout(AddConfirmButtons(this, Button1, Button2, "Button2", QStringLiteral("取消")));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Image1);
    layout->addLayout(body, 1);
    resize(480, 306);

    QmConnect(Button1, &QPushButton::clicked, this, &TFrmQmSetComp::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

QList<QLineEdit *> TFrmQmSetComp::keyEdits() const
{
    // The order must match CompanyKeys, not the on-screen order: the address comes third here
    // although it is shown last.
    return {EdCompName, EdCompTel, EdCompaddress, EdCz, EdYB, EDKH};
}

void TFrmQmSetComp::PrepareShow()
{
    try {
        Image1->setPixmap(LoadPicBitmap(QStringLiteral("SetComp")));
    } catch (const EQmBase &e) {
        ReportSaveFailure(windowTitle(), ErrSepPlain, e.message());
    }
    // This runs outside the picture's try, so a picture that fails to load still lets the stored
    // texts load.
    const QStringList texts = ReadCompanyData();
    const QList<QLineEdit *> edits = keyEdits();
    for (int i = 0; i < edits.size(); ++i) {
        edits[i]->setText(texts.value(i));
        edits[i]->setCursorPosition(0);   // a long text shows its beginning
    }
}

void TFrmQmSetComp::Button1Click()
{
    QStringList texts;
    for (QLineEdit *e : keyEdits())
        texts << e->text();
    // When storing fails, StoreOrReport answers false and the dialog stays open with the typed
    // texts.
    if (!StoreOrReport(windowTitle(), [&texts] { StoreCompanyData(texts); }))
        return;
    // The main window's first status panel takes the new name only when that window exists, with
    // no second read from the database.
    if (FrmQmMain)
        FrmQmMain->BarPanel0->setText(EdCompName->text());
    accept();
}
