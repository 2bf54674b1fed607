/*
 * Lays out the find box's widgets in one row and passes the user's choices to the bound layout
 * object. A field picked in the combo goes to SelectFilterField with its index. Every change of
 * the find text goes to FilterOrLocate, together with the combo's current index and whether CBPH
 * is checked. Until Bind has been called, both of these do nothing. CBPH's caption follows its
 * state, using the two captions that SetModeCaptions stores.
 */
#include "KipFindBox.h"

#include "QmColumnsWdith.h"
#include "QmGuard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

TKipFindBox::TKipFindBox(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FindBox"));
    Label = new QLabel(QStringLiteral("查找字段"), this);
    Label->setObjectName(QStringLiteral("LbField"));
    CbField = new QComboBox(this);
    CbField->setObjectName(QStringLiteral("CbField"));
    CbField->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    CbField->setMinimumContentsLength(8);
    EdFindText = new QLineEdit(this);
    EdFindText->setObjectName(QStringLiteral("EdFindText"));
    EdFindText->setMinimumWidth(160);
    CBPH = new QCheckBox(QStringLiteral("定位模式(&Q)"), this);
    CBPH->setObjectName(QStringLiteral("CBPH"));
    Label->setBuddy(CbField);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(Label);
    layout->addWidget(CbField);
    layout->addWidget(EdFindText, 1);
    layout->addSpacing(4);
    layout->addWidget(CBPH);

    QmConnect(CbField, &QComboBox::activated, this, &TKipFindBox::fieldChosen);
    QmConnect(EdFindText, &QLineEdit::textChanged, this, &TKipFindBox::textChanged);
    // The caption is set only when the box is toggled. Captions given through SetModeCaptions
    // therefore show after the next switch, not at once.
    connect(CBPH, &QCheckBox::toggled, this,
            [this](bool on) { CBPH->setText(on ? m_filterCaption : m_locateCaption); });
}

void TKipFindBox::Bind(TQmColumnsWdith *layout, TKipGrid *grid, TQmDataSet *query)
{
    m_layout = layout;
    m_grid = grid;
    m_query = query;
}

void TKipFindBox::SetModeCaptions(const QString &filterCaption, const QString &locateCaption)
{
    m_filterCaption = filterCaption;
    m_locateCaption = locateCaption;
}

bool TKipFindBox::FilterMode() const
{
    return CBPH->isChecked();
}

void TKipFindBox::ResetField()
{
    // An index of 0, or -1 for an empty combo, already stands on the first field, so
    // SelectFilterField is not called again.
    if (CbField->currentIndex() <= 0)
        return;
    // setCurrentIndex does not emit activated, so the layout is told through the direct call
    // below.
    CbField->setCurrentIndex(0);
    fieldChosen(0);
}

void TKipFindBox::fieldChosen(int index)
{
    // Without a bound layout, picking a field only changes the combo.
    if (m_layout)
        m_layout->SelectFilterField(index, m_grid, EdFindText, m_query);
}

void TKipFindBox::textChanged(const QString &text)
{
    if (!m_layout)
        return;
    // The mode is read at each keystroke, so switching CBPH takes effect with the next change of
    // text.
    m_layout->FilterOrLocate(CbField->currentIndex(), text, m_query, FilterMode());
}
