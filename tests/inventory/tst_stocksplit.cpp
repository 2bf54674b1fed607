// The stock split's line editor, driven through the real dialog over a
// fixture batch and the bill's live lines query.
#include "KipEdits.h"
#include "KipGrid.h"
#include "QmBillKinds.h"
#include "QmDataSet.h"
#include "QmDefine.h"
#include "QmErrors.h"
#include "QmFind.h"
#include "QmModalProbe.h"
#include "QmScriptedMessages.h"
#include "QmShot.h"
#include "QmSql.h"
#include "QmTestFixture.h"
#include "QmTestRows.h"
#include "QmYpClEd.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>

namespace {

const QString BillNo = QStringLiteral("Cl202405200001");

// One box of 24 capsules at 24 / 36 with 5 in stock, the units 盒, 粒 and 片.
struct SplitBill
{
    SplitBill(const QVariant &factor = 12, const QString &splitUnit = "粒")
    {
        QmExec("INSERT INTO QmSpjk(Fspid, Fspmc, Fspgg, Fspdw, FClxs, Fspcldw) "
               "VALUES(1001, '阿莫西林胶囊', '0.25g*24粒', '盒', ?, ?)",
               {factor, splitUnit});
        QmExec("INSERT INTO T3_Spk(SPID, PH, Cbj, Lsj, Kcsl, XqText) VALUES(1001, 'B20240301', 24, 36, 5, '2026.03.01')");
        QmExec("INSERT INTO QmJldw(FCode, FDesc, FPY, FWB, FEC) VALUES(1, '盒', 'H', 'H', 'h'), (2, '粒', 'L', 'O', 'l'), "
               "(3, '片', 'P', 'T', 'pian')");
        product.SetSQL("Select *,a.Cbj as NewCbj,a.Lsj as NewLsj from T3_Spk a left join QmSpjk b on a.spid = b.Fspid ");
        product.Open();
        lines.SetSQL("select * from T2_YpClMx where DjID=? order by xh", {BillNo});
        lines.Open();
    }

    void edit(const QString &mode, const std::function<void(TFrmqmYpClEd *)> &act, bool withProduct = true)
    {
        auto *ed = qobject_cast<TFrmqmYpClEd *>(CreateLineEditor(QmBillKindId::YpCl, nullptr));
        QVERIFY(ed);
        OnNextModal([act](QDialog *d) {
            // Leaving a field is only told to the active window.
            ActivateWindow(d);
            act(static_cast<TFrmqmYpClEd *>(d));
        });
        ed->EditLine(mode, &lines, lines.RecordCount(), BillNo, withProduct ? &product : nullptr);
    }

    // A stored line, made the current one.
    void addLine()
    {
        QmExec("INSERT INTO T2_YpClMx(DjID, xh, SPID, Fspmc, FSpGG, SL, Gjj, Gje, Lsj, Lse, PH, FSpDw, FCldw, FKcsl, "
               "FClxs, FClgg, XqText) VALUES(?, 1, 1001, '阿莫西林胶囊', '0.25g*24粒', 2, 1.9, 24, 2.95, 36, "
               "'B20240301', '盒', '粒', 5, 12, '0.25g', '2026.03.01')",
               {BillNo});
        lines.Requery();
        lines.Last();
    }

    QString stored(const QString &columns) const
    {
        QStringList texts;
        for (const QVariant &v : row(QString("select %1 from T2_YpClMx where DjID=?").arg(columns), {BillNo}))
            texts << v.toString();
        return texts.join('|');
    }

    TQmQuery product;
    TQmQuery lines;
};

void retype(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
}

// Types text over what edit shows, as a person does: to its end, the old
// text rubbed out, the new typed.
void typeOver(QLineEdit *edit, const QString &text)
{
    QTest::keyClick(edit, Qt::Key_End);
    for (qsizetype i = edit->text().size(); i > 0; --i)
        QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// Moves the focus on from where it is, as Tab does.
void leave(QWidget *to)
{
    to->setFocus();
    QApplication::processEvents();
}

QString prices(TFrmqmYpClEd *ed)
{
    return ed->Gjj->text() + '/' + ed->Ysj->text();
}

} // namespace

class TstStockSplit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { vnAnimateForm = false; }

