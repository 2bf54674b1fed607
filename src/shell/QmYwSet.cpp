/*
 * Binds twelve business settings to the program's run-time variables and edits them in a modal
 * dialog. YwSettings() is the single table: each entry pairs a key and caption with a pointer to
 * its variable. Value lists, m_controls and the stored pairs all use the table's index.
 * CurrentYwValues and SetYwValues copy between the variables and a value list, and StoreYwValues
 * writes a list to QmSys. The dialog builds one control per entry, and PrepareShow fills the
 * controls from the variables. chosen() reads and checks the controls. The two buttons then either
 * apply the values for this run, or store them first and apply them only when storing succeeded.
 */
#include "QmYwSet.h"

#include "KipEdits.h"
#include "KipUpDown.h"
#include "QmDefine.h"
#include "QmGuard.h"
#include "QmMessages.h"
#include "QmShellDialog.h"
#include "QmText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Builds a Check entry holding the flag's address, so reading or writing through the entry changes
// the variable itself; number stays null and min, max and suffix keep their member defaults.
QmYwSetting check(const char *name, const char *caption, bool &flag)
{
    return {name, caption, QmYwKind::Check, &flag};
}

// An empty suffix means the dialog adds no unit label after the edit; min and max are inclusive
// bounds used both by the arrows and by YwNumber.
QmYwSetting number(const char *name, const char *caption, int &value, int min, int max, const char *suffix = "")
{
    return {name, caption, QmYwKind::Number, nullptr, &value, min, max, suffix};
}

// The items of the help-style list. A Styles setting keeps the chosen item's index, so the order
// here fixes what each stored number means.
const QStringList HelpStyles = {QStringLiteral("样式1"), QStringLiteral("样式2"), QStringLiteral("样式3"),
                                QStringLiteral("样式4")};
} // namespace

const std::array<QmYwSetting, YwSettingCount> &YwSettings()
{
    // A function-local static, built once on the first call. Entries point at the global
    // variables, so the table never holds values of its own, and its order is the order of the
    // dialog rows, of every value list and of the stored pairs.
    static const std::array<QmYwSetting, YwSettingCount> settings = {
        check("VnYczero", "零售时检索库存自动隐藏0与负库存", VnYczero),
        check("VnLszero", "零售时是否允许负或0库存", VnLszero),
        check("VnShowCbj", "是否显示零售成本价", VnShowCbj),
        number("VnHykhBl", "默认会员打折比例", VnHykhBl, 0, 100, "%"),
        check("vnEditCk", "零售是否显示编辑框", vnEditCk),
        check("VnClzero", "是否允许负或0库存拆零", VnClzero),
        number("VnClCount", "商品档案中找不到拆零系数，使用拆零默认系数", VnClCount, 1, 500),
        check("VnQmYc", "零售同种商品是否多次录入", VnQmYc),
        check("VnCgYc", "采购同种商品是否多次录入", VnCgYc),
        number("VnJxDays", "近效期天数", VnJxDays, 0, 1000, "天"),
        check("vnUpdateVerion", "是否自动检测新版本", vnUpdateVerion),
        QmYwSetting{"QmHelpType", "帮助文件样式", QmYwKind::Styles, nullptr, &QmHelpType},
    };
    return settings;
}

QmYwValues CurrentYwValues()
{
    QmYwValues values;
    // Styles falls into the else branch, so the help-style index travels as an int just like a
    // Number.
    for (const QmYwSetting &s : YwSettings()) {
        if (s.kind == QmYwKind::Check)
            values << QmSysValue(*s.flag);
        else
            values << QmSysValue(*s.number);
    }
    return values;
}

void SetYwValues(const QmYwValues &values)
{
    // Expects values in table order with YwSettingCount entries, a bool for each Check and an int
    // for the others; std::get throws std::bad_variant_access when an entry holds the other
    // alternative.
    for (int i = 0; i < YwSettingCount; ++i) {
        const QmYwSetting &s = YwSettings()[i];
        if (s.kind == QmYwKind::Check)
            *s.flag = std::get<bool>(values[i]);
        else
            *s.number = std::get<int>(values[i]);
    }
}

