/*
 * Lays the pages out in one tall canvas inside a scroll area and renders a page only when a
 * repaint touches it. A new report or zoom goes to the canvas, which drops its images and takes a
 * new fixed size. Navigation runs both ways: the buttons and the page box move the scroll bar, and
 * changes of the bar lead back to the current page and the controls. Either the pages or a message
 * label is shown. Work that follows a show or a resize is queued through the event loop.
 */
#include "PreviewWidget.h"
#include "PreparedReport.h"
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMap>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace report {

namespace {
constexpr int kGap = 12;
}

// The column of pages inside the scroll area; draws the pages in view.
class PagesCanvas : public QWidget {
public:
    explicit PagesCanvas(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

    void setReport(std::shared_ptr<const PreparedReport> report, double zoom)
    {
        m_report = std::move(report);
        m_zoom = zoom;
        m_cache.clear();
        relayout();
    }
    void setZoom(double zoom)
    {
        m_zoom = zoom;
        m_cache.clear();
        relayout();
    }
    QSize pageSize() const
    {
        if (!m_report)
            return {};
        const QSizeF p = m_report->paperPx();
        return QSize(int(std::lround(p.width() * m_zoom)), int(std::lround(p.height() * m_zoom)));
    }
    // Page 0 starts one gap down and each further page lies one page height plus a gap lower: with
    // pages 1000 px high, page 1 starts at 12 + 1012 = 1024.
    int pageTop(int page) const { return kGap + page * (pageSize().height() + kGap); }
    // Inverse of pageTop(), with the border between two pages in the middle of their gap: at a
    // height of 1000, y = 1017 gives (1017 - 6) / 1012 = 0 and y = 1018 gives 1. The clamp yields
    // a usable index outside the pages, and 0 when there are none.
    int pageAt(int y) const
    {
        const int step = pageSize().height() + kGap;
        return step > 0 ? qBound(0, (y - kGap / 2) / step, qMax(0, count() - 1)) : 0;
    }
    int count() const { return m_report ? m_report->pageCount() : 0; }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter p(this);
        // WA_OpaquePaintEvent tells Qt not to clear the background, so the whole exposed area has
        // to be filled before the early return below.
        p.fillRect(event->rect(), palette().color(QPalette::Dark));
        if (!m_report)
            return;
        const QSize ps = pageSize();
        const int x = qMax(kGap, (width() - ps.width()) / 2);
        const int first = pageAt(event->rect().top());
        const int last = pageAt(event->rect().bottom());
        for (int i = first; i <= last && i < count(); ++i) {
            const QRect r(x, pageTop(i), ps.width(), ps.height());
            if (!r.intersects(event->rect()))
                continue;
            p.fillRect(r.translated(3, 3), QColor(0, 0, 0, 60));
            p.drawImage(r.topLeft(), pageImage(i));
            p.setPen(QColor(120, 120, 120));
            p.drawRect(r.adjusted(0, 0, -1, -1));
        }
    }

private:
    QImage pageImage(int page)
    {
        auto it = m_cache.find(page);
        if (it != m_cache.end())
            return *it;
        // The check comes before the insert, so up to nine images are held; the tenth page empties
        // the cache and starts it again.
        if (m_cache.size() > 8)
            m_cache.clear();
        // On a screen with ratio 2 the page is rendered with twice the pixels per side, and the
        // ratio set on the image makes it draw at the size pageSize() reserves.
        const double ratio = devicePixelRatioF();
        QImage img = m_report->renderPage(page, kDpi * m_zoom * ratio);
        img.setDevicePixelRatio(ratio);
        m_cache.insert(page, img);
        return img;
    }
    void relayout()
    {
        const QSize ps = pageSize();
        const int n = count();
        setFixedSize(qMax(ps.width() + 2 * kGap, parentWidget() ? parentWidget()->width() : 0),
                     n > 0 ? kGap + n * (ps.height() + kGap) : 0);
        update();
    }

    std::shared_ptr<const PreparedReport> m_report;
    double m_zoom = 1.0;
    // Keyed by page index alone, so the images hold for one report and one zoom; setReport() and
    // setZoom() must clear it.
    QMap<int, QImage> m_cache;
};

PreviewWidget::PreviewWidget(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("scrollAreaPages"));
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_canvas = new PagesCanvas(m_scroll);
    m_scroll->setWidget(m_canvas);
    m_scroll->setWidgetResizable(false);
    layout->addWidget(m_scroll, 1);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("labelMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setMargin(24);
    m_message->hide();
    layout->addWidget(m_message, 1);

    m_bar = new QWidget(this);
    auto* bar = new QHBoxLayout(m_bar);
    bar->setContentsMargins(4, 2, 4, 2);
    auto button = [&](const char* name, const QString& text, const QString& tip) {
        auto* b = new QToolButton(m_bar);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setToolTip(tip);
        b->setAutoRaise(true);
        bar->addWidget(b);
        return b;
    };
    m_first = button("toolButtonFirst", QStringLiteral("|◀"), QStringLiteral("Первая страница"));
    m_prev = button("toolButtonPrior", QStringLiteral("◀"), QStringLiteral("Предыдущая страница"));
    auto* pageLabel = new QLabel(QStringLiteral("Страница"), m_bar);
    bar->addWidget(pageLabel);
    m_page = new QSpinBox(m_bar);
    m_page->setObjectName(QStringLiteral("spinBoxPage"));
    m_page->setMinimum(1);
    bar->addWidget(m_page);
    m_pages = new QLabel(m_bar);
    m_pages->setObjectName(QStringLiteral("labelPageCount"));
    bar->addWidget(m_pages);
    m_next = button("toolButtonNext", QStringLiteral("▶"), QStringLiteral("Следующая страница"));
    m_last = button("toolButtonLast", QStringLiteral("▶|"), QStringLiteral("Последняя страница"));
    bar->addSpacing(16);
    bar->addWidget(new QLabel(QStringLiteral("Масштаб:"), m_bar));
    m_zoomBox = new QComboBox(m_bar);
    m_zoomBox->setObjectName(QStringLiteral("comboBoxZoom"));
    m_zoomBox->addItem(QStringLiteral("По ширине"), 0.0);
    for (int z : {50, 75, 100, 125, 150, 200})
        m_zoomBox->addItem(QStringLiteral("%1%").arg(z), z / 100.0);
    bar->addWidget(m_zoomBox);
    bar->addStretch(1);
    layout->addWidget(m_bar);

    connect(m_first, &QToolButton::clicked, this, [this] { setCurrentPage(0); });
    connect(m_prev, &QToolButton::clicked, this, [this] { setCurrentPage(m_current - 1); });
    connect(m_next, &QToolButton::clicked, this, [this] { setCurrentPage(m_current + 1); });
    connect(m_last, &QToolButton::clicked, this, [this] { setCurrentPage(pageCount() - 1); });
    connect(m_page, &QSpinBox::valueChanged, this, [this](int v) {
        if (v - 1 != m_current)
            setCurrentPage(v - 1);
    });
    // activated comes only from a choice by the user, so setCurrentIndex() in setZoom() and
    // fitWidth() does not loop back here.
    connect(m_zoomBox, &QComboBox::activated, this, [this](int index) {
        const double z = m_zoomBox->itemData(index).toDouble();
        if (z <= 0)
            fitWidth();
        else
            setZoom(z);
    });
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { scrolled(); });
    m_scroll->viewport()->installEventFilter(this);
    updateNavigation();
}

