#pragma once
// The clearing dialog: empties chosen groups of business tables in one go,
// after a warning and a confirmation.
#include "QmModal.h"

#include <QList>

class QCheckBox;
class QLabel;
class QPushButton;
class TQmBanner;

class TFrmQmQCB : public TFrmQmModal
{
    Q_OBJECT
public:
    explicit TFrmQmQCB(QWidget *parent = nullptr);

    TQmBanner *Image1;
    QLabel *LbHint1;
    QLabel *LbHint2;
    QLabel *LbHint3;
    QList<QCheckBox *> CheckBoxes;   // CheckBox1..CheckBox14, in clearing order
    QPushButton *BtnOk;              // "确认"
    QPushButton *BtnExit;            // "退出"

    // Asks once more, then empties the ticked groups; the dialog stays open.
    void BtnOkClick();

protected:
    void PrepareShow() override;
};

// Opens the clearing dialog over owner (the maintenance dialog or the main window).
void ShowQmQCB(QWidget *owner = nullptr);