    // A new line takes the product's factor and split unit, else the setting's
    // factor; the prices per split unit follow; the batch's expiry goes with it.
    void addFillsFromTheBatch_data()
    {
        QTest::addColumn<QVariant>("factor");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("clxs");
        QTest::addColumn<QString>("prices");
        QTest::newRow("product's factor 12") << QVariant(12) << "片" << "12" << "2/3";
        QTest::newRow("no factor: the setting's") << QVariant() << "" << "8" << "3/4.5";
        QTest::newRow("factor 0: the setting's") << QVariant(0) << "" << "8" << "3/4.5";
    }
    void addFillsFromTheBatch()
    {
        QFETCH(QVariant, factor);
        QFETCH(QString, unit);
        QFETCH(QString, clxs);
        QFETCH(QString, prices);
        QmTestFixture fx;
        vnAnimateForm = false;
        VnClCount = 8;
        SplitBill bill(factor, unit);
        QStringList shown;
        QString caption;
        bill.edit("Add", [&](TFrmqmYpClEd *ed) {
            caption = ed->windowTitle();
            shown << ed->EdDjid->text() << ed->EdXh->text() << ed->EdSpid->text() << ed->EDSPmc->text() << ed->Ph->text()
                  << ed->Sl->text() << ed->Kcsl->text() << ed->Clxs->text() << ed->Eddw->text() << ed->edCldw->text()
                  << ed->Edspgg->text() << ::prices(ed) << ed->Gje->text() << ed->Yje->text() << ed->EdClgg->text();
            SaveShot(ed, "TFrmqmYpClEd_Add");
            ed->BtnOk->click();
        });
        VnClCount = 10;
        QCOMPARE(caption, QStringLiteral("库存拆零单-新增"));
        QCOMPARE(shown.join('|'), QStringList({BillNo, "1", "1001", "阿莫西林胶囊", "B20240301", "1", "5", clxs, "盒", unit,
                                               "0.25g*24粒", prices, "24", "36", "0.25g*24粒"})
                                      .join('|'));
        const QStringList p = prices.split('/');
        QCOMPARE(bill.stored("DjID, xh, SPID, Fspmc, FSpGG, SL, Gjj, Gje, Lsj, Lse, PH, FSpDw, FKcsl, FClxs, FCldw, FClgg, XqText"),
                 QStringList({BillNo, "1", "1001", "阿莫西林胶囊", "0.25g*24粒", "1", p[0], "24", p[1], "36", "B20240301",
                              "盒", "5", clxs, unit, "0.25g*24粒", "2026.03.01"})
                     .join('|'));
    }