PreviewWidget::~PreviewWidget() = default;

int PreviewWidget::pageCount() const
{
    return m_report ? m_report->pageCount() : 0;
}

void PreviewWidget::setReport(std::shared_ptr<const PreparedReport> report)
{
    m_report = std::move(report);
    m_message->hide();
    m_scroll->show();
    m_current = 0;
    // The zoom is settled before the canvas gets the report, so the pages are laid out once. A
    // viewport 824 px wide and paper 800 px wide give (824 - 24) / 800 = 1.0.
    if (m_fitWidth && m_report && m_report->paperPx().width() > 0)
        m_zoom = qBound(0.2, (m_scroll->viewport()->width() - 2.0 * kGap) / m_report->paperPx().width(), 4.0);
    m_canvas->setReport(m_report, m_zoom);
    if (m_report && m_report->pageCount() == 0) {
        m_scroll->hide();
        m_message->setText(QStringLiteral("Отчет не содержит страниц."));
        m_message->show();
    }
    m_scroll->verticalScrollBar()->setValue(0);
    updateNavigation();
}

void PreviewWidget::showError(const QString& text)
{
    // Dropped before the canvas shrinks: a scroll bar change caused by that finds no report in
    // scrolled() and is ignored.
    m_report.reset();
    m_canvas->setReport(nullptr, m_zoom);
    m_scroll->hide();
    m_message->setText(QStringLiteral("Отчет не сформирован.\n\n") + text);
    m_message->show();
    updateNavigation();
}

