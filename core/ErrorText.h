#pragma once
// The text of a caught exception as the system shows it to the user.
#include <QString>
#include <exception>

QString ExceptionText(const std::exception& e);
