/*
 * A pair of auto-repeating arrow buttons stacked beside a QLineEdit, stepping the edit's whole
 * number by the increment. Both the buttons and the Up and Down keys reach Step through an event
 * filter on the edit. Step clamps the result to min..max and writes it back only when the text
 * changes.
 */
#include "KipUpDown.h"

#include "QmGuard.h"
#include "QmText.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

TKipUpDown::TKipUpDown(QLineEdit *associate, int min, int max, QWidget *parent)
    : QWidget(parent)
    , m_associate(associate)
    , m_min(min)
    , m_max(max)
{
    const auto arrow = [this](Qt::ArrowType type, const char *name) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setArrowType(type);
        b->setAutoRepeat(true);
        // Without focus the buttons leave the caret in the edit. Auto-repeat keeps stepping while
        // a button is held down.
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        b->setFixedWidth(18);
        return b;
    };
    BtnUp = arrow(Qt::UpArrow, "BtnUp");
    BtnDown = arrow(Qt::DownArrow, "BtnDown");
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(BtnUp);
    layout->addWidget(BtnDown);
    // The two buttons split the edit's height between them, so the arrows line up with the edit.
    setFixedHeight(associate->sizeHint().height());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    QmConnect(BtnUp, &QToolButton::clicked, this, [this] { Step(m_increment); });
    QmConnect(BtnDown, &QToolButton::clicked, this, [this] { Step(-m_increment); });
    // The filter catches the arrow keys before the edit sees them.
    associate->installEventFilter(this);
}

void TKipUpDown::Step(int delta)
{
    const std::optional<int> current = TextToInt(m_associate->text());
    // The sum is taken in 64 bits so that stepping past the int range does not overflow. With min
    // 0, max 10 and text "9", a step of +5 gives 10; the text "abc" gives 0.
    const qint64 next = current ? std::clamp<qint64>(qint64(*current) + delta, m_min, m_max) : m_min;
    const QString text = QString::number(next);
    // An unchanged result, such as stepping up when already at max, neither rewrites the text nor
    // marks the edit modified.
    if (text == m_associate->text())
        return;
    m_associate->setText(text);
    // Marked modified as if the user had typed the new value.
    m_associate->setModified(true);
}

bool TKipUpDown::eventFilter(QObject *watched, QEvent *event)
{
    // Read-only or disabled edits let the keys through untouched.
    if (watched == m_associate && event->type() == QEvent::KeyPress && isEnabled()
        && !m_associate->isReadOnly()) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            QmGuarded([&] { Step(key == Qt::Key_Up ? m_increment : -m_increment); });
            // Returning true consumes the key, so the edit does not also act on it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