    // The factor divides the old prices into prices per split unit, three
    // decimals at most; no factor leaves the old prices, and leaving it so
    // is refused and sets it to 1.
    void factorSetsThePrices_data()
    {
        QTest::addColumn<QString>("factor");
        QTest::addColumn<QString>("prices");
        QTest::addColumn<QString>("afterLeaving");   // factor|prices; empty: accepted as it is
        QTest::newRow("12") << "12" << "2/3" << "";
        QTest::newRow("7") << "7" << "3.429/5.143" << "";
        QTest::newRow("0") << "0" << "24/36" << "1|24/36";
        QTest::newRow("empty") << "" << "24/36" << "1|24/36";
    }
    void factorSetsThePrices()
    {
        QFETCH(QString, factor);
        QFETCH(QString, prices);
        QFETCH(QString, afterLeaving);
        QmTestFixture fx;
        vnAnimateForm = false;
        QmScriptedMessages msgs;
        SplitBill bill;
        QString shown, left, focus;
        bill.edit("Add", [&](TFrmqmYpClEd *ed) {
            ed->Clxs->setFocus();
            QTest::keyClick(ed->Clxs, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(ed->Clxs, Qt::Key_Delete);
            QTest::keyClicks(ed->Clxs, factor);
            shown = ::prices(ed);
            leave(ed->edCldw);
            left = ed->Clxs->text() + '|' + ::prices(ed);
            focus = ed->focusWidget() ? ed->focusWidget()->objectName() : QString();
        });
        QCOMPARE(shown, prices);
        if (afterLeaving.isEmpty()) {
            QVERIFY(msgs.shown.isEmpty());
            QCOMPARE(focus, QStringLiteral("edCldw"));
        } else {
            QCOMPARE(msgs.texts(QmMsgKind::Warning), QStringList{"系数不正确,不能继续"});
            QCOMPARE(left.section('|', 0, 0), QStringLiteral("1"));
            QCOMPARE(focus, QStringLiteral("Clxs"));
        }
    }

    // More than the batch holds is cut to its stock unless splitting below
    // zero stock is allowed.
    void quantityAboveTheStock_data()
    {
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QStringList>("warnings");
        QTest::newRow("8 of 5, refused") << false << "5" << QStringList{"超过库存数量,不能继续"};
        QTest::newRow("8 of 5, allowed") << true << "8" << QStringList{};
    }
    void quantityAboveTheStock()
    {
        QFETCH(bool, allowed);
        QFETCH(QString, quantity);
        QFETCH(QStringList, warnings);
        QmTestFixture fx;
        vnAnimateForm = false;
        QmScriptedMessages msgs;
        VnClzero = allowed;
        SplitBill bill;
        QString shown, focus;
        bill.edit("Add", [&](TFrmqmYpClEd *ed) {
            retype(ed->Sl, "8");
            leave(ed->Clxs);
            shown = ed->Sl->text();
            focus = ed->focusWidget()->objectName();
            ed->BtnOk->click();
        });
        VnClzero = false;
        QCOMPARE(msgs.texts(QmMsgKind::Warning), warnings);
        QCOMPARE(shown, quantity);
        QCOMPARE(focus, warnings.isEmpty() ? QStringLiteral("Clxs") : QStringLiteral("Sl"));
        QCOMPARE(bill.stored("SL"), quantity);
    }

    // A split takes a quantity above 0 only (a negative one would raise the
    // batch and make a product with negative stock), and, unless VnClzero
    // allows it, nothing from a batch holding 0 or less: such a batch opens
    // no line at all.
    void quantityAndStockRefusals_data()
    {
        QTest::addColumn<double>("stock");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal");   // what is shown, "" for none
        QTest::addColumn<QString>("stored");    // SL of the line written, "" for none
        const QString quantity = QStringLiteral("拆零数量必须大于0,不能继续");
        const QString stockOut = QStringLiteral("库存数量不足,不能拆零");
        QTest::newRow("2 of 5") << 5.0 << false << "2" << "" << "2";
        QTest::newRow("0") << 5.0 << false << "0" << quantity << "";
        QTest::newRow("-2") << 5.0 << false << "-2" << quantity << "";
        QTest::newRow("-2, below zero allowed") << 5.0 << true << "-2" << quantity << "";
        QTest::newRow("batch at 0") << 0.0 << false << "" << stockOut << "";
        QTest::newRow("batch at -3") << -3.0 << false << "" << stockOut << "";
        QTest::newRow("batch at -3, allowed") << -3.0 << true << "2" << "" << "2";
    }
    void quantityAndStockRefusals()
    {
        QFETCH(double, stock);
        QFETCH(bool, allowed);
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        QFETCH(QString, stored);
        QmTestFixture fx;
        vnAnimateForm = false;
        QmScriptedMessages msgs;
        VnClzero = allowed;
        const auto reset = qScopeGuard([] { VnClzero = false; });
        SplitBill bill;
        QmExec("UPDATE T3_Spk SET Kcsl=?", {stock});
        bill.product.Requery();
        if (typed.isEmpty()) {
            QObject context;   // should it open all the same, it is closed
            bool opened = false;
            OnNextModal(&context, [&opened](QDialog *d) {
                opened = true;
                d->reject();
            });
            auto *ed = CreateLineEditor(QmBillKindId::YpCl, nullptr);
            QString refused;
            try {
                ed->EditLine("Add", &bill.lines, 0, BillNo, &bill.product);
            } catch (const EQmError &e) {
                refused = e.message();
            }
            QVERIFY(!opened);
            QCOMPARE(refused, refusal);
            QCOMPARE(bill.stored("SL"), stored);
            return;
        }
        bool openAfterOk = false;
        QString focus;
        bill.edit("Add", [&](TFrmqmYpClEd *ed) {
            typeOver(ed->Sl, typed);
            QTest::mouseClick(ed->BtnOk, Qt::LeftButton);
            openAfterOk = ed->isVisible();
            focus = ed->focusWidget() ? ed->focusWidget()->objectName() : QString();
        });
        if (!refusal.isEmpty()) {
            QCOMPARE(msgs.texts(QmMsgKind::Warning), QStringList{refusal});
            QVERIFY(openAfterOk);
            QCOMPARE(focus, QStringLiteral("Sl"));
        }
        QCOMPARE(bill.stored("SL"), stored);
    }

    // Where the line is written the batch's stock as stored decides: another
    // workstation's split took it to 0 while the editor was open.
    void stockGoneWhileTheEditorWasOpen()
    {
        QmTestFixture fx;
        vnAnimateForm = false;
        QmScriptedMessages msgs;
        SplitBill bill;
        bool open = false;
        bill.edit("Add", [&](TFrmqmYpClEd *ed) {
            typeOver(ed->Sl, "2");
            QmExec("UPDATE T3_Spk SET Kcsl=0");
            QTest::mouseClick(ed->BtnOk, Qt::LeftButton);
            open = ed->isVisible();
        });
        QVERIFY(open);
        QCOMPARE(msgs.texts(QmMsgKind::Warning), QStringList{QStringLiteral("操作不成功,存在原因：\n库存数量不足,不能拆零")});
        QCOMPARE(fx.errors, QStringList());
        QCOMPARE(bill.stored("SL"), QString());
        QCOMPARE(bill.lines.RecordCount(), 0);
    }

    // A typed unit becomes the unit its name or one of its codes names; a
    // text that names none opens the picker on it.
    void splitUnitLookUp_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("picker");
        QTest::addColumn<QString>("unit");
        QTest::newRow("short code") << "pian" << false << "片";
        QTest::newRow("pinyin") << "L" << false << "粒";
        QTest::newRow("code") << "1" << false << "盒";
        QTest::newRow("miss, picked") << "zhi" << true << "片";
    }
    void splitUnitLookUp()
    {
        QFETCH(QString, typed);
        QFETCH(bool, picker);
        QFETCH(QString, unit);
        QmTestFixture fx;
        vnAnimateForm = false;
        SplitBill bill;
        QString shown;
        bool pickerOpened = false;
        bill.edit("Add", [&](TFrmqmYpClEd *ed) {
            retype(ed->edCldw, typed);
            // The picker comes up while the field is left, or not at all.
            if (picker) {
                OnNextModal(ed, [&](QDialog *find) {
                    auto *f = qobject_cast<TFrmQmFind *>(find);
                    pickerOpened = f != nullptr;
                    if (!f)
                        return;
                    f->QryData->Locate("FDesc", QVariantList{QStringLiteral("片")});
                    f->BtnOk->click();
                });
            }
            leave(ed->Gjj);
            shown = ed->edCldw->text();
        });
        QCOMPARE(pickerOpened, picker);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QCOMPARE(shown, unit);
    }

