#pragma once
// The about box: version, completion date, the program's picture and its
// introduction text.
#include "QmModal.h"

class QFrame;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class TFrmQmAbout : public TFrmQmModal
{
    Q_OBJECT
public:
    explicit TFrmQmAbout(QWidget *parent = nullptr);

    QFrame *Panel1;
    QLabel *lbhint1;
    QLabel *lbhint2;
    QGroupBox *GroupBox1;   // "简介"
    QPlainTextEdit *Memo;
    QFrame *Panel2;
    QLabel *Image;
    QPushButton *Btnexit;

protected:
    // Loads the picture and the introduction (a failure is reported and the
    // box opens with what was loaded); no font rule, no user-log row.
    void FormCreate() override;
};

void ShowAbout();
