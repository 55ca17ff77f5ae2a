/*
 * Shows small notification windows stacked at the bottom right of the owner's screen. The manager
 * creates each window and tracks it through guarded pointers, oldest first; the window closes
 * itself on a timeout, a left click or its button, and its destruction makes the manager restack
 * the rest. When the stack outgrows the screen, the oldest windows are closed first.
 */
#include "AlertWindow.h"
#include "ViewTexts.h"
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace views {

// Has no parent widget and deletes itself on close, so holders need a QPointer. The manager is
// used only to read the display time, and the countdown starts here, before the window is shown.
AlertWindow::AlertWindow(AlertWindowManager* manager, const QString& caption, const QStringList& lines)
    : QFrame(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      m_caption(new QLabel(this)), m_text(new QLabel(this)), m_close(new QToolButton(this)), m_timer(new QTimer(this)),
      m_lines(lines)
{
    setObjectName(QStringLiteral("AlertWindow"));
    // Together with the window flags this keeps an alert from taking the keyboard focus from the
    // window the user is typing in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::Box);
    setStyleSheet(QStringLiteral("#AlertWindow { background: #fffbe6; border: 1px solid #c8b060; }"
                                 "#AlertCaption { font-weight: bold; }"
                                 "#AlertClose { border: none; }"));
    m_caption->setObjectName(QStringLiteral("AlertCaption"));
    m_text->setObjectName(QStringLiteral("AlertText"));
    // another user's text: shown as typed, never read as markup
    m_caption->setTextFormat(Qt::PlainText);
    m_text->setTextFormat(Qt::PlainText);
    m_caption->setText(caption);
    m_text->setText(lines.join(QLatin1Char('\n')));
    m_text->setWordWrap(true);
    m_text->setMinimumWidth(260);
    m_text->setMaximumWidth(360);
    m_close->setObjectName(QStringLiteral("AlertClose"));
    m_close->setText(QStringLiteral("×"));
    m_close->setToolTip(plainText(area::Editors, "&Close"));
    m_close->setAccessibleName(plainText(area::Editors, "&Close"));
    m_close->setAutoRaise(true);

    auto* top = new QHBoxLayout;
    top->addWidget(m_caption, 1);
    top->addWidget(m_close, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 6, 6, 10);
    layout->addLayout(top);
    layout->addWidget(m_text);

    m_timer->setSingleShot(true);
    m_timer->setInterval(manager->displayTime());
    connect(m_timer, &QTimer::timeout, this, &QWidget::close);
    connect(m_close, &QToolButton::clicked, this, &QWidget::close);
    m_timer->start();
}

QString AlertWindow::caption() const
{
    return m_caption->text();
}

// In milliseconds; QTimer gives -1 once the timer is no longer running.
int AlertWindow::remainingTime() const
{
    return m_timer->remainingTime();
}

void AlertWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Emitted before close(), so that receivers can still read the alert.
        Q_EMIT clicked();
        close();
        return;
    }
    QFrame::mousePressEvent(event);
}

// ---------------------------------------------------------------- the manager

AlertWindowManager::AlertWindowManager(QWidget* owner) : QObject(owner), m_owner(owner) {}

// The windows are not children of the manager, so they would outlive it unless closed here.
AlertWindowManager::~AlertWindowManager()
{
    closeAll();
}

// Falls back to the primary screen without an owner; the result can be null, which callers check.
QScreen* AlertWindowManager::screen() const
{
    if (m_owner && m_owner->screen())
        return m_owner->screen();
    return QGuiApplication::primaryScreen();
}

QList<AlertWindow*> AlertWindowManager::windows() const
{
    QList<AlertWindow*> out;
    for (const auto& w : m_windows)
        if (w)
            out.append(w);
    return out;
}

AlertWindow* AlertWindowManager::show(const QString& caption, const QStringList& lines)
{
    auto* window = new AlertWindow(this, caption, lines);
    window->adjustSize();
    connect(window, &AlertWindow::clicked, this, [this, window] { Q_EMIT alertClicked(window); });
    connect(window, &QObject::destroyed, this, [this](QObject* gone) {
        // The guarded pointer may already be null when destroyed is emitted, so both cases are
        // removed. The address is only compared, never dereferenced.
        m_windows.removeIf([gone](const QPointer<AlertWindow>& w) { return !w || w.data() == gone; });
        restack();
    });
    m_windows.append(window);

    // room for the new one: the oldest give way while the stack would leave the area
    if (QScreen* s = screen()) {
        const QRect area = s->availableGeometry();
        auto stackHeight = [this] {
            // One margin below the stack and one above each window: with a margin of 10, three
            // alerts of 80 need 10 + 3 × 90 = 280.
            int h = Margin;
            for (AlertWindow* w : windows())
                h += w->height() + Margin;
            return h;
        };
        // The newest alert is kept even if it is taller than the area. The loop ends because
        // closeWindow removes its entry at once.
        while (stackHeight() > area.height() && windows().size() > 1)
            closeWindow(windows().first());
    }
    restack();
    window->show();
    return window;
}

// Disconnects the manager before closing, so the window's destruction triggers no restack; show()
// restacks once after its closures.
void AlertWindowManager::closeWindow(AlertWindow* window)
{
    m_windows.removeAll(window);
    window->disconnect(this);
    window->close();
}

void AlertWindowManager::closeAll()
{
    // windows() returns a copy, so closeWindow can change m_windows during the loop.
    for (AlertWindow* w : windows())
        closeWindow(w);
    m_windows.clear();
}

// The oldest alert stands lowest, at the bottom right; each newer one above it.
void AlertWindowManager::restack()
{
    m_windows.removeAll(nullptr);
    QScreen* s = screen();
    if (!s)
        return;
    const QRect area = s->availableGeometry();
    // QRect::bottom() is one less than the true edge: for an area from 0 with height 1000 and a
    // margin of 10, 999 - 10 + 1 = 990. An alert 80 high then starts at 910, and the next one ends
    // at 900.
    int bottom = area.bottom() - Margin + 1;
    for (AlertWindow* w : windows()) {
        const QSize size = w->size().boundedTo(area.size());
        w->move(area.right() - Margin + 1 - size.width(), bottom - size.height());
        bottom -= size.height() + Margin;
    }
}

} // namespace views
