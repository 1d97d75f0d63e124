// Small pieces the shell's screens share: the phone-layout test, relative times, captions in
// capitals and the SVG clean-up for QtSvg.
#pragma once

#include <QLocale>
#include <QString>
#include <optional>

#include "core/utc_time.h"

class QWidget;

namespace korvane {

class Clock;

// Whether `context` should take the phone layout. Never on the desktop build, unless the
// test switch below is on: then when the window's shortest logical side is under 600 or its
// logical width at most 768.
bool isMobile(const QWidget* context);
// A test hook: makes isMobile apply the phone rule on this desktop build (off by default).
void setForcePhoneLayoutForTesting(bool force);

// "Just now", "5m ago", "3h ago", "6d ago", else the local date: "Mar 5" in the present year,
// "Mar 5, 2024" in another. Month names are the locale's (US English when none is given).
QString relativeTime(UtcTime time, const Clock& clock,
                     const std::optional<QLocale>& locale = std::nullopt);

// A caption in capitals: Latin letters upper-cased, symbols kept as they are, since a capital
// Greek eta or rho reads as a Latin H or P ("Efficiency η" -> "EFFICIENCY η").
QString upperWords(const QString& text);

// Turns an SVG's class-based styling into plain attributes, and drops its style and filter
// elements, which QtSvg does not draw.
QString preprocessSvg(const QString& svg);

}  // namespace korvane
