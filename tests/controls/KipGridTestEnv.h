#pragma once
// A grid over a small table of a fresh database, shown offscreen at a fixed
// size, for the grid's widget tests.
#include "KipGrid.h"
#include "QmDataSet.h"
#include "QmSql.h"
#include "QmTestFixture.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

#include <memory>

// Types text into w key by key, as a keyboard or input method would: ASCII
// through QTest, other characters (full-width digits, Chinese) as key
// events carrying the character.
inline void TypeText(QWidget *w, const QString &text)
{
    for (QChar ch : text) {
        if (ch.unicode() < 128) {
            QTest::keyClick(w, char(ch.unicode()));
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &release);
    }
}

// Opens the protected operations of the grid to the tests.
class TestGrid : public TKipGrid
{
public:
    using TKipGrid::TKipGrid;
    using TKipGrid::CanEditCell;
    using TKipGrid::GetCellRect;
    using TKipGrid::GetColWidth;
    using TKipGrid::GetRowCount;
    using TKipGrid::GetSelection;
    using TKipGrid::SetColWidth;
};

struct KipGridEnv
{
    QmTestFixture fx;
    TQmQuery query;
    TQmDataSource source;
    QDialog window;   // a dialog, so that keys the grid should keep can be seen not to reach it
    TestGrid *grid = nullptr;

    // rows: records named r1..rN in GridT (Fid, Fname, Fqty, Fprice, Fflag).
    explicit KipGridEnv(int rows, const QString &sql = QStringLiteral("SELECT * FROM GridT ORDER BY Fid"))
    {
        QmExec(QStringLiteral("CREATE TABLE GridT (Fid INTEGER PRIMARY KEY, Fname TEXT, Fqty DOUBLE, "
                              "Fprice REAL, Fflag TEXT)"));
        {
            QmTransaction t;
            for (int i = 1; i <= rows; ++i)
                QmExec(QStringLiteral("INSERT INTO GridT (Fid, Fname, Fqty, Fprice, Fflag) VALUES (?, ?, ?, ?, ?)"),
                       {i, QStringLiteral("r%1").arg(i), i * 1.5, i * 10, i % 2 ? QStringLiteral("T") : QStringLiteral("F")});
            t.commit();
        }
        source.SetDataSet(&query);
        if (!sql.isEmpty()) {
            query.SetSQL(sql);
            query.Open();
        }
        window.resize(400, 300);
        grid = new TestGrid(&window);
        grid->setObjectName(QStringLiteral("SgTest"));
        grid->setGeometry(0, 0, 400, 300);
    }

    // Columns of fixed widths that do not widen while painting.
    void addColumns(const QStringList &fields, int width = 60)
    {
        for (const QString &f : fields) {
            TKipColumn *c = grid->Columns()->Add();
            c->setFieldName(f);
            c->setWidth(width);
            c->setAutoExtend(false);
        }
    }

    void show()
    {
        grid->setDataSource(&source);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        grid->setFocus();
        QApplication::processEvents();
    }

    QImage render() const
    {
        QImage img(grid->viewport()->size(), QImage::Format_RGB32);
        img.fill(Qt::black);
        grid->viewport()->render(&img);
        return img;
    }

    // Centre of a cell in viewport coordinates.
    QPoint cellCentre(int col, int row) const { return grid->GetCellRect(col, row).center(); }

    void key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(grid->EditMode() ? static_cast<QWidget *>(grid->Editor()) : grid, Qt::Key(key), mods);
    }

    void mouse(QEvent::Type type, QPoint pos, Qt::KeyboardModifiers mods = Qt::NoModifier,
               Qt::MouseButton button = Qt::LeftButton)
    {
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent ev(type, QPointF(pos), grid->viewport()->mapToGlobal(QPointF(pos)),
                       type == QEvent::MouseMove ? Qt::NoButton : button, buttons, mods);
        QApplication::sendEvent(grid->viewport(), &ev);
    }

    void click(QPoint pos, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        mouse(QEvent::MouseButtonPress, pos, mods);
        mouse(QEvent::MouseButtonRelease, pos, mods);
    }

    void wheel(int delta)
    {
        const QPointF pos(10, 40);
        QWheelEvent ev(pos, grid->viewport()->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid->viewport(), &ev);
    }
};
