// The shell's one transient message: a white card with the kind's icon and a plain-text message,
// floating at the bottom of the page on the overlay host. A new message replaces the shown one
// at once.
#pragma once

#include <QRgb>
#include <QString>
#include <chrono>

class QWidget;

namespace korvane {

class OverlayHost;

enum class KToastType { success = 0, info = 1, error = 2 };

struct KToastLook {
  char32_t icon;  // outline-icon code point
  QRgb color;     // of the icon
};
KToastLook toastLook(KToastType kind);

class KToast {
 public:
  static constexpr std::chrono::milliseconds kDefaultDuration{2500};

  // Shows the message on the overlay host above `context`; without one, only logs it.
  static void show(const QWidget* context, const QString& message, KToastType kind,
                   std::chrono::milliseconds duration = kDefaultDuration);
  // The same on a host the caller looked up earlier (for callers that must not touch a widget
  // that may have closed during an await).
  static void showOnMessenger(OverlayHost* messenger, const QString& message, KToastType kind,
                              std::chrono::milliseconds duration = kDefaultDuration);
};

}  // namespace korvane
