#pragma once
// A picture that answers a click (the line editor's purchase history, the
// history window's refresh).
#include <QLabel>

class TQmClickImage : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};