void StoreYwValues(const QmYwValues &values)
{
    QmSysValues stored;
    for (int i = 0; i < YwSettingCount; ++i)
        stored << qMakePair(QString::fromLatin1(YwSettings()[i].name), values[i]);
    // All twelve pairs go to SetSysValues in one call, under table "QmSys" with FType "set".
    SetSysValues(QStringLiteral("QmSys"), QStringLiteral("set"), stored);
}

std::optional<int> YwNumber(const QmYwSetting &setting, const QString &text)
{
    const std::optional<int> value = TextToInt(text);
    // The bounds are inclusive: for a setting with range 0..100, "100" is accepted, while "101",
    // "-1", "abc" and an empty text all give nullopt.
    if (!value || *value < setting.min || *value > setting.max)
        return std::nullopt;
    return value;
}

QString YwRangeText(const QmYwSetting &setting)
{
    // Fills in the caption and both bounds. For VnJxDays the text names its caption with 0 and
    // 1000.
    return QStringLiteral("“%1”必须是 %2 到 %3 之间的整数")
        .arg(QString::fromUtf8(setting.caption))
        .arg(setting.min)
        .arg(setting.max);
}

// ---- the window -----------------------------------------------------------------------

TFrmQmYwSet::TFrmQmYwSet(QWidget *parent)
    : TFrmQmModal(parent)
{
    setObjectName(QStringLiteral("FrmQmYwSet"));
    setWindowTitle(QStringLiteral("业务参数设置"));

    GbYwSet = new QGroupBox(QStringLiteral("业务设置"), this);
    GbYwSet->setObjectName(QStringLiteral("GbYwSet"));
    auto *rows = new QVBoxLayout(GbYwSet);
    rows->setSpacing(7);
    rows->setContentsMargins(14, 12, 14, 12);
    // One row per table entry, built in table order, so m_controls[i] always belongs to
    // YwSettings()[i].
    for (int i = 0; i < YwSettingCount; ++i) {
        const QmYwSetting &s = YwSettings()[i];
        const QString name = QString::fromLatin1(s.name);
        const QString caption = QString::fromUtf8(s.caption);
        QWidget *control = nullptr;
        // A check box carries its caption as its own text and takes the whole row, with no
        // separate label.
        if (s.kind == QmYwKind::Check) {
            control = new QCheckBox(caption, GbYwSet);
            rows->addWidget(control);
        } else {
            auto *row = new QHBoxLayout;
            row->setSpacing(6);
            auto *label = new QLabel(caption, GbYwSet);
            row->addWidget(label);
            if (s.kind == QmYwKind::Number) {
                auto *edit = new TKipNumEdit(GbYwSet);
                // No decimals and at most five characters; the arrows below are the only other way
                // to change the value.
                edit->SetDec(0);
                edit->setMaxLength(5);
                edit->setFixedWidth(64);
                // The arrows step the edit within the setting's min..max, but typed text can still
                // leave that range and is checked only when a button is pressed.
                auto *arrows = new TKipUpDown(edit, s.min, s.max, GbYwSet);
                // Gives the arrows the key prefixed with "Ud", keeping the key itself for the
                // edit.
                arrows->setObjectName(QStringLiteral("Ud") + name);
                auto *pair = new QHBoxLayout;
                pair->setSpacing(0);
                pair->addWidget(edit);
                pair->addWidget(arrows);
                row->addLayout(pair);
                // Tests the first character, so an empty suffix adds no label.
                if (*s.suffix)
                    row->addWidget(new QLabel(QString::fromUtf8(s.suffix), GbYwSet));
                control = edit;
            } else {
                auto *styles = new QComboBox(GbYwSet);
                styles->addItems(HelpStyles);
                styles->setFixedWidth(100);
                row->addWidget(styles);
                control = styles;
            }
            // Makes the label's mnemonic move the focus to the edit or list beside it.
            label->setBuddy(control);
            row->addStretch(1);
            rows->addLayout(row);
        }
        // The control takes the setting's key as its objectName, so it can be found by key.
        control->setObjectName(name);
        // Stores the control at the setting's index; PrepareShow and chosen cast it back according
        // to the entry's kind.
        m_controls[i] = control;
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 12);
    layout->addWidget(GbYwSet);
    layout->addStretch(1);
    // The confirm row holds Button1 and Button3, with Button3 captioned "应用".
    layout->addLayout(AddConfirmButtons(this, Button1, Button3, "Button3", QStringLiteral("应用")));
    resize(460, 450);

    QmConnect(Button1, &QPushButton::clicked, this, &TFrmQmYwSet::Button1Click);
    QmConnect(Button3, &QPushButton::clicked, this, &TFrmQmYwSet::Button3Click);
}

