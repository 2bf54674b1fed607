#pragma once
// The picture banner across the top of the shell's dialogs.
#include <QPixmap>
#include <QWidget>
#include <functional>

class QDialog;
class QHBoxLayout;
class QKeyEvent;
class QPushButton;

// The two buttons of a settings dialog, right-aligned in the row answered:
// "确认" (Button1, the default) and second (Button3 "应用" or Button2 "取消").
QHBoxLayout *AddConfirmButtons(QDialog *dialog, QPushButton *&confirm, QPushButton *&second,
                               const char *secondName, const QString &secondCaption);
// Runs store (one transaction); a failure is reported by the log line and the
// warning of a failed save, and answers false: the dialog stays open with what
// the user entered.
bool StoreOrReport(const QString &module, const std::function<void()> &store);

// A banner that covers its whole width with the picture, keeping the
// picture's proportions (its edges are cut rather than the picture stretched).
class TQmBanner : public QWidget
{
    Q_OBJECT
public:
    explicit TQmBanner(QWidget *parent = nullptr, int height = 90);

    void setPixmap(const QPixmap &pixmap);
    const QPixmap &pixmap() const { return m_pixmap; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_pixmap;
};
