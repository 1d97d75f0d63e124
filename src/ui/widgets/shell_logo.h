// The packaged logo pictures and the wordmark widget of the shell's headers and account pages.
#pragma once

#include <QString>
#include <QWidget>
#include <memory>

class QSvgRenderer;

namespace korvane {

inline constexpr char kWordmarkAsset[] = ":/assets/Logo/Korvane Logo Top Navigation Bar.svg";
inline constexpr char kAppIconAsset[] = ":/assets/Logo/Korvane Home Page icon.svg";

// A packaged text asset as it is; empty (and logged) when it cannot be read.
QString readPackagedText(const QString& resourcePath);
// A packaged SVG's text after preprocessSvg; empty (and logged) when it cannot be read.
QString readPackagedSvg(const QString& resourcePath);

// The wordmark at a logical height, as wide as the picture's proportions ask. It loads the
// picture once, when it is first shown; until then it is an empty box of that height.
class ShellLogo : public QWidget {
 public:
  explicit ShellLogo(double height, QWidget* parent = nullptr);
  ~ShellLogo() override;

  bool loaded() const { return renderer_ != nullptr; }
  QSize sizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void load();
  void applyScale();

  double height_;
  std::unique_ptr<QSvgRenderer> renderer_;
};

}  // namespace korvane
