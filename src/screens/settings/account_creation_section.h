// The guest's invitation to create an account: a card with the account glyph, a few words on
// what an account gives and a button to the sign-up page. It takes no space for anybody else and
// follows a change of the session when its owner refreshes it.
#pragma once

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>

namespace korvane {

class AuthService;

// The card's full-width button: the glyph and "Create account", tinted while hovered (150 ms).
class CreateAccountButton : public QWidget {
 public:
  static constexpr int kHoverMs = 150;
  static constexpr double kHeight = 44;

  explicit CreateAccountButton(std::function<void()> onTap, QWidget* parent = nullptr);
  double hoverTint() const { return tint_; }

 protected:
  bool event(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  std::function<void()> onTap_;
  double tint_ = 0;
  QPointer<QVariantAnimation> animation_;
};

class AccountCreationSection : public QWidget {
 public:
  AccountCreationSection(const AuthService& auth, std::function<void(const QString&)> go,
                         QWidget* parent = nullptr);
  // Shows the card while the session is a guest's.
  void refresh();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const AuthService* auth_;
};

}  // namespace korvane
