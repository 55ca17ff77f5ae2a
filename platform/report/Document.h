#pragma once
// The rich-text document the layer lays out and paints. Its units are pixels of 96
// per inch whatever the screen, with design metrics, so a page looks the same in the
// preview, in a PDF and on paper. Pictures come only from the document itself
// (data: URLs of pictures embedded in a template) and from the images the engine
// registers (data fields, barcodes): a template never reaches a file or the network.
#include <QHash>
#include <QImage>
#include <QTextDocument>

class QTextTable;

namespace report {

constexpr double kDpi = 96.0;
inline double mmToPx(double mm) { return mm / 25.4 * kDpi; }
// the user state of the zero-high paragraph between the parts of one long table
constexpr int kTablePartSeparator = 0x7DB;

// the widths of a laid-out table's columns, px (0 for a column no single cell starts in)
QList<double> tableColumnWidths(QTextTable* table);

class Document : public QTextDocument {
    Q_OBJECT
public:
    explicit Document(QObject* parent = nullptr);
    // a picture the HTML names by `name` (<img src="name">)
    void addImage(const QString& name, const QImage& image);
    const QHash<QString, QImage>& images() const { return m_images; }
    // the picture an image format names (registered, or embedded as a data: URL)
    QImage image(const QString& name);
protected:
    QVariant loadResource(int type, const QUrl& name) override;
private:
    QHash<QString, QImage> m_images;
};

} // namespace report
