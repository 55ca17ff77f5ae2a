#pragma once
// Alert windows: small windows with a caption and a few lines of plain text at the
// bottom right of the screen's available area, stacked upwards when several are
// open, each closing after its own display time or when clicked.
#include <QFrame>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QLabel;
class QScreen;
class QTimer;
class QToolButton;

namespace views {

class AlertWindowManager;

class AlertWindow : public QFrame {
    Q_OBJECT
public:
    AlertWindow(AlertWindowManager* manager, const QString& caption, const QStringList& lines);
    QString caption() const;
    QStringList lines() const { return m_lines; }
    // milliseconds left before it closes by itself
    int remainingTime() const;
Q_SIGNALS:
    void clicked();
protected:
    void mousePressEvent(QMouseEvent* event) override;
private:
    friend class AlertWindowManager;
    QLabel* m_caption;
    QLabel* m_text;
    QToolButton* m_close;
    QTimer* m_timer;
    QStringList m_lines;
};

class AlertWindowManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(int displayTime READ displayTime WRITE setDisplayTime)
public:
    explicit AlertWindowManager(QWidget* owner = nullptr);
    ~AlertWindowManager() override;

    // milliseconds an alert stays open (7000)
    int displayTime() const { return m_displayTime; }
    void setDisplayTime(int milliseconds) { m_displayTime = milliseconds; }
    // pixels between the alerts and the edges of the available area, and between alerts
    static constexpr int Margin = 12;

    // Opens an alert above those already open. Caption and lines are shown as typed
    // (never as markup). When the screen has no room for one more, the oldest alerts
    // close first.
    AlertWindow* show(const QString& caption, const QStringList& lines);
    QList<AlertWindow*> windows() const;   // open alerts, oldest first
    void closeAll();

    // the screen whose available area takes the alerts (the owner's, else the primary)
    QScreen* screen() const;

Q_SIGNALS:
    void alertClicked(views::AlertWindow* window);

private:
    void restack();
    void closeWindow(AlertWindow* window);
    QPointer<QWidget> m_owner;
    QList<QPointer<AlertWindow>> m_windows;
    int m_displayTime = 7000;
};

} // namespace views
