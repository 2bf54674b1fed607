#pragma once
// The business settings read by the counter sale, the stock split, the
// purchase receipt, the expiry lists, the update check and the help pages.
// "确认" sets them for this run, "应用" also stores them for the next start.
#include "QmModal.h"
#include "QmSettings.h"

#include <QList>
#include <array>
#include <optional>

class QComboBox;
class QGroupBox;
class QPushButton;

enum class QmYwKind { Check, Number, Styles };

// One business setting: its key (also the objectName of its control), its
// control's caption and the variable holding it for the run. A number has a
// range that its arrows keep to and that the dialog accepts.
struct QmYwSetting
{
    const char *name;
    const char *caption;
    QmYwKind kind;
    bool *flag = nullptr;   // Check
    int *number = nullptr;  // Number, Styles (the item index)
    int min = 0, max = 0;   // Number
    const char *suffix = "";
};

inline constexpr int YwSettingCount = 12;
// The twelve in the order the dialog shows, sets and stores them.
const std::array<QmYwSetting, YwSettingCount> &YwSettings();

// One value per setting, in the table's order: bool for a check box, int otherwise.
using QmYwValues = QList<QmSysValue>;
QmYwValues CurrentYwValues();
// Makes values the program's values for the rest of the run.
void SetYwValues(const QmYwValues &values);
// Stores the twelve in QmSys (FType "set") in one transaction: a failure
// stores none of them.
void StoreYwValues(const QmYwValues &values);
// A number setting's text as its value; nullopt when it is no whole number
// within the setting's range.
std::optional<int> YwNumber(const QmYwSetting &setting, const QString &text);
// The warning for a number that YwNumber refuses.
QString YwRangeText(const QmYwSetting &setting);

class TFrmQmYwSet : public TFrmQmModal
{
    Q_OBJECT
public:
    explicit TFrmQmYwSet(QWidget *parent = nullptr);

    QGroupBox *GbYwSet;   // "业务设置"
    QPushButton *Button1;   // "确认"
    QPushButton *Button3;   // "应用"
    // The control of setting index (a check box, a number edit or the style list).
    QWidget *Control(int index) const { return m_controls[index]; }

    void Button1Click();
    void Button3Click();

protected:
    void PrepareShow() override;

private:
    // The controls' values in table order; nullopt (after the warning, with the
    // focus on the edit) when a number is refused.
    std::optional<QmYwValues> chosen();

    std::array<QWidget *, YwSettingCount> m_controls{};
};

void ShowYwSet();