    // A double click picks from the units; cancelled, the field is empty.
    void splitUnitPicker()
    {
        QmTestFixture fx;
        vnAnimateForm = false;
        SplitBill bill;
        QStringList shown;
        bill.edit("Add", [&](TFrmqmYpClEd *ed) {
            for (bool choose : {true, false}) {
                OnNextModal(ed, [choose](QDialog *find) {
                    auto *f = qobject_cast<TFrmQmFind *>(find);
                    if (!f)
                        return;
                    f->QryData->Locate("FDesc", QVariantList{QStringLiteral("盒")});
                    (choose ? f->BtnOk : f->BtnCancel)->click();
                });
                QTest::mouseDClick(ed->edCldw, Qt::LeftButton);
                shown << ed->edCldw->text();
            }
        });
        QCOMPARE(shown, (QStringList{"盒", ""}));
    }

    // Viewing shows the line as stored, prices not derived again, with the
    // inputs closed; changing writes the inputs back.
    void viewAndModify()
    {
        QmTestFixture fx;
        vnAnimateForm = false;
        SplitBill bill;
        bill.addLine();
        QString shown;
        bool inputsOpen = true;
        bill.edit("Qry", [&](TFrmqmYpClEd *ed) {
            shown = QStringList{ed->windowTitle(), ed->Sl->text(), ed->Clxs->text(), ed->edCldw->text(), ::prices(ed),
                                ed->Gje->text(), ed->Kcsl->text(), ed->EdClgg->text()}
                        .join('|');
            inputsOpen = ed->GroupBox2->isEnabled();
            SaveShot(ed, "TFrmqmYpClEd_Qry");
            ed->BtnOk->click();
        }, false);
        QCOMPARE(shown, QStringLiteral("库存拆零单-查看|2|12|粒|1.9/2.95|24|5|0.25g"));
        QVERIFY(!inputsOpen);

        bill.edit("Mod", [&](TFrmqmYpClEd *ed) {
            retype(ed->Sl, "3");
            retype(ed->Clxs, "24");
            ed->EdClgg->setText("0.25g/粒");
            ed->BtnOk->click();
        });
        QCOMPARE(bill.stored("xh, SL, FClxs, Gjj, Lsj, Gje, Lse, FClgg, FCldw, XqText"),
                 QStringLiteral("1|3|24|1|1.5|24|36|0.25g/粒|粒|2026.03.01"));
    }

    // A stock row whose product is gone from the catalogue names no product:
    // the editor refuses before it shows and no line is written.
    void batchWithoutProductIsRefused()
    {
        QmTestFixture fx;
        vnAnimateForm = false;
        SplitBill bill;
        QmExec("DELETE FROM QmSpjk");
        bill.product.Requery();
        auto *ed = CreateLineEditor(QmBillKindId::YpCl, nullptr);
        QVERIFY_THROWS_EXCEPTION(EQmError, ed->EditLine("Add", &bill.lines, 0, BillNo, &bill.product));
        QCOMPARE(row("select count(*) from T2_YpClMx")[0].toInt(), 0);
    }
};

QTEST_MAIN(TstStockSplit)
#include "tst_stocksplit.moc"
