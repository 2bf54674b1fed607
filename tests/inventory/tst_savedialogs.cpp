// The save dialog's four answers and its keys, and the classification-mode
// picker's result, driven through the real dialogs.
#include "KipStringGrid.h"
#include "QmDefine.h"
#include "QmModalProbe.h"
#include "QmQryMode.h"
#include "QmSave.h"
#include "QmShot.h"
#include "QmSql.h"
#include "QmTestFixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>
#include <QtTest>

namespace {
// Lies outside every choice the rows pass, so -1 and 4 can still be handed to SetDefaultChoice to
// show that out-of-range defaults change nothing.
const int NoChoice = -99;   // SetDefaultChoice not called

// What the user does once the dialog is up: "Enter", "Esc", "close" (the close
// box) or the objectName of a button to click.
void act(QDialog *d, const QString &action)
{
    // Keys go to the widget holding focus, as a user's would, so Enter reaches the button the
    // dialog focused; the dialog itself takes them only when nothing has focus.
    QWidget *focus = d->focusWidget() ? d->focusWidget() : d;
    if (action == "Enter")
        QTest::keyClick(focus, Qt::Key_Return);
    else if (action == "Esc")
        QTest::keyClick(focus, Qt::Key_Escape);
    else if (action == "close")
        d->close();
    else
        d->findChild<QPushButton *>(action)->click();
}

// Counts QmHelp rows whose FCode is the page id and FType the title; the help tests expect exactly
// 1, so the page is stored once and not duplicated.
int helpRows(const QString &pageId, const QString &title)
{
    QSqlQuery q = QmExec("select count(*) from QmHelp where FCode=? and FType=?", {pageId, title});
    // count(*) always yields one row, but the query must be moved onto it before value(0) can be
    // read.
    q.next();
    return q.value(0).toInt();
}

// F1 on the dialog that is up opens the help viewer over it; answers the
// viewer's caption and whether the dialog stayed open.
QString pressF1(QDialog *d, bool *stayedOpen)
{
    QString shownTitle;
    // Registered before the key is sent, so the handler is in place when F1 opens the help viewer
    // as a modal over d.
    OnNextModal([&](QDialog *help) { shownTitle = help->windowTitle(); });
    QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_F1);
    *stayedOpen = d->isVisible();
    return shownTitle;
}

// A dialog built on the save dialog with a control of its own, as the counter
// sale's payment dialog is.
class TFrmCashProbe : public TFrmQmSave
{
public:
    explicit TFrmCashProbe(QWidget *parent = nullptr)
        : TFrmQmSave(parent)
    {
        // Parented to the dialog and named "Cash" so the modal handler can find it with findChild.
        Cash = new QLineEdit(this);
        Cash->setObjectName("Cash");
        ContentLayout()->addWidget(Cash);
    }
    QLineEdit *Cash;
};
} // namespace

