#pragma once
// The window class names that product code names: every string literal "Tfrm_<Name>"
// in the sources outside tests/ (comments left out), read from the source tree when
// first asked. An opener, a hook or a global-pointer look-up names its class this way,
// so a new one cannot escape the list.
#include <QMap>
#include <QString>
#include <QStringList>

namespace testwin {

// class name -> the places ("folder/file.cpp:line") that name it
const QMap<QString, QStringList>& productWindowNames();

} // namespace testwin
