// Names and ids from documents, users or the backend reach a file path only through this check.
#pragma once

#include <QStringView>

namespace korvane {

// True for a text usable as one path component: not empty, not "." or "..", and free of "/",
// "\" and ":" (which would reach another folder or, on Windows, another drive or stream).
bool isSafePathComponent(QStringView text);

}  // namespace korvane
