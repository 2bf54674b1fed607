#pragma once
// The save dialog of the stock bills: save and print, save only, save and
// preview, or back to the bill. The counter sale's payment dialog is the same
// dialog with its own controls left of the buttons.
#include "QmModal.h"
#include "QmSaveChoice.h"

class QPushButton;
class QVBoxLayout;

class TFrmQmSave : public TFrmQmModal
{
    Q_OBJECT
public:
    explicit TFrmQmSave(QWidget *parent = nullptr);

    QWidget *Panel1;   // the four buttons, top to bottom
    QPushButton *B0;
    QPushButton *B1;
    QPushButton *B2;
    QPushButton *B3;

    // Makes B0..B3 (index 0..3) the button Enter presses when the dialog
    // opens; any other index leaves B0 there.
    void SetDefaultChoice(int index);

protected:
    // Where a derived dialog puts its own controls: left of the buttons,
    // hidden while it holds nothing.
    QWidget *ContentPanel() const { return m_content; }
    QVBoxLayout *ContentLayout() const { return m_contentLayout; }
    bool FormKeyPress(QKeyEvent *event) override;
    void FormShow() override;
    // The close box answers as B3 does.
    void reject() override;

private:
    QPushButton *button(int index) const;

    QWidget *m_content;
    QVBoxLayout *m_contentLayout;
    int m_defaultChoice = 0;
};