class TstSaveDialogs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test function and each data row, so no test depends on an earlier one
    // switching animation off.
    void init() { vnAnimateForm = false; }

    void saveDialogAnswers_data()
    {
        QTest::addColumn<int>("defaultChoice");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("expected");
        // Buttons map to answers B0→4, B1→7, B2→1, B3→2; Esc and the close box below give 2, the
        // same answer as B3.
        QTest::newRow("B0 保存并打印") << NoChoice << "B0" << 4;
        QTest::newRow("B1 保存不打印") << NoChoice << "B1" << 7;
        QTest::newRow("B2 保存并预览") << NoChoice << "B2" << 1;
        QTest::newRow("B3 返回并继续") << NoChoice << "B3" << 2;
        QTest::newRow("Esc") << NoChoice << "Esc" << 2;
        QTest::newRow("Esc with a default choice") << 1 << "Esc" << 2;
        QTest::newRow("close box") << NoChoice << "close" << 2;
        QTest::newRow("Enter on the first button") << NoChoice << "Enter" << 4;
        // A default of 0..3 picks which of B0..B3 Enter presses; 4 and -1 lie outside that range,
        // so Enter stays on B0 and answers 4.
        QTest::newRow("default 0, Enter") << 0 << "Enter" << 4;
        QTest::newRow("default 1, Enter") << 1 << "Enter" << 7;
        QTest::newRow("default 2, Enter") << 2 << "Enter" << 1;
        QTest::newRow("default 3, Enter") << 3 << "Enter" << 2;
        QTest::newRow("default 4 changes nothing") << 4 << "Enter" << 4;
        QTest::newRow("default -1 changes nothing") << -1 << "Enter" << 4;
    }
    void saveDialogAnswers()
    {
        QFETCH(int, defaultChoice);
        QFETCH(QString, action);
        QFETCH(int, expected);
        QmTestFixture fx;
        vnAnimateForm = false;
        auto *dialog = TFrmQmModal::Create<TFrmQmSave>();
        if (defaultChoice != NoChoice)
            dialog->SetDefaultChoice(defaultChoice);
        // Set before ShowAndFree because that call blocks in the dialog's modal loop; the handler
        // acts while the dialog is up.
        OnNextModal([&](QDialog *d) { act(d, action); });
        QCOMPARE(dialog->ShowAndFree(), expected);
    }

    void saveDialogTabOrderAndHelp()
    {
        QmTestFixture fx;
        vnAnimateForm = false;
        auto *dialog = TFrmQmModal::Create<TFrmQmSave>();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("保存对话框"));
        QStringList chain;
        // Follows the focus chain from B0, keeping only widgets that accept Tab focus, until four
        // names are collected.
        for (QWidget *w = dialog->B0; chain.size() < 4; w = w->nextInFocusChain()) {
            if (w->focusPolicy() & Qt::TabFocus)
                chain << w->objectName();
        }
        QCOMPARE(chain, (QStringList{"B0", "B1", "B2", "B3"}));
        QCOMPARE(dialog->B0->text(), QStringLiteral("保存并打印"));
        QCOMPARE(dialog->B3->text(), QStringLiteral("返回并继续"));

        bool stayedOpen = false;
        QString helpTitle;
        OnNextModal([&](QDialog *d) {
            helpTitle = pressF1(d, &stayedOpen);
            // The shot is taken after the help viewer has returned, then B1 answers 7.
            SaveShot(d, "TFrmQmSave");
            act(d, "B1");
        });
        QCOMPARE(dialog->ShowAndFree(), 7);
        QCOMPARE(helpTitle, QStringLiteral("帮助"));
        QVERIFY(stayedOpen);
        QCOMPARE(helpRows("107", "保存对话框"), 1);
    }

    // A dialog that adds its controls keeps the focus where it put it, and the
    // four answers stay those of the save dialog.
    void derivedDialogKeepsItsFocus()
    {
        QmTestFixture fx;
        vnAnimateForm = false;
        auto *dialog = TFrmQmModal::Create<TFrmCashProbe>();
        dialog->SetDefaultChoice(1);
        // Focus is moved after the default choice is set; the test checks that showing the dialog
        // keeps it on Cash rather than on the default button.
        dialog->Cash->setFocus();   // the dialog's own preparation, after the caller's choice
        QString focused;
        bool contentShown = false;
        OnNextModal([&](QDialog *d) {
            focused = d->focusWidget() ? d->focusWidget()->objectName() : QString();
            contentShown = d->findChild<QLineEdit *>("Cash")->isVisible();
            act(d, "Esc");
        });
        QCOMPARE(dialog->ShowAndFree(), 2);
        QCOMPARE(focused, QStringLiteral("Cash"));
        QVERIFY(contentShown);
    }

    void modePickerIsFilledForTheProductTrees()
    {
        QmTestFixture fx;
        vnAnimateForm = false;
        QStringList col0, col1;
        QList<int> widths;
        int rowHeight = 0, selected = -1;
        // Reads the grid while the picker is up: row 0 is the header, rows 1..5 the modes, and the
        // selected row should equal the mode passed in.
        OnNextModal([&](QDialog *d) {
            auto *sg = d->findChild<TStringGrid *>("sg");
            for (int r = 0; r < sg->RowCount(); ++r) {
                col0 << sg->Cells(0, r);
                col1 << sg->Cells(1, r);
            }
            widths << sg->ColWidths(0) << sg->ColWidths(1);
            rowHeight = sg->DefaultRowHeight();
            selected = sg->Row();
            QCOMPARE(d->windowTitle(), QStringLiteral("模式"));
            SaveShot(d, "TfrmQryMode");
        });
        // The handler only reads the grid and never answers, and the result is 0, the same as Esc
        // or the close box.
        QCOMPARE(ShowQryMode(3), 0);
        QCOMPARE(col0, (QStringList{"序号", "1", "2", "3", "4", "5"}));
        QCOMPARE(col1, (QStringList{"名称", "商品类别", "剂型", "药理类别", "计量单位", "货位"}));
        QCOMPARE(widths, (QList<int>{50, 220}));
        QCOMPARE(rowHeight, 18);
        QCOMPARE(selected, 3);
    }

    void modePickerAnswers_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("clickRow");   // -1: no click
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("expected");
        // The current mode preselects its row; a click on header row 0 leaves it selected, and Esc
        // or the close box answer 0 even after row 4 was clicked.
        QTest::newRow("OK keeps the preselected row") << 2 << -1 << "btnOK" << 2;
        QTest::newRow("another row, OK") << 1 << 4 << "btnOK" << 4;
        QTest::newRow("Enter presses OK") << 1 << 5 << "Enter" << 5;
        QTest::newRow("double click") << 1 << 3 << "dblclick" << 3;
        QTest::newRow("click on the header row keeps the row") << 2 << 0 << "btnOK" << 2;
        QTest::newRow("Esc") << 1 << 4 << "Esc" << 0;
        QTest::newRow("close box") << 1 << 4 << "close" << 0;
    }
    void modePickerAnswers()
    {
        QFETCH(int, current);
        QFETCH(int, clickRow);
        QFETCH(QString, action);
        QFETCH(int, expected);
        QmTestFixture fx;
        vnAnimateForm = false;
        OnNextModal([&](QDialog *d) {
            auto *sg = d->findChild<TStringGrid *>("sg");
            // Clicks aim at the centre of the name column's cell, in viewport coordinates.
            const auto cellCentre = [sg](int row) {
                return sg->visualItemRect(sg->item(row, 1)).center();
            };
            if (clickRow >= 0)
                QTest::mouseClick(sg->viewport(), Qt::LeftButton, {}, cellCentre(clickRow));
            // The only dblclick row sets clickRow to 3, so the double click lands on the row the
            // single click just selected.
            if (action == "dblclick")
                QTest::mouseDClick(sg->viewport(), Qt::LeftButton, {}, cellCentre(clickRow));
            else
                act(d, action);
        });
        QCOMPARE(ShowQryMode(current), expected);
    }

    void modePickerHelp()
    {
        QmTestFixture fx;
        vnAnimateForm = false;
        bool stayedOpen = false;
        OnNextModal([&](QDialog *d) { pressF1(d, &stayedOpen); });
        // The handler only presses F1, so the picker gives no answer and returns 0.
        QCOMPARE(ShowQryMode(1), 0);
        QVERIFY(stayedOpen);
        QCOMPARE(helpRows("103", "分类模式"), 1);
    }
};

// The test class is declared in this .cpp, so its moc output has to be included here.
QTEST_MAIN(TstSaveDialogs)
#include "tst_savedialogs.moc"
