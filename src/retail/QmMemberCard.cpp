/*
 * Provides helpers for the member editing windows: TQmMemberCard's sex buttons and loading a
 * member row into its edits, plus a right-aligned label maker and a text colour setter.
 * MakeSexButtons must run before Load, which checks Rb1 or Rb2.
 */
#include "QmMemberCard.h"

#include "QmDataSet.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

void TQmMemberCard::MakeSexButtons(QWidget *parent)
{
    Rb1 = new QRadioButton(QStringLiteral("男性"), parent);
    Rb1->setObjectName(QStringLiteral("Rb1"));
    Rb2 = new QRadioButton(QStringLiteral("女性"), parent);
    Rb2->setObjectName(QStringLiteral("Rb2"));
    Rb1->setChecked(true);
}

// Without a current row, every edit is emptied and male is checked. Only "女" checks Rb2; any other
// value, including empty, checks Rb1. The FBx text is returned as read.
QString TQmMemberCard::Load(const TQmDataSet *members) const
{
    const bool found = members && members->Active() && !members->IsEmpty();
    const auto text = [&](const char *field) {
        return found ? members->FieldByName(QString::fromLatin1(field))->AsString() : QString();
    };
    EdFHybh->setText(text("FHybh"));
    EdFname->setText(text("Fname"));
    EdPy->setText(text("Fpym"));
    EdWb->setText(text("Fwbm"));
    EdFJe->setText(text("FJe"));
    EdFjf->setText(text("Fjf"));
    EdHytm->setText(text("FHytm"));
    const QString sex = text("FBx");
    if (sex == QStringLiteral("女"))
        Rb2->setChecked(true);
    else
        Rb1->setChecked(true);
    return sex;
}

QLabel *MemberLabel(QWidget *parent, const QString &text, const char *name)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

void SetTextColour(QWidget *widget, const QColor &colour)
{
    // Changes only the WindowText colour, which is the role labels draw their text with.
    QPalette p = widget->palette();
    p.setColor(QPalette::WindowText, colour);
    widget->setPalette(p);
}
