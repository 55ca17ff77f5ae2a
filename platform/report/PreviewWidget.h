#pragma once
// The pages of a prepared report on the screen: an embedded preview (a widget of a
// host window) and the body of the modal preview window. Pages are drawn when they
// come into view; a bar under them moves between pages and sets the zoom.
#include <QWidget>
#include <memory>

class QComboBox;
class QLabel;
class QScrollArea;
class QSpinBox;
class QToolButton;

namespace report {

class PreparedReport;
class PagesCanvas;

class PreviewWidget : public QWidget {
    Q_OBJECT
public:
    explicit PreviewWidget(QWidget* parent = nullptr);
    ~PreviewWidget() override;

    void setReport(std::shared_ptr<const PreparedReport> report);
    std::shared_ptr<const PreparedReport> report() const { return m_report; }
    // a text in place of the pages (a failed preparation)
    void showError(const QString& text);
    QString errorText() const;

    // a report waits to be prepared until this widget is first shown
    bool isPending() const { return m_pending; }
    void setPending(bool pending);

    int pageCount() const;
    int currentPage() const { return m_current; }       // 0-based
    void setCurrentPage(int page);
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);                           // 1.0: the paper's own size
    void fitWidth();

Q_SIGNALS:
    void firstShown();          // after the first show, once the host's own show work is done
    void currentPageChanged(int page);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateNavigation();
    void scrolled();

    std::shared_ptr<const PreparedReport> m_report;
    QScrollArea* m_scroll = nullptr;
    PagesCanvas* m_canvas = nullptr;
    QLabel* m_message = nullptr;
    QWidget* m_bar = nullptr;
    QToolButton* m_first = nullptr;
    QToolButton* m_prev = nullptr;
    QToolButton* m_next = nullptr;
    QToolButton* m_last = nullptr;
    QSpinBox* m_page = nullptr;
    QLabel* m_pages = nullptr;
    QComboBox* m_zoomBox = nullptr;
    bool m_pending = false;
    bool m_shownOnce = false;
    bool m_fitWidth = true;
    int m_current = 0;
    double m_zoom = 1.0;
};

} // namespace report