void TFrmQmYwSet::PrepareShow()
{
    // Loads every control from its variable, so each showing starts from the run's current values
    // rather than from edits left in an earlier showing.
    for (int i = 0; i < YwSettingCount; ++i) {
        const QmYwSetting &s = YwSettings()[i];
        switch (s.kind) {
        case QmYwKind::Check:
            // The static_cast relies on the constructor having built a QCheckBox for a Check, a
            // TKipNumEdit for a Number and a QComboBox for a Styles entry.
            static_cast<QCheckBox *>(m_controls[i])->setChecked(*s.flag);
            break;
        case QmYwKind::Number:
            static_cast<TKipNumEdit *>(m_controls[i])->setText(QString::number(*s.number));
            break;
        case QmYwKind::Styles:
            static_cast<QComboBox *>(m_controls[i])->setCurrentIndex(*s.number);
            break;
        }
    }
}

std::optional<QmYwValues> TFrmQmYwSet::chosen()
{
    QmYwValues values;
    // Walks the table in order and stops at the first number that is refused; until a button
    // accepts the list, no variable has been changed.
    for (int i = 0; i < YwSettingCount; ++i) {
        const QmYwSetting &s = YwSettings()[i];
        switch (s.kind) {
        case QmYwKind::Check:
            values << QmSysValue(static_cast<QCheckBox *>(m_controls[i])->isChecked());
            break;
        case QmYwKind::Number: {
            auto *edit = static_cast<TKipNumEdit *>(m_controls[i]);
            const std::optional<int> value = YwNumber(s, edit->text());
            // On a refused number the warning names the range, and the edit gets the focus with
            // its text selected so that typing replaces it.
            if (!value) {
                ShowWarning(YwRangeText(s));
                edit->setFocus();
                edit->selectAll();
                return std::nullopt;
            }
            values << QmSysValue(*value);
            break;
        }
        case QmYwKind::Styles:
            // The list's current index is what the Styles variable keeps.
            values << QmSysValue(static_cast<QComboBox *>(m_controls[i])->currentIndex());
            break;
        }
    }
    return values;
}

// Applies the values for this run only, then closes the dialog; a refused number leaves the dialog
// open with nothing applied.
void TFrmQmYwSet::Button1Click()
{
    const std::optional<QmYwValues> values = chosen();
    if (!values)
        return;
    SetYwValues(*values);
    accept();
}

void TFrmQmYwSet::Button3Click()
{
    const std::optional<QmYwValues> values = chosen();
    if (!values)
        return;
    // Storing comes first. If StoreOrReport reports a failure, the run's variables are left
    // untouched and the dialog stays open, so the run never holds values that failed to be stored.
    if (!StoreOrReport(windowTitle(), [&values] { StoreYwValues(*values); }))
        return;
    SetYwValues(*values);
    accept();
}

void ShowYwSet()
{
    // Creates the dialog through TFrmQmModal and hands it to ShowAndFree.
    TFrmQmModal::Create<TFrmQmYwSet>()->ShowAndFree();
}
