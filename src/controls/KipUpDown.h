#pragma once
// Up and down arrows beside a number edit: each click (or the arrow keys in
// the edit) steps the edit's whole number within a range.
#include <QWidget>

class QLineEdit;
class QToolButton;

class TKipUpDown : public QWidget
{
    Q_OBJECT
public:
    // Steps associate's number within min..max; the arrows stand at its right.
    TKipUpDown(QLineEdit *associate, int min, int max, QWidget *parent = nullptr);

    int Min() const { return m_min; }
    int Max() const { return m_max; }
    int Increment() const { return m_increment; }
    void SetIncrement(int increment) { m_increment = increment; }
    // delta increments up (negative: down) from the edit's number, stopping at
    // the ends; a text that is no whole number starts from the lower end.
    void Step(int delta);

    QToolButton *BtnUp;
    QToolButton *BtnDown;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_associate;
    int m_min, m_max;
    int m_increment = 1;
};
