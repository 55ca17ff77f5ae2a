#pragma once
// Barcodes drawn by libzint. A template names the kind ([#barcode QR ...]); a value
// the library refuses gives its own text.
#include <QImage>
#include <QString>
#include <QStringList>

namespace report {

// the library's symbology for a kind named in a template (case-insensitive), 0 when unknown
int barcodeSymbology(const QString& type);
QStringList barcodeTypes();

struct BarcodeResult {
    QImage image;       // null on failure
    QString error;      // the library's text
    double modulePx = 0; // pixels of the image per module (narrowest bar or cell)
};

// draws `data` (UTF-8) with the symbology; `scale` pixels per module
BarcodeResult renderBarcode(int symbology, const QString& data, int scale = 8);

} // namespace report
