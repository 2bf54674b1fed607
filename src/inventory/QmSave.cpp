/*
 * Builds the save dialog. Four buttons are stacked in a panel on the right, and each closes the
 * dialog with its result from QmSaveChoice.h. A content panel on the left starts hidden, and a
 * derived dialog fills it through ContentLayout. SetDefaultChoice records which button Enter
 * presses and focuses it; FormShow reveals the content panel only when it holds something, and
 * after the base dialog's own show handling puts focus back on that button unless focus already
 * sits inside the content. Escape and the close box both end with SaveBack, as B3 does.
 */
#include "QmSave.h"

#include "QmGuard.h"
#include "QmHelp.h"

#include <QApplication>
#include <array>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
// Every button gets the same 20-pixel icon and 150x34 minimum size; the theme icon is used when
// the platform has one, else the style's fallback pixmap, and autoDefault lets whichever button
// has focus take Enter.
QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption, const QString &iconName,
                        QStyle::StandardPixmap fallback)
{
    auto *b = new QPushButton(QIcon::fromTheme(iconName, parent->style()->standardIcon(fallback)), caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIconSize(QSize(20, 20));
    b->setMinimumSize(150, 34);
    b->setAutoDefault(true);
    return b;
}
} // namespace

TFrmQmSave::TFrmQmSave(QWidget *parent)
    : TFrmQmModal(parent)
{
    setObjectName(QStringLiteral("FrmQmSave"));
    setWindowTitle(QStringLiteral("保存对话框"));
    SetHelpPage(QStringLiteral("107"), QStringLiteral("保存对话框"));

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    B0 = makeButton(Panel1, "B0", QStringLiteral("保存并打印"), QStringLiteral("document-print"),
                    QStyle::SP_DialogSaveButton);
    B1 = makeButton(Panel1, "B1", QStringLiteral("保存不打印"), QStringLiteral("document-save"),
                    QStyle::SP_DialogApplyButton);
    B2 = makeButton(Panel1, "B2", QStringLiteral("保存并预览"), QStringLiteral("document-print-preview"),
                    QStyle::SP_FileDialogContentsView);
    B3 = makeButton(Panel1, "B3", QStringLiteral("返回并继续"), QStringLiteral("go-previous"),
                    QStyle::SP_ArrowBack);
    auto *buttons = new QVBoxLayout(Panel1);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(8);
    for (QPushButton *b : {B0, B1, B2, B3})
        buttons->addWidget(b);
    setTabOrder(B0, B1);
    setTabOrder(B1, B2);
    setTabOrder(B2, B3);

    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("PanelContent"));
    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_content->hide();

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(14);
    layout->addWidget(m_content, 1);
    layout->addWidget(Panel1, 0, Qt::AlignTop);
    resize(180, 190);

    // The results are listed in button order, so button(i) closes with results[i]; clicking B2,
    // for example, calls done(SaveAndPreview), which is 1, and reordering either list changes what
    // every button answers.
    const int results[] = {SaveAndPrint, SaveNoPrint, SaveAndPreview, SaveBack};
    for (int i = 0; i < 4; ++i)
        connect(button(i), &QPushButton::clicked, this, [this, r = results[i]] { done(r); });
}

// Answers nullptr for an index outside 0..3, so callers test the pointer instead of checking the
// range themselves.
QPushButton *TFrmQmSave::button(int index) const
{
    const std::array<QPushButton *, 4> all{B0, B1, B2, B3};
    return index >= 0 && index < 4 ? all[std::size_t(index)] : nullptr;
}

void TFrmQmSave::SetDefaultChoice(int index)
{
    // An invalid index changes nothing, so m_defaultChoice stays 0 and B0 keeps Enter.
    if (!button(index))
        return;
    m_defaultChoice = index;
    button(index)->setDefault(true);
    button(index)->setFocus();
}

void TFrmQmSave::FormShow()
{
    // With no controls added by a derived dialog the content panel stays hidden and only the
    // buttons show.
    if (m_contentLayout->count() > 0)
        m_content->show();
    TFrmQmModal::FormShow();
    // Shown after the choice was made, so the dialog's own first-focus rule
    // must not move it.
    if (QPushButton *b = button(m_defaultChoice); b && !m_content->isAncestorOf(focusWidget()))
        b->setFocus();
}

bool TFrmQmSave::FormKeyPress(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        // Escape goes through B3's click so it ends with SaveBack exactly as pressing the button
        // would.
        B3->click();
        return true;
    default:
        return TFrmQmModal::FormKeyPress(event);
    }
}

void TFrmQmSave::reject()
{
    done(SaveBack);
}
