#pragma once
// The report windows driven by tests: shown as their Show function shows
// them (prepared, 1280x800), but not modally, and closed (their layout file
// saved) and freed at the end of the scope unless the test closed them; an
// option of a layout file read back; the help page F1 opens and the template
// list the design action opens.
#include "QmDefine.h"
#include "QmHelp.h"
#include "QmModal.h"
#include "QmModalProbe.h"
#include "QmPrintMode.h"
#include "QmXml.h"

#include <QAction>
#include <QCoreApplication>
#include <QTextBrowser>
#include <QtTest>

// T with its preparation open to the tests.
template <class T>
class QmPrepared : public T
{
public:
    using T::PrepareShow;
};

template <class Base>
struct QmOpenWindow
{
    Base *w = nullptr;

    // Makes, prepares and shows a T.
    template <class T>
    void open()
    {
        vnAnimateForm = false;
        auto *window = TFrmQmModal::Create<QmPrepared<T>>();
        w = window;
        window->PrepareShow();
        w->resize(1280, 800);
        w->show();
        if (!QTest::qWaitForWindowExposed(w))
            qWarning("the window was not shown");
        QCoreApplication::processEvents();
    }
    QmOpenWindow() = default;
    QmOpenWindow(const QmOpenWindow &) = delete;
    QmOpenWindow &operator=(const QmOpenWindow &) = delete;
    ~QmOpenWindow() { close(); }
    void close()
    {
        if (!w)
            return;
        w->close();
        delete w;
        w = nullptr;
    }
    Base *operator->() const { return w; }
};

// A head attribute of the layout file Qmxml/file, "<none>" when absent.
inline QString LayoutFileOption(const QString &file, const QString &name)
{
    QmXmlFunc xml;
    xml.SetXmlFile(XmlPath + u'/' + file);
    xml.OpenXmlFile();
    xml.SelectXmlNode(0);
    return xml.CurrentNode().attribute(name, QStringLiteral("<none>"));
}

// The text of the help page that F1 opens over focus.
inline QString HelpPageOfF1(QWidget *focus)
{
    QString page;
    OnNextModal(focus, [&](QDialog *d) {
        if (auto *help = qobject_cast<TFrmQmHelp *>(d))
            page = help->WebHelp->toPlainText();
    });
    focus->setFocus();
    QTest::keyClick(focus, Qt::Key_F1);
    return page;
}

// The report id and the report kind of the template list that action opens.
struct QmShownPrintMode
{
    QString printId;
    bool grid = false;
};
inline QmShownPrintMode PrintModeOpenedBy(QWidget *window, QAction *action)
{
    QmShownPrintMode shown;
    OnNextModal(window, [&](QDialog *d) {
        if (auto *modes = qobject_cast<TFrmQmPrintMode *>(d)) {
            shown.printId = modes->List().PrintID();
            shown.grid = modes->List().IsGrid();
        }
    });
    action->trigger();
    return shown;
}
