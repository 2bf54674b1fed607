#pragma once
// The main window of the program.
#include <QMainWindow>

class TFrmQmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TFrmQmMain(QWidget *parent = nullptr);
    ~TFrmQmMain() override;
};

extern TFrmQmMain *FrmQmMain;
