/*
 * Picks the text by the exception's dynamic type; other types fall back to what(), read as UTF-8.
 */
#include "ErrorText.h"
#include "ado/AdoError.h"
#include "registry/Registry.h"

QString ExceptionText(const std::exception& e)
{
    if (auto* a = dynamic_cast<const ado::Error*>(&e))
        return a->message();
    if (auto* r = dynamic_cast<const reg::RegistryError*>(&e))
        return r->message();
    return QString::fromUtf8(e.what());
}
