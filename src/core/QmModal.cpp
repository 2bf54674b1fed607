#include "QmModal.h"

#include "QmDefine.h"
#include "QmDmMain.h"
#include "QmErrors.h"
#include "QmGuard.h"
#include "QmHelp.h"
#include "QmLog.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLayout>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScopeGuard>
#include <QScreen>
#include <cmath>

// Gives a dialog the key presses meant for its controls first, once each: at
// the widget that receives the press, not again while it travels up to the
// dialog.
class QmKeyPreview : public QObject
{
public:
    static void install()
    {
        static QmKeyPreview *preview = nullptr;
        if (!preview && qApp) {
            preview = new QmKeyPreview;
            preview->setParent(qApp);
            qApp->installEventFilter(preview);
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        auto *form = qobject_cast<TFrmQmModal *>(widget->window());
        if (!form)
            return false;
        QWidget *first = form->focusWidget() ? form->focusWidget() : form;
        if (widget != first)
            return false;
        bool used = true;   // a key whose handling failed has been answered by the error box
        QmGuarded([&] { used = form->FormKeyPress(static_cast<QKeyEvent *>(event)); });
        return used;
    }
};

TFrmQmModal::TFrmQmModal(QWidget *parent)
    : QDialog(parent)
{
    QFont font(QStringLiteral("新宋体"));
    font.setPixelSize(14);
    setFont(font);
    resize(584, 385);
    // Freed once closed, whichever way it was shown and closed.
    setAttribute(Qt::WA_DeleteOnClose);
    QmKeyPreview::install();
}

TFrmQmModal::~TFrmQmModal() = default;

void TFrmQmModal::runCreate()
{
    try {
        FormCreate();
    } catch (...) {
        delete this;
        throw;
    }
}

void TFrmQmModal::FormCreate()
{
    if (cnBoolFont) {
        QFont font(cnFontName);
        font.setPointSize(cnFontSize);
        setFont(font);
    }
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    if (FrmQmDmMain && UserLoggedIn) {
        // The row records the opening; it is no condition of it. Another
        // workstation holding the database must not keep a dialog (the save
        // dialog, the close question) from opening.
        try {
            WriteUserLog(windowTitle());
        } catch (const EQmBase &e) {
            LogError(QStringLiteral("记录用户日志失败") + windowTitle(), ErrSepComma, e.message());
        }
    }
}

int TFrmQmModal::ShowAndFree()
{
    QPointer<TFrmQmModal> self(this);
    const auto free = qScopeGuard([&self] { delete self.data(); });
    PrepareShow();
    return exec();
}

void TFrmQmModal::FormShow()
{
    if (vnAnimateForm)
        AnimateShowForm(this);
    else
        CentreOnScreen(this);
}

void TFrmQmModal::SetHelpPage(const QString &pageId, const QString &title)
{
    m_helpPage = pageId;
    m_helpTitle = title;
}

bool TFrmQmModal::FormKeyPress(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1 && !m_helpPage.isEmpty()) {
        QmGuarded([this] { ShowHelp(m_helpPage, m_helpTitle); });
        return true;
    }
    if (event->key() != Qt::Key_Escape)
        return false;
    close();
    return true;
}

void TFrmQmModal::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        QmGuarded([this] {
            FitToScreen(this);
            FormShow();
        });
}

void TFrmQmModal::done(int result)
{
    QmGuarded([this] { FormClose(); });
    QDialog::done(result);
}

int AnimateDuration(int formWidth, int screenHeight)
{
    if (screenHeight <= 0)
        return 0;
    return int(std::nearbyint(300.0 * formWidth / screenHeight));
}

QScreen *OpeningScreen(const QWidget *form)
{
    if (const QWidget *parent = form->parentWidget())
        return parent->window()->screen();
    // Where the user just clicked or typed: Qt places a dialog without a
    // parent there as well.
    if (QScreen *underCursor = QGuiApplication::screenAt(QCursor::pos()))
        return underCursor;
    return form->screen();
}

QSize FittedSize(QSize size, QSize wanted, QSize available, QSize frame)
{
    return size.expandedTo(wanted).boundedTo(available - frame);
}

namespace {

// The frame the window system puts around form: known once it is decorated;
// before that, the frame of a decorated window of the program, as the window
// system gives every window the same.
QSize frameOf(const QWidget *form)
{
    const auto decorated = [](QSize frame) { return frame.width() > 0 || frame.height() > 0; };
    const QSize frame = form->frameGeometry().size() - form->geometry().size();
    if (decorated(frame))
        return frame;
    for (const QWidget *w : QApplication::topLevelWidgets()) {
        if (w == form || !w->isVisible() || w->isFullScreen())
            continue;
        const QSize other = w->frameGeometry().size() - w->geometry().size();
        if (decorated(other))
            return other;
    }
    return {0, 0};
}

} // namespace

void FitToScreen(QWidget *form)
{
    QScreen *screen = OpeningScreen(form);
    if (!screen || form->isMaximized() || form->isFullScreen())
        return;
    const QRect area = screen->availableGeometry();
    // What the widgets ask for is read afresh: lists whose columns were set
    // up while the window was prepared want another width than when built.
    for (QWidget *child : form->findChildren<QWidget *>())
        child->updateGeometry();
    for (QLayout *layout : form->findChildren<QLayout *>())
        layout->invalidate();
    form->resize(FittedSize(form->size(), form->sizeHint(), area.size(), frameOf(form)));
    // A window that lies partly outside the area is put inside it.
    const QSize outer = form->size() + frameOf(form);
    QRect placed(form->pos(), outer);
    if (!area.contains(placed))
        form->move(area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2);
}

bool CentreOnScreen(QWidget *form)
{
    const QScreen *screen = OpeningScreen(form);
    // A maximised window keeps its place.
    if (!screen || form->isMaximized() || form->isFullScreen())
        return false;
    const QRect desk = screen->availableGeometry();
    const QSize outer = form->size() + frameOf(form);   // the window as the user sees it, frame included
    form->move(desk.x() + (desk.width() - outer.width()) / 2, desk.y() + (desk.height() - outer.height()) / 2);
    return true;
}

void AnimateShowForm(QWidget *form)
{
    // A geometry animation would undo a maximised window's place.
    if (!CentreOnScreen(form))
        return;
    const QRect desk = OpeningScreen(form)->geometry();
    const QSize outer = form->frameGeometry().size();

    const QRect end = form->geometry();
    auto *grow = new QPropertyAnimation(form, "geometry", form);
    grow->setObjectName(QStringLiteral("AnimateShowForm"));
    grow->setDuration(AnimateDuration(outer.width(), desk.height()));
    grow->setStartValue(QRect(end.center(), QSize(1, 1)));
    grow->setEndValue(end);
    // The last step repaints the whole window at its final place.
    QObject::connect(grow, &QAbstractAnimation::finished, form, [form] { form->update(); });
    grow->start(QAbstractAnimation::DeleteWhenStopped);
}
