/*
 * Turns a kind name into a zint symbology and draws data with it into a QImage. Callers look the
 * symbology up first and pass it to renderBarcode, which reports failure through the result's
 * error text and a null image instead of throwing.
 */
#include "Barcode.h"
#include <memory>
#include <zint.h>

namespace report {

namespace {

// EAN13 and EAN8 share one symbology because zint chooses the variant by the number of digits.
const struct { const char* name; int symbology; } kTypes[] = {
    {"CODE128", BARCODE_CODE128}, {"EAN13", BARCODE_EANX}, {"EAN8", BARCODE_EANX}, {"UPCA", BARCODE_UPCA},
    {"CODE39", BARCODE_CODE39}, {"ITF14", BARCODE_ITF14}, {"QR", BARCODE_QRCODE}, {"DATAMATRIX", BARCODE_DATAMATRIX},
    {"PDF417", BARCODE_PDF417}, {"AZTEC", BARCODE_AZTEC},
};

bool isMatrix(int symbology)
{
    return symbology == BARCODE_QRCODE || symbology == BARCODE_DATAMATRIX || symbology == BARCODE_AZTEC;
}

} // namespace

int barcodeSymbology(const QString& type)
{
    for (const auto& t : kTypes)
        if (type.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0)
            return t.symbology;
    return 0;
}

QStringList barcodeTypes()
{
    QStringList out;
    for (const auto& t : kTypes)
        out << QLatin1String(t.name);
    return out;
}

BarcodeResult renderBarcode(int symbology, const QString& data, int scale)
{
    BarcodeResult r;
    // The deleter also frees the bitmap zint allocates, on every return path, so the pixels must
    // be copied out before the function ends.
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    if (!symbol) {
        r.error = QStringLiteral("библиотека штрихкодов не выделила память");
        return r;
    }
    symbol->symbology = symbology;
    // raster output is 2 pixels per module at scale 1
    symbol->scale = float(scale) / 2.0f;
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = isMatrix(symbology) ? 0 : 1;
    const QByteArray utf8 = data.toUtf8();
    const int rc = ZBarcode_Encode_and_Buffer(symbol.get(), reinterpret_cast<const unsigned char*>(utf8.constData()),
                                              int(utf8.size()), 0);
    // Codes below ZINT_ERROR are warnings, and the symbol is still drawn.
    if (rc >= ZINT_ERROR || !symbol->bitmap) {
        r.error = QString::fromUtf8(symbol->errtxt);
        if (r.error.isEmpty())
            r.error = QStringLiteral("код ошибки %1").arg(rc);
        return r;
    }
    QImage img(symbol->bitmap_width, symbol->bitmap_height, QImage::Format_RGB32);
    const unsigned char* px = symbol->bitmap;
    for (int y = 0; y < symbol->bitmap_height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        // The bitmap is packed RGB, three bytes a pixel without row padding, so px runs straight
        // on into the next row.
        for (int x = 0; x < symbol->bitmap_width; ++x, px += 3)
            line[x] = qRgb(px[0], px[1], px[2]);
    }
    r.image = img;
    // For the default 8, zint gets scale 4.0, which makes 8 pixels per module.
    r.modulePx = scale;
    return r;
}

} // namespace report
