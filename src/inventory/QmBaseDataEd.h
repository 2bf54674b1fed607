#pragma once
// The entry dialog of the dictionaries: code, name and easy code of one entry;
// the name's pinyin and wubi codes follow the name as it is typed and are kept
// in hidden edits.
#include "QmDictionary.h"
#include "QmModal.h"

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

class TFrmQmBaseDataEd : public TFrmQmModal
{
    Q_OBJECT
public:
    explicit TFrmQmBaseDataEd(QWidget *parent = nullptr);

    QLabel *LbCode;
    QLabel *LbDesc;
    QLabel *LbEC;
    QLabel *LbPy;   // hidden
    QLabel *LbWB;   // hidden
    QLineEdit *EdCode;
    QLineEdit *EdDesc;
    QLineEdit *EdEC;
    QLineEdit *EdPy;   // hidden
    QLineEdit *EdWB;   // hidden
    QPushButton *BtnAdd;

    // Shows the dialog for mode "Add" or "Mod" with entry in its edits;
    // answers the edited entry when it closes with OK.
    static std::optional<TQmDictEntry> Execute(const QString &mode, const TQmDictEntry &entry,
                                               QWidget *parent = nullptr);

    // Caption and confirm button of mode "Add" or "Mod".
    void SetMode(const QString &mode);
    void SetEntry(const TQmDictEntry &entry);
    TQmDictEntry Entry() const;

protected:
    void PrepareShow() override;

private:
    void updateButton();
    void descChanged(const QString &text);
};
