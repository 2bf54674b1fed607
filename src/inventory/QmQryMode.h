#pragma once
// The classification-mode picker: a numbered list that its caller fills and
// reads back, and the one filling every product tree uses.
#include "QmModal.h"

class QPushButton;
class TStringGrid;

class TfrmQryMode : public TFrmQmModal
{
    Q_OBJECT
public:
    explicit TfrmQryMode(QWidget *parent = nullptr);

    // The caller sets rows, widths, row height, texts and the selected row
    // before showing the picker, and reads the selected row after a result of 1.
    TStringGrid *sg;
    QPushButton *btnOK;   // "确认", the default button, result 1

protected:
};

// Column 1 of the picker's six rows: the header, then the five modes of a
// product tree in their numbered order.
QStringList ClassModeTexts();
// Fills the picker with the five modes, the given one preselected, and shows
// it. Answers the chosen mode (1..5) after OK or a double click, 0 otherwise.
int ShowQryMode(int currentMode, QWidget *owner = nullptr);