QString PreviewWidget::errorText() const
{
    return m_message->isVisible() ? m_message->text() : QString();
}

void PreviewWidget::setPending(bool pending)
{
    m_pending = pending;
    // showEvent() emits firstShown only once, so a preview already on the screen gets the signal
    // from here, again through the event loop.
    if (pending && m_shownOnce && isVisible())
        QTimer::singleShot(0, this, [this] { Q_EMIT firstShown(); });
}

void PreviewWidget::setCurrentPage(int page)
{
    if (pageCount() == 0)
        return;
    page = qBound(0, page, pageCount() - 1);
    // Moving the bar runs scrolled() at once, which may settle on another page when the last pages
    // cannot reach the top of the view. The requested page is therefore set afterwards, with a
    // signal only if it still differs.
    m_scroll->verticalScrollBar()->setValue(m_canvas->pageTop(page) - kGap);
    if (page != m_current) {
        m_current = page;
        Q_EMIT currentPageChanged(page);
    }
    updateNavigation();
}

void PreviewWidget::setZoom(double zoom)
{
    m_fitWidth = false;
    // Resizing the canvas can shift the scroll bar and change m_current through scrolled(), so the
    // page is remembered first and restored afterwards.
    const int page = m_current;
    m_zoom = qBound(0.2, zoom, 4.0);
    m_canvas->setZoom(m_zoom);
    setCurrentPage(page);
    const int index = m_zoomBox->findData(zoom);
    if (index >= 0)
        m_zoomBox->setCurrentIndex(index);
}

void PreviewWidget::fitWidth()
{
    m_fitWidth = true;
    m_zoomBox->setCurrentIndex(0);
    if (!m_report || m_report->paperPx().width() <= 0)
        return;
    const double zoom = qBound(0.2, (m_scroll->viewport()->width() - 2.0 * kGap) / m_report->paperPx().width(), 4.0);
    // Tiny changes are skipped, as each would throw away the rendered images: with 800 px paper,
    // one more pixel of width moves the zoom by only 0.00125.
    if (std::abs(zoom - m_zoom) < 0.002)
        return;
    const int page = m_current;
    m_zoom = zoom;
    m_canvas->setZoom(m_zoom);
    setCurrentPage(page);
}

void PreviewWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        // queued: the host's own show handlers run first
        QTimer::singleShot(0, this, [this] { Q_EMIT firstShown(); });
    }
}

bool PreviewWidget::eventFilter(QObject* watched, QEvent* event)
{
    // the pages keep the width of the view while it is "fit to width"
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize && m_fitWidth && m_report)
        QTimer::singleShot(0, this, [this] {
            // A fixed zoom may have been chosen between the resize and this queued call.
            if (m_fitWidth)
                fitWidth();
        });
    return QWidget::eventFilter(watched, event);
}

void PreviewWidget::scrolled()
{
    if (!m_report)
        return;
    // The current page is the one a third of the way down the view: with 1000 px pages, a view 600
    // px high scrolled to 900 probes y = 1100 and gets page 1, although page 0 is still partly
    // visible.
    const int page = m_canvas->pageAt(m_scroll->verticalScrollBar()->value() + m_scroll->viewport()->height() / 3);
    if (page != m_current) {
        m_current = page;
        Q_EMIT currentPageChanged(page);
        updateNavigation();
    }
}

void PreviewWidget::updateNavigation()
{
    const int n = pageCount();
    // A new maximum or value would emit valueChanged and call setCurrentPage() back, so the box is
    // silent while it is set. Without pages the maximum of 1 holds it at 1.
    m_page->blockSignals(true);
    m_page->setMaximum(qMax(1, n));
    m_page->setValue(m_current + 1);
    m_page->blockSignals(false);
    m_pages->setText(QStringLiteral("из %1").arg(n));
    m_first->setEnabled(n > 0 && m_current > 0);
    m_prev->setEnabled(n > 0 && m_current > 0);
    m_next->setEnabled(n > 0 && m_current + 1 < n);
    m_last->setEnabled(n > 0 && m_current + 1 < n);
    m_page->setEnabled(n > 1);
}

} // namespace report
