#include "QmModal.h"

#include "QmDefine.h"
#include "QmDmMain.h"
#include "QmErrors.h"
#include "QmGuard.h"
#include "QmHelp.h"
#include "QmLog.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLayout>
#include <QMargins>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScopeGuard>
#include <QScreen>
#include <cmath>

namespace {
// The opening animation, a child of the window while it runs.
const char *const AnimationName = "AnimateShowForm";
} // namespace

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
        // The row records the opening; it is no condition of it. Under
        // another workstation's lock it waits in the log's queue, so that the
        // dialog (the save dialog, the close question) opens at once.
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
            // A show step that changed the window's content without placing
            // it again (the opening animation places it itself).
            if (!findChild<QAbstractAnimation *>(QLatin1String(AnimationName)))
                FitToScreen(this);
            KeepFrameOnScreen(this);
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

// The decoration around a window: how far its frame reaches beyond its client
// area on each side; none until the window system has decorated it.
QMargins decorationOf(const QWidget *w)
{
    const QRect frame = w->frameGeometry();
    const QRect client = w->geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

bool normalWindow(const QWidget *w)
{
    return !w->isMaximized() && !w->isFullScreen();
}

// The frame of a normal window of the program, learnt from the last one the
// window system decorated: a window manager gives them all the same.
QMargins &knownFrame()
{
    static QMargins frame;
    return frame;
}

// The frame around form: its own once decorated; before that (a window is
// placed before it is mapped) that of the program's normal windows.
QMargins frameOf(const QWidget *form)
{
    if (const QMargins own = decorationOf(form); !own.isNull()) {
        if (normalWindow(form))
            knownFrame() = own;
        return own;
    }
    if (!knownFrame().isNull())
        return knownFrame();
    for (const QWidget *w : QApplication::topLevelWidgets()) {
        if (w == form || !w->isVisible() || !normalWindow(w))
            continue;
        if (const QMargins other = decorationOf(w); !other.isNull())
            return knownFrame() = other;
    }
    return {};
}

QSize sizeOf(const QMargins &m)
{
    return {m.left() + m.right(), m.top() + m.bottom()};
}

// The window with its frame, as the user sees it.
QRect outerRect(const QWidget *form, const QMargins &frame)
{
    return form->geometry().marginsAdded(frame);
}

// Puts the frame's top left corner at topLeft, by placing the client area
// inside the frame: a window not yet mapped takes any position as that of its
// client area, and a window manager then puts its title bar above it.
void placeFrame(QWidget *form, const QPoint &topLeft, const QMargins &frame)
{
    form->setGeometry(QRect(topLeft + QPoint(frame.left(), frame.top()), form->size()));
}

// Sizes form for the area: what its widgets ask for is read afresh (lists
// whose columns were set up while the window was prepared, a panel a show
// step has just shown), then FittedSize. The layout is settled now, so the
// window is placed at its final size.
void settleSize(QWidget *form, const QRect &area, const QMargins &frame)
{
    for (QWidget *child : form->findChildren<QWidget *>())
        child->updateGeometry();
    for (QLayout *layout : form->findChildren<QLayout *>())
        layout->invalidate();
    if (QLayout *top = form->layout())
        top->activate();
    form->resize(FittedSize(form->size(), form->sizeHint(), area.size(), sizeOf(frame)));
}

void centreIn(QWidget *form, const QRect &area, const QMargins &frame)
{
    const QSize outer = form->size() + sizeOf(frame);
    placeFrame(form,
               QPoint(area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2),
               frame);
}

// Once the window system has decorated a window just shown, its real frame
// is known: a window whose frame then reaches past the available area (the
// first window of a run, placed before any frame was known) is fitted again.
// Without a window manager no frame comes; the first activation ends the wait.
class QmFrameKeeper : public QObject
{
public:
    static constexpr const char *Name = "QmFrameKeeper";

    explicit QmFrameKeeper(QWidget *form) : QObject(form), m_form(form)
    {
        setObjectName(QLatin1String(Name));
        form->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        const QEvent::Type t = event->type();
        if (t != QEvent::Move && t != QEvent::Paint && t != QEvent::WindowActivate)
            return false;
        if (m_form->findChild<QAbstractAnimation *>(QLatin1String(AnimationName)))
            return false;   // placed when the opening animation ends
        const bool decorated = !decorationOf(m_form).isNull();
        if (decorated && normalWindow(m_form))
            QmGuarded([this] { FitToScreen(m_form); });
        if (decorated || t == QEvent::WindowActivate) {
            m_form->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    QWidget *m_form;
};

} // namespace

void FitToScreen(QWidget *form)
{
    QScreen *screen = OpeningScreen(form);
    if (!screen || form->isFullScreen())
        return;
    const QRect area = screen->availableGeometry();
    const QMargins frame = frameOf(form);
    if (form->isMaximized()) {
        // Without a window manager nothing maximises a window: it takes the
        // available area itself, and a window manager maximises it as ever.
        const Qt::WindowStates state = form->windowState();
        form->setGeometry(area.marginsRemoved(frame));
        if (form->windowState() != state)
            form->setWindowState(state);
        return;
    }
    settleSize(form, area, frame);
    // A window that lies partly outside the area is put inside it.
    if (!area.contains(outerRect(form, frame)))
        centreIn(form, area, frame);
}

bool CentreOnScreen(QWidget *form)
{
    const QScreen *screen = OpeningScreen(form);
    // A maximised window keeps its place.
    if (!screen || !normalWindow(form))
        return false;
    const QRect area = screen->availableGeometry();
    const QMargins frame = frameOf(form);
    settleSize(form, area, frame);
    centreIn(form, area, frame);
    return true;
}

void KeepFrameOnScreen(QWidget *form)
{
    if (!form->findChild<QObject *>(QLatin1String(QmFrameKeeper::Name), Qt::FindDirectChildrenOnly))
        new QmFrameKeeper(form);
}

void AnimateShowForm(QWidget *form)
{
    // A geometry animation would undo a maximised window's place.
    if (!CentreOnScreen(form))
        return;
    const QRect desk = OpeningScreen(form)->geometry();
    const QSize outer = outerRect(form, frameOf(form)).size();

    // The client area's place, as CentreOnScreen set it for the frame.
    const QRect end = form->geometry();
    auto *grow = new QPropertyAnimation(form, "geometry", form);
    grow->setObjectName(QLatin1String(AnimationName));
    grow->setDuration(AnimateDuration(outer.width(), desk.height()));
    grow->setStartValue(QRect(end.center(), QSize(1, 1)));
    grow->setEndValue(end);
    // The last step repaints the whole window at its final place, which is
    // fitted again should the frame the window got differ from the one known.
    QObject::connect(grow, &QAbstractAnimation::finished, form, [form] {
        form->update();
        QmGuarded([form] { KeepFrameOnScreen(form); });
    });
    grow->start(QAbstractAnimation::DeleteWhenStopped);
}
