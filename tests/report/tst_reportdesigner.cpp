// The report designer driven on its real canvas: moving and resizing on the
// millimetre grid, band heights, columns from the field list, the property
// panel, undo back to the same bytes, save and reload, the preview of what is
// on screen, the question at closing, what names a missing field, and an
// imported file with absurd numbers opened within normal memory.
#include "QmDataSet.h"
#include "QmDefine.h"
#include "QmModalProbe.h"
#include "QmPrint.h"
#include "QmPrintMode.h"
#include "QmReportCanvas.h"
#include "QmReportDesignDoc.h"
#include "QmReportDesigner.h"
#include "QmReportPreview.h"
#include "QmReportProps.h"
#include "QmReportSamples.h"
#include "QmScriptedMessages.h"
#include "QmShot.h"
#include "QmTestFixture.h"
#include "TemplateFiles.h"

#include <QAction>
#include <QCheckBox>
#include <QRadioButton>
#include <QActionGroup>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>
#include <sys/resource.h>

namespace {

// Linear search over the hand-overs. The reference points into the container ReportHandovers
// returns. qFatal does not return, so an unknown id ends the run instead of yielding a reference.
const QmReportHandover &handover(const QString &id)
{
    for (const QmReportHandover &h : ReportHandovers())
        if (h.id == id)
            return h;
    qFatal("no hand-over for %s", qPrintable(id));
}

// A designer on a shipped template with the data its window hands over:
// the fields only ("1=0", as "打印设计" does) or the sample rows.
struct DesignerEnv
{
    // Built in declaration order: the fixture before the host, and the host before the query and
    // the dialog that use its report data.
    QmTestFixture fx;
    TFrmQmPrint host;
    QmScriptedMessages messages;
    TQmQuery list;
    QPointer<TFrmQmReportDesigner> d;   // a dialog frees itself when it closes
    // The resolved template path, which is also the file Save writes and the file tests read back.
    QString file;

    // replacement: the template file's text instead of the shipped one.
    explicit DesignerEnv(const QString &id = QStringLiteral("901"), bool rows = false, const QByteArray &replacement = {})
    {
        vnAnimateForm = false;
        FillReportSamples();
        const QmReportHandover &h = handover(id);
        // "1=0" matches no row, so the designer gets the data's fields and no records; with rows,
        // the hand-over's sample condition is used.
        HandOver(h, rows ? h.sampleCondition : QStringLiteral("1=0"), list);
        // The path is resolved before writing, so the replacement goes into the file that is then
        // loaded.
        file = TFrmQmPrint::ResolveTemplatePath(xmlFile("Rpt" + id + ".rmf"));
        if (!replacement.isEmpty()) {
            QFile f(file);
            // A file that cannot be opened or is written short stops the run, so no case runs on
            // the shipped text by mistake.
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(replacement) != replacement.size())
                qFatal("cannot write %s", qPrintable(file));
        }
        QmReportDesignRequest request;
        request.file = file;
        // The kind comes from the hand-over and picks both the template loader and the data
        // source.
        request.kind = h.banded ? QmReportKind::Banded : QmReportKind::Grid;
        request.report = QmReportTemplate::load(file, request.kind);
        request.data = h.banded ? host.ReportData() : host.GridReportData();
        d = TFrmQmModal::Create<TFrmQmReportDesigner>(request);
        // A fixed size keeps millimetre-to-pixel positions and scroll ranges the same on every
        // run.
        d->resize(1280, 800);
        d->show();
        d->activateWindow();
        // Only a warning: key presses go straight to the canvas widget and do not need window
        // focus.
        if (!QTest::qWaitForWindowActive(d))
            qWarning("the designer did not become active");
        // Zoom 100 is the base from which the other tests compute pixel sizes and zoom steps.
        d->Canvas->SetZoom(100);
    }
    // The QPointer is null once the dialog has deleted itself, and deleting a null pointer does
    // nothing.
    ~DesignerEnv() { delete d.data(); }

    QmReportDesignDoc *doc() const { return d->Doc(); }
    const QmReportTemplate &report() const { return doc()->Report(); }
    QWidget *viewport() const { return d->Canvas->viewport(); }

    // The view point of a page point, scrolled into sight first.
    QPoint at(const QPointF &mm)
    {
        // Scroll first, then convert: ToView gives viewport pixels, which depend on the scroll
        // position.
        d->Canvas->ensureVisible(QRectF(mm - QPointF(5, 5), QSizeF(10, 10)), 10, 10);
        return d->Canvas->ToView(mm);
    }
    QRectF rectOf(const QmDesignKey &key) const { return QmReportDesignDoc::KeyRect(report(), key); }

    void drag(const QPointF &fromMm, const QPointF &toMm, Qt::KeyboardModifiers mods = {})
    {
        const QPoint from = at(fromMm);
        // The end point is converted without scrolling, so it must already be on screen after the
        // start point was brought into view.
        const QPoint to = d->Canvas->ToView(toMm);
        QTest::mousePress(viewport(), Qt::LeftButton, mods, from);
        // A move halfway lets the canvas see motion before the end point, as a real drag would.
        QTest::mouseMove(viewport(), from + (to - from) / 2);
        QTest::mouseMove(viewport(), to);
        QTest::mouseRelease(viewport(), Qt::LeftButton, mods, to);
    }
    void click(const QPointF &mm, Qt::KeyboardModifiers mods = {})
    {
        QTest::mouseClick(viewport(), Qt::LeftButton, mods, at(mm));
    }
    void key(int k, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(d->Canvas, Qt::Key(k), mods); }

    // A reference into the band's item vector; any edit that adds or removes items in that band
    // makes it dangle.
    const QmReportItem &item(QmBandType band, int i) const { return report().band(band)->items[i]; }
    // Dereferenced without a check, so it needs a Detail band that carries a table.
    const QmReportTable &table() const { return *report().band(QmBandType::Detail)->table; }
    QStringList captions() const
    {
        QStringList c;
        for (const QmReportColumn &col : table().columns)
            c << col.caption;
        return c;
    }
    void doubleClickField(const QString &alias, const QString &field)
    {
        QTreeWidgetItem *entry = d->TreeFields->Find(alias, field);
        // A failed check here returns only from this helper; the calling test goes on.
        QVERIFY(entry);
        // The field is made current before the signal is emitted, so the tree's current item and
        // the emitted item agree.
        d->TreeFields->setCurrentItem(entry);
        emit d->TreeFields->itemDoubleClicked(entry, 0);
    }
};

