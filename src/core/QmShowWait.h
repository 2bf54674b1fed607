#pragma once
// The splash window shown while the program starts.
#include <QWidget>

class QLabel;

class TFrmQmShowWait : public QWidget
{
    Q_OBJECT
public:
    explicit TFrmQmShowWait(QWidget *parent = nullptr);
    QLabel *Image1 = nullptr;
};
