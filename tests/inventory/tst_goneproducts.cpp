// A product deleted while a bill window still lists it, through the real
// windows: the window's list reads the catalogue again when the catalogue
// window closes, a product deleted at another workstation (a second
// connection) is refused when it is taken into a bill, and a line confirmed
// after its product went is not written.
#include "KipGrid.h"
#include "QmBillEntryTestKit.h"
#include "QmOtherWorkstation.h"
#include "QmTestRows.h"
#include "QmYpjk.h"

#include <QAction>

namespace {

// Another workstation deletes the product.
void deleteElsewhere(qint64 spid)
{
    QmOtherWorkstation().exec("DELETE FROM QmSpjk WHERE Fspid=?", {spid});
}

QStringList listedProducts(TFrmQmBillEntry *w)
{
    QStringList names;
    for (int r = 1; r <= w->QryYp->RecordCount(); ++r)
        names << w->QryYp->FieldByName("Fspmc")->ValueAt(r).toString();
    return names;
}

} // namespace

class TstGoneProducts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // 商品档案 from the purchase window: a product deleted there is gone from
    // the window's list once the catalogue closes.
    void catalogueClosedListReadAgain()
    {
        Fixture fx;
        QmScriptedMessages messages;
        OpenEntry w(Cgrk);
        QVERIFY(listedProducts(w.w).contains("感冒灵颗粒"));
        messages.answer(IdYes);   // 确认删除?
        QObject context;
        bool deleted = false;
        OnNextModal(&context, [&](QDialog *d) {
            auto *catalogue = qobject_cast<TFrmQmypjk *>(d);
            if (!catalogue)
                return;
            QVERIFY(QTest::qWaitForWindowExposed(catalogue));
            QTest::keyClicks(catalogue->EdFindText, "5");   // 商品ID 5
            QCOMPARE(catalogue->QryYp->FieldByName("Fspmc")->AsString(), QStringLiteral("感冒灵颗粒"));
            catalogue->Actdel->trigger();
            deleted = row("SELECT count(*) FROM QmSpjk WHERE Fspid=5").value(0).toInt() == 0;
            QTest::keyClick(catalogue->focusWidget(), Qt::Key_Escape);
        });
        w->Actspjk->trigger();
        QVERIFY(deleted);
        QCOMPARE(messages.texts(), QStringList{"确认删除?"});
        QVERIFY(!listedProducts(w.w).contains("感冒灵颗粒"));
        QCOMPARE(w->LbCount->text(), QStringLiteral("记录条数: %1").arg(w->QryYp->RecordCount()));
    }

    // Another workstation deleted 维生素C片: Enter on it in the list says
    // so, opens no editor, writes nothing, and the list drops it.
    void productDeletedElsewhereIsNotAdded()
    {
        Fixture fx;
        QmScriptedMessages messages;
        OpenEntry w(Cgrk);
        QVERIFY(gotoProduct(w.w, "维生素C片"));
        deleteElsewhere(4);
        bool editor = false;
        {
            QObject context;   // looks for an editor only while Enter is handled
            OnNextModal(&context, [&](QDialog *d) { editor = qobject_cast<TFrmQmLineEd *>(d) != nullptr; });
            w->SgYp->setFocus();
            QTest::keyClick(w->SgYp, Qt::Key_Return);
            QCoreApplication::processEvents();
        }
        QVERIFY(!editor);
        QCOMPARE(messages.texts(QmMsgKind::Warning),
                 QStringList{"商品“维生素C片”（商品ID 4）已不在商品档案中，不能添加到单据"});
        QCOMPARE(storedLines(Cgrk, w->BillNo()), QStringList());
        QVERIFY(!listedProducts(w.w).contains("维生素C片"));
        // A product still in the catalogue goes in as before.
        QVERIFY(addLine(w.w, "板蓝根颗粒", "K2311", 3));
        QCOMPARE(storedLines(Cgrk, w->BillNo()), QStringList{"1 板蓝根颗粒"});
    }

    // The editor was open when the product went: confirming writes nothing
    // and says why.
    void productDeletedWhileItsLineIsEdited()
    {
        Fixture fx;
        QmScriptedMessages messages;
        OpenEntry w(Cgrk);
        QVERIFY(gotoProduct(w.w, "感冒灵颗粒"));
        QObject context;
        OnNextModal(&context, [&](QDialog *d) {
            auto *ed = qobject_cast<TFrmQmLineEd *>(d);
            if (!ed)
                return;
            deleteElsewhere(5);
            QTest::mouseClick(ed->BtnOk, Qt::LeftButton);
        });
        QTest::mouseClick(w->BtnAdd, Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(messages.texts(QmMsgKind::Warning),
                 QStringList{"操作不成功,存在原因：\n商品“感冒灵颗粒”（商品ID 5）已不在商品档案中"});
        QCOMPARE(storedLines(Cgrk, w->BillNo()), QStringList());
        QCOMPARE(w->QryCgrkMx->RecordCount(), 0);
    }
};

QTEST_MAIN(TstGoneProducts)
#include "tst_goneproducts.moc"