QByteArray fileBytes(const QString &path)
{
    return bytesOf(path);
}

// The most memory the process has held so far, in MB.
long peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives megabytes. It is a peak and
    // never falls, so a difference of two readings is growth of the peak.
    return usage.ru_maxrss / 1024;
}

bool hasRed(const QImage &image, const QRect &around)
{
    // Scans the rectangle grown by 3 pixels on each side, clipped to the image, so a mark drawn
    // just outside the item's edge is still found.
    for (int y = std::max(0, around.top() - 3); y <= std::min(image.height() - 1, around.bottom() + 3); ++y)
        for (int x = std::max(0, around.left() - 3); x <= std::min(image.width() - 1, around.right() + 3); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Counts as red when red is above 180 and green and blue are both below 90; the first
            // such pixel ends the scan.
            if (c.red() > 180 && c.green() < 90 && c.blue() < 90)
                return true;
        }
    return false;
}

} // namespace

class TstReportDesigner : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // "设 计" of the template list opens this designer through the print host.
    void opensFromTheTemplateList()
    {
        QmTestFixture fx;
        vnAnimateForm = false;
        TFrmQmPrint host;
        FillReportSamples();
        TQmQuery list;
        HandOver(handover("901"), "1=0", list);
        QString title;
        int bands = 0;
        bool maximised = false;
        QStringList aliases;
        // Handlers run inside the modal dialogs and store their findings in locals captured by
        // reference, because both dialogs are gone once ShowPrintMode returns.
        OnNextModal([&](QDialog *dlg) {
            auto *modes = qobject_cast<TFrmQmPrintMode *>(dlg);
            QVERIFY(modes);
            // The inner handler is registered before B1 is clicked, so it is waiting when the
            // designer opens from the template list.
            OnNextModal([&](QDialog *inner) {
                auto *designer = qobject_cast<TFrmQmReportDesigner *>(inner);
                QVERIFY(designer);
                title = designer->windowTitle();
                bands = int(designer->Doc()->Report().bands.size());
                maximised = designer->windowState() & Qt::WindowMaximized;
                for (int i = 0; i < designer->TreeFields->topLevelItemCount(); ++i)
                    aliases << designer->TreeFields->topLevelItem(i)->text(0);
            });
            modes->B1->click();
        });
        ShowPrintMode("901", true);
        QCOMPARE(title, QString("报表设计 - Rpt901.rmf"));
        // The shipped 901 template has six bands.
        QCOMPARE(bands, 6);
        QVERIFY(maximised);
        QCOMPARE(aliases, (QStringList{"采购入库单主表", "采购入库单从表", "基础数据", "系统变量"}));
    }

    void moveAndResizeOnTheGrid_data()
    {
        QTest::addColumn<bool>("snap");
        QTest::newRow("1 mm grid") << true;
        QTest::newRow("grid off") << false;
    }
    void moveAndResizeOnTheGrid()
    {
        QFETCH(bool, snap);
        DesignerEnv env;
        // Snapping is on by default; triggering the action turns it off.
        if (!snap)
            env.d->ActSnap->trigger();
        QCOMPARE(env.d->Canvas->Snap(), snap);
        const QmDesignKey no = QmDesignKey::item(QmBandType::Master, 0);   // 单据编号, x 0 y 1 72 x 6
        const QRectF r = env.rectOf(no);
        // With snapping, x goes 0 + 10.3 = 10.3 and rounds to 10, y goes 1 + 2.4 = 3.4 and rounds
        // to 3.
        env.drag(r.center(), r.center() + QPointF(10.3, 2.4));
        QCOMPARE(env.doc()->Selection(), QmDesignSelection{no});
        // One screen pixel in millimetres; m11 is the horizontal scale, pixels per millimetre at
        // this zoom.
        const double pixel = 1 / env.d->Canvas->transform().m11();
        // With snapping the value must be exactly the rounded millimetre; without it, within one
        // pixel of the unsnapped position.
        const auto near = [&](double v, double want) { return snap ? v == std::round(want) : std::abs(v - want) <= pixel; };
        QVERIFY2(near(env.item(QmBandType::Master, 0).x, 10.3), qPrintable(QString::number(env.item(QmBandType::Master, 0).x)));
        QVERIFY(near(env.item(QmBandType::Master, 0).y, 3.4));
        QCOMPARE(env.item(QmBandType::Master, 0).width, 72.0);

        const QRectF moved = env.rectOf(no);
        env.drag(moved.bottomRight(), moved.bottomRight() + QPointF(5.2, 1.6));   // the lower right handle
        const QmReportItem &i = env.item(QmBandType::Master, 0);
        // Item coordinates are relative to their band: the page rectangle's corner minus the
        // band's corner. Resizing from the lower right keeps the top left where it was.
        QCOMPARE(QPointF(i.x, i.y), moved.topLeft() - env.rectOf(QmDesignKey::bandKey(QmBandType::Master)).topLeft());
        QVERIFY(near(i.x + i.width, moved.right() - env.rectOf(QmDesignKey::bandKey(QmBandType::Master)).left() + 5.2));
        QVERIFY(near(i.y + i.height, moved.bottom() - env.rectOf(QmDesignKey::bandKey(QmBandType::Master)).top() + 1.6));
        // One undo step for the move and one for the resize.
        QCOMPARE(env.doc()->UndoStack()->count(), 2);
        // A click on a handle changes nothing.
        env.click(env.rectOf(no).bottomRight());
        // A click without movement on the handle pushes no further step.
        QCOMPARE(env.doc()->UndoStack()->count(), 2);
    }

    void dragOntoAnotherBandMovesItThere()
    {
        DesignerEnv env;
        const int titleItems = int(env.report().band(QmBandType::Title)->items.size());
        const QRectF r = env.rectOf(QmDesignKey::item(QmBandType::Master, 1));   // 日期
        const QRectF title = env.rectOf(QmDesignKey::bandKey(QmBandType::Title));
        // 3 mm below the title band's top puts the drop inside that band, so the item leaves
        // Master.
        env.drag(r.center(), QPointF(r.center().x(), title.top() + 3));
        QCOMPARE(int(env.report().band(QmBandType::Title)->items.size()), titleItems + 1);
        // Master had five items; one moved out.
        QCOMPARE(int(env.report().band(QmBandType::Master)->items.size()), 4);
        // The moved item is appended at the end of the title band with its text unchanged.
        QCOMPARE(env.report().band(QmBandType::Title)->items.back().text, QString("日期：[采购入库单主表.Djrq]"));
        QCOMPARE(env.doc()->Selection(), QmDesignSelection{QmDesignKey::item(QmBandType::Title, titleItems)});
    }

    void bandHeightFollowsItsLowerEdge()
    {
        DesignerEnv env;
        const QRectF body = env.rectOf(QmDesignKey::bandKey(QmBandType::Master));   // 16 mm
        // 16 + 4.3 = 20.3 mm, which snaps to 20.
        env.drag(QPointF(body.left() + 100, body.bottom()), QPointF(body.left() + 100, body.bottom() + 4.3));
        QCOMPARE(env.report().band(QmBandType::Master)->height, 20.0);
    }

    // Arrow steps of 0.5 mm; one undo step however many presses follow each other.
    void keysMoveResizeAndDelete_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("mods");
        QTest::addColumn<QRectF>("rect");   // of 单据编号 afterwards; none when deleted
        // 0 + 0.5 + 0.5 − 0.5 = 0.5 for x.
        QTest::newRow("right, right, left") << QList<int>{Qt::Key_Right, Qt::Key_Right, Qt::Key_Left} << 0
                                            << QRectF(0.5, 1, 72, 6);
        QTest::newRow("down") << QList<int>{Qt::Key_Down} << 0 << QRectF(0, 1.5, 72, 6);
        // With Shift the keys change size instead: two presses widen 72 to 73.
        QTest::newRow("shift right widens") << QList<int>{Qt::Key_Right, Qt::Key_Right} << int(Qt::ShiftModifier)
                                            << QRectF(0, 1, 73, 6);
        QTest::newRow("shift up lowers") << QList<int>{Qt::Key_Up} << int(Qt::ShiftModifier) << QRectF(0, 1, 72, 5.5);
        QTest::newRow("delete") << QList<int>{Qt::Key_Delete} << 0 << QRectF();
    }
    void keysMoveResizeAndDelete()
    {
        QFETCH(QList<int>, keys);
        QFETCH(int, mods);
        QFETCH(QRectF, rect);
        DesignerEnv env;
        env.click(env.rectOf(QmDesignKey::item(QmBandType::Master, 0)).center());
        for (int k : keys)
            env.key(k, Qt::KeyboardModifiers(mods));
        // However many presses, one step on the undo stack.
        QCOMPARE(env.doc()->UndoStack()->count(), 1);
        if (rect.isNull()) {
            // After deleting, Master keeps four items and the former second item, the date text,
            // is now first.
            QCOMPARE(int(env.report().band(QmBandType::Master)->items.size()), 4);
            QCOMPARE(env.item(QmBandType::Master, 0).text, QString("日期：[采购入库单主表.Djrq]"));
            return;
        }
        const QmReportItem &i = env.item(QmBandType::Master, 0);
        QCOMPARE(QRectF(i.x, i.y, i.width, i.height), rect);
    }

    void selectAllCopyCutAndPaste()
    {
        DesignerEnv env;
        env.d->Canvas->setFocus();
        env.d->ActSelectAll->trigger();
        // Select all selects every key the document has, items and columns alike.
        QCOMPARE(env.doc()->Selection().size(), QmReportDesignDoc::AllKeys(env.report()).size());

        env.click(env.rectOf(QmDesignKey::item(QmBandType::Master, 0)).center());
        env.click(env.rectOf(QmDesignKey::item(QmBandType::Master, 1)).center(), Qt::ShiftModifier);
        QCOMPARE(env.doc()->Selection().size(), std::size_t(2));
        env.d->ActCopy->trigger();
        env.d->ActPaste->trigger();
        const auto &items = env.report().band(QmBandType::Master)->items;
        // Five items plus two pasted copies, appended as items 5 and 6.
        QCOMPARE(int(items.size()), 7);
        // The copies lie a little aside from their originals and are selected.
        QCOMPARE(items[5].x, items[0].x + 2);
        QCOMPARE(items[5].y, items[0].y + 2);
        QCOMPARE(items[6].text, items[1].text);
        QCOMPARE(env.doc()->Selection(),
                 (QmDesignSelection{QmDesignKey::item(QmBandType::Master, 5), QmDesignKey::item(QmBandType::Master, 6)}));
        env.d->ActCut->trigger();
        // Cut removes the two selected copies, back to five.
        QCOMPARE(int(env.report().band(QmBandType::Master)->items.size()), 5);
    }

    void rubberBandSelects()
    {
        DesignerEnv env;
        const QRectF body = env.rectOf(QmDesignKey::bandKey(QmBandType::Master));
        // Over the upper row of the Master band: 单据编号, 日期, 单据状态.
        env.drag(QPointF(body.left() - 3, body.top() + 0.5), QPointF(body.right() + 3, body.top() + 5));
        QCOMPARE(env.doc()->Selection(),
                 (QmDesignSelection{QmDesignKey::item(QmBandType::Master, 0), QmDesignKey::item(QmBandType::Master, 1),
                                    QmDesignKey::item(QmBandType::Master, 2)}));
    }

    // A field from the field list becomes a column after the selected one; the
    // panel gives it a caption and a format; the preview shows it.
    void columnFromTheFieldListThroughPanelToPreview()
    {
        DesignerEnv env;
        const int before = int(env.table().columns.size());
        // The new column goes right after the selected one, so column 2 selected means it lands at
        // index 3.
        env.click(env.rectOf(QmDesignKey::column(QmBandType::Detail, 2)).center());   // 商品名称
        QCOMPARE(env.doc()->Selection(), QmDesignSelection{QmDesignKey::column(QmBandType::Detail, 2)});
        env.doubleClickField("采购入库单从表", "Gje");
        QCOMPARE(int(env.table().columns.size()), before + 1);
        QCOMPARE(env.table().columns[3].field, QString("Gje"));
        QCOMPARE(env.table().columns[3].align, Qt::AlignRight);
        QCOMPARE(env.doc()->Selection(), QmDesignSelection{QmDesignKey::column(QmBandType::Detail, 3)});

        TQmReportProps *panel = env.d->PanelProps;
        QVERIFY(panel->EdCaption->isVisibleTo(env.d));
        panel->EdCaption->setText("进价金额");
        // setText alone does not emit editingFinished, so the signal is raised by hand to commit
        // the caption.
        emit panel->EdCaption->editingFinished();
        const int format = panel->CbColFormat->findText("0.00;;#.##");
        // Must be found and not be the first entry, so choosing it is a real change.
        QVERIFY(format > 0);
        panel->CbColFormat->setCurrentIndex(format);
        // setCurrentIndex emits currentIndexChanged but not activated, which is emitted by hand.
        emit panel->CbColFormat->activated(format);
        panel->CkSum->setChecked(true);
        QCOMPARE(env.table().columns[3].caption, QString("进价金额"));
        QCOMPARE(env.table().columns[3].format, QString("0.00;;#.##"));
        QVERIFY(env.table().columns[3].sum);
        SaveShot(env.d, "TFrmQmReportDesigner_Rpt901");

        QStringList header;
        OnNextModal([&](QDialog *dlg) {
            if (auto *preview = qobject_cast<TFrmQmReportPreview *>(dlg)) {
                preview->FindNext("进价金额");
                header = preview->Document().tableHeader;
            }
        });
        env.d->ActPreview->trigger();
        QCOMPARE(header.value(3), QString("进价金额"));
        // Previewing saves nothing.
        QVERIFY(!fileBytes(env.file).contains("进价金额"));
        QVERIFY(env.doc()->Modified());
    }

    void columnWidthAndOrderWithTheMouse()
    {
        DesignerEnv env;
        const QRectF c0 = env.rectOf(QmDesignKey::column(QmBandType::Detail, 0));   // 序号, 8 mm
        // 8 + 3.2 = 11.2 mm, which snaps to 11.
        env.drag(QPointF(c0.right(), c0.center().y()), QPointF(c0.right() + 3.2, c0.center().y()));
        QCOMPARE(env.table().columns[0].width, 11.0);
        // 商品ID dragged behind 商品名称.
        const QRectF c1 = env.rectOf(QmDesignKey::column(QmBandType::Detail, 1));
        const QRectF c2 = env.rectOf(QmDesignKey::column(QmBandType::Detail, 2));
        env.click(c1.center());
        // Dropped near the right edge of column 2, column 1 moves behind it and the selection
        // follows it to index 2.
        env.drag(c1.center(), QPointF(c2.right() - 1, c2.center().y()));
        QCOMPARE(env.captions().mid(0, 4), (QStringList{"序号", "商品名称", "商品ID", "商品规格"}));
        QCOMPARE(env.doc()->Selection(), QmDesignSelection{QmDesignKey::column(QmBandType::Detail, 2)});
    }

    void undoRedoGiveBackTheSameBytes()
    {
        DesignerEnv env;
        // The XML bytes are the measure for undo and redo, so every field of the template counts.
        const QByteArray start = env.report().toXml();
        const QRectF r = env.rectOf(QmDesignKey::item(QmBandType::Master, 0));
        env.drag(r.center(), r.center() + QPointF(12, 1));
        env.key(Qt::Key_Right, Qt::ShiftModifier);
        env.click(env.rectOf(QmDesignKey::column(QmBandType::Detail, 4)).center());
        env.doubleClickField("采购入库单从表", "DjID");
        env.d->PanelProps->EdCaption->setText("单号");
        emit env.d->PanelProps->EdCaption->editingFinished();
        env.d->MenuBands->findChild<QAction *>("RemoveBand_PageFooter")->trigger();
        const QByteArray edited = env.report().toXml();
        QVERIFY(edited != start);

        env.d->Canvas->setFocus();
        // Ctrl+Z is repeated until nothing is left to undo.
        while (env.doc()->UndoStack()->canUndo())
            QTest::keyClick(env.d->Canvas, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(env.report().toXml(), start);
        // Undoing every step also clears the modified mark.
        QVERIFY(!env.doc()->Modified());
        while (env.doc()->UndoStack()->canRedo())
            QTest::keyClick(env.d->Canvas, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(env.report().toXml(), edited);
    }

    void saveWritesWhatReadsBackEqual()
    {
        DesignerEnv env;
        env.click(env.rectOf(QmDesignKey::column(QmBandType::Detail, 4)).center());
        env.doubleClickField("采购入库单从表", "DjID");
        env.d->Canvas->setFocus();
        QTest::keyClick(env.d->Canvas, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!env.doc()->Modified());
        // The saved file loads back equal to what is in memory, and its bytes are exactly toXml.
        QVERIFY(QmReportTemplate::load(env.file, QmReportKind::Grid) == env.report());
        QCOMPARE(fileBytes(env.file), env.report().toXml());
    }

    void closingWithChangesAsks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("saved");
        // Yes saves and closes, No closes and drops the edit, Cancel keeps the designer open and
        // unsaved.
        QTest::newRow("yes saves") << int(IdYes) << true << true;
        QTest::newRow("no drops") << int(IdNo) << true << false;
        QTest::newRow("cancel stays") << int(IdCancel) << false << false;
    }
    void closingWithChangesAsks()
    {
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(bool, saved);
        DesignerEnv env;
        const QByteArray before = fileBytes(env.file);
        env.click(env.rectOf(QmDesignKey::item(QmBandType::Master, 0)).center());
        env.key(Qt::Key_Delete);
        // The answer is scripted before Escape, which closes the designer and brings up the
        // question.
        env.messages.answer(answer);
        QTest::keyClick(env.d->Canvas, Qt::Key_Escape);
        QCOMPARE(env.messages.texts(), QStringList{"报表样式已修改，是否保存？"});
        QCOMPARE(env.messages.shown.first().buttons, QmMsgButtons::YesNoCancel);
        // The dialog may have deleted itself, which leaves the QPointer null.
        QCOMPARE(!env.d || !env.d->isVisible(), closed);
        QCOMPARE(fileBytes(env.file) != before, saved);
        if (saved)
            QCOMPARE(int(QmReportTemplate::load(env.file, QmReportKind::Grid).band(QmBandType::Master)->items.size()), 4);
    }

    void closingWithoutChangesAsksNothing()
    {
        DesignerEnv env;
        env.d->close();
        QVERIFY(!env.d || !env.d->isVisible());
        QVERIFY(env.messages.shown.isEmpty());
    }

    void whatNamesMissingDataIsMarked_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("lacks");
        QTest::newRow("known field") << "[采购入库单主表.Vender]" << false;
        QTest::newRow("unknown field") << "供货商：[采购入库单主表.供应商编码]" << true;
        QTest::newRow("unknown alias") << "[采购订单.Vender]" << true;
        // A bare name in brackets, with no alias, is not marked.
        QTest::newRow("field of the band's dataset") << "[CGY]" << false;
        QTest::newRow("base data") << "[基础数据.单位电话]" << false;
        // Page number, page count, date and time words are not taken as missing data.
        QTest::newRow("words") << "第[page]页 共[pages]页 [date] [time]" << false;
        QTest::newRow("sum of a known field") << "[sum(采购入库单从表.Gje)]" << false;
        QTest::newRow("count of an unknown alias") << "[count(采购订单)]" << true;
    }
    void whatNamesMissingDataIsMarked()
    {
        QFETCH(QString, text);
        QFETCH(bool, lacks);
        DesignerEnv env;
        const QmDesignKey key = QmDesignKey::item(QmBandType::Master, 0);
        // One named edit through the document, like any other undoable change.
        env.doc()->Change("文本", [&](QmReportTemplate &t) { t.band(QmBandType::Master)->items[0].text = text; });
        QCOMPARE(env.doc()->LacksField(key), lacks);
        env.d->Canvas->ensureVisible(env.rectOf(key));
        // Lets the canvas repaint before grabbing, so the mark can be seen in the image.
        QApplication::processEvents();
        const QImage shot = env.viewport()->grab().toImage();
        // The item's page rectangle mapped to viewport pixels; mapFromScene gives a polygon, hence
        // the bounding rectangle.
        const QRect onScreen = env.d->Canvas->mapFromScene(env.rectOf(key)).boundingRect();
        QCOMPARE(hasRed(shot, onScreen), lacks);
        // Still saved as it is.
        env.d->Save();
        // A marked text is saved exactly as typed.
        QCOMPARE(QmReportTemplate::load(env.file, QmReportKind::Grid).band(QmBandType::Master)->items[0].text, text);
    }

    void missingColumnAndChartFieldsAreMarked()
    {
        // Report 8022 opened with its sample rows; its Summary band starts with a chart.
        DesignerEnv env("8022", true);
        const QmDesignKey chart = QmDesignKey::item(QmBandType::Summary, 0);
        QVERIFY(!env.doc()->LacksField(chart));
        env.click(env.rectOf(chart).center());
        QVERIFY(env.d->PanelProps->CbValueField->isVisibleTo(env.d));
        QCOMPARE(env.d->PanelProps->CbValueField->currentText(), QString("Yhe"));
        SaveShot(env.d, "TFrmQmReportDesigner_Rpt8022");
        // One edit points the chart's value field and the first column at names that are not in
        // the data.
        env.doc()->Change("字段", [](QmReportTemplate &t) {
            t.band(QmBandType::Summary)->items[0].valueField = "实收";
            t.band(QmBandType::Detail)->table->columns[0].field = "收费员";
        });
        QVERIFY(env.doc()->LacksField(chart));
        QVERIFY(env.doc()->LacksField(QmDesignKey::column(QmBandType::Detail, 0)));
        // The second column, left as it was, stays unmarked.
        QVERIFY(!env.doc()->LacksField(QmDesignKey::column(QmBandType::Detail, 1)));
    }

    void paletteDrawsItemsOnABand_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<int>("type");
        QTest::newRow("rect") << "ToolRect" << int(QmItemType::Rect);
        QTest::newRow("line") << "ToolLine" << int(QmItemType::Line);
        QTest::newRow("chart") << "ToolChart" << int(QmItemType::Chart);
        QTest::newRow("field") << "ToolField" << int(QmItemType::Text);
    }
    void paletteDrawsItemsOnABand()
    {
        QFETCH(QString, tool);
        QFETCH(int, type);
        DesignerEnv env;
        // The current field in the list supplies the text of an item drawn with the field tool.
        env.d->TreeFields->setCurrentItem(env.d->TreeFields->Find("采购入库单主表", "Vender"));
        env.d->findChild<QAction *>(tool)->trigger();
        const QRectF body = env.rectOf(QmDesignKey::bandKey(QmBandType::Summary));
        // Corners 20.2,1.1 and 60.4,9.3 snap to 20,1 and 60,9, giving 40 × 8 mm.
        env.drag(body.topLeft() + QPointF(20.2, 1.1), body.topLeft() + QPointF(60.4, 9.3));
        const QmReportItem &item = env.report().band(QmBandType::Summary)->items.back();
        QCOMPARE(int(item.type), type);
        QCOMPARE(QPointF(item.x, item.y), QPointF(20, 1));
        QCOMPARE(QSizeF(item.width, item.height), QSizeF(40, 8));
        if (item.type == QmItemType::Text)
            QCOMPARE(item.text, QString("[采购入库单主表.Vender]"));
        if (item.type == QmItemType::Chart)
            QCOMPARE(item.valueField.isEmpty(), false);
        // Once an item is drawn, the palette goes back to the select tool.
        QVERIFY(env.d->findChild<QAction *>("ToolSelect")->isChecked());
    }

    void tableOnlyOnTheDetailBand()
    {
        DesignerEnv env;
        env.d->findChild<QAction *>("ToolTable")->trigger();
        env.click(env.rectOf(QmDesignKey::bandKey(QmBandType::Summary)).center());
        // The table tool on a band other than Detail only shows this message.
        QCOMPARE(env.messages.texts(), QStringList{"表格只能放在明细数据栏目中"});
        QVERIFY(!env.report().band(QmBandType::Summary)->table);
        // Nothing else goes on a band that prints a table.
        env.d->findChild<QAction *>("ToolRect")->trigger();
        env.click(env.rectOf(QmDesignKey::column(QmBandType::Detail, 0)).center());
        // A rectangle clicked onto the table's column adds nothing to the Detail band's items.
        QVERIFY(env.report().band(QmBandType::Detail)->items.empty());
    }

    void bandsAddedAndRemovedFromTheMenu()
    {
        DesignerEnv env("8022", true);
        // The 8022 template starts without a Master band.
        QVERIFY(!env.report().band(QmBandType::Master));
        env.d->MenuBands->findChild<QAction *>("AddBand_Master")->trigger();
        QVERIFY(env.report().band(QmBandType::Master));
        env.d->MenuBands->findChild<QAction *>("RemoveBand_Summary")->trigger();
        QVERIFY(!env.report().band(QmBandType::Summary));
        env.d->ActUndo->trigger();
        // Undo brings the Summary band back with its chart as the first item.
        QCOMPARE(env.report().band(QmBandType::Summary)->items.front().type, QmItemType::Chart);
    }

    void pageSetup()
    {
        DesignerEnv env;
        OnNextModal([](QDialog *dlg) {
            auto *setup = qobject_cast<TFrmQmReportPageSetup *>(dlg);
            QVERIFY(setup);
            // Paper entry 1 is expected to be A5; activated is emitted by hand since
            // setCurrentIndex does not emit it.
            setup->CbPaper->setCurrentIndex(1);
            emit setup->CbPaper->activated(1);
            setup->RbLandscape->setChecked(true);
            setup->EdLeft->setValue(15);
            SaveShot(setup, "TFrmQmReportPageSetup");
            setup->BtnOK->click();
        });
        env.d->ActPageSetup->trigger();
        QCOMPARE(env.report().page.paper, QmPaperKind::A5);
        QVERIFY(env.report().page.landscape);
        // Landscape swaps the A5 sides, 148 × 210 becoming 210 × 148.
        QCOMPARE(env.report().page.pageSize(), QSizeF(210, 148));
        QCOMPARE(env.report().page.left, 15.0);
    }

    void doubleClickEditsATextInPlace()
    {
        DesignerEnv env;
        const QPoint p = env.at(env.rectOf(QmDesignKey::item(QmBandType::Summary, 1)).center());   // 审核：
        QTest::mouseDClick(env.viewport(), Qt::LeftButton, {}, p);
        QLineEdit *editor = env.d->Canvas->InPlaceEditor();
        QVERIFY(editor);
        QCOMPARE(editor->text(), QString("审核："));
        editor->setText("审核：[采购入库单主表.czy]");
        QTest::keyClick(editor, Qt::Key_Return);
        // Return commits the text and closes the editor without closing the designer.
        QVERIFY(!env.d->Canvas->InPlaceEditor());
        QCOMPARE(env.item(QmBandType::Summary, 1).text, QString("审核：[采购入库单主表.czy]"));
        QVERIFY(env.d->isVisible());
    }

    void zoomByComboAndCtrlWheel()
    {
        DesignerEnv env;
        const double base = env.d->Canvas->transform().m11();
        env.d->CbZoom->setEditText("200%");
        // setEditText does not emit editingFinished, so it is raised by hand to apply the typed
        // zoom.
        emit env.d->CbZoom->lineEdit()->editingFinished();
        QCOMPARE(env.d->Canvas->Zoom(), 200);
        // Zoom 200 doubles the scale measured at 100.
        QCOMPARE(env.d->Canvas->transform().m11(), base * 2);
        const QPoint centre = env.viewport()->rect().center();
        // One wheel notch of 120 with Ctrl adds 50 percent: 200 becomes 250, and the combo box
        // follows.
        QWheelEvent wheel(centre, env.viewport()->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(env.viewport(), &wheel);
        QCOMPARE(env.d->Canvas->Zoom(), 250);
        QCOMPARE(env.d->CbZoom->currentText(), QString("250%"));
        env.d->Canvas->SetZoom(900);
        // Zoom is capped at 400.
        QCOMPARE(env.d->Canvas->Zoom(), 400);
    }

    void fieldDroppedOnABandOrTable()
    {
        DesignerEnv env;
        const auto drop = [&](const QString &alias, const QString &field, const QPointF &mm) {
            QMimeData mime;
            // The payload is alias, field and the bracketed text, separated by newlines.
            mime.setData(QmFieldMime, (alias + "\n" + field + "\n[" + alias + "." + field + "]").toUtf8());
            const QPoint p = env.at(mm);
            // An enter event is sent before the drop, in the order a real drag delivers them.
            QDragEnterEvent enter(p, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(env.viewport(), &enter);
            QDropEvent event(p, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(env.viewport(), &event);
        };
        const QRectF title = env.rectOf(QmDesignKey::bandKey(QmBandType::Title));
        // 150.4,2.2 snaps to 150,2.
        drop("采购入库单主表", "PenNum", title.topLeft() + QPointF(150.4, 2.2));
        const QmReportItem &added = env.report().band(QmBandType::Title)->items.back();
        QCOMPARE(added.text, QString("[采购入库单主表.PenNum]"));
        QCOMPARE(QPointF(added.x, added.y), QPointF(150, 2));
        const QRectF c0 = env.rectOf(QmDesignKey::column(QmBandType::Detail, 0));
        // Dropped near the left edge of the first column, the new column goes in front of it.
        drop("采购入库单从表", "DjID", QPointF(c0.left() + 1, c0.center().y()));
        QCOMPARE(env.table().columns.front().field, QString("DjID"));
    }

    // Double click in the field list: a text on the selected band, a column of
    // the selected table; with nothing selected, a field joins the table and a
    // word goes on the first band.
    void fieldListDoubleClick_data()
    {
        QTest::addColumn<int>("selectBand");   // -1: nothing selected
        QTest::addColumn<QString>("alias");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("band");
        QTest::addColumn<QString>("text");      // the new item's; empty: a new column
        QTest::newRow("field on a band") << int(QmBandType::Master) << "采购入库单主表" << "Vender"
                                         << int(QmBandType::Master) << "[采购入库单主表.Vender]";
        QTest::newRow("word on a band") << int(QmBandType::Summary) << "" << "[page]" << int(QmBandType::Summary)
                                        << "[page]";
        QTest::newRow("field, nothing selected") << -1 << "采购入库单从表" << "DjID" << int(QmBandType::Detail) << "";
        // With nothing selected, a word goes on the page header, the first band.
        QTest::newRow("word, nothing selected") << -1 << "" << "[date]" << int(QmBandType::PageHeader) << "[date]";
    }
    void fieldListDoubleClick()
    {
        QFETCH(int, selectBand);
        QFETCH(QString, alias);
        QFETCH(QString, field);
        QFETCH(int, band);
        QFETCH(QString, text);
        DesignerEnv env;
        const auto type = QmBandType(band);
        const int items = int(env.report().band(type)->items.size());
        const int columns = int(env.table().columns.size());
        if (selectBand >= 0)
            env.click(env.rectOf(QmDesignKey::bandKey(QmBandType(selectBand))).topLeft() + QPointF(150, 0.3));
        QCOMPARE(env.doc()->Selection().empty(), selectBand < 0);
        env.doubleClickField(alias, field);
        if (text.isEmpty()) {
            QCOMPARE(int(env.table().columns.size()), columns + 1);
            QCOMPARE(env.table().columns.back().field, field);
            return;
        }
        QCOMPARE(int(env.report().band(type)->items.size()), items + 1);
        const QmReportItem &added = env.report().band(type)->items.back();
        QCOMPARE(added.text, text);
        // At a free place: it covers no other item of the band.
        const QRectF r(added.x, added.y, added.width, added.height);
        // Only the items that were there before are checked, so the new item overlaps none of
        // them.
        for (int i = 0; i < items; ++i) {
            const QmReportItem &o = env.item(type, i);
            QVERIFY(!r.intersects(QRectF(o.x, o.y, o.width, o.height).normalized()));
        }
        QCOMPARE(env.doc()->Selection(), QmDesignSelection{QmDesignKey::item(type, items)});
    }

    void pictureIsStoredInTheTemplate()
    {
        DesignerEnv env;
        QTemporaryDir dir;
        QImage logo(40, 20, QImage::Format_RGB32);
        logo.fill(QColor(0x2a, 0x7a, 0x3b));
        QVERIFY(logo.save(dir.filePath("logo.jpg")));
        // SetImageChooser returns the previous chooser, which is put back once the image is
        // placed.
        const auto previous = TFrmQmReportDesigner::SetImageChooser([&](QWidget *) { return dir.filePath("logo.jpg"); });
        env.d->findChild<QAction *>("ToolImage")->trigger();
        const QRectF header = env.rectOf(QmDesignKey::bandKey(QmBandType::PageHeader));
        env.drag(header.topLeft() + QPointF(1, 1), header.topLeft() + QPointF(21, 11));
        TFrmQmReportDesigner::SetImageChooser(previous);
        const QmReportItem &item = env.report().band(QmBandType::PageHeader)->items.back();
        QCOMPARE(item.type, QmItemType::Image);
        // A JPEG was chosen, yet the stored bytes start with the PNG signature, so the image is
        // stored in its encoded form inside the template.
        QVERIFY(item.image.startsWith("\x89PNG"));
        env.d->Save();
        QCOMPARE(QmReportTemplate::load(env.file, QmReportKind::Grid).band(QmBandType::PageHeader)->items.back().image,
                 item.image);
    }

    void severalItemsAlignInThePanel_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QRectF>("second");   // 日期 (72, 1, 58 x 6) after lining up with 采购员 (0, 8, 72 x 6)
        QTest::newRow("left") << "BtnAlignLeft" << QRectF(0, 1, 58, 6);
        // Right edges line up: 72 − 58 = 14 for x.
        QTest::newRow("right") << "BtnAlignRight" << QRectF(14, 1, 58, 6);
        QTest::newRow("top") << "BtnAlignTop" << QRectF(72, 8, 58, 6);
        QTest::newRow("same width") << "BtnSameWidth" << QRectF(72, 1, 72, 6);
    }
    void severalItemsAlignInThePanel()
    {
        QFETCH(QString, button);
        QFETCH(QRectF, second);
        DesignerEnv env;
        // The item selected first is the one the others are lined up with.
        env.click(env.rectOf(QmDesignKey::item(QmBandType::Master, 3)).center());
        env.click(env.rectOf(QmDesignKey::item(QmBandType::Master, 1)).center(), Qt::ShiftModifier);
        auto *b = env.d->PanelProps->findChild<QPushButton *>(button);
        QVERIFY(b->isVisibleTo(env.d));
        b->click();
        const QmReportItem &i = env.item(QmBandType::Master, 1);
        QCOMPARE(QRectF(i.x, i.y, i.width, i.height), second);
    }

    // An imported template asking for infinite, undefined, huge and negative
    // sizes opens at the limits of the designer's own controls and paints,
    // scrolled to its end at the largest zoom, within normal memory.
    void absurdNumbersOpenWithinTheDesignersRanges()
    {
        const QByteArray xml =
            "<QmReport kind=\"grid\">"
            "<Page paper=\"Custom\" width=\"inf\" height=\"1e9\" left=\"-5\" top=\"nan\" right=\"1e9\" bottom=\"10\"/>"
            "<Band type=\"PageHeader\" height=\"1e8\">"
            "<Text x=\"nan\" y=\"1e9\" width=\"-1e9\" height=\"inf\" size=\"1e9\" frame=\"LTRB\" lineWidth=\"inf\">标题</Text>"
            "<Line x=\"0\" y=\"5\" width=\"1e9\" height=\"-20\" lineWidth=\"-1\"/></Band>"
            "<Band type=\"Detail\" height=\"-4\" dataset=\"采购入库单从表\">"
            "<Table x=\"inf\" headerHeight=\"nan\" rowHeight=\"1e9\" size=\"-3\">"
            "<Column field=\"Fspmc\" caption=\"商品名称\" width=\"1e9\"/><Column field=\"SL\" caption=\"数量\" width=\"-3\"/>"
            "</Table></Band>"
            "<Band type=\"PageFooter\" height=\"inf\"/></QmReport>";
        // The peak is read before the designer opens, so only the growth it causes is measured.
        const long before = peakMegabytes();
        DesignerEnv env(QStringLiteral("901"), false, xml);
        const QmReportTemplate &t = env.report();
        // Infinite or NaN values land on fixed values and finite ones beyond a range on its edge:
        // a page height of 1e9 gives 2000, a left margin of −5 gives 0, a band height of 1e8 gives
        // 1000.
        QCOMPARE(t.page.width, 210.0);   // not a number: the default
        QCOMPARE(t.page.height, 2000.0);
        QCOMPARE(t.page.left, 0.0);
        QCOMPARE(t.page.top, 10.0);
        QCOMPARE(t.page.right, 200.0);
        QCOMPARE(t.band(QmBandType::PageHeader)->height, 1000.0);
        const QmReportItem &title = env.item(QmBandType::PageHeader, 0);
        // Sizes keep their sign: a width of −1e9 becomes −1000, not a positive value.
        QCOMPARE(QRectF(title.x, title.y, title.width, title.height), QRectF(0, 1000, -1000, 6));
        QCOMPARE(title.font.size, 72.0);
        QCOMPARE(title.lineWidth, 0.2);
        const QmReportItem &line = env.item(QmBandType::PageHeader, 1);
        QCOMPARE(QRectF(line.x, line.y, line.width, line.height), QRectF(0, 5, 1000, -20));
        QCOMPARE(line.lineWidth, 0.05);
        // A Detail band of −4 mm comes out at 1 mm, and the table's font of −3 comes out at 4.
        QCOMPARE(t.band(QmBandType::Detail)->height, 1.0);
        QCOMPARE(env.table().x, 0.0);
        QCOMPARE(env.table().headerHeight, 7.0);
        QCOMPARE(env.table().rowHeight, 100.0);
        QCOMPARE(env.table().font.size, 4.0);
        QCOMPARE(env.table().columns[0].width, 500.0);
        QCOMPARE(env.table().columns[1].width, 2.0);
        QCOMPARE(t.band(QmBandType::PageFooter)->height, 10.0);

        // The largest zoom with both scroll bars at their ends reaches the far corner of a 1000 mm
        // band.
        env.d->Canvas->SetZoom(400);
        for (QScrollBar *bar : {env.d->Canvas->verticalScrollBar(), env.d->Canvas->horizontalScrollBar()}) {
            bar->setValue(bar->maximum());
            QVERIFY(!env.d->grab().isNull());   // the canvas, its grid and the rulers painted
        }
        env.d->Canvas->ensureVisible(QRectF(0, 500, 10, 10));   // inside the 1000 mm header
        SaveShot(env.d, "TFrmQmReportDesigner_limits");
        // The peak may grow by less than 300 MB; the message gives the growth when it fails.
        QVERIFY2(peakMegabytes() - before < 300, qPrintable(QString::number(peakMegabytes() - before)));
    }

    // The grid's dots and the ruler's marks are made for what is on screen,
    // however long the band.
    void gridAndRulerFollowWhatIsVisible_data()
    {
        QTest::addColumn<QRectF>("body");
        QTest::addColumn<QRectF>("exposed");
        QTest::addColumn<double>("pxPerMm");
        QTest::addColumn<int>("dots");
        QTest::addColumn<QPointF>("first");
        // At 15 px per mm there is one dot per millimetre: 0..190 gives 191 columns and 0..100
        // gives 101 rows.
        QTest::newRow("whole band, 1 mm") << QRectF(10, 20, 190, 100) << QRectF(0, 0, 300, 300) << 15.0 << 191 * 101
                                          << QPointF(10, 20);
        // At 3.78 px per mm the spacing is 5 mm: 190/5 + 1 = 39 columns and 100/5 + 1 = 21 rows.
        QTest::newRow("whole band, 5 mm") << QRectF(10, 20, 190, 100) << QRectF(0, 0, 300, 300) << 3.78 << 39 * 21
                                          << QPointF(10, 20);
        QTest::newRow("too dense for dots") << QRectF(10, 20, 190, 100) << QRectF(0, 0, 300, 300) << 0.7 << 0
                                            << QPointF();
        // The exposed rows span 5e7+0.3 to 5e7+49.8, so whole millimetres 5e7+1 to 5e7+49 give 49
        // rows of 191 dots, not dots for the whole 1e8 mm band.
        QTest::newRow("screen of a 100 km band") << QRectF(10, 20, 190, 1e8) << QRectF(-20, 5e7 + 0.3, 300, 49.5)
                                                 << 15.0 << 191 * 49 << QPointF(10, 5e7 + 1);
        QTest::newRow("off the band") << QRectF(10, 20, 190, 100) << QRectF(0, 500, 300, 300) << 15.0 << 0 << QPointF();
    }
    void gridAndRulerFollowWhatIsVisible()
    {
        QFETCH(QRectF, body);
        QFETCH(QRectF, exposed);
        QFETCH(double, pxPerMm);
        QFETCH(int, dots);
        // Arguments are the band's rectangle, the exposed rectangle and pixels per millimetre, all
        // in page millimetres.
        const QVector<QPointF> points = DesignGridPoints(body, exposed, pxPerMm);
        QCOMPARE(points.size(), dots);
        if (dots > 0)
            QTEST(points.front(), "first");
        for (const QPointF &p : points)
            QVERIFY(exposed.contains(p) && body.adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(p));

        // Arguments are the band length, the exposed range relative to the band's top, and the
        // step of 5 mm.
        const QVector<int> marks = RulerMarks(body.height(), exposed.top() - body.top(), exposed.bottom() - body.top(), 5);
        // The number of marks is bounded by what is exposed: about 10 for 49.5 mm, whatever the
        // band's length.
        QVERIFY(marks.size() <= exposed.height() / 5 + 1);
        for (int mm : marks)
            QVERIFY(mm % 5 == 0 && mm >= 0 && mm <= body.height() && mm >= exposed.top() - body.top() - 1e-6);
    }

    void escDropsTheTextBeingTyped()
    {
        DesignerEnv env;
        QTest::mouseDClick(env.viewport(), Qt::LeftButton, {},
                           env.at(env.rectOf(QmDesignKey::item(QmBandType::Summary, 1)).center()));
        QLineEdit *editor = env.d->Canvas->InPlaceEditor();
        QVERIFY(editor);
        editor->setText("不要的");
        SaveShot(env.d, "TFrmQmReportDesigner_inplace");
        QTest::keyClick(editor, Qt::Key_Escape);
        // The editor may close after the key event returns, so the check is retried until it holds
        // or times out.
        QTRY_VERIFY(!env.d->Canvas->InPlaceEditor());
        QVERIFY(env.d->isVisible());
        QCOMPARE(env.item(QmBandType::Summary, 1).text, QString("审核："));
        // The dropped text leaves the document unmodified.
        QVERIFY(!env.doc()->Modified());
    }
};

// QTEST_MAIN creates a full application here, which the widgets and dialogs need.
QTEST_MAIN(TstReportDesigner)
#include "tst_reportdesigner.moc"
